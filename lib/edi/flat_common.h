// flat_common.h — what the flat interface's files share: handles, texts in and out, lookups.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "edi_file.h"

namespace EDI {

// The entry a handle names (file index = handle >> 20, entry number = low 20 bits), or null.
FolderEntry* entryFromHandle(int handle);
File* fileFromHandle(int handle);
Folder* folderFromHandle(int handle);

}  // namespace EDI

namespace EDI::flat {

using EDI::fileFromHandle;
using EDI::folderFromHandle;

// A text taken at exactly its given length (a negative length counts as 0).
inline std::string text(const char* p, int length)
{
    return length > 0 && p ? std::string(p, static_cast<std::size_t>(length)) : std::string();
}

// A name read up to its first NUL, within the given length.
inline std::string nulText(const char* p, int length)
{
    if (!p || length <= 0)
        return std::string();
    const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(length));
    return std::string(p, nul ? static_cast<const char*>(nul) - p : length);
}

// Element i of a fixed-width list: its first min(width, length[i]) characters.
inline std::string listText(const char* rows, const int* lengths, int i, int width)
{
    const int n = std::max(0, std::min(width, lengths[i]));
    return std::string(rows + static_cast<std::size_t>(i) * std::max(width, 0), static_cast<std::size_t>(n));
}

// Copies a text into a buffer of the given width without terminator; true when it was cut.
inline bool putText(const std::string& s, char* buffer, int width, int* length)
{
    const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(std::max(width, 0)));
    if (n && buffer)
        std::memcpy(buffer, s.data(), n);
    if (length)
        *length = static_cast<int>(s.size());
    return s.size() > n;
}

// Writes item i of a returned list; raises longest when the text was cut.
inline void putListText(const std::string& s, char* rows, int* lengths, int i, int width, int& longest)
{
    int len = 0;
    if (putText(s, rows + static_cast<std::size_t>(i) * std::max(width, 0), width, &len))
        longest = std::max(longest, len);
    lengths[i] = len;
}

// Rule 8: the folder of the handle (-6) and its variable of that name (-10).
int findVariable(int handle, const std::string& name, Variable*& variable);

}  // namespace EDI::flat
