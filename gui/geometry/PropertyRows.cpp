// PropertyRows.cpp — row builders and index nesting.
#include "PropertyRows.h"

using namespace zoral::link;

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

}  // namespace rows

}  // namespace zoral::geometry
