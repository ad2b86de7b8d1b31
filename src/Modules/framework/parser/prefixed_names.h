// prefixed_names.h — the names of an object file read under a prefix ("files read prefixall"): the
// name each object and each referenced object takes there (prefixed_name), two names of the file
// that would take the same one, and the names as the file wrote them, which a write under the same
// prefix ("files write prefixall") puts back where the prefix shortened them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// A read under a prefix begins: nothing of it is noted yet.
void prefixed_read_begin();
// The name `name` of the file takes under `prefix`, noted for the read.
std::string prefixed_read_name(std::string_view prefix, std::string_view name);
// Two names of the file, other than in case, that take the same name under `prefix`: the second
// of them and why the file cannot be read so; nothing when no two do.
struct PrefixClash {
    std::string name;
    std::string reason;
};
std::optional<PrefixClash> prefixed_read_clash(std::string_view prefix, std::string_view file);
// The read under `prefix` ended well: the names it shortened are kept for writes under the prefix.
void prefixed_read_keep(std::string_view prefix);
// For a write under `prefix`: the name as its file wrote it of an object or a referenced object
// named `name`, when a read under that prefix shortened that name to `name`; nothing otherwise.
std::optional<std::string> name_as_read(std::string_view prefix, std::string_view name);

}  // namespace zoral
