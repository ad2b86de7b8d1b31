// GoalTableModel.h — every optimisation goal of a project as one flat table (goal, details,
// analysis, mode, frequency, weight), whatever goal group it belongs to; and the pass-through
// proxy the project holds beside it.
#pragma once
#include "GoalCommands.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>

#include <map>
#include <memory>

class QUndoStack;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::optimisation {

// One row of the goal table: the goal, its group, the analysis the group judges (null when the
// group's source is no horn analysis), the group's position in the goals list.
struct GoalRow {
    link::ClassBasePtr group;
    GoalRef goal;
    link::ClassBasePtr analysis;
    int groupIndex = -1;
    int goalIndex = -1;
};

class GoalTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnGoal, ColumnDetails, ColumnAnalysis, ColumnMode, ColumnFrequency, ColumnWeight, ColumnCount };

    explicit GoalTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The project's optimisation manager (null: none); resets the model, the rows stay until the
    // next updateTable().
    void setGoals(link::ClassBasePtr manager);
    link::ClassBasePtr manager() const { return m_manager; }
    void setProxy(std::shared_ptr<link::ZoralProxy> proxy) { m_proxy = std::move(proxy); }
    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    // Emits a reset, so that views read the rows anew (the rows themselves are rebuilt by updateTable()).
    void resetModel();

    int columnCount(const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only a goal's weight is edited here, as one undo step "Set weight for individual goal".
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    GoalRow rowAt(const QModelIndex& index) const;  // a default row when there is none

    // Texts of the cells, also for the goal wizard and tests.
    static QString detailsText(const GoalRef& goal);
    static QString modeText(const link::ClassBasePtr& analysis);
    static QVariant frequencyText(const link::ClassBasePtr& analysis);

public slots:
    // Rebuilds the rows from the manager's goals list (without model signals: a view learns of the
    // new rows through resetModel()).
    void updateTable();
    // updateTable() inside a reset, for views that show the model while the goals change.
    void rebuild();

private:
    link::ClassBasePtr m_manager;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    QUndoStack* m_undoStack = nullptr;
    std::map<int, GoalRow> m_rows;
    int m_nextRow = 0;
};

// Hands every query to its source model unchanged.
class GoalProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GoalProxyModel(QObject* parent = nullptr) : QAbstractProxyModel(parent) {}
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
};

}  // namespace zoral::optimisation
