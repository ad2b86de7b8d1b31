// OptimPropertyModel.h — the property table of the optimisation variables page: the selected
// object's attributes as the property editor lists them, with the optimisation binding of each
// numeric attribute (a variable name or a transform) and, for a dependent parameter, its initial
// value. Typing into the binding cell creates, changes or removes the binding. Also which bindings
// sit on an object and everything it references, for the edits that remove such objects.
#pragma once
#include "MirrorBase.h"

#include <QAbstractTableModel>
#include <QItemDelegate>
#include <QStringList>

#include <map>
#include <memory>

namespace zoral::geometry {
class HornModuleCorrugationList;
}  // namespace zoral::geometry
class QUndoCommand;

namespace zoral::editing {
class CorrugationListTablePropertyModel;
class VariableBindings;
}  // namespace zoral::editing

namespace zoral::views {
class DataModel;
}  // namespace zoral::views

namespace zoral::optimisation {

class VariableModel;

class OptimPropertyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Neither model is owned; both must outlive this one.
    OptimPropertyModel(VariableModel* variables, views::DataModel* properties);
    ~OptimPropertyModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Column 2 only: the entered name or transform (the locale's decimal point read as "."). Refused
    // with a warning when it is no valid expression or names no variable; false when nothing changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The binding texts on root and on every object reached from it by references, root first.
    QStringList variablesReferringTo(const zoral::link::ClassBasePtr& root) const;
    // The removal of each of those bindings, as children of parent (undone and redone with it).
    void removeVariablesReferringTo(const zoral::link::ClassBasePtr& root, QUndoCommand* parent);

public slots:
    void updateTables();

private:
    enum class Kind { None, Explicit, Dependent };
    Kind kindOf(int row) const;
    // The binding text as the variable table shows it (lower case), or as stored (edit role).
    QString bindingText(int row, int role) const;
    zoral::link::ClassBasePtr ownerObject(int row) const;
    editing::CorrugationListTablePropertyModel* tableModelFor(
        const std::shared_ptr<geometry::HornModuleCorrugationList>& module) const;

    VariableModel* m_variables;
    views::DataModel* m_properties;
    // The variable table as the corrugation-list variables editor sees it.
    std::unique_ptr<editing::VariableBindings> m_bindings;
    // The corrugation tables handed to editors, one per list; they live as long as this model.
    mutable std::map<const geometry::HornModuleCorrugationList*, editing::CorrugationListTablePropertyModel*> m_tables;
};

// The table's delegate: a corrugation list's binding cell opens a "..." button that starts the
// list's variables editor; every other cell edits as usual.
class OptimPropertyDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

}  // namespace zoral::optimisation
