// KavroDelegate.h — the item delegate of value cells: the editor follows the cell value's type,
// and a value is written back only when it changed.
#pragma once
#include <QItemDelegate>

class KavroDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit KavroDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
};
