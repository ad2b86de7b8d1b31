// AnalysisListModel.h — the project's ordered list of analyses (corrugated_horn_mode_matching
// mirror objects) as a two-column table: name and excitation.
#pragma once
#include "MirrorBase.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace zoral::analysis {

// The names of the two excitations wherever the user sees or picks one (the list's mode column,
// the mode filter, the excitation choice of a new analysis).
QString trFundamentalMode();
QString trackingModeText();
// Mode 1: trFundamentalMode(), mode 2: trackingModeText(); any other mode: empty.
QString analysisModeName(int mode);

// The excitation of an analysis as the lists show it: "Fundamental Mode", "Tracking Mode", or empty.
QString excitationText(const link::ClassBasePtr& analysis);

class AnalysisListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AnalysisListModel() : QAbstractTableModel(nullptr) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<link::ClassBasePtr>& analyses() const { return m_analyses; }
    link::ClassBasePtr objectAt(const QModelIndex& index) const;  // null outside the list
    link::ClassBasePtr objectAt(int row) const;
    link::ClassBasePtr findByName(const QString& name) const;  // exact, case-sensitive
    int rowOfName(const QString& name) const;                  // -1 when none
    QStringList names() const;                                 // in row order

    // Replaces the contents (after a project was opened). An empty list also empties the rows, so a
    // closed project's analyses never stay on show.
    void setAnalyses(std::vector<link::ClassBasePtr> analyses);
    // Row -1, or a row at or past the end, appends.
    void insertAnalysis(int row, const link::ClassBasePtr& analysis);
    // By identity; an object not in the list changes nothing and emits nothing.
    void removeAnalysis(const link::ClassBasePtr& analysis);

public slots:
    void backgroundDataChanged() { emit layoutChanged(); }

private:
    std::vector<link::ClassBasePtr> m_analyses;
};

}  // namespace zoral::analysis
