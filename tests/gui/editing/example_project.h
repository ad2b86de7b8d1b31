// example_project.h — the example project opened in the real zoral-analysis for the editing tests:
// its object file loaded, the horn built over the loaded horn object, an undo history, and the
// analysis program's object file and horn mesh read back for comparison.
#pragma once
#include "EditingProject.h"
#include "Horn.h"
#include "gui_test_support.h"
#include "horn_mesh.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>

#include <map>
#include <string>

namespace editing_test {

class ExampleProject : public zoral::editing::EditingProject {
public:
    // Copies examples/horn.zoral with its data folder into a scratch folder and loads the objects.
    bool open();
    QUndoStack* undoStack() override { return &m_stack; }
    void pushCommand(QUndoCommand* command) { m_stack.push(command); }
    void notifyChanged() override { ++changes; }
    kavro::Unit designFrequency() const override { return kavro::Unit("GHz", 15); }
    void setHorn(const std::shared_ptr<Horn>& horn) override { m_horn = horn; }
    std::shared_ptr<Horn> horn() const override { return m_horn; }
    void updateAnalysisModule(zoral::ZoralProxy& proxy) override;

    QString projectFile() const { return m_dir.filePath("horn.zoral"); }
    QDir dir() const { return QDir(m_dir.path()); }
    // The analysis program's object file as it writes it now.
    QByteArray objectFile(const QString& name);

    gui_test::RealAnalysisSession session;
    int changes = 0;

private:
    QTemporaryDir m_dir;
    QUndoStack m_stack;
    zoral::ClassBasePtr m_hornObject;
    std::shared_ptr<Horn> m_horn;
};

// An object file as a map from each object's heading line to its text: the same objects with the
// same attributes, whatever their order in the file (and whether an empty reference is written).
std::map<std::string, std::string> objectsOf(const QByteArray& file);
// The objects in which two object files differ, each with its text in both ("-" for none): empty
// when they hold the same objects with the same attributes.
std::string objectDifferences(const QByteArray& expected, const QByteArray& actual);

// The GUI horn's wall and the wall of the analysis program's mesh of its object agree to 1e-12 m;
// a test failure names the first point that differs.
void expectMeshIsOutline(const Horn& horn, ChannelCom& channel, const char* step);
inline void expectMeshIsOutline(ExampleProject& project, const char* step)
{
    expectMeshIsOutline(*project.horn(), *project.session.channel(), step);
}

}  // namespace editing_test
