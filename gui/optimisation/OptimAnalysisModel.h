// OptimAnalysisModel.h — the optimisation launcher's view of the analysis launcher's table: every
// column but the first (the check box that chooses analyses for an analysis run), so the launcher
// shows each analysis with its number of frequency steps, its range and its step.
#pragma once
#include <QSortFilterProxyModel>

namespace zoral::optimisation {

class OptimAnalysisModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    OptimAnalysisModel() : QSortFilterProxyModel(nullptr) {}

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex&) const override { return sourceColumn != 0; }
};

}  // namespace zoral::optimisation
