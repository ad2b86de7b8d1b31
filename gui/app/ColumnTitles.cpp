// ColumnTitles.cpp — the shared header answer.
#include "ColumnTitles.h"

namespace zoral::app::titles {

// Answers a table view's header request with the section's title; other roles, vertical headers
// and sections outside the list get an invalid QVariant.
QVariant headerTitle(const QStringList& titles, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles.size())
        return {};
    return titles[section];
}

}  // namespace zoral::app::titles
