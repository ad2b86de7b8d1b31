// VariableCommands.h — the undo commands that add and remove optimisation variables and dependent
// parameters and change transforms. They hold the entries themselves and move them in and out of the
// variable model, so that an entry keeps its values over any number of undo and redo steps. An
// independent variable lives only while a transform names it: it comes with the first dependent
// parameter that needs it, goes with the last, stands in for a removed explicit variable that
// transforms still use, and gives way to an explicit variable made under its name.
#pragma once
#include "VariableModel.h"

#include <QString>
#include <QUndoCommand>

#include <memory>
#include <vector>

namespace zoral::views {
class CommandGroup;
}  // namespace zoral::views

namespace zoral::optimisation {

class CommandAddRemoveExplicitVariable : public QUndoCommand {
public:
    // "Create explicit variable": name on path of target, with the bounds of the attribute's limits.
    static CommandAddRemoveExplicitVariable* createAdd(QString name, QString path, VariableModel* model,
                                                       link::ClassBasePtr target);
    // "Delete explicit variable": the explicit variable of that name (null when there is none).
    static CommandAddRemoveExplicitVariable* createRemove(QString name, VariableModel* model, QUndoCommand* parent);
    // "Rename explicit parameter": a removal and an addition keeping the bounds.
    static views::CommandGroup* createRename(QString oldName, QString newName, QString path, VariableModel* model,
                                             link::ClassBasePtr target);

    void redo() override;
    void undo() override;

    const VariableEntryPtr& entry() const { return m_entry; }
    const VariableEntryPtr& substitute() const { return m_substitute; }

private:
    CommandAddRemoveExplicitVariable(VariableModel* model, bool removing, VariableEntryPtr entry, QUndoCommand* parent);
    void addStep();
    void removeStep();

    VariableModel* m_model;
    bool m_hasSubstitute = false;
    bool m_removing;
    bool m_firstRedo = true;
    VariableEntryPtr m_entry;
    VariableEntryPtr m_substitute;
};

class CommandAddRemoveDependentParameter : public QUndoCommand {
public:
    // A dependent parameter on path of target, with an independent variable for every name of the
    // transform that is not known yet.
    static CommandAddRemoveDependentParameter* createAdd(QString transform, QString path, link::ClassBasePtr target,
                                                         VariableModel* model);
    // The dependent parameter on path of target with the independent variables only it names.
    // Throws "Failure!!!" (a QString) when the attribute carries none.
    static CommandAddRemoveDependentParameter* createRemove(QString path, link::ClassBasePtr target,
                                                            VariableModel* model, QUndoCommand* parent);

    void redo() override;
    void undo() override;

    const VariableEntryPtr& entry() const { return m_entry; }
    const std::vector<VariableEntryPtr>& companions() const { return m_companions; }

private:
    CommandAddRemoveDependentParameter(VariableModel* model, bool removing, VariableEntryPtr entry,
                                       QUndoCommand* parent);
    void addStep();
    void removeStep();

    bool m_removing;
    VariableModel* m_model;
    bool m_firstRedo;
    std::vector<VariableEntryPtr> m_companions;
    VariableEntryPtr m_entry;
};

class CommandRenameVariable : public QUndoCommand {
public:
    // The dependent parameter on path of target gets the transform; null (nothing to push) when the
    // attribute carries no dependent parameter.
    static CommandRenameVariable* create(QString transform, QString path, VariableModel* model,
                                         link::ClassBasePtr target);

    void redo() override;
    void undo() override;

private:
    explicit CommandRenameVariable(VariableModel* model) : m_model(model) {}

    VariableModel* m_model;
    VariableEntryPtr m_newEntry;
    VariableEntryPtr m_oldEntry;
    std::vector<VariableEntryPtr> m_addedNames;
    std::vector<VariableEntryPtr> m_orphaned;
};

// A bound, a start value or a transform edited in the variable table ("Changed <path>", the path of
// the cell when it was edited). It holds the entry itself rather than its row number: entries move to
// the end of their block when an undo puts them back, so a row number taken earlier may by then name
// another entry.
class CommandChangeVariableValue : public QUndoCommand {
public:
    CommandChangeVariableValue(const QString& path, VariableModel* model, VariableEntryPtr entry, int column,
                               QVariant value);
    void redo() override;
    void undo() override;

private:
    VariableModel* m_model;
    VariableEntryPtr m_entry;
    int m_column;
    QVariant m_newValue, m_oldValue;
};

}  // namespace zoral::optimisation
