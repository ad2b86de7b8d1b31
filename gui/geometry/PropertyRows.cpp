// PropertyRows.cpp — row builders and index nesting.
#include "PropertyRows.h"

#include <algorithm>
#include <cmath>

using namespace zoral::link;
using namespace zoral::values;

namespace zoral::geometry {

namespace rows {

zoral::link::PropertyDescriptor row(const QString& group, int index, const QString& name, const QString& toolTip)
{
    return zoral::link::PropertyDescriptor(group, index, name, QString(), toolTip);
}

zoral::link::PropertyDescriptor header(const QString& group, int index, const QString& title, bool headerFlag)
{
    zoral::link::PropertyDescriptor d(group, index, title, QString(), QString());
    d.firstLock = headerFlag;
    return d;
}

void appendIndex(QList<zoral::link::PropertyDescriptor>& list, int n)
{
    for (zoral::link::PropertyDescriptor& d : list)
        d.indexPath.push_back(n);
}

zoral::link::PropertyDescriptor withoutLastIndex(const zoral::link::PropertyDescriptor& row)
{
    zoral::link::PropertyDescriptor d = row;
    if (!d.indexPath.empty())
        d.indexPath.pop_back();
    return d;
}

namespace {
// Whether a is b but for the last bits of a difference of sums (a joint's limit is its radius less
// an allowance, which comes back as the bound only to within rounding).
bool sameBound(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

template <typename Number>
QVariant narrowedNumber(const QVariant& value, double lowest, double highest)
{
    Number n = value.value<Number>();
    // A bound as narrow as the one held (to within rounding) replaces it: the later is the exact one.
    if (lowest > n.minimum() || sameBound(lowest, n.minimum())) {
        n.setMinimumExcluded(n.minimumExcluded() && lowest == n.minimum());
        n.setMinimum(lowest);
    }
    if (highest < n.maximum() || sameBound(highest, n.maximum())) {
        n.setMaximumExcluded(n.maximumExcluded() && highest == n.maximum());
        n.setMaximum(highest);
    }
    return QVariant::fromValue(n);
}
}  // namespace

QVariant narrowed(const QVariant& value, double lowest, double highest)
{
    const int type = value.userType();
    if (type == qMetaTypeId<kavro::Unit>())
        return narrowedNumber<kavro::Unit>(value, lowest, highest);
    if (type == qMetaTypeId<kavro::Real>())
        return narrowedNumber<kavro::Real>(value, lowest, highest);
    if (type == qMetaTypeId<kavro::Integer>()) {
        kavro::Integer n = value.value<kavro::Integer>();
        const double low = std::ceil(lowest), high = std::floor(highest);
        const int minimum = low > n.minimum() ? static_cast<int>(std::min(low, double(n.maximum()))) : n.minimum();
        const int maximum = high < n.maximum() ? static_cast<int>(std::max(high, double(n.minimum()))) : n.maximum();
        n.setLimitsUnclamped(minimum, maximum);
        return QVariant::fromValue(n);
    }
    return value;
}

}  // namespace rows

}  // namespace zoral::geometry
