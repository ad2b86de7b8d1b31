// edi_types.cpp — the twelve element types: registry, storage and the text of their values.
#include "edi_types.h"

#include <locale.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include "edi_escape.h"
#include "multi_array.h"

namespace EDI {

// Each Kind ties an element's storage type to its registry name and fixed index, and the
// TypeIntrinsic templates choose their behaviour by comparing K with these tags. For void the char
// only gives the templates a type to name: its size is registered as 0 and allocate() returns
// null.
struct KindVoid {
    using element = char;
    static constexpr const char* name = "void";
    static constexpr int index = typeVoid;
};
struct KindBool {
    using element = std::uint8_t;
    static constexpr const char* name = "bool";
    static constexpr int index = typeBool;
};
// The element is signed, so a byte from 0x80 up is held as a negative number (0xE9 as -23) and
// less() places it before the ASCII characters.
struct KindChar {
    using element = std::int8_t;
    static constexpr const char* name = "char";
    static constexpr int index = typeChar;
};
struct KindString {
    using element = std::string;
    static constexpr const char* name = "string";
    static constexpr int index = typeString;
};
struct KindShort {
    using element = std::int16_t;
    static constexpr const char* name = "short";
    static constexpr int index = typeShort;
};
struct KindInt {
    using element = std::int32_t;
    static constexpr const char* name = "int";
    static constexpr int index = typeInt;
};
// Shares int's 32-bit element, whatever the width of the platform's own long; the separate tag
// gives it its own name and index.
struct KindLong {
    using element = std::int32_t;
    static constexpr const char* name = "long";
    static constexpr int index = typeLong;
};
struct KindFloat {
    using element = float;
    static constexpr const char* name = "float";
    static constexpr int index = typeFloat;
};
struct KindDouble {
    using element = double;
    static constexpr const char* name = "double";
    static constexpr int index = typeDouble;
};
struct KindComplex {
    using element = std::complex<float>;
    static constexpr const char* name = "complex";
    static constexpr int index = typeComplex;
};
struct KindDcomplex {
    using element = std::complex<double>;
    static constexpr const char* name = "dcomplex";
    static constexpr int index = typeDcomplex;
};

}  // namespace EDI

namespace {

using namespace EDI;

// In bytes for one block. At this starting value check_block() refuses only a size that would
// overflow size_t.
std::size_t g_allocation_limit = std::numeric_limits<std::size_t>::max();

// A function-local static is built at first use, so types can register during static
// initialisation. It is complete before the first Type finishes its constructor, hence destroyed
// after that type, and ~Type() can still reach it.
std::map<std::string, Type*>& name_map()
{
    static std::map<std::string, Type*> map;
    return map;
}

// Position equals type index. A slot is null where no type is registered, so readers must expect
// null. Its lifetime follows the same reasoning as name_map().
std::vector<Type*>& index_table()
{
    static std::vector<Type*> table;
    return table;
}

// Each instance() builds its object on the first call only, so byIndex() and byName() can repeat
// this at every lookup, even one made before g_types_created is initialised. A new intrinsic kind
// needs a line here to be found by name or index.
void create_all_types()
{
    TypeIntrinsic<KindVoid>::instance();
    TypeIntrinsic<KindBool>::instance();
    TypeIntrinsic<KindChar>::instance();
    TypeIntrinsic<KindString>::instance();
    TypeIntrinsic<KindShort>::instance();
    TypeIntrinsic<KindInt>::instance();
    TypeIntrinsic<KindLong>::instance();
    TypeIntrinsic<KindFloat>::instance();
    TypeIntrinsic<KindDouble>::instance();
    TypeIntrinsic<KindComplex>::instance();
    TypeIntrinsic<KindDcomplex>::instance();
    TypeAggregate::instance();
}

// The types exist before the program's main work starts.
const bool g_types_created = (create_all_types(), true);

// Written out rather than taken from isspace(), so the process locale has no say.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leaves out vertical tab and form feed, which is_space() accepts: the complex splitText() does
// not cut at them. The set is the same as in Type::splitText().
bool is_split_space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

void check_block(std::size_t n, std::size_t size)
{
    // Dividing the limit avoids the overflow that n * size could have. With a limit of 100 and
    // size 8 the quotient is 12, so 12 elements (96 bytes) pass and 13 throw.
    if (size != 0 && n > g_allocation_limit / size)
        throw std::bad_alloc();
}

// Integer text as strtol in base 0 reads it (sign, 0x hexadecimal, leading-0 octal), clamped to
// 32 bits. Returns the end of the number, or p when there is none.
const char* parse_integer(const char* p, long& value)
{
    char* end = nullptr;
    // strtoll takes no end pointer and stops only at a character that cannot continue the number,
    // so the text must hold such a character or a terminating NUL. readValues() compares the
    // returned position with its own end for this reason.
    const long long v = std::strtoll(p, &end, 0);
    if (end == p)
        return p;
    // "3000000000" becomes 2147483647. Numbers beyond 64 bits are already held at the limits of
    // long long by strtoll and end up at the same clamp.
    if (v > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    else if (v < std::numeric_limits<std::int32_t>::min())
        value = std::numeric_limits<std::int32_t>::min();
    else
        value = static_cast<long>(v);
    return end;
}

locale_t c_locale()
{
    // Created once and kept for the life of the process; strtod_l and strtold_l use it so that the
    // decimal mark stays a point.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// A real number in decimal notation, independent of the process locale (the GUI sets one): a sign,
// digits with or without a point, and an exponent. No nan, no inf and no hexadecimal number: a
// file holds the numbers its writer writes, and a common tool writes no other.
// `overflow`, when given, tells a number beyond the largest double, which reads as an infinity.
const char* parse_real(const char* p, const char* end, double& value, bool* overflow = nullptr)
{
    const char* s = p;
    while (s < end && is_space(*s))
        ++s;
    // The sign is taken by hand because from_chars does not accept a leading plus.
    const char* q = s;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    const auto digit = [&](const char* at) { return at < end && *at >= '0' && *at <= '9'; };
    // Requires a digit, or a point followed by a digit, so ".5" and "5." pass while "." does not.
    // This also keeps out "inf" and "nan", which from_chars would accept, and a second sign as in
    // "+-5".
    if (!digit(q) && !(q < end && *q == '.' && digit(q + 1)))
        return p;
    const std::from_chars_result r = std::from_chars(q, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return p;
    // from_chars leaves value unchanged in this case but still sets ptr past the number, which
    // gives the token to convert again. The token starts at s and includes the sign, so this
    // branch returns before the negation below. "1e999" gives infinity and sets overflow; "1e-999"
    // gives zero and does not.
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: let the C library pick infinity or the denormal/zero.
        const std::string token(s, r.ptr);
        value = strtod_l(token.c_str(), nullptr, c_locale());
        if (overflow)
            *overflow = std::isinf(value);
        return r.ptr;
    }
    if (negative)
        value = -value;
    return r.ptr;
}

// A whole token as a decimal integer (a sign and digits: no 0x hexadecimal, and a leading 0 is no
// octal mark). False when the token is no integer; `overflow` when it is one beyond 64 bits.
bool whole_integer(std::string_view token, long long& value, bool& overflow)
{
    overflow = false;
    // Index of the first digit. A token that is empty or only a sign has nothing from there on and
    // is refused.
    const std::size_t first = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    if (token.size() <= first)
        return false;
    // Checking every character first means strtoll below must consume the whole token, and that
    // leading blanks, which it would skip, are refused.
    for (std::size_t i = first; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9')
            return false;
    // A string_view need not end in NUL, which strtoll needs. errno is cleared because strtoll
    // sets it on overflow but does not reset it on success.
    const std::string text(token);
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    overflow = errno == ERANGE;
    return true;
}

// The text the writer gives the largest double (16 significant digits): it lies past the
// largest double, and reads as it.
constexpr long double kLargestWritten = 1.797693134862316e308L;

// A whole token as a real number (parse_real's text). A number beyond the largest double is out of
// range, unless it is the largest as the writer rounds it.
Type::TokenFit whole_real(std::string_view token, double& value)
{
    // parse_real() skips leading space, which a whole token may not have.
    if (token.empty() || is_space(token.front()))
        return Type::TokenFit::notAValue;
    bool overflow = false;
    const char* end = token.data() + token.size();
    // The number must reach the exact end of the token: "1.5x" stops at the x and is no value.
    if (parse_real(token.data(), end, value, &overflow) != end)
        return Type::TokenFit::notAValue;
    if (!overflow)
        return Type::TokenFit::value;
    const std::string text(token);
    // The double is already infinite here, so the text is read again in the wider type to see how
    // far out it lies. "1.797693134862316e+308" equals the limit and becomes the largest double;
    // "1.8e308" exceeds it and is out of range.
    const long double wide = strtold_l(text.c_str(), nullptr, c_locale());
    if (std::fabs(wide) > kLargestWritten)
        return Type::TokenFit::outOfRange;
    // The sign is taken from the text's own value, so the negative counterpart reads as the
    // negative largest double.
    value = std::copysign(std::numeric_limits<double>::max(), static_cast<double>(wide));
    return Type::TokenFit::value;
}

// The cast matters: isxdigit is undefined for a negative char other than EOF.
bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The leading space separates this value from the one before. With 16 significant digits a float
// passed in as a double shows its full expansion, 0.1f as "0.1000000014901161". The longest such
// text has fewer than 30 characters, so the buffer suffices.
void append_real(std::string& out, double v)
{
    char buf[40];
    out += ' ';
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
    out.append(buf, r.ptr);
}

void append_integer(std::string& out, long v)
{
    // The longest 64-bit value takes 20 characters with its sign.
    char buf[24];
    out += ' ';
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Converts one value of kind K at p; returns the end of what was consumed (p: nothing).
template <class K>
const char* parse_one(const char* p, const char* end, typename K::element& out)
{
    using E = typename K::element;
    if constexpr (std::is_same_v<K, KindChar>) {
        // A char reads back as the character written (printable byte or %XY escape).
        const char* s = p;
        // Blanks before the character are skipped, so a space as the value itself can be read only
        // from its escape.
        while (s < end && is_space(*s))
            ++s;
        if (s >= end || *s == '\0')
            return p;
        // An escape needs two more characters before end; with fewer, the percent sign is taken as
        // the value itself.
        if (*s == '%' && end - s > 2) {
            out = static_cast<E>(xmlUnescape(std::string_view(s, 3))[0]);
            return s + 3;
        }
        out = static_cast<E>(*s);
        return s + 1;
    } else if constexpr (std::is_same_v<K, KindBool> || std::is_same_v<K, KindShort> || std::is_same_v<K, KindInt> ||
                         std::is_same_v<K, KindLong>) {
        // Any nonzero integer reads as true for bool here; readToken() is stricter and accepts
        // only 0 and 1.
        long v = 0;
        const char* q = parse_integer(p, v);
        if (q == p)
            return p;
        if constexpr (std::is_same_v<K, KindBool>)
            out = v != 0 ? 1 : 0;
        else
            out = static_cast<E>(v);
        return q;
    } else if constexpr (std::is_same_v<K, KindFloat> || std::is_same_v<K, KindDouble>) {
        double v = 0;
        const char* q = parse_real(p, end, v);
        if (q == p)
            return p;
        out = static_cast<E>(v);
        return q;
    } else if constexpr (std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>) {
        // Both parts must parse. If the imaginary part is missing, p is returned and the real part
        // counts as unread too, so out is never half filled.
        double re = 0, im = 0;
        const char* q = parse_real(p, end, re);
        if (q == p)
            return p;
        const char* r = parse_real(q, end, im);
        if (r == q)
            return p;
        using R = typename E::value_type;
        out = E(static_cast<R>(re), static_cast<R>(im));
        return r;
    } else if constexpr (std::is_same_v<K, KindString>) {
        // Whatever stands before the opening quote is skipped unexamined. A missing opening or
        // closing quote consumes nothing, so the caller can try again once the text is complete.
        const char* open = static_cast<const char*>(std::memchr(p, '"', end - p));
        if (!open)
            return p;
        const char* close = static_cast<const char*>(std::memchr(open + 1, '"', end - open - 1));
        if (!close)
            return p;
        // Unescaping comes after the closing quote is found, so an escaped quote inside the value
        // does not end it. Two adjacent quotes give an empty view.
        out = xmlUnescape(std::string_view(open + 1, close - open - 1));
        return close + 1;
    } else {
        return p;
    }
}

// False for a value no file holds: nan or an infinity, in either part of a complex value.
template <class K>
bool finite_value(const typename K::element& v)
{
    if constexpr (std::is_same_v<K, KindFloat> || std::is_same_v<K, KindDouble>)
        return std::isfinite(v);
    else if constexpr (std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>)
        return std::isfinite(v.real()) && std::isfinite(v.imag());
    else
        return true;
}

// Each value begins with its own space, so values and whole chunks can be joined without further
// separators. For void nothing is appended.
template <class K>
void append_one(std::string& out, const typename K::element& v)
{
    if constexpr (std::is_same_v<K, KindBool>) {
        out += v ? " 1" : " 0";
    } else if constexpr (std::is_same_v<K, KindChar>) {
        out += ' ';
        appendCharText(out, static_cast<char>(v));
    } else if constexpr (std::is_same_v<K, KindShort> || std::is_same_v<K, KindInt> || std::is_same_v<K, KindLong>) {
        append_integer(out, v);
    } else if constexpr (std::is_same_v<K, KindFloat> || std::is_same_v<K, KindDouble>) {
        append_real(out, static_cast<double>(v));
    } else if constexpr (std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>) {
        // Two separate tokens, real part first, the order in which parse_one() and readToken()
        // take them.
        append_real(out, static_cast<double>(v.real()));
        append_real(out, static_cast<double>(v.imag()));
    } else if constexpr (std::is_same_v<K, KindString>) {
        // Escaped, so that quotes, '<' and '&' inside the value keep the document readable.
        out += " \"";
        out += xmlEscape(v);
        out += '"';
    }
}

}  // namespace

// ---- Type ------------------------------------------------------------------------------------

EDI::Type::Type(std::string name, int requestedIndex, bool objectElements, unsigned size)
    : m_name(std::move(name)), m_size(size), m_objectElements(objectElements)
{
    // A later type with the same name takes over the entry; the earlier object still exists but
    // byName() no longer finds it.
    name_map()[m_name] = this;
    std::vector<Type*>& table = index_table();
    // A negative request means the next free place at the end of the table.
    if (requestedIndex < 0) {
        m_index = static_cast<int>(table.size());
        table.push_back(this);
    } else {
        // With 3 slots and a request for index 5 the table grows to 6, leaving slots 3 and 4 null
        // until their types register.
        if (table.size() <= static_cast<std::size_t>(requestedIndex))
            table.resize(requestedIndex + 1, nullptr);
        table[requestedIndex] = this;
        m_index = requestedIndex;
    }
}

EDI::Type::~Type()
{
    auto& map = name_map();
    auto it = map.find(m_name);
    // The entry is removed only if it still points to this object, so destroying a replaced type
    // leaves its successor registered. The index slot below is treated the same way.
    if (it != map.end() && it->second == this)
        map.erase(it);
    std::vector<Type*>& table = index_table();
    if (m_index >= 0 && static_cast<std::size_t>(m_index) < table.size() && table[m_index] == this)
        table[m_index] = nullptr;
    // Trimming the empty tail lets the next appended type reuse those indexes. A hole in the
    // middle stays null, so the indexes of the other types do not move.
    while (!table.empty() && table.back() == nullptr)
        table.pop_back();
}

EDI::Type* EDI::Type::byIndex(int index)
{
    (void)g_types_created;
    create_all_types();
    const std::vector<Type*>& table = index_table();
    // An index outside the table gives null, as does a slot that is empty.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return nullptr;
    return table[index];
}

EDI::Type* EDI::Type::byName(const std::string& name)
{
    create_all_types();
    const auto& map = name_map();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// Cuts text at its last blank, since the token after it may go on in the next piece. The blank
// becomes NUL and the offset of the remainder is returned: "1 2 3" is cut at position 3, leaving
// "1 2" to convert, and 4 is returned, where "3" starts. Without a blank the result is -1 and text
// is unchanged.
int EDI::Type::splitText(std::string& text) const
{
    const std::size_t pos = text.find_last_of(" \r\n\t");
    if (pos == std::string::npos)
        return -1;
    text[pos] = '\0';
    return static_cast<int>(pos + 1);
}

// A type that does not override this accepts no token.
EDI::Type::TokenFit EDI::Type::readToken(std::string_view, void*, unsigned) const { return TokenFit::notAValue; }

// Copies raw bytes, which is valid only for trivially copyable elements; the string type overrides
// it. memmove permits overlapping ranges, and a type of size 0 copies nothing.
void EDI::Type::copy(void* dst, const void* src, std::size_t n) const
{
    if (n != 0 && m_size != 0)
        std::memmove(dst, src, n * m_size);
}

// The result of byIndex() is dereferenced unchecked, so index must belong to a registered type.
EDI::Type& EDI::typeInstance(TypeIndex index) { return *Type::byIndex(index); }

// Applies to later allocate() calls; blocks already handed out are not affected.
void EDI::setAllocationLimit(std::size_t bytes) { g_allocation_limit = bytes; }
std::size_t EDI::allocationLimit() { return g_allocation_limit; }

// ---- TypeIntrinsic ---------------------------------------------------------------------------

template <class K>
EDI::TypeIntrinsic<K>::TypeIntrinsic()
    : Type(K::name, K::index, std::is_same_v<K, KindString>,
           std::is_same_v<K, KindVoid> ? 0u : static_cast<unsigned>(sizeof(typename K::element)))
{
}

// The object is built on the first call, and its base constructor enters it in both registries.
template <class K>
EDI::TypeIntrinsic<K>& EDI::TypeIntrinsic<K>::instance()
{
    static TypeIntrinsic<K> type;
    return type;
}

template <class K>
int EDI::TypeIntrinsic<K>::splitText(std::string& text) const
{
    if constexpr (std::is_same_v<K, KindString>) {
        return -1;  // strings are parsed only when the element's text is complete
    } else if constexpr (std::is_same_v<K, KindVoid>) {
        // Void text is consumed whole, with nothing kept for the next piece.
        return static_cast<int>(text.size());
    } else if constexpr (std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>) {
        // Never separate a real part from its imaginary part.
        std::size_t remembered = std::string::npos;
        // Counts tokens and remembers the end of each even one, which is where a complete pair
        // stops.
        std::size_t tokens = 0;
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n) {
            while (i < n && is_split_space(text[i]))
                ++i;
            if (i >= n)
                break;
            while (i < n && !is_split_space(text[i]))
                ++i;
            ++tokens;
            // A pair ending exactly at the end of text is not accepted, since its last number may
            // continue in the next piece. "1 2 3 4 5" is cut at position 7 and returns 8, where
            // "5" starts; "1 2 3 4" is cut at 3 and returns 4, leaving "3 4" for later.
            if (tokens % 2 == 0 && i < n)
                remembered = i;
        }
        if (remembered == std::string::npos)
            return -1;
        text[remembered] = '\0';
        return static_cast<int>(remembered + 1);
    } else {
        return Type::splitText(text);
    }
}

// The result has two meanings. With count 0 one value is converted, the iterator stays where it is
// and the number of characters consumed is returned. With a positive count, values are stored one
// after another, the iterator advances and the number of values is returned.
template <class K>
int EDI::TypeIntrinsic<K>::readValues(const char* text, int length, MultiIterator& it, unsigned count,
                                      int byteOffset) const
{
    using E = typename K::element;
    if constexpr (std::is_same_v<K, KindVoid>) {
        (void)text;
        (void)it;
        (void)count;
        (void)byteOffset;
        return length;
    } else {
        const char* end = text + length;
        if (count == 0) {
            if (it.atEnd())
                return 0;
            E value{};
            const char* q = parse_one<K>(text, end, value);
            // Zero characters consumed tells the caller that no value could be read.
            if (q == text)
                return 0;
            // An integer conversion can run past end, as it is not given one. Such a value is not
            // stored and the whole length is reported as consumed.
            if (q > end)
                return length;
            if (void* e = it.element(byteOffset))
                *static_cast<E*>(e) = value;
            return static_cast<int>(q - text);
        }
        if (!it.valid())
            return 0;
        const char* p = text;
        unsigned stored = 0;
        while (p < end && !it.atEnd() && stored < count) {
            E value{};
            const char* q = parse_one<K>(p, end, value);
            // Stops at the first text that is no value or that runs past end; a returned number
            // below count shows the caller that reading stopped early.
            if (q == p || q > end)
                break;
            // Where the iterator yields no element the value is dropped, but it still counts and
            // the iterator still moves on, so later values keep their places.
            if (void* e = it.element(byteOffset))
                *static_cast<E*>(e) = std::move(value);
            it.increment();
            ++stored;
            p = q;
        }
        return static_cast<int>(stored);
    }
}

// Checks one complete token strictly, where readValues() clamps integers and stops at what it
// cannot read. A null element asks for the verdict alone, and element is written only when the
// result is TokenFit::value. part matters only to the complex types: 0 is the real part, anything
// else the imaginary.
template <class K>
EDI::Type::TokenFit EDI::TypeIntrinsic<K>::readToken(std::string_view token, void* element, unsigned part) const
{
    using E = typename K::element;
    if constexpr (std::is_same_v<K, KindVoid>) {
        (void)token;
        (void)element;
        (void)part;
        return TokenFit::notAValue;
    } else if constexpr (std::is_same_v<K, KindString>) {
        (void)part;
        // The text between two quotes, with no quote inside: the writer escapes every quote.
        if (token.size() < 2 || token.front() != '"' || token.back() != '"' ||
            token.substr(1, token.size() - 2).find('"') != std::string_view::npos)
            return TokenFit::notAValue;
        if (element)
            *static_cast<E*>(element) = xmlUnescape(token.substr(1, token.size() - 2));
        return TokenFit::value;
    } else if constexpr (std::is_same_v<K, KindChar>) {
        (void)part;
        // The character written: one byte, or %XY for a byte that is not printed as itself.
        char c = 0;
        // A lone percent sign is refused here, although parse_one() would take it as the
        // character: it must come as an escape with two hexadecimal digits.
        if (token.size() == 1 && token[0] != '%')
            c = token[0];
        else if (token.size() == 3 && token[0] == '%' && is_hex_digit(token[1]) && is_hex_digit(token[2]))
            c = xmlUnescape(token)[0];
        else
            return TokenFit::notAValue;
        if (element)
            *static_cast<E*>(element) = static_cast<E>(c);
        return TokenFit::value;
    } else if constexpr (std::is_same_v<K, KindBool> || std::is_same_v<K, KindShort> || std::is_same_v<K, KindInt> ||
                         std::is_same_v<K, KindLong>) {
        (void)part;
        long long v = 0;
        bool overflow = false;
        if (!whole_integer(token, v, overflow))
            return TokenFit::notAValue;
        // Bool needs limits of its own, since its uint8_t element would otherwise admit 0 to 255.
        // "2" is thus out of range for bool, and "40000" for short.
        constexpr long long lo = std::is_same_v<K, KindBool> ? 0 : std::numeric_limits<E>::min();
        constexpr long long hi = std::is_same_v<K, KindBool> ? 1 : std::numeric_limits<E>::max();
        if (overflow || v < lo || v > hi)
            return TokenFit::outOfRange;
        if (element)
            *static_cast<E*>(element) = static_cast<E>(v);
        return TokenFit::value;
    } else {
        double v = 0;
        const TokenFit fit = whole_real(token, v);
        if (fit != TokenFit::value)
            return fit;
        // A single is refused where a finite number would round to its infinity: from halfway
        // between its largest value and the next power of two on (2^128 - 2^103).
        constexpr bool single = std::is_same_v<K, KindFloat> || std::is_same_v<K, KindComplex>;
        if constexpr (single) {
            constexpr double kSingleOverflow = 0x1.ffffffp+127;
            if (std::isfinite(v) && std::fabs(v) >= kSingleOverflow)
                return TokenFit::outOfRange;
            // The writer's 16-digit text for the largest float, 3.402823466385289e+38, lies
            // slightly above that float. It passes the test above and is set to the exact maximum
            // here, so the largest float reads back as itself.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())  // rounds to the largest
                v = std::copysign(static_cast<double>(std::numeric_limits<float>::max()), v);
        }
        // Placed after the range checks, so that a check without storage gives the same verdict as
        // a real read.
        if (!element)
            return TokenFit::value;
        if constexpr (std::is_same_v<K, KindFloat> || std::is_same_v<K, KindDouble>) {
            (void)part;
            *static_cast<E*>(element) = static_cast<E>(v);
        } else {
            using R = typename E::value_type;
            E& z = *static_cast<E*>(element);
            // Only one part is set and the other keeps its value, so a complex element takes two
            // calls, one for each token.
            if (part == 0)
                z.real(static_cast<R>(v));
            else
                z.imag(static_cast<R>(v));
        }
        return TokenFit::value;
    }
}

// How many readToken() calls fill one element; for the complex types part runs over 0 and 1.
template <class K>
unsigned EDI::TypeIntrinsic<K>::tokensPerValue() const
{
    if constexpr (std::is_same_v<K, KindVoid>)
        return 0;
    else if constexpr (std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>)
        return 2;
    else
        return 1;
}

// The limits readToken() enforces, as text; the real ones have the 16 digits append_real() writes.
// Void, char and string have no numeric range and give an empty string.
template <class K>
std::string EDI::TypeIntrinsic<K>::valueRange() const
{
    if constexpr (std::is_same_v<K, KindBool>)
        return "0 to 1";
    else if constexpr (std::is_same_v<K, KindShort>)
        return "-32768 to 32767";
    else if constexpr (std::is_same_v<K, KindInt> || std::is_same_v<K, KindLong>)
        return "-2147483648 to 2147483647";
    else if constexpr (std::is_same_v<K, KindFloat> || std::is_same_v<K, KindComplex>)
        return "-3.402823466385289e+38 to 3.402823466385289e+38";
    else if constexpr (std::is_same_v<K, KindDouble> || std::is_same_v<K, KindDcomplex>)
        return "-1.797693134862316e+308 to 1.797693134862316e+308";
    else
        return {};
}

// Returns how many leading values were handed to the stream successfully, so a result below count
// marks where writing stopped. Text is gathered in chunk to keep stream calls few.
template <class K>
unsigned EDI::TypeIntrinsic<K>::writeValues(std::ostream& os, const void* first, unsigned count) const
{
    if constexpr (std::is_same_v<K, KindVoid>) {
        (void)os;
        (void)first;
        return count;
    } else {
        using E = typename K::element;
        const E* v = static_cast<const E*>(first);
        std::string chunk;
        unsigned written = 0, pending = 0;
        for (unsigned i = 0; i < count; ++i) {
            // A value the reader refuses (nan, an infinity) is not written: the values before it
            // are, and the count tells the caller where it stands.
            if (!finite_value<K>(v[i])) {
                // What is pending goes out first, so the result is the index of the refused value:
                // for 1, nan, 3 the text " 1" is written and 1 returned. If that write fails, only
                // the chunks written earlier are counted.
                os.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                return os ? written + pending : written;
            }
            append_one<K>(chunk, v[i]);
            ++pending;
            // Flushes at 64 KiB and also at the last value, so nothing is pending when the loop
            // ends. With count 0 the loop is not entered and 0 is returned.
            if (chunk.size() >= 65536 || i + 1 == count) {
                os.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                if (!os)
                    return written;
                // Counted only after the stream has accepted the chunk, which keeps a failed chunk
                // out of the result.
                written += pending;
                pending = 0;
                chunk.clear();
            }
        }
        return written;
    }
}

template <class K>
void* EDI::TypeIntrinsic<K>::allocate(std::size_t n) const
{
    if constexpr (std::is_same_v<K, KindVoid>) {
        (void)n;
        return nullptr;
    } else {
        using E = typename K::element;
        check_block(n, sizeof(E));
        // The empty parentheses value-initialise the block: numbers start at zero and strings
        // empty. For n of 0 the pointer is still not null and has to be released.
        return new E[n]();
    }
}

// The block must come from allocate() of the same kind: delete[] needs the true element type to
// run the string destructors. A null block is allowed, and for void there is nothing to free.
template <class K>
void EDI::TypeIntrinsic<K>::release(void* block, std::size_t) const
{
    if constexpr (!std::is_same_v<K, KindVoid>)
        delete[] static_cast<typename K::element*>(block);
}

// Strings own memory, so they are assigned one by one instead of moved as bytes, and dst must
// already hold constructed strings, as allocate() provides.
template <class K>
void EDI::TypeIntrinsic<K>::copy(void* dst, const void* src, std::size_t n) const
{
    if constexpr (std::is_same_v<K, KindString>) {
        auto* d = static_cast<std::string*>(dst);
        const auto* s = static_cast<const std::string*>(src);
        if (d == s || n == 0)
            return;
        // The direction keeps overlapping ranges intact. With n = 3 and d = s + 1, going forward
        // would overwrite s[1] before it is copied; going backward moves s[2], s[1], s[0] in turn.
        if (d < s || d >= s + n) {
            for (std::size_t i = 0; i < n; ++i)
                d[i] = s[i];
        } else {
            for (std::size_t i = n; i-- > 0;)
                d[i] = s[i];
        }
    } else {
        Type::copy(dst, src, n);
    }
}

// Complex numbers have no natural order, so neither of two complex values is less than the other,
// and a sort on this would see them all as equal. Strings compare by their bytes.
template <class K>
bool EDI::TypeIntrinsic<K>::less(const void* a, const void* b) const
{
    using E = typename K::element;
    if constexpr (std::is_same_v<K, KindVoid> || std::is_same_v<K, KindComplex> || std::is_same_v<K, KindDcomplex>) {
        (void)a;
        (void)b;
        return false;
    } else {
        return *static_cast<const E*>(a) < *static_cast<const E*>(b);
    }
}

// The member templates are defined in this source file, so other files can link only to the kinds
// instantiated here; a new Kind needs its own line.
template class EDI::TypeIntrinsic<EDI::KindVoid>;
template class EDI::TypeIntrinsic<EDI::KindBool>;
template class EDI::TypeIntrinsic<EDI::KindChar>;
template class EDI::TypeIntrinsic<EDI::KindString>;
template class EDI::TypeIntrinsic<EDI::KindShort>;
template class EDI::TypeIntrinsic<EDI::KindInt>;
template class EDI::TypeIntrinsic<EDI::KindLong>;
template class EDI::TypeIntrinsic<EDI::KindFloat>;
template class EDI::TypeIntrinsic<EDI::KindDouble>;
template class EDI::TypeIntrinsic<EDI::KindComplex>;
template class EDI::TypeIntrinsic<EDI::KindDcomplex>;

// ---- TypeAggregate ---------------------------------------------------------------------------

EDI::TypeAggregate::TypeAggregate() : Type("structure", typeStructure, false, 0) {}

// The single structure type, registered by its constructor like the intrinsic ones.
EDI::TypeAggregate& EDI::TypeAggregate::instance()
{
    static TypeAggregate type;
    return type;
}

// A structure has no values of its own: the text is reported as consumed in full and the iterator
// is left alone.
int EDI::TypeAggregate::readValues(const char*, int length, MultiIterator&, unsigned, int) const { return length; }

// Reports every value as written without touching the stream, so a caller comparing the result
// with count sees no failure.
unsigned EDI::TypeAggregate::writeValues(std::ostream&, const void*, unsigned count) const { return count; }
// Null is the normal result here and does not signal lack of memory; release() accordingly has
// nothing to do.
void* EDI::TypeAggregate::allocate(std::size_t) const { return nullptr; }
void EDI::TypeAggregate::release(void*, std::size_t) const {}
bool EDI::TypeAggregate::less(const void*, const void*) const { return false; }
