// AnalysisStartModel.h — the launcher's table: one row per analysis of the project, whether it takes
// part in the run and with how many frequency steps.
#pragma once
#include "MirrorBase.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace zoral::analysis {

class AnalysisProject;

class AnalysisStartModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AnalysisStartModel(std::shared_ptr<AnalysisProject> project);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The checked rows' analyses, in row order.
    std::vector<link::ClassBasePtr> enabledAnalyses() const;
    // Every row's steps go into its frequency_range (clamped to the object's limits), checked or not.
    void applyFrequencySteps();

private:
    link::ClassBasePtr analysisAt(int row) const;
    std::shared_ptr<AnalysisProject> m_project;
    std::vector<int> m_enabled, m_steps;
};

}  // namespace zoral::analysis
