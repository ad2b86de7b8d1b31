// PropertyRows.cpp — row builders and index nesting.
#include "PropertyRows.h"

namespace rows {

zoral::PropertyDescriptor row(const QString& group, int index, const QString& name, const QString& toolTip)
{
    return zoral::PropertyDescriptor(group, index, name, QString(), toolTip);
}

zoral::PropertyDescriptor header(const QString& group, int index, const QString& title, bool headerFlag)
{
    zoral::PropertyDescriptor d(group, index, title, QString(), QString());
    d.firstLock = headerFlag;
    return d;
}

void appendIndex(QList<zoral::PropertyDescriptor>& list, int n)
{
    for (zoral::PropertyDescriptor& d : list)
        d.indexPath.push_back(n);
}

zoral::PropertyDescriptor withoutLastIndex(const zoral::PropertyDescriptor& row)
{
    zoral::PropertyDescriptor d = row;
    if (!d.indexPath.empty())
        d.indexPath.pop_back();
    return d;
}

}  // namespace rows
