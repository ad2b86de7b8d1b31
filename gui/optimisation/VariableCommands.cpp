// VariableCommands.cpp — the variable undo commands.
#include "VariableCommands.h"

#include "LogCategories.h"
#include "MoveCommands.h"
#include "PropertyEditor.h"
#include "TransformGrammar.h"

#include <QDebug>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;

namespace zoral::optimisation {

namespace {

// A new independent variable starts with the row defaults of its kind and gets just its name. It
// is not in any table yet, so the name is stored in the entry itself until addEntry writes it into
// a row.
VariableEntryPtr newIndependent(const QString& name)
{
    auto e = std::make_shared<VariableEntry>(VariableKind::Independent);
    e->setId(name);
    return e;
}

}  // namespace

// ---- explicit variables --------------------------------------------------------------------------------

CommandAddRemoveExplicitVariable::CommandAddRemoveExplicitVariable(VariableModel* model, bool removing,
                                                                   VariableEntryPtr entry, QUndoCommand* parent)
    : QUndoCommand(parent), m_model(model), m_removing(removing), m_entry(std::move(entry))
{
}

// Building the command leaves the model untouched; the entry is filled while it is detached and
// reaches the table with the first redo. A null target is accepted and leaves both bounds at the
// row defaults.
CommandAddRemoveExplicitVariable* CommandAddRemoveExplicitVariable::createAdd(QString name, QString path,
                                                                              VariableModel* model, ClassBasePtr target)
{
    auto entry = std::make_shared<VariableEntry>(VariableKind::Explicit);
    entry->setId(name);
    entry->setTarget(target);
    entry->setParameter(path);
    // The attribute's own limits become the bounds; an unlimited side keeps the default bound.
    if (target) {
        const QVariant value = target->valueByPath(path);
        // The extreme values double as the mark for "no limit", so an attribute that is neither a
        // Unit nor a Real is treated like an unlimited one.
        double lo = -kavro::kRealMax, hi = kavro::kRealMax;
        if (value.userType() == qMetaTypeId<kavro::Unit>()) {
            lo = value.value<kavro::Unit>().minimum();
            hi = value.value<kavro::Unit>().maximum();
        } else if (value.userType() == qMetaTypeId<kavro::Real>()) {
            lo = value.value<kavro::Real>().minimum();
            hi = value.value<kavro::Real>().maximum();
        }
        // Each side is judged alone: an attribute with minimum 0 and no maximum gives a lower
        // bound of 0 and keeps the default upper bound. The bound is copied from the entry and
        // only its number replaced, so that whatever else the Real carries stays as the row
        // default has it.
        if (lo != -kavro::kRealMax) {
            kavro::Real bound = entry->minimum();
            bound.setValue(lo);
            entry->setMinimum(bound);
        }
        if (hi != kavro::kRealMax) {
            kavro::Real bound = entry->maximum();
            bound.setValue(hi);
            entry->setMaximum(bound);
        }
    }
    auto* command = new CommandAddRemoveExplicitVariable(model, false, std::move(entry), nullptr);
    command->setText(QObject::tr("Create explicit variable"));
    return command;
}

// Returns null, after a warning, when the name is unknown or belongs to an independent variable;
// callers must check before using the command. With a parent, the new command becomes a child of
// that command.
CommandAddRemoveExplicitVariable* CommandAddRemoveExplicitVariable::createRemove(QString name, VariableModel* model,
                                                                                 QUndoCommand* parent)
{
    VariableEntryPtr entry = model ? model->explicitVariable(name) : nullptr;
    if (!entry) {
        qCWarning(logOptimisation).noquote() << "No explicit variable" << name << "to delete";
        return nullptr;
    }
    auto* command = new CommandAddRemoveExplicitVariable(model, true, std::move(entry), parent);
    command->setText(QObject::tr("Delete explicit variable"));
    return command;
}

CommandGroup* CommandAddRemoveExplicitVariable::createRename(QString oldName, QString newName, QString path,
                                                             VariableModel* model, ClassBasePtr target)
{
    // The removal is made first because it can fail; nothing has been allocated for the addition
    // then. Neither command has run yet, so the old entry is still in the table and its bounds,
    // read below, are the current ones.
    CommandAddRemoveExplicitVariable* removal = createRemove(oldName, model, nullptr);
    if (!removal)
        return nullptr;
    CommandAddRemoveExplicitVariable* addition = createAdd(newName, path, model, target);
    // These two lines overwrite the bounds that createAdd took from the attribute's limits, so
    // bounds the user has narrowed survive the rename.
    addition->m_entry->setMinimum(removal->m_entry->minimum());
    addition->m_entry->setMaximum(removal->m_entry->maximum());
    CommandGroup* group = newCommandGroup(QObject::tr("Rename explicit parameter"));
    group->addCommand(removal);
    group->addCommand(addition);
    return group;
}

void CommandAddRemoveExplicitVariable::addStep()
{
    if (m_hasSubstitute)
        m_model->removeEntry(m_substitute);
    m_model->addEntry(m_entry);
}

// Exact reverse of addStep, so undo of an addition and redo of a removal share it. The explicit
// entry leaves before the independent one of the same name appears, and the two do not stand in
// the table together.
void CommandAddRemoveExplicitVariable::removeStep()
{
    m_model->removeEntry(m_entry);
    if (m_hasSubstitute)
        m_model->addEntry(m_substitute);
}

void CommandAddRemoveExplicitVariable::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        const QString id = m_entry->id();
        // A variable that an earlier step of the same edit already took away leaves nothing behind.
        const bool gone = m_removing && !m_entry->inTable();
        if (!gone && m_model->isReferenced(id)) {
            // Transforms still use the name: an independent variable stands in for it, starting
            // from the value the table shows for the name now.
            m_substitute = newIndependent(id);
            m_substitute->setMinimum(m_entry->minimum());
            m_substitute->setMaximum(m_entry->maximum());
            // This must be read before either step runs. For a removal the row found is the
            // explicit variable and the value is that of its target attribute; for an addition it
            // is the independent variable about to be replaced, whose start value undo can then
            // bring back.
            const QVariant start =
                m_model->data(m_model->indexOfVariable(id, VariableModel::kInitialValue), Qt::EditRole);
            if (start.userType() == qMetaTypeId<kavro::Real>() || start.userType() == qMetaTypeId<kavro::Unit>())
                m_substitute->setInitialValue(start.value<kavro::Real>());
            m_hasSubstitute = true;
        }
    }
    if (m_removing)
        removeStep();
    else
        addStep();
}

void CommandAddRemoveExplicitVariable::undo()
{
    if (m_removing)
        addStep();
    else
        removeStep();
}

// ---- dependent parameters ------------------------------------------------------------------------------

CommandAddRemoveDependentParameter::CommandAddRemoveDependentParameter(VariableModel* model, bool removing,
                                                                       VariableEntryPtr entry, QUndoCommand* parent)
    : QUndoCommand(parent), m_removing(removing), m_model(model), m_firstRedo(removing), m_entry(std::move(entry))
{
}

// The names the transform needs are settled here, not in redo, so the table should not change
// between creation and the push. With "a*b+c" and a and c already known, b alone gets a companion
// variable.
CommandAddRemoveDependentParameter* CommandAddRemoveDependentParameter::createAdd(QString transform, QString path,
                                                                                  ClassBasePtr target,
                                                                                  VariableModel* model)
{
    auto entry = std::make_shared<VariableEntry>(VariableKind::Dependent);
    entry->setTarget(target);
    entry->setParameter(path);
    entry->setTransform(transform);
    auto* command = new CommandAddRemoveDependentParameter(model, false, std::move(entry), nullptr);
    const QSet<QString> known = model->knownNames();
    // A stable order of the new names, so that redo adds them the same way every time.
    QStringList names = namesInExpression(transform).values();
    names.sort();
    for (const QString& name : names)
        if (!known.contains(name))
            command->m_companions.push_back(newIndependent(name));
    return command;
}

// The companions are left empty here and collected by the first redo; m_firstRedo starts as true
// just for a removal. An addition has its companions from createAdd.
CommandAddRemoveDependentParameter* CommandAddRemoveDependentParameter::createRemove(QString path, ClassBasePtr target,
                                                                                     VariableModel* model,
                                                                                     QUndoCommand* parent)
{
    VariableEntryPtr entry = model->dependentParameter(target, path);  // throws "Failure!!!"
    return new CommandAddRemoveDependentParameter(model, true, std::move(entry), parent);
}

// The companions come first, so that when the dependent row appears and views compute its start
// value, the names in its transform already have rows to read from.
void CommandAddRemoveDependentParameter::addStep()
{
    for (const VariableEntryPtr& c : m_companions)
        m_model->addEntry(c);
    m_model->addEntry(m_entry);
}

void CommandAddRemoveDependentParameter::removeStep()
{
    for (const VariableEntryPtr& c : m_companions)
        m_model->removeEntry(c);
    m_model->removeEntry(m_entry);
}

void CommandAddRemoveDependentParameter::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        // A parameter that an earlier step of the same edit already took away names nothing.
        if (m_entry->inTable()) {
            // Asking at this point rather than at creation matters in a group. If two parameters
            // both use a and both are removed, a has two users when the commands are made, but one
            // when the second removal runs, and a then goes with it.
            QStringList names = m_model->namesOnlyReferencedBy(m_entry).values();
            names.sort();
            for (const QString& name : names)
                if (VariableEntryPtr independent = m_model->independentVariable(name.toLower()))
                    m_companions.push_back(independent);
        }
    }
    if (m_removing)
        removeStep();
    else
        addStep();
}

void CommandAddRemoveDependentParameter::undo()
{
    if (m_removing)
        addStep();
    else
        removeStep();
}

// ---- a transform changed ---------------------------------------------------------------------------

CommandRenameVariable* CommandRenameVariable::create(QString transform, QString path, VariableModel* model,
                                                     ClassBasePtr target)
{
    // The look-up signals a missing parameter by throwing a QString, which is turned into a null
    // result here. CommandAddRemoveDependentParameter::createRemove lets the same exception pass
    // to its caller.
    VariableEntryPtr old;
    try {
        old = model->dependentParameter(target, path);
    } catch (const QString&) {
        return nullptr;  // the caller says why the change was refused
    }
    auto* command = new CommandRenameVariable(model);
    command->m_oldEntry = old;
    command->m_newEntry = std::make_shared<VariableEntry>(VariableKind::Dependent);
    command->m_newEntry->setTarget(target);
    command->m_newEntry->setParameter(path);
    command->m_newEntry->setTransform(transform);

    // Both lists of variables are worked out from the reference map as it is now. Changing "a*b"
    // to "a+c" gives a and b as old names and a and c as new ones: c is added if unknown, and b is
    // orphaned if no other transform uses it.
    const QMap<QString, QList<VariableEntryWeak>>& references = model->referenceMap();
    QStringList oldNames;
    for (auto it = references.constBegin(); it != references.constEnd(); ++it)
        for (const VariableEntryWeak& w : it.value())
            if (w.lock() == old) {
                oldNames << it.key();
                break;
            }
    QStringList newNames = namesInExpression(transform).values();
    newNames.sort();
    for (const QString& name : newNames)
        if (!references.contains(name))
            command->m_addedNames.push_back(newIndependent(name));
    // A size of 1 means the old entry is the sole user, since the name came from a list that
    // contains it. An explicit variable is not orphaned, because independentVariable returns null
    // for it.
    for (const QString& name : oldNames)
        if (!newNames.contains(name) && references.value(name).size() == 1)
            if (VariableEntryPtr independent = model->independentVariable(name))
                command->m_orphaned.push_back(independent);
    return command;
}

// The variables the new transform needs are in place before its entry arrives. The new entry is
// appended to the dependent block, so the parameter's row can move.
void CommandRenameVariable::redo()
{
    for (const VariableEntryPtr& e : m_addedNames)
        m_model->addEntry(e);
    for (const VariableEntryPtr& e : m_orphaned)
        m_model->removeEntry(e);
    m_model->removeEntry(m_oldEntry);
    m_model->addEntry(m_newEntry);
}

// The orphaned variables return as the same entry objects, with the values they had when they
// left, and before the old transform that names them is back.
void CommandRenameVariable::undo()
{
    for (const VariableEntryPtr& e : m_orphaned)
        m_model->addEntry(e);
    for (const VariableEntryPtr& e : m_addedNames)
        m_model->removeEntry(e);
    m_model->removeEntry(m_newEntry);
    m_model->addEntry(m_oldEntry);
}

// ---- a cell of the table edited --------------------------------------------------------------------

CommandChangeVariableValue::CommandChangeVariableValue(const QString& path, VariableModel* model,
                                                       VariableEntryPtr entry, int column, QVariant value)
    : m_model(model), m_entry(std::move(entry)), m_column(column), m_newValue(std::move(value))
{
    setText(QString("Changed %1").arg(path));
    // The old value must be taken before the first redo overwrites it. It comes from entryValue
    // and not from data, because data returns transforms in lower case and undo has to restore the
    // stored spelling.
    m_oldValue = m_model->entryValue(*m_entry, m_column);
}

void CommandChangeVariableValue::redo() { m_model->setEntryValue(m_entry, m_column, m_newValue); }

void CommandChangeVariableValue::undo() { m_model->setEntryValue(m_entry, m_column, m_oldValue); }

}  // namespace zoral::optimisation
