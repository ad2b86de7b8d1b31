// PropertyEditor.h — the two-column table of the selected object's attributes (name, value) and
// the undo commands its edits become: a row's value, or an attribute addressed by a path.
#pragma once
#include "GeometryNode.h"
#include "MirrorBase.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

#include <optional>

namespace zoral::widgets {
class KavroDelegate;
}  // namespace zoral::widgets

class QTableView;

namespace zoral::views {

// Where the edits go: the project's undo stack, and the tree whose listeners hear of every change.
struct PropertyTarget {
    QPointer<QUndoStack> undoStack;
    std::weak_ptr<zoral::geometry::TObject> root;
};

class DataModel : public QAbstractListModel, public zoral::geometry::TListener {
    Q_OBJECT
public:
    DataModel() = default;
    void setObject(std::shared_ptr<zoral::link::PropertyObject> object);
    std::shared_ptr<zoral::link::PropertyObject> object() const { return m_object; }
    void setProject(const PropertyTarget& project) { m_project = project; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of a value cell: one undo macro holding the object's own commands or one CommandProperty.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isNumericProperty(int row) const;
    QString propertyName(const QModelIndex& index) const;
    // What the optimisation property table asks of a row: whether it is a section title, whether its
    // value is a corrugation list's table, the mirror object that holds its attribute (none for rows
    // of no analysis object) and that object's name.
    bool isHeaderRow(int row) const { return rowItem(row).firstLock; }
    // True while setData writes a value: the edit's listeners must not replace or reset this model.
    bool isWriting() const { return m_writing; }
    bool isCorrugationTable(int row) const;
    std::shared_ptr<zoral::link::PropertyObject> propertyObject(const QModelIndex& index) const;
    QString ownerName(const QModelIndex& index) const;
    void resetModel();
    void childChanged(const zoral::geometry::TObjectPtr&) override { emit layoutChanged(); }

private:
    zoral::link::PropertyDescriptor rowItem(int row) const;
    std::shared_ptr<zoral::link::PropertyObject> m_object;
    PropertyTarget m_project;
    QString m_valueToolTip;
    bool m_writing = false;
};

class PropertyEditor : public QWidget, public zoral::geometry::TListener {
    Q_OBJECT
public:
    explicit PropertyEditor(QWidget* parent = nullptr);
    ~PropertyEditor() override;
    // A fresh model for the object (null: an empty table); the label column keeps its width.
    void setObject(std::shared_ptr<zoral::link::PropertyObject> object);
    void setProject(const PropertyTarget& project) { m_project = project; }
    DataModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    void childChanged(const zoral::geometry::TObjectPtr&) override { update(); }

public slots:
    void update();

private:
    // True while the model writes a value: the edit changes the horn, whose listeners come back
    // here before the model's setData and the view's commit of the editor have returned, both
    // still using the model and the editor's index. The change is made once the edit has ended.
    bool deferWhileEditing();
    QTableView* m_table;
    DataModel* m_model;
    zoral::widgets::KavroDelegate* m_delegate;
    PropertyTarget m_project;
    bool m_deferred = false, m_applyingDeferred = false;
    std::optional<std::shared_ptr<zoral::link::PropertyObject>> m_deferredObject;
};

// Sets one row of an object; the row is addressed by its index.
class CommandProperty : public QUndoCommand {
public:
    CommandProperty(int row, std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue, QVariant oldValue);
    CommandProperty(int row, std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue);
    void redo() override;
    void undo() override;

private:
    void set(const QVariant& value);
    QVariant m_newValue, m_oldValue;
    int m_row;
    std::shared_ptr<zoral::link::PropertyObject> m_object;
};

// Sets one attribute addressed by a path ("name", "name(i,j)", "name:member"); throws TError
// "Could not parse attribute path!" for a bad path.
class CommandPropertyPath : public QUndoCommand {
public:
    CommandPropertyPath(const QString& path, const QString& text, QUndoCommand* parent,
                        std::shared_ptr<zoral::link::PropertyObject> object, QVariant newValue);
    void redo() override;
    void undo() override;

private:
    std::shared_ptr<zoral::link::PropertyObject> m_object;
    QString m_path;
    QVariant m_newValue, m_oldValue;
};

}  // namespace zoral::views
