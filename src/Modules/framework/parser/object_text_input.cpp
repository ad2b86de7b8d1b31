// object_text_input.cpp — the input of the object text parser in text mode: a header of its own,
// the caller's text where it stands and one closing blank, read as one string.
#include "framework/parser/object_text_state.h"

#include <algorithm>

namespace zoral::object_text {

namespace {
constexpr std::string_view kClosingBlank = " ";
}  // namespace

void ObjectText::assign(std::string_view head, std::string_view body)
{
    head_.assign(head);
    body_ = body;
}

std::array<ObjectText::Part, 3> ObjectText::parts() const
{
    return {Part{0, head_}, Part{head_.size(), body_}, Part{head_.size() + body_.size(), kClosingBlank}};
}

int ObjectText::compare_across(size_t pos, size_t n, std::string_view s) const
{
    if (pos > size())
        return 1;
    n = std::min(n, size() - pos);
    if (n != s.size())
        return n < s.size() ? -1 : 1;
    for (const Part& p : parts())  // within one part, as a whole
        if (pos >= p.start && pos + n <= p.start + p.text.size())
            return p.text.compare(pos - p.start, n, s);
    for (size_t i = 0; i < n; ++i)
        if ((*this)[pos + i] != s[i])
            return static_cast<unsigned char>((*this)[pos + i]) < static_cast<unsigned char>(s[i]) ? -1 : 1;
    return 0;
}

size_t ObjectText::find(std::string_view s, size_t from) const
{
    if (s.empty())
        return from <= size() ? from : npos;
    for (const Part& p : parts()) {
        const size_t end = p.start + p.text.size();
        if (from >= end)
            continue;
        const size_t local = from > p.start ? from - p.start : 0;
        // A match inside the part comes before any that runs on into the next one.
        if (const size_t at = p.text.find(s, local); at != std::string_view::npos)
            return p.start + at;
        const size_t tail = p.text.size() >= s.size() - 1 ? p.text.size() - (s.size() - 1) : 0;
        for (size_t at = std::max(tail, local); at < p.text.size(); ++at)
            if (compare(p.start + at, s.size(), s) == 0)
                return p.start + at;
    }
    return npos;
}

size_t ObjectText::rfind(std::string_view s, size_t from) const
{
    if (s.size() > size())
        return npos;
    from = std::min(from, size() - s.size());
    const std::array<Part, 3> all = parts();
    for (auto p = all.rbegin(); p != all.rend(); ++p) {
        if (p->start > from || p->text.empty())
            continue;
        const size_t local = std::min(from - p->start, p->text.size() - 1);
        // A match that runs on into the next part comes after any inside the part.
        const size_t tail = p->text.size() >= s.size() ? p->text.size() - s.size() + 1 : 0;
        for (size_t at = local + 1; at-- > tail;)
            if (compare(p->start + at, s.size(), s) == 0)
                return p->start + at;
        if (const size_t at = p->text.rfind(s, local); at != std::string_view::npos)
            return p->start + at;
    }
    return npos;
}

std::string ObjectText::substr(size_t pos, size_t n) const
{
    std::string out;
    if (pos >= size())
        return out;
    n = std::min(n, size() - pos);
    out.reserve(n);
    for (const Part& p : parts()) {
        const size_t end = p.start + p.text.size();
        if (pos >= end || pos + n <= p.start)
            continue;
        const size_t from = std::max(pos, p.start);
        out.append(p.text.substr(from - p.start, std::min(end, pos + n) - from));
    }
    return out;
}

}  // namespace zoral::object_text
