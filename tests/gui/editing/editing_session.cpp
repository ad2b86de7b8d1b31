// editing_session.cpp — the example project in the real zoral-analysis for the editing tests.
#include "editing_session.h"

#include "ChannelCom.h"
#include "SimpleModules.h"
#include "ZoralProxy.h"
#include "horn_mesh.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace zoral::link;
using namespace zoral::geometry;

namespace editing_test {

namespace {

// Runs the example horn in a live zoral-analysis and proves that GUI and program agree after each
// edit. A session loads a copy of the example, sends the horn after every step, compares the
// program's mesh with the GUI's outline and keeps the object file as a snapshot. The undo walk
// relies on these snapshots: entry 0 is the start and entry n the state after n commands. Edits
// meant for that walk therefore have to go through step.
constexpr double kTolerance = 1e-12;  // metres

bool hasMismatch(const Horn& horn)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (dynamic_cast<HornModuleMismatch*>(horn.moduleAt(i).get()))
            return true;
    return false;
}

}  // namespace

ObjectFile parseObjectFile(const std::string& text)
{
    // An object is its heading line "name  type" and its lines up to the next blank one.
    ObjectFile objects;
    std::istringstream in(text);
    std::string line, name, block;
    // Stores the object read so far. Without a name there is nothing to store, so several blank
    // lines in a row do no harm.
    const auto flush = [&] {
        if (!name.empty())
            objects[name] = block;
        name.clear();
        block.clear();
    };
    while (std::getline(in, line)) {
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (blank) {
            flush();
            continue;
        }
        // Only the first line of a block names the object. The heading stays in the text as well,
        // so a changed type counts as a difference.
        if (name.empty()) {
            std::istringstream words(line);
            words >> name;
        }
        block += line + '\n';
    }
    // The last object may end with the file and not with a blank line.
    flush();
    return objects;
}

std::vector<std::string> differingObjects(const ObjectFile& a, const ObjectFile& b)
{
    std::vector<std::string> names;
    for (const auto& [name, text] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != text)
            names.push_back(name);
    }
    // The first loop finds changed objects and those missing in b; this one adds those only b has,
    // so no name appears twice.
    for (const auto& [name, text] : b)
        if (!a.count(name))
            names.push_back(name);
    return names;
}

EditingSession::EditingSession() : project(std::make_shared<TestProject>()) {}

EditingSession::~EditingSession()
{
    // The mirror objects go before the link: each deletes its twin while the program still runs.
    project->stack.clear();
    project->hornTree.reset();
    m_analysis.end();
}

std::shared_ptr<ChannelCom> EditingSession::channel() const { return m_analysis.channel(); }

bool EditingSession::start()
{
    // EXPECT and a returned bool, since the ASSERT macros need a function returning void.
    const bool started = m_analysis.start();
    EXPECT_TRUE(started) << "zoral-analysis did not start";
    if (started)
        m_analysis.proxy->customizeDirectory(m_dir.path().toStdString());
    return started;
}

bool EditingSession::openExample()
{
    if (!start())
        return false;
    namespace fs = std::filesystem;
    const fs::path from = fs::path(ZORAL_SOURCE_DIR) / "examples" / "horn.zoral_data" / "geometry.kob";
    const fs::path to = fs::path(m_dir.path().toStdString()) / "geometry.kob";
    // The program works on a copy in the temporary folder, so the example in the source tree stays
    // unchanged. A failed copy throws.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    m_analysis.proxy->readAllFiles(to.string());
    m_analysis.proxy->refreshObjects();
    const zoral::link::ClassBasePtr horn = m_analysis.proxy->findObject("horn", 1);
    EXPECT_TRUE(horn) << "the example has no horn";
    if (!horn)
        return false;
    project->hornTree = Horn::create(nullptr, horn);
    EXPECT_TRUE(project->hornTree);
    return static_cast<bool>(project->hornTree);
}

void EditingSession::send()
{
    if (project->hornTree && project->hornTree->moduleCount() > 0)
        m_analysis.proxy->writeObjects({project->hornTree->object()});
}

ObjectFile EditingSession::objectFile()
{
    // The counter gives each snapshot a file of its own, so an old state can't be read in place of
    // a new one.
    const QString path = QDir(m_dir.path()).filePath(QString("state_%1.kob").arg(m_files++));
    m_analysis.proxy->writeAllFiles(path.toStdString());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return parseObjectFile(file.readAll().toStdString());
}

void EditingSession::keepState() { m_states.push_back(objectFile()); }

void expectMeshIsOutline(const Horn& horn, ChannelCom& channel)
{
    if (horn.moduleCount() == 0 || hasMismatch(horn))
        return;  // the analysis program meshes only a horn whose radii agree
    const std::vector<gui_test::MeshModule> modules = gui_test::hornMesh(channel, horn.object()->name());
    // Both walls are reduced with the same tolerance, because mesh and outline may divide the same
    // straight piece into different numbers of points.
    const gui_test::Wall gui = gui_test::simplifiedWall(horn.outlinePoints(), kTolerance);
    const gui_test::Wall analysis =
        gui_test::simplifiedWall(gui_test::meshWall(modules, -horn.length().value()), kTolerance);
    // Stops here on unequal sizes, as the loop indexes both walls by the size of the first.
    ASSERT_EQ(gui.size(), analysis.size());
    for (std::size_t i = 0; i < gui.size(); ++i) {
        EXPECT_NEAR(gui[i].x(), analysis[i].x(), kTolerance) << "point " << i;
        EXPECT_NEAR(gui[i].y(), analysis[i].y(), kTolerance) << "point " << i;
    }
}

void EditingSession::expectMeshIsOutline()
{
    if (project->hornTree)
        editing_test::expectMeshIsOutline(*project->hornTree, *channel());
}

void EditingSession::step(QUndoCommand* command)
{
    ASSERT_TRUE(command) << "no command for the step";
    // The first step also records the state before it, which becomes entry 0.
    if (m_states.empty())
        keepState();
    project->stack.push(command);
    // The program has to hold the edited horn before its mesh is compared and its file is kept.
    send();
    expectMeshIsOutline();
    keepState();
}

void EditingSession::walkUndoRedo()
{
    QUndoStack& stack = project->stack;
    // One state more than commands. Merged commands or a direct push on the stack would break the
    // pairing.
    ASSERT_EQ(static_cast<std::size_t>(stack.count()) + 1, m_states.size());
    const auto expectState = [&](int index) {
        send();
        const std::vector<std::string> differ =
            differingObjects(objectFile(), m_states[static_cast<std::size_t>(index)]);
        std::string names;
        for (const std::string& n : differ)
            names += n + ' ';
        EXPECT_TRUE(differ.empty()) << "after step " << index << " these objects differ: " << names;
        expectMeshIsOutline();
    };
    while (stack.canUndo()) {
        stack.undo();
        // index() is the number of commands applied, and so the entry to compare: with three
        // commands the undos visit 2, 1, 0 and the redos 1, 2, 3.
        expectState(stack.index());
    }
    while (stack.canRedo()) {
        stack.redo();
        expectState(stack.index());
    }
}

}  // namespace editing_test
