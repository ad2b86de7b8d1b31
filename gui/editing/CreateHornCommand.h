// CreateHornCommand.h — the undo command that puts a horn into the project or takes it out again.
// Undo and redo move the same horn tree in and out; nothing is built twice.
#pragma once
#include "EditingProject.h"

#include <QUndoCommand>

namespace zoral::editing {

class CommandCreateHorn : public QUndoCommand {
public:
    CommandCreateHorn(const EditingProjectPtr& project, QUndoCommand* parent = nullptr);
    // "Create horn": the horn built over hornObject (on the first redo) becomes the project's horn.
    static CommandCreateHorn* createCreate(const EditingProjectPtr& project, const link::ClassBasePtr& hornObject);
    // "Delete horn", a child of parent: the project's present horn goes.
    static CommandCreateHorn* createDelete(QUndoCommand* parent, const EditingProjectPtr& project);
    void redo() override;
    void undo() override;
    std::shared_ptr<geometry::Horn> horn() const { return m_horn; }

private:
    void addHorn();
    void removeHorn();
    std::shared_ptr<geometry::Horn> m_horn;
    link::ClassBasePtr m_hornObject;
    int m_mode = 0;  // 0 create, 1 delete
    EditingProjectWeak m_project;
    // An empty horn the project had before a create: it comes back with the undo.
    std::shared_ptr<geometry::Horn> m_replaced;
};

}  // namespace zoral::editing
