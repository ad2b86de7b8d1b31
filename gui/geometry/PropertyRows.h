// PropertyRows.h — the row builders the geometry model uses for the property editor, and the
// nesting of a part's rows under its owner's index.
#pragma once
#include "MirrorBase.h"

namespace zoral::geometry {

namespace rows {

// A row with group, index, name and tool-tip (no label).
zoral::link::PropertyDescriptor row(const QString& group, int index, const QString& name, const QString& toolTip);
// A heading row: shown, never edited when the header flag is set.
zoral::link::PropertyDescriptor header(const QString& group, int index, const QString& title, bool headerFlag);
// Appends n to the index path of every row: the horn nests its parts' rows this way.
void appendIndex(QList<zoral::link::PropertyDescriptor>& list, int n);
// The row without the owner's element at the end of its index path.
zoral::link::PropertyDescriptor withoutLastIndex(const zoral::link::PropertyDescriptor& row);
// A number's value (kavro::Unit in its base unit, kavro::Real, kavro::Integer rounded inwards)
// with its limits narrowed to [lowest, highest] where those are narrower; a limit it takes from
// there is itself admitted. Any other value as it is.
QVariant narrowed(const QVariant& value, double lowest, double highest);

}  // namespace rows

}  // namespace zoral::geometry
