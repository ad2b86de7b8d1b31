// goals_fixture.cpp — the goal tests' example project.
#include "goals_fixture.h"

#include "ChannelCom.h"
#include "ZoralProxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sstream>

using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

namespace goals_test {

// Runs each goal test against a live analysis session with the horn example loaded. Setup starts
// the session, records outgoing messages, has the analysis side read the example and create an
// optimisation manager, then builds the project from that state, so the manager must exist before
// the load. Tests act through the project or its goal table model and check the recorded messages,
// the listed objects, or a written object file cut into blocks and then table rows.
void GoalProject::SetUp()
{
    gui_test::userMessages().clear();
    ASSERT_TRUE(session.start());
    QObject::connect(session.channel().get(), &ChannelCom::writing, [this](const QByteArray& bytes) {
        std::string text = bytes.toStdString();
        // For a message of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole text is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        sent.push_back(text);
    });
    session.proxy->readAllFiles(std::string(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob");
    session.proxy->createObject("optimiser", "optimisation_manager");
    session.proxy->refreshObjects();
    project = zoral::app::HornProject::create(nullptr);
    project->loadFromAnalysisModule(*session.proxy);
    ASSERT_TRUE(project->optimisationManager());
    ASSERT_EQ(project->analysisCount(), 1);
    analysis = project->analysisAt(0);
    model = project->goalTableModel();
    model->setProxy(session.proxy);
    model->setUndoStack(project->undoStack());
    // Drops the traffic of the setup itself, so a test sees just the messages it causes.
    sent.clear();
}

// GoogleTest calls this even after a failed ASSERT in SetUp, so project and analysis may still be
// null here; reset accepts that.
void GoalProject::TearDown()
{
    project.reset();
    analysis.reset();
    session.end();
}

zoral::mirrors::GeneratedObject& GoalProject::manager() const
{
    // The reference cast throws std::bad_cast if the manager is of another type, rather than
    // yielding null.
    return dynamic_cast<zoral::mirrors::GeneratedObject&>(*project->optimisationManager());
}

std::vector<std::string> GoalProject::goalGroups() const
{
    std::vector<std::string> names;
    for (const zoral::link::ClassBasePtr& g : *manager().member("goals")->references)
        names.push_back(g ? g->name() : "<null>");
    return names;
}

std::set<std::string> GoalProject::analysisObjects() const
{
    session.proxy->refreshObjects();
    std::set<std::string> names;
    for (const auto& [name, type] : session.proxy->listedObjects())
        names.insert(name);
    return names;
}

bool GoalProject::wasSent(const std::string& message) const
{
    return std::find(sent.begin(), sent.end(), message) != sent.end();
}

std::string GoalProject::objectFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("goals.kob");
    project->updateAnalysisModule(*session.proxy);
    session.proxy->writeAllFiles(path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The bytes must be copied out here, since dir deletes its folder on return.
    return file.readAll().toStdString();
}

std::string GoalProject::objectBlock(const std::string& file, const std::string& name)
{
    // A block starts with "<name>  <type>" at the start of a line and ends with its ")" line.
    const std::string text = "\n" + file;
    // The leading newline, which text gains for the first block too, and the trailing blank make
    // "horn1" miss "horn10".
    const std::size_t start = text.find("\n" + name + " ");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("\n)", start);
    // The length reaches one character past the ")", taking in its newline; without a closing line
    // the rest of the file is returned.
    return text.substr(start + 1, end == std::string::npos ? std::string::npos : end + 2 - start);
}

std::vector<std::vector<std::string>> GoalProject::tableRows(const std::string& block, const std::string& list)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(block);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;)
            tokens.push_back(w);
        if (!inside) {
            // For list "goals" the line "goals : table" opens the rows; "goals: table" does not,
            // as the colon must be a word of its own.
            inside = tokens.size() >= 3 && tokens[0] == list && tokens[1] == ":" && tokens[2] == "table";
            continue;
        }
        if (tokens.size() == 1 && tokens[0] == "(")
            continue;
        // A blank line ends the table just as its ")" does.
        if (tokens.empty() || tokens[0] == ")")
            break;
        rows.push_back(tokens);
    }
    return rows;
}

}  // namespace goals_test
