// path_parts.h — the folder and the last name of a path, as the file-system code of both programs splits it.
#pragma once
#include <string>

namespace zoral {

// The folder a path names its entry in: "." for a bare name, "/" for an entry of the root.
inline std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The path's last name, after its last '/'.
inline std::string leaf_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace zoral
