// OpatabModel.h — the free optimisation variables (explicit and independent) with their start values
// and bounds: a filter over the variable table for the "Variables" page.
#pragma once
#include <QSortFilterProxyModel>

namespace zoral::optimisation {

class OpatabModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
};

}  // namespace zoral::optimisation
