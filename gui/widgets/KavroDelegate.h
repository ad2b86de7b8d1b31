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
    // The role a model answers with the name a refused entry of a cell calls the cell by ("Weight",
    // "Lower Bound of the variable a"): a table whose rows are records, not properties, names the
    // field by its column. Without it the field is named as the row is, in the first column.
    static constexpr int FieldNameRole = Qt::UserRole + 0x464E;
    // The role a model answers with the significant digits its cell keeps (TNumberLineEdit::
    // setKeptDigits): kTableRealDigits for a cell of a table attribute. Without it, kRealDigits.
    static constexpr int KeptDigitsRole = Qt::UserRole + 0x4B44;
    // The role a model answers with what a refusal says its cell takes, where the model checks a
    // limit that depends on another cell itself (TNumberLineEdit::setTakesText).
    static constexpr int TakesTextRole = Qt::UserRole + 0x5454;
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
