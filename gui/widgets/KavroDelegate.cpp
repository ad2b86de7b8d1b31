// KavroDelegate.cpp — editors for unit, real, integer and choice cells.
#include "KavroDelegate.h"

#include "ValueLineEdits.h"

#include <map>
#include <utility>

using namespace zoral::values;

namespace zoral::widgets {

namespace {
// Chooses a cell's editor by the meta type of its edit value, fills it and writes the result back
// to the model. The four kavro types are handled directly; other types go through one table of
// maker and filler pairs, shared by all delegates and filled by registerEditor. createEditor and
// setEditorData look up the same type, so a filler receives the widget its own maker built.
std::map<int, std::pair<KavroDelegate::EditorMaker, KavroDelegate::EditorFiller>>& registeredEditors()
{
    // Built on the first call, so a registration made during another file's static initialisation
    // finds the table ready.
    static std::map<int, std::pair<KavroDelegate::EditorMaker, KavroDelegate::EditorFiller>> editors;
    return editors;
}
}  // namespace

void KavroDelegate::registerEditor(int userType, EditorMaker make, EditorFiller fill)
{
    registeredEditors()[userType] = {std::move(make), std::move(fill)};
}

QWidget* KavroDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int type = index.data(Qt::EditRole).userType();
    if (type == qMetaTypeId<kavro::Unit>())
        return new TUnitLineEdit(parent);
    if (type == qMetaTypeId<kavro::Real>())
        return new TRealLineEdit(parent);
    if (type == qMetaTypeId<kavro::Integer>())
        return new TIntegerLineEdit(parent);
    if (type == qMetaTypeId<kavro::Item>())
        return new TItemLineEdit(parent);
    // Reached only after the four types above, so an entry registered for one of those makes no
    // editor here. An entry with an empty maker falls through to the null return.
    if (const auto it = registeredEditors().find(type); it != registeredEditors().end() && it->second.first)
        return it->second.first(parent);
    return nullptr;  // texts, flags and unknown types are not edited here
}

void KavroDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!editor)
        return;
    const QVariant v = index.data(Qt::EditRole);
    // A refused entry names the field as the model names it, else as the row does, in the first column.
    if (auto* number = qobject_cast<TNumberLineEdit*>(editor)) {
        const QVariant named = index.data(FieldNameRole);
        number->setFieldName(named.isValid() ? named.toString()
                                             : index.sibling(index.row(), 0).data(Qt::DisplayRole).toString());
        // A model that gives no digits leaves the editor's own count alone, whereas a missing
        // takes-text answer is handed on as an empty text.
        if (const QVariant kept = index.data(KeptDigitsRole); kept.isValid())
            number->setKeptDigits(kept.toInt());
        number->setTakesText(index.data(TakesTextRole).toString());
    }
    // The editor's class and the cell's type must both fit: a unit editor over a cell that now
    // holds a real is not filled by this branch, and the chain goes on to the table, looked up by
    // the value's type.
    if (auto* u = qobject_cast<TUnitLineEdit*>(editor); u && v.userType() == qMetaTypeId<kavro::Unit>())
        u->setUnit(v.value<kavro::Unit>());
    else if (auto* r = qobject_cast<TRealLineEdit*>(editor); r && v.userType() == qMetaTypeId<kavro::Real>())
        r->setReal(v.value<kavro::Real>());
    else if (auto* i = qobject_cast<TIntegerLineEdit*>(editor); i && v.userType() == qMetaTypeId<kavro::Integer>())
        i->setInteger(v.value<kavro::Integer>());
    else if (auto* c = qobject_cast<TItemLineEdit*>(editor); c && v.userType() == qMetaTypeId<kavro::Item>())
        c->setItem(v.value<kavro::Item>());
    else if (const auto it = registeredEditors().find(v.userType());
             it != registeredEditors().end() && it->second.second)
        it->second.second(editor, v);
}

void KavroDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!editor)
        return;
    // Read again from the model, so the edit is compared with what the cell holds now, not with
    // what it held when the editor opened.
    const QVariant v = index.data(Qt::EditRole);
    // Only a changed value is written: a unit value whose display unit alone changed is not.
    if (auto* u = qobject_cast<TUnitLineEdit*>(editor); u && v.userType() == qMetaTypeId<kavro::Unit>()) {
        const kavro::Unit edited = u->unit();
        if (edited.value() != v.value<kavro::Unit>().value())
            model->setData(index, QVariant::fromValue(edited), Qt::EditRole);
    } else if (auto* r = qobject_cast<TRealLineEdit*>(editor); r && v.userType() == qMetaTypeId<kavro::Real>()) {
        const kavro::Real edited = r->real();
        if (edited.value() != v.value<kavro::Real>().value())
            model->setData(index, QVariant::fromValue(edited), Qt::EditRole);
    } else if (auto* i = qobject_cast<TIntegerLineEdit*>(editor); i && v.userType() == qMetaTypeId<kavro::Integer>()) {
        const kavro::Integer edited = i->integer();
        if (edited.value() != v.value<kavro::Integer>().value())
            model->setData(index, QVariant::fromValue(edited), Qt::EditRole);
    } else if (auto* c = qobject_cast<TItemLineEdit*>(editor); c && v.userType() == qMetaTypeId<kavro::Item>()) {
        const kavro::Item edited = c->item();
        // A choice counts as changed by its current text alone; picking the same entry again
        // writes nothing.
        if (edited.currentText() != v.value<kavro::Item>().currentText())
            model->setData(index, QVariant::fromValue(edited), Qt::EditRole);
    }
}

}  // namespace zoral::widgets
