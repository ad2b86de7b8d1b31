// Sequences.cpp — the count-and-elements frame of list attributes.
#include "Sequences.h"

#include <QtDebug>

#include <algorithm>

using namespace zoral::values;

namespace zoral::link {
namespace {

// A negative count, or one that cannot fit in the bytes left (every element takes at least
// minimumBytes), is a broken reply: refuse it before anything is allocated.
int readElementCount(const char*& p, const char* end, std::size_t minimumBytes)
{
    const char* start = p;
    kavro::Integer count;
    p = decodeInteger(count, p, end);
    if (count.value() < 0 || static_cast<std::size_t>(count.value()) * minimumBytes > static_cast<std::size_t>(end - p))
        throwDecodeError(start, start);
    return count.value();
}

}  // namespace

const char* UnitSequence::decode(const char* p, const char* end, PendingReferences&, DecodeContext)
{
    setElementCount(readElementCount(p, end, 16));
    for (kavro::Unit& u : *this)
        p = decodeUnit(u, p, end);
    return p;
}

void UnitSequence::encode(Buffer& out) const
{
    encodeInteger(kavro::Integer(static_cast<int>(size()), kavro::kIntegerMin, kavro::kIntegerMax), out);
    for (const kavro::Unit& u : *this)
        encodeUnit(u, out);
}

const char* RefSequence::decode(const char* p, const char* end, PendingReferences& pending, DecodeContext)
{
    setElementCount(readElementCount(p, end, 8));
    for (std::size_t i = 0; i < size(); ++i) {
        DecodeContext element;
        element.owner = this;
        element.attributeName = std::to_string(i);
        p = decodeReference((*this)[i], p, end, pending, element);
    }
    return p;
}

void RefSequence::encode(Buffer& out) const
{
    // A placeholder writes no name, so it is not counted either: the count announces exactly the
    // names that follow, and the reader stays in step with the members after the list.
    const auto placeholders =
        std::count_if(begin(), end(), [](const ClassBasePtr& r) { return dynamic_cast<const Dummy*>(r.get()); });
    const auto written = static_cast<int>(size() - static_cast<std::size_t>(placeholders));
    encodeInteger(kavro::Integer(written, kavro::kIntegerMin, kavro::kIntegerMax), out);
    for (const ClassBasePtr& r : *this)
        encodeReference(r, out);
}

void RefSequence::resolveReference(const DecodeContext& context)
{
    bool ok = false;
    const int i = QString::fromStdString(context.attributeName).toInt(&ok);
    if (ok && i >= 0 && i < elementCount())
        (*this)[static_cast<std::size_t>(i)] = context.target;
}

}  // namespace zoral::link
