// project_setup_test.cpp — the project set-up document with no widget at all: the program has only
// a QCoreApplication, so any widget or message box the model made would abort the test. Runs are
// made in a temporary data folder, results registered, a run deleted with its files, and the
// document written and read back.
#include "ProjectSetup.h"

#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST_F(ResultsModelWithoutWidgets, DeletingARunRemovesOnlyItsKnownFilesAndAsksBeforeEdiFiles)
{
    setup.addAnalysis("A");
    setup.addSubAnalysis("A", "s1");
    setup.addAnalysis("B");
    touch(data.filePath("A/geometry.kob"));
    touch(data.filePath("A/s1/cut.edi"));
    touch(data.filePath("A/s1/reflections.edi"));
    touch(data.filePath("A/notes.txt"));  // the user's own file stays
    QStringList asked;
    setup.setFileReleaser([&](const QString& file) {
        asked << file;
        return file != "A/s1/cut.edi";  // a plot window keeps this one open
    });
    QSignalSpy saved(&setup, &ProjectSetup::saveProject);
    QSignalSpy counted(&setup, &ProjectSetup::analysisCountChanged);
    setup.removeAnalysisByName("A");
    EXPECT_EQ(setup.analysisNames(), QStringList{"B"});
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(counted.count(), 1);
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"A/s1/cut.edi", "A/s1/reflections.edi"}));
    EXPECT_FALSE(QFileInfo::exists(data.filePath("A/geometry.kob")));
    EXPECT_FALSE(QFileInfo::exists(data.filePath("A/s1/reflections.edi")));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("A/s1/cut.edi")));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("A/notes.txt")));
    EXPECT_TRUE(data.exists("B"));
    // The folder that could not be emptied is reported.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Failed to remove directory")) << messages.first().toStdString();
    EXPECT_THROW(setup.removeAnalysisByName("A"), TError);

    // An emptied run goes with its folder.
    touch(data.filePath("B/cut.edi"));
    setup.setFileReleaser(nullptr);
    setup.removeAnalysisByName("B");
    EXPECT_FALSE(data.exists("B"));
    EXPECT_TRUE(setup.analysisNames().isEmpty());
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
