// AttributeCodec.h — the byte form of attribute values in data mode: untagged, concatenated,
// numbers as little-endian IEEE doubles, texts as a length double plus their bytes.
// Decoders take [p, end) and return the position after the value; a value cut short throws TError.
#pragma once
#include "KavroValues.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zoral::values {

using Buffer = std::vector<char>;

// Texts on the wire are UTF-8 on both sides.
inline std::string toWire(const QString& s) { return s.toUtf8().toStdString(); }
inline QString fromWire(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A text value.
class String {
public:
    String() { registerType(); }
    String(std::string text) : m_text(std::move(text)) { registerType(); }  // NOLINT
    String(const QString& text) : m_text(toWire(text)) { registerType(); }  // NOLINT
    String(const char* text) : m_text(text) { registerType(); }             // NOLINT
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    QString textQString() const { return QString::fromUtf8(m_text.c_str()); }  // up to a first zero
    const char* decode(const char* p, const char* end);
    void encode(Buffer& out) const;
    bool operator==(const String& o) const { return m_text == o.m_text; }

private:
    static void registerType();
    std::string m_text;
};

// Throws the decode TError for a value that does not fit in [p, end).
[[noreturn]] void throwDecodeError(const char* p, const char* end);

void encodeDouble(double v, Buffer& out);
const char* decodeDouble(double& v, const char* p, const char* end);
// A count or length: NaN and values beyond the 32-bit limits are decode errors, never undefined casts.
const char* decodeCount(int& n, const char* p, const char* end);

void encodeText(const std::string& text, Buffer& out);
const char* decodeText(std::string& text, const char* p, const char* end);

void encodeReal(const kavro::Real& v, Buffer& out);
const char* decodeReal(kavro::Real& v, const char* p, const char* end);
void encodeInteger(const kavro::Integer& v, Buffer& out);
const char* decodeInteger(kavro::Integer& v, const char* p, const char* end);
void encodeItem(const kavro::Item& v, Buffer& out);
const char* decodeItem(kavro::Item& v, const char* p, const char* end);
void encodeUnit(const kavro::Unit& v, Buffer& out);
const char* decodeUnit(kavro::Unit& v, const char* p, const char* end);

// Rows of k reals: the count rows*k, then the rows in order.
template <std::size_t K>
using RealRows = std::vector<std::array<kavro::Real, K>>;

template <std::size_t K>
void encodeRealRows(const RealRows<K>& rows, Buffer& out)
{
    encodeDouble(static_cast<double>(rows.size() * K), out);
    for (const auto& row : rows)
        for (const kavro::Real& r : row)
            encodeReal(r, out);
}

template <std::size_t K>
const char* decodeRealRows(RealRows<K>& rows, const char* p, const char* end)
{
    int count = 0;
    p = decodeCount(count, p, end);
    if (count < 0)
        count = 0;  // a negative count is no table, not an allocation
    // A count larger than the bytes left cannot be honest: refuse it before resizing.
    if (static_cast<std::size_t>(count / static_cast<int>(K)) * K * 8 > static_cast<std::size_t>(end - p))
        throwDecodeError(p, end);
    rows.resize(static_cast<std::size_t>(count) / K);
    for (auto& row : rows)
        for (kavro::Real& r : row)
            p = decodeReal(r, p, end);
    return p;
}

inline void encodeRealTable(const RealRows<2>& t, Buffer& out) { encodeRealRows<2>(t, out); }
inline const char* decodeRealTable(RealRows<2>& t, const char* p, const char* end)
{
    return decodeRealRows<2>(t, p, end);
}
inline void encodeRealTable9(const RealRows<9>& t, Buffer& out) { encodeRealRows<9>(t, out); }
inline const char* decodeRealTable9(RealRows<9>& t, const char* p, const char* end)
{
    return decodeRealRows<9>(t, p, end);
}

}  // namespace zoral::values

Q_DECLARE_METATYPE(zoral::values::String)
