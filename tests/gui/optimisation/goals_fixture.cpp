// goals_fixture.cpp — the goal tests' example project.
#include "goals_fixture.h"

#include "ChannelCom.h"
#include "ZoralProxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace goals_test {

void GoalProject::SetUp()
{
    gui_test::userMessages().clear();
    ASSERT_TRUE(session.start());
    QObject::connect(session.channel().get(), &ChannelCom::writing, [this](const QByteArray& bytes) {
        std::string text = bytes.toStdString();
        text.erase(text.find_last_not_of(' ') + 1);
        sent.push_back(text);
    });
    session.proxy->readAllFiles(std::string(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob");
    session.proxy->createObject("optimiser", "optimisation_manager");
    project = zoral::app::HornProject::create(nullptr);
    project->loadFromAnalysisModule(*session.proxy);
    ASSERT_TRUE(project->optimisationManager());
    ASSERT_EQ(project->analysisCount(), 1);
    analysis = project->analysisAt(0);
    model = project->goalTableModel();
    model->setProxy(session.proxy);
    model->setUndoStack(project->undoStack());
    sent.clear();
}

void GoalProject::TearDown()
{
    project.reset();
    analysis.reset();
    session.end();
}

zoral::GeneratedObject& GoalProject::manager() const
{
    return dynamic_cast<zoral::GeneratedObject&>(*project->optimisationManager());
}

std::vector<std::string> GoalProject::goalGroups() const
{
    std::vector<std::string> names;
    for (const zoral::ClassBasePtr& g : *manager().member("goals")->references)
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
    return file.readAll().toStdString();
}

std::string GoalProject::objectBlock(const std::string& file, const std::string& name)
{
    // A block starts with "<name>  <type>" at the start of a line and ends at the next blank line.
    const std::string head = "\n" + name + " ";
    std::size_t start = ("\n" + file).find(head);
    if (start == std::string::npos)
        return {};
    const std::size_t end = file.find("\n\n", start);
    return file.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace goals_test
