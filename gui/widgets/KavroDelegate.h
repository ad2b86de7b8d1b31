// KavroDelegate.h — the item delegate of value cells: the editor follows the cell value's type,
// and a value is written back only when it changed.
#pragma once
#include <QItemDelegate>

#include <functional>

namespace zoral::widgets {

class KavroDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit KavroDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
    // Editors for value types that the layers above define: the editor made for a cell of that
    // meta type, and how the cell's value is handed to it. A later registration replaces one.
    using EditorMaker = std::function<QWidget*(QWidget* parent)>;
    using EditorFiller = std::function<void(QWidget* editor, const QVariant& value)>;
    static void registerEditor(int userType, EditorMaker make, EditorFiller fill);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
};

}  // namespace zoral::widgets
