// prefixed_names.cpp — the names a prefixed read gave, for its clash check and for the writes that
// put the file's own names back.
#include "framework/parser/prefixed_names.h"

#include <map>
#include <utility>

#include "base/strings/prefixed_name.h"
#include "base/strings/vstr.h"

namespace zoral {

namespace {

struct Noted {
    std::string name;  // as the file wrote it
    std::string form;  // as it is read
};

struct Read {
    std::map<std::string, Noted> by_form;  // the form in lower case -> the first name that took it
    std::optional<std::pair<Noted, Noted>> clash;
    std::map<std::string, std::string> shortened;  // a shortened form, as read -> the name as written
};

Read& current_read()
{
    static Read r;
    return r;
}

// A shortened form as read -> the prefix it was read under and the name as written. Kept for the
// process: a form begins with its prefix, which the reader chose to begin no other object's name.
std::map<std::string, std::pair<std::string, std::string>>& kept_names()
{
    static std::map<std::string, std::pair<std::string, std::string>> k;
    return k;
}

}  // namespace

void prefixed_read_begin() { current_read() = Read{}; }

std::string prefixed_read_name(std::string_view prefix, std::string_view name)
{
    Read& r = current_read();
    std::string form = prefixed_name(prefix, name);
    const Noted noted{std::string(name), form};
    const auto [at, first] = r.by_form.emplace(to_lower(form), noted);
    if (!first && !r.clash && to_lower(at->second.name) != to_lower(name))
        r.clash = std::make_pair(at->second, noted);
    if (prefix_shortens(prefix, name))
        r.shortened.emplace(form, name);
    return form;
}

std::optional<PrefixClash> prefixed_read_clash(std::string_view prefix, std::string_view file)
{
    const std::optional<std::pair<Noted, Noted>>& c = current_read().clash;
    if (!c)
        return std::nullopt;
    return PrefixClash{c->second.name, "Under the prefix " + std::string(prefix) + " this name and " + c->first.name +
                                           " of " + std::string(file) + " would both be read as " + c->second.form +
                                           ": one of the two must be renamed in the file"};
}

void prefixed_read_keep(std::string_view prefix)
{
    for (const auto& [form, name] : current_read().shortened)
        kept_names()[form] = {std::string(prefix), name};
    current_read() = Read{};
}

std::optional<std::string> name_as_read(std::string_view prefix, std::string_view name)
{
    const auto at = kept_names().find(std::string(name));
    if (at == kept_names().end() || at->second.first != prefix)
        return std::nullopt;
    return at->second.second;
}

}  // namespace zoral
