// VariableModelEditing.cpp — the user's edits of a binding (make, remove, change) as undo commands,
// with the linked radius of the neighbouring section following, and the questions geometry edits ask
// before they take away what variables point at.
#include "Horn.h"
#include "MoveCommands.h"
#include "TError.h"
#include "TransformGrammar.h"
#include "UserMessage.h"
#include "VariableCommands.h"
#include "VariableModel.h"

#include <QUndoStack>

#include <set>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::optimisation {

LinkedAttribute linkedAttributeOf(const std::shared_ptr<Horn>& horn, const ClassBasePtr& object,
                                  const QString& parameter)
{
    LinkedAttribute out;
    if (!horn || !object)
        return out;
    for (int i = 0; i < horn->moduleCount(); ++i) {
        const HornModulePtr module = horn->moduleAt(i);
        if (!module || !module->isLinked(object, parameter))
            continue;
        out.linked = true;
        try {
            const AttributeReference r = module->linkedAttribute(object, parameter);
            out.object = r.object;
            out.parameter = r.attribute;
        } catch (const TError&) {
            // A link the module cannot name: the caller treats the attribute alone.
        }
        return out;
    }
    return out;
}

namespace {

// Opens a macro on the stack for its lifetime when asked to.
class Macro {
public:
    Macro(QUndoStack* stack, const QString& text, bool open) : m_stack(open ? stack : nullptr)
    {
        if (m_stack)
            m_stack->beginMacro(text);
    }
    ~Macro()
    {
        if (m_stack)
            m_stack->endMacro();
    }
    Macro(const Macro&) = delete;
    Macro& operator=(const Macro&) = delete;

private:
    QUndoStack* m_stack;
};

}  // namespace

bool VariableModel::isNewName(const QString& name) const
{
    return isValidVariableName(name) && !independentVariable(name) && !explicitVariable(name);
}

void VariableModel::createVariable(QString text, const QString& parameter, const ClassBasePtr& object)
{
    text = text.toLower();
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project)
        return;
    project->ensureOptimiser();
    LinkedAttribute link = linkedAttributeOf(project->horn(), object, parameter);
    if (link.linked && link.parameter.isEmpty())
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("This variable has an insolvable dependency in another section!\n"
                           "This must be created manually."));
    const bool both = link.resolved();
    Macro macro(project->undoStack(), tr("Creating variables in two places!"), both);
    bindOne(text, isNewName(text), parameter, object);
    if (both)
        project->pushCommand(CommandAddRemoveDependentParameter::createAdd(text, link.parameter, link.object, this));
}

void VariableModel::bindOne(const QString& text, bool isNew, const QString& parameter, const ClassBasePtr& object)
{
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project)
        return;
    if (isNew)
        project->pushCommand(CommandAddRemoveExplicitVariable::createAdd(text, parameter, this, object));
    else
        project->pushCommand(CommandAddRemoveDependentParameter::createAdd(text, parameter, object, this));
}

void VariableModel::deleteOne(const QString& parameter, const ClassBasePtr& object, QUndoCommand* parent)
{
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    const std::optional<VariableKind> kind = kindOfTarget(object, parameter);
    QUndoCommand* command = nullptr;
    if (kind == VariableKind::Explicit)
        command = CommandAddRemoveExplicitVariable::createRemove(variableNameOfTarget(object, parameter), this, parent);
    else if (kind == VariableKind::Dependent)
        command = CommandAddRemoveDependentParameter::createRemove(parameter, object, this, parent);
    // Nothing binds the attribute (a linked radius unbound on its own): nothing to remove.
    if (command && !parent && project)
        project->pushCommand(command);
}

void VariableModel::deleteVariable(const QString& parameter, const ClassBasePtr& object)
{
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project)
        return;
    const LinkedAttribute link = linkedAttributeOf(project->horn(), object, parameter);
    const bool both = link.resolved();
    Macro macro(project->undoStack(), tr("Deleting variables in two places!"), both);
    if (both)
        deleteOne(link.parameter, link.object, nullptr);
    deleteOne(parameter, object, nullptr);
}

void VariableModel::deleteVariable(const QString& parameter, QUndoCommand* parent, const ClassBasePtr& object)
{
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project)
        return;
    const LinkedAttribute link = linkedAttributeOf(project->horn(), object, parameter);
    if (link.resolved())
        deleteOne(link.parameter, link.object, parent);
    deleteOne(parameter, object, parent);
}

QString VariableModel::changeOne(const QString& text, bool isNew, const QString& parameter, const ClassBasePtr& object)
{
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project || !object)
        return {};
    const std::optional<VariableKind> kind = kindOfTarget(object, parameter);
    if (!kind) {  // a linked radius whose binding went on its own: it follows again
        bindOne(text, isNew, parameter, object);
        return {};
    }
    const QString where = QString::fromStdString(object->name()) + "." + parameter;
    switch (*kind) {
    case VariableKind::Explicit:
        if (isNew) {
            project->pushCommand(CommandAddRemoveExplicitVariable::createRename(variableNameOfTarget(object, parameter),
                                                                                text, parameter, this, object));
            return {};
        }
        break;
    case VariableKind::Dependent:
        if (!isNew) {
            QUndoCommand* c = CommandRenameVariable::create(text, parameter, this, object);
            if (!c)
                return tr("The dependent parameter of %1 could not be found: its transform is unchanged.").arg(where);
            project->pushCommand(c);
            return {};
        }
        break;
    case VariableKind::Independent:  // binds no attribute: the look-up never answers it
        return tr("%1 is bound to no variable that can be changed.").arg(where);
    }
    Macro macro(project->undoStack(),
                *kind == VariableKind::Explicit ? QString("Delete explicit variable, and create dependent parameter")
                                                : QString("Delete dependent parameter, and create explicit variable"),
                true);
    deleteVariable(parameter, object);
    createVariable(text, parameter, object);
    return {};
}

QString VariableModel::changeVariable(QString text, const QString& parameter, const ClassBasePtr& object)
{
    text = text.toLower();
    const bool isNew = isNewName(text);
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    if (!project)
        return {};
    const LinkedAttribute link = linkedAttributeOf(project->horn(), object, parameter);
    const bool both = link.resolved();
    Macro macro(project->undoStack(), tr("Deleting variables in two places!"), both);
    const QString refused = changeOne(text, isNew, parameter, object);
    if (!refused.isEmpty())
        return refused;
    // The neighbour follows what the first change made: a name that it just introduced is no longer
    // new, so a following dependent parameter gets it as its transform (rather than being turned
    // into a second variable that takes the name back from the edited attribute).
    if (both)
        return changeOne(text, isNewName(text), link.parameter, link.object);
    return {};
}

// ---- geometry edits' questions ------------------------------------------------------------------------

std::vector<ClassBasePtr> VariableModel::reachedObjects(const ClassBasePtr& root) const
{
    // Depth first, the last reference first; an object reached twice (shared or in a cycle) is walked
    // once.
    std::vector<ClassBasePtr> out;
    std::set<const ClassBase*> seen;
    std::vector<ClassBasePtr> stack{root};
    while (!stack.empty()) {
        const ClassBasePtr o = stack.back();
        stack.pop_back();
        if (!o || !seen.insert(o.get()).second)
            continue;
        out.push_back(o);
        for (const ClassBasePtr& r : o->references())
            stack.push_back(r);
    }
    return out;
}

QStringList VariableModel::variablesReferringTo(const ClassBasePtr& object) const
{
    QStringList out;
    for (const ClassBasePtr& o : reachedObjects(object))
        out += bindingsOfObject(QString::fromStdString(o->name())).values();
    return out;
}

void VariableModel::removeVariablesReferringTo(QUndoCommand* parent, const ClassBasePtr& object)
{
    // A removal takes the linked radius with it: when the walk reaches that radius too (both sections
    // of a junction), it is not removed a second time.
    std::set<std::pair<std::string, QString>> removed;
    const std::shared_ptr<OptimisationProject> project = m_project.lock();
    for (const ClassBasePtr& o : reachedObjects(object)) {
        const QMap<QString, QString> bindings = bindingsOfObject(QString::fromStdString(o->name()));
        for (auto it = bindings.constBegin(); it != bindings.constEnd(); ++it) {
            if (!removed.insert({o->name(), it.key()}).second)
                continue;
            const LinkedAttribute link = linkedAttributeOf(project ? project->horn() : nullptr, o, it.key());
            if (link.resolved() && !removed.insert({link.object->name(), link.parameter}).second)
                continue;  // its partner went already, and it with it
            deleteVariable(it.key(), parent, o);
        }
    }
}

bool VariableModel::hasVariable(const AttributeReference& reference) const
{
    return isOptimisationParameter(reference.object, reference.attribute);
}

QString VariableModel::variableText(const AttributeReference& reference) const
{
    if (!reference.object)
        return {};
    return bindingsOfObject(QString::fromStdString(reference.object->name())).value(reference.attribute);
}

void VariableModel::removeVariable(const QString& path, QUndoCommand* parent, const ClassBasePtr& object)
{
    deleteVariable(path, parent, object);
}

}  // namespace zoral::optimisation
