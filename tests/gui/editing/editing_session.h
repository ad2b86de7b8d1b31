// editing_session.h — the example project opened in the real zoral-analysis for the editing tests:
// a small project document over its horn, the edits pushed step by step with the analysis program's
// object file kept after each, the mesh of every edited horn checked against the GUI's outline, and
// the walk of undo back to the start and redo to the end, comparing the object file at every step.
#pragma once
#include "EditingProject.h"
#include "SimpleModules.h"
#include "gui_test_support.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zoral::link {
class ChannelCom;
}  // namespace zoral::link

namespace editing_test {

// A project document for the commands: an undo stack, a design frequency and a horn.
class TestProject : public zoral::editing::EditingProject {
public:
    QUndoStack* undoStack() override { return &stack; }
    zoral::kavro::Unit designFrequency() const override { return frequency; }
    zoral::link::ClassBasePtr hornObject() const override { return hornTree ? hornTree->object() : nullptr; }
    std::shared_ptr<zoral::geometry::Horn> horn() const override { return hornTree; }
    void setHorn(const std::shared_ptr<zoral::geometry::Horn>& horn) override { hornTree = horn; }
    zoral::editing::OptimisationVariables* optimisationVariables() const override { return variables; }
    void notifyChanged() override { ++changes; }

    QUndoStack stack;
    zoral::kavro::Unit frequency{"GHz", 15};
    std::shared_ptr<zoral::geometry::Horn> hornTree;
    zoral::editing::OptimisationVariables* variables = nullptr;
    int changes = 0;
};

// The interior of a horn as its modules' object names, "|" for a mismatch.
inline std::vector<std::string> moduleNames(const zoral::geometry::Horn& horn)
{
    std::vector<std::string> out;
    for (int i = 0; i < horn.moduleCount(); ++i)
        out.push_back(dynamic_cast<zoral::geometry::HornModuleMismatch*>(horn.moduleAt(i).get())
                          ? "|"
                          : horn.moduleAt(i)->object()->name());
    return out;
}

// An object file as the analysis program writes it: each object's text by its name (the order of
// the objects in the file is free: objects re-created by an undo come at its end).
using ObjectFile = std::map<std::string, std::string>;
ObjectFile parseObjectFile(const std::string& text);
// The names of the objects that differ between two files (missing on either side included).
std::vector<std::string> differingObjects(const ObjectFile& a, const ObjectFile& b);

// The analysis program's mesh of the horn's object is the horn's outline (to 1e-12 m); nothing is
// checked for a horn with a mismatch, which the analysis program does not mesh.
void expectMeshIsOutline(const zoral::geometry::Horn& horn, zoral::link::ChannelCom& channel);

class EditingSession {
public:
    EditingSession();
    ~EditingSession();
    EditingSession(const EditingSession&) = delete;
    EditingSession& operator=(const EditingSession&) = delete;

    // Starts zoral-analysis, reads a copy of the example project's object file and builds the
    // project's horn over its "horn". False, with a test failure, when that did not work.
    bool openExample();
    // Starts zoral-analysis only: the project has no horn.
    bool start();

    std::shared_ptr<TestProject> project;
    std::shared_ptr<zoral::link::ChannelCom> channel() const;
    QString folder() const { return m_dir.path(); }

    // Sends the project's horn (with everything it reaches) to the analysis program.
    void send();
    // The analysis program's object file now ("files write all" to a file of the session's folder).
    ObjectFile objectFile();
    // Keeps the present object file as the state of the step just done (the first call: the start).
    void keepState();
    // Pushes command on the project's stack (a test failure for none), sends the horn, checks the
    // mesh against the outline when the horn has no mismatch, and keeps the state.
    void step(QUndoCommand* command);
    // The analysis program's mesh of the horn is the GUI's outline (to 1e-12 m).
    void expectMeshIsOutline();
    // Undo to the start, then redo to the end, comparing the object file after every step with the
    // one kept for it, and the mesh with the outline.
    void walkUndoRedo();
    const std::vector<ObjectFile>& states() const { return m_states; }

private:
    gui_test::RealAnalysisSession m_analysis;
    QTemporaryDir m_dir;
    std::vector<ObjectFile> m_states;
    int m_files = 0;
};

}  // namespace editing_test
