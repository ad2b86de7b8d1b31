// prefixed_name.cpp — the form a prefix gives a name, shortened where the two pass the name limit.
#include "base/strings/prefixed_name.h"

#include <cstdint>

#include "base/strings/vstr.h"

namespace zoral {

namespace {

constexpr std::size_t kTagDigits = 8;

// FNV-1a over the bytes: the same digits in every process and on every machine.
std::string tag_of(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    static const char digits[] = "0123456789abcdef";
    std::string tag(kTagDigits, '0');
    for (std::size_t i = kTagDigits; i-- > 0; hash >>= 4)
        tag[i] = digits[hash & 0xfu];
    return tag;
}

}  // namespace

bool prefix_shortens(std::string_view prefix, std::string_view name)
{
    return prefix.size() + name.size() > kMaxObjectNameLength && prefix.size() + 1 + kTagDigits <= kMaxObjectNameLength;
}

std::string prefixed_name(std::string_view prefix, std::string_view name)
{
    std::string form(prefix);
    if (!prefix_shortens(prefix, name))
        return form.append(name);
    const std::size_t kept = kMaxObjectNameLength - prefix.size() - 1 - kTagDigits;
    return form.append(name.substr(0, kept)).append("_").append(tag_of(to_lower(name)));
}

}  // namespace zoral
