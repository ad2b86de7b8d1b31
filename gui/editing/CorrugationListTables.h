// CorrugationListTables.h — the table editors of a corrugation list: its nine values per row, each
// edit one undo step; and its optimisation variables, three columns (value, variable, initial
// value) per value; the dialogs that show them and the buttons that open those dialogs.
#pragma once
#include "HornModuleCorrugationList.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMetaType>
#include <QPushButton>
#include <QUndoCommand>

class QTableView;

namespace zoral::editing {

// What the variables table needs of the project's optimisation variables. indexOfTarget gives the
// index, in the model of the variables, of the explicit variable (else the dependent parameter) on
// the object's attribute path in a column: 0 kind ("Explicit", "Independent", "Dependent"), 1 name,
// 2 transform, 3 initial value; an invalid index when nothing is bound there.
class VariableBindings {
public:
    virtual ~VariableBindings() = default;
    virtual QModelIndex indexOfTarget(const QString& objectName, const QString& path, int column) const = 0;
    virtual void createVariable(const QString& text, const QString& path, const zoral::link::ClassBasePtr& object) = 0;
    virtual void deleteVariable(const QString& path, const zoral::link::ClassBasePtr& object) = 0;
    // Returns why the change was refused (shown to the user), empty when it was made.
    virtual QString changeVariable(const QString& text, const QString& path,
                                   const zoral::link::ClassBasePtr& object) = 0;
};

class CorrugationListTablePropertyModel;

// The value of a list's variables in the optimisation property view; neither pointer is owned.
struct CorrugationListVariablesTableData {
    VariableBindings* variables = nullptr;
    CorrugationListTablePropertyModel* table = nullptr;
};

}  // namespace zoral::editing

Q_DECLARE_METATYPE(zoral::editing::CorrugationListVariablesTableData)

namespace zoral::editing {

// The type's id, registered under the name "CorrugationListVariablesTableData" on the first call.
int corrugationListVariablesTableDataType();

// Rows of the list, columns a1 a1s a2 d del1 del2 esp1 esp2 esp3; an edit becomes an undo command
// on the project's history.
class CorrugationListTablePropertyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CorrugationListTablePropertyModel(std::shared_ptr<zoral::geometry::HornModuleCorrugationList> module,
                                               QObject* parent = nullptr);
    std::shared_ptr<zoral::geometry::HornModuleCorrugationList> module() const { return m_module; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool inRange(const QModelIndex& index) const;
    std::shared_ptr<zoral::geometry::HornModuleCorrugationList> m_module;
    QStringList m_titles;
};

// One cell of a list set to a new value; undo puts the value it had back.
class CorrugationListTablePropertyCommand : public QUndoCommand {
public:
    CorrugationListTablePropertyCommand(int row, int column,
                                        std::shared_ptr<zoral::geometry::HornModuleCorrugationList> module,
                                        const zoral::kavro::Real& value);
    void undo() override;
    void redo() override;

private:
    std::shared_ptr<zoral::geometry::HornModuleCorrugationList> m_module;
    zoral::kavro::Real m_newValue, m_oldValue;
    int m_row, m_column;
};

// Row 0 names the values; row r is row r of the list. For value v: column 3v the value, 3v + 1 the
// variable that drives it (editable), 3v + 2 its initial value.
class CorrugationListVariablesTablePropertyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CorrugationListVariablesTablePropertyModel(VariableBindings* variables, CorrugationListTablePropertyModel* table,
                                               QObject* parent = nullptr);
    // The attribute path of a cell: "corrugations(row,value)", both counted from 1.
    static QString attributePath(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString objectName() const;
    QString kind(const QModelIndex& index) const;
    VariableBindings* m_variables;
    CorrugationListTablePropertyModel* m_table;
};

// The dialog of both editors (form "DialogTableEditor"): a table and an OK button.
class CorrugationListTableEditor : public QDialog {
    Q_OBJECT
public:
    explicit CorrugationListTableEditor(QWidget* parent = nullptr);
    QTableView* tableView() const { return m_view; }
    virtual void setModel(QAbstractItemModel* model);

protected:
    QTableView* m_view;
};

// The variables editor: row 0 spans three columns per value; no value editors.
class CorrugationListVariablesTableEditor : public CorrugationListTableEditor {
    Q_OBJECT
public:
    explicit CorrugationListVariablesTableEditor(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
};

// The "..." button of a list's table cell: a click opens the table editor over the module.
class CorrugationListTableEditorStarter : public QPushButton {
    Q_OBJECT
public:
    CorrugationListTableEditorStarter(const QString& text, QWidget* parent);
    void setModule(std::shared_ptr<zoral::geometry::HornModuleCorrugationList> module) { m_module = std::move(module); }
    std::shared_ptr<zoral::geometry::HornModuleCorrugationList> module() const { return m_module; }

public slots:
    void onClick();

private:
    std::shared_ptr<zoral::geometry::HornModuleCorrugationList> m_module;
};

// The "..." button of a list's variables cell: a click opens the variables editor.
class CorrugationListVariablesTableEditorStarter : public QPushButton {
    Q_OBJECT
public:
    CorrugationListVariablesTableEditorStarter(const QString& text, QWidget* parent);
    void setData(const CorrugationListVariablesTableData& data) { m_data = data; }

public slots:
    void onClick();

private:
    CorrugationListVariablesTableData m_data;
};

// Makes the value cells of both table types open their starters (tool tip "Click to edit table
// data") in every KavroDelegate.
void registerCorrugationListEditors();

}  // namespace zoral::editing
