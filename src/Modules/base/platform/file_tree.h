// file_tree.h — what a file or a folder tree holds, as a digest a copy keeps, and the removal of a
// tree that never follows a link: the two ways a project replacement looks at and clears the files
// it names.
#pragma once
#include <string>

namespace zoral {

// What stands at a path, told by its content.
struct TreeDigest {
    bool present = false;  // something stands at the path (lstat)
    int error = 0;         // 0, or the errno of a part that could not be read (digest then empty)
    std::string digest;    // SHA-256 as 64 hexadecimal digits
};
// The digest of what path holds, not followed through a link anywhere: a regular file by its bytes;
// a folder by the sorted names below it, each with its kind, a file with its bytes, a link with the
// text it holds; a link by that text; anything else by its kind. Modes, owners, times and extended
// attributes do not count, as cp -r, rsync -a, tar and a FAT file system keep the names and bytes
// but not always those. Nothing is opened that is not a regular file or a folder (a FIFO would wait
// for its writer).
TreeDigest tree_digest(const std::string& path);

// Removes path and, for a folder, everything below it. Every level is opened without following a
// link (O_NOFOLLOW | O_DIRECTORY) and its entries removed through the open folder (unlinkat), so
// that a folder swapped for a link on the way is removed as the link, never emptied through it.
// 0 when nothing is left at path (also when nothing was there), else the errno of the first part
// that stayed.
int remove_tree(const std::string& path);

}  // namespace zoral
