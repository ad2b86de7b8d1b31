// AnalysisStartModel.h — the launcher's table: one row per analysis of the project, whether it takes
// part in the run and with how many frequency steps.
#pragma once
#include "MirrorBase.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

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

    // The most frequency steps one analysis of a run may have: each step is registered in the
    // project's set-up document once per result kind, and the project file must stay readable.
    static constexpr int kMaxFrequencySteps = 10000;
    // Why the run cannot start with the rows' steps: the first row over kMaxFrequencySteps, named
    // with its steps and the bound; empty when every row is within it. Every row counts, checked
    // or not, since each one's steps go into its analysis.
    QString stepsRefusal() const;

    // The checked rows' analyses, in row order.
    std::vector<link::ClassBasePtr> enabledAnalyses() const;
    // Every row's steps go into its frequency_range (clamped to the object's limits), checked or not.
    void applyFrequencySteps();

private:
    link::ClassBasePtr analysisAt(int row) const;
    std::shared_ptr<AnalysisProject> m_project;
    std::vector<int> m_enabled, m_steps;
};

// The editor of a launcher's "No. Freq. Steps" cells: a spin box from 1 to the steps a run takes
// that keeps the whole typed text; an entry it cannot hold is told with those limits, and the cell
// keeps its steps.
class FrequencyStepsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace zoral::analysis
