// prefixed_name.h — the name an object of a file takes when the file is read under a prefix, beside
// the objects already there: the one rule of the analysis program's prefixed read and of the GUI,
// which finds the objects it had read by it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zoral {

// The most characters an object name may have.
inline constexpr std::size_t kMaxObjectNameLength = 132;

// The name `name` takes under `prefix`: prefix + name where that has at most kMaxObjectNameLength
// characters. Past it, a form of exactly kMaxObjectNameLength characters that begins with the
// prefix: the prefix, the first characters of the name, "_" and eight hexadecimal digits of a hash
// (FNV-1a, 32 bits) of the whole name in lower case, so that the form of a name is the same whatever
// its case, as the names themselves are, and that names alike in their first characters take
// different forms. Where the prefix leaves no room for the "_" and the digits, prefix + name as
// well (too long: the read refuses it with its length).
std::string prefixed_name(std::string_view prefix, std::string_view name);

// Whether a name of the file takes a shortened form under the prefix (prefixed_name is not
// prefix + name).
bool prefix_shortens(std::string_view prefix, std::string_view name);

}  // namespace zoral
