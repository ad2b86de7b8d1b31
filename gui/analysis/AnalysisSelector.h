// AnalysisSelector.h — a small panel to pick one of the project's analyses, optionally only those of
// one excitation kind, with the picked analysis's frequency range and excitation shown read-only.
#pragma once
#include "MirrorBase.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;

namespace zoral::analysis {

class AnalysisProject;

class AnalysisSelector : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisSelector(QWidget* parent = nullptr);

    // The project is only looked at, never kept alive.
    void setProject(const std::shared_ptr<AnalysisProject>& project);
    // 0 every analysis, 1 fundamental-mode analyses, 2 tracking-mode analyses.
    void setMode(int mode);
    // The analysis of the list's current row; null without one.
    link::ClassBasePtr selectedAnalysis() const;

    QListView* list() const { return m_list; }
    QLineEdit* field(int row) const { return m_fields[row]; }  // the seven detail fields in order
    QLabel* label(int row) const { return m_labels[row]; }

public slots:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    void attachSource();
    void selectFirstRow();
    void showFundamentalRows(bool fundamental);

    std::weak_ptr<AnalysisProject> m_project;
    int m_mode = 0;
    QSortFilterProxyModel* m_filter;
    QListView* m_list;
    QGroupBox* m_details;
    QLineEdit* m_fields[7];
    QLabel* m_labels[7];
};

}  // namespace zoral::analysis
