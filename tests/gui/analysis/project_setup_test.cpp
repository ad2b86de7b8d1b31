// project_setup_test.cpp — the project set-up document with no widget at all: the program has only
// a QCoreApplication, so any widget or message box the model made would abort the test. Runs are
// made in a temporary data folder, results registered, a run deleted with its files, and the
// document written and read back.
#include "ProjectSetup.h"

#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zoral::analysis;
using namespace zoral::values;

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

class ResultsModelWithoutWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        data = QDir(dir.path());
        setup.setProjectDirectory(data);
        previous =
            zoral::values::setUserMessageHandler([this](zoral::values::MessageKind, const QString& title,
                                                        const QString& text) { messages << title + ": " + text; });
    }
    void TearDown() override { zoral::values::setUserMessageHandler(previous); }

    QTemporaryDir dir;
    QDir data;
    ProjectSetup setup;
    QStringList messages;
    zoral::values::UserMessageHandler previous;
};

TEST_F(ResultsModelWithoutWidgets, RunsAreMadeWithTheirFoldersAndNumberedNames)
{
    ASSERT_EQ(std::string(QCoreApplication::instance()->metaObject()->className()), "QCoreApplication");
    QSignalSpy counted(&setup, &ProjectSetup::analysisCountChanged);
    setup.addAnalysis("Analysis_0001");
    setup.addSubAnalysis("Analysis_0001", "horn1");
    setup.addOptimisation("Optimise_0001");
    setup.addTolerance("Tolerance_0001");
    EXPECT_EQ(counted.count(), 1);  // analyses only
    EXPECT_TRUE(data.exists("Analysis_0001/horn1"));
    EXPECT_TRUE(data.exists("Optimise_0001"));
    EXPECT_TRUE(data.exists("Tolerance_0001"));
    EXPECT_EQ(setup.analysisNames(), QStringList{"Analysis_0001"});
    EXPECT_EQ(setup.analysisAndOptimisationNames(), (QStringList{"Analysis_0001", "Optimise_0001"}));
    EXPECT_EQ(setup.subAnalysisNames("Analysis_0001"), QStringList{"horn1"});
    EXPECT_EQ(setup.uniqueName("Analysis_0001"), "Analysis_0002");
    EXPECT_EQ(setup.uniqueName("Mine"), "Mine");
    // The folder of another program counts as used too.
    data.mkdir("Analysis_0007");
    EXPECT_EQ(setup.uniqueName("Analysis_0001"), "Analysis_0008");
    // A run name must stay one folder inside the data folder.
    for (const char* bad : {"../outside", "a/b", ""})
        EXPECT_THROW(setup.addAnalysis(bad), TError) << bad;
    EXPECT_THROW(setup.addSubAnalysis("Analysis_0001", "../up"), TError);
    EXPECT_THROW(setup.findElement("Nothing"), TError);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../outside")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(ResultsModelWithoutWidgets, RegisteredResultsAreRowsOfTheModel)
{
    setup.addAnalysis("A");
    setup.addSubAnalysis("A", "s1");
    QSignalSpy added(&setup, &ProjectSetup::resultsAdded);
    setup.registerGeometry("A", data.filePath("A/geometry.kob"), data.filePath("A/geometry.svg"));
    setup.registerReturnLoss({"A", "s1"}, data.filePath("A/s1/reflections.edi"));
    setup.registerCuts({"A", "s1"}, data.filePath("A/s1/cut.edi"), {"10 GHz", "11 GHz"});
    EXPECT_GE(added.count(), 3);
    EXPECT_EQ(setup.childPath("A", "Geometry"), data.filePath("A/geometry.kob"));
    EXPECT_EQ(setup.cutPath({"A", "s1"}), "s1/cut.edi");
    setup.setComment("A", "first try");
    EXPECT_EQ(setup.comment("A"), "first try");
    EXPECT_EQ(setup.comment("gone"), "");

    // The model's rows: the run with its geometry and sub-analysis, the cut rows below the latter.
    DomModel* model = setup.domModel();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex run = model->index(0, 0);
    SetupRow row = ProjectSetup::row(run);
    EXPECT_EQ(row.kind, "Analysis");
    EXPECT_EQ(row.run, "A");
    const auto childOfKind = [&](const QModelIndex& parent, const QString& kind) {
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (ProjectSetup::row(model->index(r, 0, parent)).kind == kind)
                return model->index(r, 0, parent);
        return QModelIndex();
    };
    const QModelIndex sub = childOfKind(run, "SubAnalysis");
    ASSERT_TRUE(sub.isValid());
    const QModelIndex cuts = childOfKind(sub, "Cuts");
    ASSERT_TRUE(cuts.isValid());
    ASSERT_EQ(model->rowCount(cuts), 2);
    row = ProjectSetup::row(model->index(1, 0, cuts));
    EXPECT_EQ(row.kind, "frequency");
    EXPECT_EQ(row.parentKind, "Cuts");
    EXPECT_EQ(row.f, "11 GHz");
    EXPECT_EQ(row.i, 1);
    EXPECT_EQ(row.run, "A");
    EXPECT_EQ(row.sub, "s1");
    EXPECT_EQ(row.inheritedPath, "s1/cut.edi");
    // A registration for a run that is not there is reported, not thrown.
    setup.registerReturnLoss({"missing"}, data.filePath("missing/reflections.edi"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("missing")) << messages.first().toStdString();
}

// Every entry below folder (files, folders, links: "name -> target"), relative to it, sorted.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        entries << (info.isSymLink() ? relative + " -> " + info.symLinkTarget().section('/', -1)
                    : info.isDir()   ? relative + "/"
                                     : relative);
    }
    entries.sort();
    return entries;
}

// Deleting a run removes its folder with whatever the run left there: its own result files, files
// under names a run cut short, the user's notes, hidden files, sub-folders. An EDI file a plot window
// keeps open stays, with the folders above it, and the folder that could not go is named. Links go
// as links: what they lead to, outside the run's folder, stays as it was, and so does every other
// file of the data folder.
TEST_F(ResultsModelWithoutWidgets, DeletingARunRemovesItsFolderWhateverItHoldsAndNothingElse)
{
    struct Case {
        const char* what;
        std::function<void(const QDir& run)> fill;
        QString held;      // the EDI file a plot keeps open, relative to the data folder
        QStringList left;  // what the data folder holds afterwards
        bool warned;
    };
    const QStringList outside = {"keep.txt", "other/", "other/inner.txt"};
    const auto with = [&](QStringList more) {
        more << outside;
        more.sort();
        return more;
    };
    const std::vector<Case> cases = {
        {"the run's files, a name cut short, the user's notes",
         [](const QDir& run) {
             for (const char* f : {"geometry.kob", "geometry.kmd", "s1/cut.edi", "s1/reflections.edi", "s1/ref",
                                   "notes.txt", ".hidden", "s1/deeper/more.dat"})
                 touch(run.filePath(f));
         },
         {},
         with({}),
         false},
        {"an EDI file a plot keeps open",
         [](const QDir& run) {
             touch(run.filePath("geometry.kob"));
             touch(run.filePath("s1/cut.edi"));
             touch(run.filePath("s1/reflections.edi"));
         },
         "A/s1/cut.edi", with({"A/", "A/s1/", "A/s1/cut.edi"}), true},
        {"links to a file and a folder outside the run, and one leading nowhere",
         [&](const QDir& run) {
             touch(run.filePath("geometry.kob"));
             ASSERT_TRUE(QFile::link(data.filePath("keep.txt"), run.filePath("s1/to_keep")));
             ASSERT_TRUE(QFile::link(data.filePath("other"), run.filePath("to_other")));
             ASSERT_TRUE(QFile::link(data.filePath("nowhere"), run.filePath("dangling")));
         },
         {},
         with({}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : {QString("A"), QString("other"), QString("keep.txt")}) {
            QDir(data.filePath(name)).removeRecursively();
            QFile::remove(data.filePath(name));
        }
        messages.clear();
        touch(data.filePath("keep.txt"));
        ASSERT_TRUE(data.mkpath("other"));
        touch(data.filePath("other/inner.txt"));
        setup.addAnalysis("A");
        setup.addSubAnalysis("A", "s1");
        QDir(data.filePath("A")).mkpath("s1/deeper");
        c.fill(QDir(data.filePath("A")));
        QStringList asked;
        setup.setFileReleaser([&](const QString& file) {
            asked << file;
            return file != c.held;
        });
        QSignalSpy saved(&setup, &ProjectSetup::saveProject);
        setup.removeAnalysisByName("A");
        EXPECT_TRUE(setup.analysisNames().isEmpty());
        EXPECT_EQ(saved.count(), 1);
        EXPECT_EQ(entriesBelow(data.path()), c.left);
        EXPECT_EQ(messages, c.warned ? QStringList{"ZORAL: Failed to remove directory " + data.absoluteFilePath("A")}
                                     : QStringList{});
        for (const QString& file : asked)
            EXPECT_TRUE(file.endsWith(".edi")) << file.toStdString();
    }
}

// A run whose folder is a link to another folder of the data folder loses the link alone: the
// folder it leads to is not the run's.
TEST_F(ResultsModelWithoutWidgets, ARunFolderThatIsALinkGoesAsALink)
{
    ASSERT_TRUE(data.mkpath("elsewhere/inner"));
    touch(data.filePath("elsewhere/inner/file.edi"));
    ASSERT_TRUE(QFile::link(data.filePath("elsewhere"), data.filePath("B")));
    setup.addAnalysis("B");
    setup.removeAnalysisByName("B");
    EXPECT_EQ(entriesBelow(data.path()), (QStringList{"elsewhere/", "elsewhere/inner/", "elsewhere/inner/file.edi"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_THROW(setup.removeAnalysisByName("B"), TError);
}

TEST_F(ResultsModelWithoutWidgets, TheDocumentIsWrittenAndReadBack)
{
    setup.addAnalysis("A");
    setup.addSubAnalysis("A", "s1");
    setup.registerCuts({"A", "s1"}, data.filePath("A/s1/cut.edi"), {"10 GHz"});
    setup.setComment("A", "kept");
    setup.addOptimisation("O");
    setup.registerOptimisationResults("O", data.filePath("O/geometry_orig.kob"), data.filePath("O/geometry.kob"),
                                      data.filePath("O/geometry_orig.svg"), data.filePath("O/geometry.svg"),
                                      data.filePath("O/optim_summary.osm"), data.filePath("O/optim_iteration.opd"));
    const QString text = setup.document().toString();

    QDomDocument read;
    ASSERT_TRUE(read.setContent(text));
    ProjectSetup again;
    QSignalSpy replaced(&again, &ProjectSetup::modelReplaced);
    again.setProjectDirectory(data);
    again.setDocument(read);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(again.analysisNames(), QStringList{"A"});
    EXPECT_EQ(again.analysisAndOptimisationNames(), (QStringList{"A", "O"}));
    EXPECT_EQ(again.comment("A"), "kept");
    EXPECT_EQ(again.cutPath({"A", "s1"}), "s1/cut.edi");
    EXPECT_EQ(again.childPath("O", "GeometryOptim"), data.filePath("O/geometry.kob"));
    EXPECT_EQ(again.domModel()->rowCount(), 2);
    EXPECT_EQ(again.document().toString(), text);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
