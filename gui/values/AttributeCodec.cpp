// AttributeCodec.cpp — encoders and bounded decoders of the attribute byte forms.
#include "AttributeCodec.h"

#include "TError.h"
#include "UserMessage.h"
#include "wire_bytes.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cmath>
#include <cstring>

namespace zoral::values {

void throwDecodeError(const char* p, const char* end)
{
    throw TError(QCoreApplication::translate("zoral", "Failed to decode double %1. Please contact support.")
                     .arg(QString("(%1 of 8 bytes left)").arg(std::max<long>(0, end - p))));
}

void String::registerType()
{
    static const int id = qRegisterMetaType<String>("zoral::values::String");
    (void)id;
}

const char* String::decode(const char* p, const char* end) { return decodeText(m_text, p, end); }
void String::encode(Buffer& out) const { encodeText(m_text, out); }

void encodeDouble(double v, Buffer& out) { wire::appendDouble(out, v); }

const char* decodeDouble(double& v, const char* p, const char* end)
{
    if (p > end || end - p < 8)
        throwDecodeError(p, end);
    v = wire::readDouble(p);
    return p + 8;
}

const char* decodeCount(int& n, const char* p, const char* end)
{
    double x = 0;
    const char* next = decodeDouble(x, p, end);
    x = kavro::roundToNearest(x);
    if (std::isnan(x) || x < kavro::kIntegerMin || x > kavro::kIntegerMax)
        throwDecodeError(p, p);  // not a length at all: as broken as a missing one
    n = static_cast<int>(x);
    return next;
}

void encodeText(const std::string& text, Buffer& out)
{
    encodeDouble(static_cast<double>(text.size()), out);
    out.insert(out.end(), text.begin(), text.end());
}

const char* decodeText(std::string& text, const char* p, const char* end)
{
    int n = 0;
    p = decodeCount(n, p, end);
    text.clear();
    if (n < 1)
        return p;
    if (end - p < n)  // a length past the end of the reply would read foreign memory
        throwDecodeError(p, end);
    text.assign(p, static_cast<std::size_t>(n));
    return p + n;
}

void encodeReal(const kavro::Real& v, Buffer& out) { encodeDouble(v.value(), out); }

const char* decodeReal(kavro::Real& v, const char* p, const char* end)
{
    double x = 0;
    p = decodeDouble(x, p, end);
    v.setValue(x);
    return p;
}

void encodeInteger(const kavro::Integer& v, Buffer& out) { encodeDouble(static_cast<double>(v.value()), out); }

const char* decodeInteger(kavro::Integer& v, const char* p, const char* end)
{
    double x = 0;
    const char* next = decodeDouble(x, p, end);
    if (std::isnan(x))
        throwDecodeError(p, p);
    // Clamp in the double domain first: converting an out-of-range double to int is undefined.
    x = kavro::roundToNearest(x);
    x = std::min(std::max(x, static_cast<double>(kavro::kIntegerMin)), static_cast<double>(kavro::kIntegerMax));
    v.setValue(static_cast<int>(x));
    return next;
}

void encodeItem(const kavro::Item& v, Buffer& out) { encodeText(v.currentText().toStdString(), out); }

const char* decodeItem(kavro::Item& v, const char* p, const char* end)
{
    if (p > end || end - p < 8)
        throw TError(QCoreApplication::translate("zoral", "Failed to decode item %1. Please contact support.")
                         .arg(QString("(%1 of 8 bytes left)").arg(std::max<long>(0, end - p))));
    std::string text;
    p = decodeText(text, p, end);
    v.setCurrent(QByteArray::fromStdString(text));
    // The analysis program keeps choice words in its own case ("edi" for "EDI"): a choice that
    // matches only without regard to case is still that choice, not none.
    if (v.currentText().isEmpty() && !text.empty())
        for (const QString& choice : v.choices())
            if (choice.compare(QString::fromStdString(text), Qt::CaseInsensitive) == 0) {
                v.setCurrent(choice);
                break;
            }
    return p;
}

void encodeUnit(const kavro::Unit& v, Buffer& out)
{
    double x = v.valueInUnit();
    if (std::isnan(x))
        x = kavro::kRealMax;
    x = std::min(std::max(x, -kavro::kRealMax), kavro::kRealMax);
    encodeDouble(x, out);
    encodeText(toWire(v.unit()), out);
}

const char* decodeUnit(kavro::Unit& v, const char* p, const char* end)
{
    kavro::Real number;
    p = decodeReal(number, p, end);
    std::string unit;
    p = decodeText(unit, p, end);
    v.setUnit(fromWire(unit));
    try {
        v.setValueInUnit(number.value());
    } catch (const kavro::BadUnitError&) {
        v.setValue(0);
        showUserMessage(MessageKind::Warning, "ZORAL",
                        QString("Missing unit for attribute. Values is %1...").arg(number.value(), 0, 'g', 6));
    }
    return p;
}

}  // namespace zoral::values
