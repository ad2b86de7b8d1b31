// analysis_test.cpp — the analysis management: the set-up document (run names, lookups, result
// registration and its order), the results tree model, run deletion confined to the data folder,
// and the command progress dialog against the scripted fake analysis program.
#include "AnalysisManager.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "ProgressReport.h"
#include "RunFolders.h"
#include "TError.h"
#include "gui_test_support.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QErrorMessage>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zoral::values;

using namespace zoral::analysis;

using namespace zoral::link;

using gui_test::FakeAnalysis;
using gui_test::frame;
using gui_test::record;
using gui_test::userMessages;

namespace {

// Makes an empty file, or empties an existing one; the temporary QFile closes it at once. The
// folder must exist already, as a failed open is not reported.
void touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

// A results tree over a fresh project data folder.
struct Tree : ::testing::Test {
    // Each test starts with no old messages and an empty data folder that the manager already
    // knows.
    Tree()
    {
        userMessages().clear();
        data = QDir(dir.filePath("horn.zoral_data"));
        QDir().mkpath(data.path());
        manager.setup()->setProjectDirectory(data);
    }
    // Members are destroyed in reverse order, so the manager is gone before the temporary folder
    // is removed.
    QTemporaryDir dir;
    QDir data;
    AnalysisManager manager;
};

// What the tree's error box shows: its title and its message, as the user reads them.
std::pair<QString, QString> errorBoxShows(const AnalysisManager& manager)
{
    // Gives two empty strings when there is no box or it is hidden, so a comparison with the
    // expected pair fails instead of crashing.
    QErrorMessage* box = manager.errorBox();
    if (!box || !box->isVisible())
        return {};
    // QErrorMessage has no getter for its message, so the text is taken from the text view inside
    // it, as plain text.
    const auto* text = box->findChild<QTextEdit*>();
    return {box->windowTitle(), text ? text->toPlainText() : QString()};
}

QStringList childNames(const QDomElement& e)
{
    // Gives tag names in document order, not the texts shown in the tree; text nodes and comments
    // are skipped.
    QStringList names;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.tagName();
    return names;
}

}  // namespace

TEST(RunFolders, OnlyPlainFolderNamesInsideTheParent)
{
    // Besides path separators and the two dot names, a quote and control characters are refused.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "q\"uote", "line\nbreak", "tab\t"})
        EXPECT_FALSE(isSingleFolderName(bad)) << bad;
    // Only the exact names "." and ".." are special: "..x" is an ordinary folder name.
    for (const char* good : {"Analysis_0001", "my run", "..x", "a.b"})
        EXPECT_TRUE(isSingleFolderName(good)) << good;

    QTemporaryDir dir;
    QDir parent(dir.filePath("data"));
    QDir().mkpath(parent.path());
    QDir().mkpath(dir.filePath("outside"));
    // "link" passes as a plain name, yet it leads to a folder beside the data folder. The check
    // must therefore follow links and not just look at the name.
    QFile::link(dir.filePath("outside"), parent.filePath("link"));
    QDir folder;
    // The folder need not exist yet: "new" is accepted and its full path is handed back.
    EXPECT_TRUE(folderInside(parent, "new", &folder));
    EXPECT_EQ(folder.absolutePath(), parent.absoluteFilePath("new"));
    EXPECT_FALSE(folderInside(parent, "link", &folder)) << "a link out of the data folder";
    EXPECT_FALSE(folderInside(parent, "..", &folder));
}

TEST_F(Tree, UniqueNamesCountOnFromTheHighestRunOrFolder)
{
    // The list starts with a marker entry, which shows below whether the call has touched it.
    QStringList used{"untouched"};
    EXPECT_EQ(manager.setup()->makeUniqueName("Analysis_0001", &used), "Analysis_0001");
    manager.setup()->addAnalysis("Analysis_0001");
    manager.setup()->addAnalysis("Analysis_0003");
    // Counting goes on from the highest number and leaves gaps alone: with 0001 and 0003 taken the
    // next is 0004, not 0002. Once 0003 is removed the highest is 0001, so 0002 follows.
    EXPECT_EQ(manager.setup()->uniqueName("Analysis_0001"), "Analysis_0004");
    manager.setup()->removeAnalysisByName("Analysis_0003");
    EXPECT_EQ(manager.setup()->uniqueName("Analysis_0001"), "Analysis_0002");
    // A folder left without an element counts as taken.
    data.mkdir("Optimise_0007");
    EXPECT_EQ(manager.setup()->uniqueName("Optimise_0001"), "Optimise_0008");
    // A free user name comes back unchanged and leaves the list alone; a taken one is numbered.
    used = QStringList{"untouched"};
    EXPECT_EQ(manager.setup()->makeUniqueName("Run", &used), "Run");
    EXPECT_EQ(used, QStringList{"untouched"});
    manager.setup()->addAnalysis("Run");
    // "Run" carries no number, so numbering starts by adding "_0001".
    EXPECT_EQ(manager.setup()->makeUniqueName("Run", &used), "Run_0001");
    // For a taken name the list is replaced by the names in use, which come from the elements as
    // well as from the folders on disk.
    EXPECT_TRUE(used.contains("Run") && used.contains("Optimise_0007") && used.contains("Analysis_0001"));
    // Five digits do not count as a run number: "Run_12345" is treated as a plain name and gets
    // its own "_0001" instead of becoming "Run_12346". A tolerance run takes up a name just as an
    // analysis does.
    manager.setup()->addTolerance("Run_12345");
    EXPECT_EQ(manager.setup()->uniqueName("Run_12345"), "Run_12345_0001");
}

TEST_F(Tree, RelativePathsOfResultFiles)
{
    // The table lists the folder first while relativePath takes the file first. None of these
    // paths has to exist, and the last case shows that a file outside the folder is reached
    // through "..".
    struct Case {
        const char *folder, *file, *expected;
    } cases[] = {{"/p/horn_data", "/p/horn_data/Analysis_0001", "Analysis_0001"},
                 {"/p/horn_data/Analysis_0001", "/p/horn_data/Analysis_0001/S/reflections.edi", "S/reflections.edi"},
                 {"/p/a", "/p/b/cut.edi", "../b/cut.edi"}};
    for (const Case& c : cases)
        EXPECT_EQ(ProjectSetup::relativePath(QFileInfo(c.file), QDir(c.folder)).filePath(), c.expected);
}

TEST_F(Tree, LookupsPreferAnalysesAndFallBackToTheRun)
{
    // The tolerance run is added first, so finding the analysis shows that the lookup goes by kind
    // and not by position in the document.
    manager.setup()->addTolerance("T");
    manager.setup()->addAnalysis("T");
    manager.setup()->addOptimisation("O");
    EXPECT_EQ(manager.setup()->findElement("T").tagName(), "Analysis");
    EXPECT_EQ(manager.setup()->findElement("O").tagName(), "Optimisation");
    // Caught by hand because the message text is checked too, which EXPECT_THROW cannot do.
    try {
        manager.setup()->findElement("X");
        FAIL() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(e.message, "No such analysis in project!");
    }
    manager.setup()->addSubAnalysis("T", "S");
    // Adding a sub-analysis makes its folder on disk as well as its element.
    EXPECT_TRUE(data.exists("T/S"));
    EXPECT_EQ(manager.setup()->findElement(QStringList{"T", "S"}).tagName(), "SubAnalysis");
    // An unknown sub-analysis gives the run's own element and no error, so a caller that needs the
    // sub-analysis has to look at the tag name.
    EXPECT_EQ(manager.setup()->findElement(QStringList{"T", "missing"}).tagName(), "Analysis");
    EXPECT_EQ(manager.setup()->analysisNames(), QStringList{"T"});
    EXPECT_EQ(manager.setup()->subAnalysisNames("T"), QStringList{"S"});
    EXPECT_TRUE(manager.setup()->subAnalysisNames("none").isEmpty());
    // The tolerance run named "T" is not listed here; the one "T" is the analysis.
    EXPECT_EQ(manager.setup()->analysisAndOptimisationNames(), QStringList({"T", "O"}));
    manager.setup()->setComment("T", "first try");
    EXPECT_EQ(manager.setup()->comment("T"), "first try");
    // Unlike findElement, asking for the comment of an unknown run gives an empty text and does
    // not throw.
    EXPECT_EQ(manager.setup()->comment("none"), "");
    // Names that are not one folder inside the data folder are refused before anything is made.
    for (const char* bad : {"../x", "a/b", ""})
        EXPECT_THROW(manager.setup()->addAnalysis(bad), TError) << bad;
    // The parent run exists, so it is the name ".." alone that is refused.
    EXPECT_THROW(manager.setup()->addSubAnalysis("T", ".."), TError);
    // From the data folder, "../x" would have been made here.
    EXPECT_FALSE(QDir(dir.filePath("x")).exists());
}

TEST_F(Tree, ResultsAreRegisteredInTheirFixedOrder)
{
    manager.setup()->addAnalysis("Analysis_0001");
    manager.setup()->addSubAnalysis("Analysis_0001", "S");
    const QDir sub(data.filePath("Analysis_0001/S"));
    const QStringList run{"Analysis_0001", "S"};
    const QStringList freqs{"14 GHz", "15 GHz", "16 GHz"};
    manager.setup()->registerGeometry("Analysis_0001", data.filePath("Analysis_0001/geometry.kob"),
                                      data.filePath("Analysis_0001/geometry.svg"));
    manager.setup()->registerReturnLoss(run, sub.filePath("reflections.edi"));
    manager.setup()->registerAdditionalData(run, sub.filePath("reflections.edi"));
    manager.setup()->registerBeamParameters(run, sub.filePath("reflections.edi"), true, true);
    // Cuts are registered after the beam parameters and the additional data on purpose; the order
    // checked below puts them in front of both.
    manager.setup()->registerCuts(run, sub.filePath("cut.edi"), freqs);
    manager.setup()->registerGrid(run, sub.filePath("grid.edi"), freqs);
    manager.setup()->registerRadiationPattern3D(run, 0.25, {"15 GHz"});

    const QDomElement analysis = manager.setup()->findElement("Analysis_0001");
    EXPECT_EQ(analysis.attribute("path"), "Analysis_0001");
    // At run level the order is that of the calls: here the sub-analysis came before the geometry.
    EXPECT_EQ(childNames(analysis), QStringList({"SubAnalysis", "Geometry"}));
    EXPECT_EQ(analysis.firstChildElement("Geometry").attribute("path"), "geometry.kob");
    EXPECT_EQ(analysis.firstChildElement("Geometry").attribute("svg"), "geometry.svg");
    const QDomElement s = manager.setup()->findElement(run);
    EXPECT_EQ(childNames(s), QStringList({"Return_Loss", "Cuts", "B_Beam_Parameters_Frequency", "Additional_Data"}));
    // Paths are stored relative to the run's folder and not to the sub-analysis folder, hence the
    // leading "S/".
    EXPECT_EQ(s.firstChildElement("Return_Loss").attribute("path"), "S/reflections.edi");
    // A QDomElement is a handle to a shared node, so this one also shows the entries added by the
    // second registration below.
    const QDomElement cuts = s.firstChildElement("Cuts");
    EXPECT_EQ(cuts.attribute("path"), "S/cut.edi");
    EXPECT_EQ(manager.setup()->cutPath(run), "S/cut.edi");
    ASSERT_EQ(childNames(cuts), QStringList({"frequency", "frequency", "frequency"}));
    EXPECT_EQ(cuts.lastChildElement().attribute("f"), "16 GHz");
    // The attribute "i" counts from zero, so the third frequency, 16 GHz, has index 2.
    EXPECT_EQ(cuts.lastChildElement().attribute("i"), "2");
    EXPECT_EQ(childNames(s.firstChildElement("B_Beam_Parameters_Frequency")),
              QStringList({"Efficiency", "On_Axis_Directivity", "Max_CXP_Level", "Max_CXP_Direction", "Beam_Widths",
                           "Phase_Centers"}));
    // The grid and the 3D pattern sit two levels down, in a group below the additional data, and
    // not directly under the sub-analysis.
    const QDomElement patterns = s.firstChildElement("Additional_Data").firstChildElement("B_Radiation_Patterns");
    EXPECT_EQ(childNames(patterns), QStringList({"Grid", "Radiation_Pattern_3D"}));
    EXPECT_EQ(patterns.firstChildElement("Radiation_Pattern_3D").attribute("Max_Radius"), "0.25");
    // childPath turns the stored relative path back into a full one by way of the run's folder.
    EXPECT_EQ(manager.setup()->childPath("Analysis_0001", "Geometry"), data.filePath("Analysis_0001/geometry.kob"));
    EXPECT_EQ(manager.setup()->childPath("Analysis_0001", "SubAnalysis"), "");

    // A second registration doubles the frequencies; an unknown run changes nothing and says so.
    manager.setup()->registerCuts(run, sub.filePath("cut.edi"), freqs);
    // Registering again appends and does not replace: three old and three new entries make six.
    // Code that registers a run twice must clear the old entries itself.
    EXPECT_EQ(cuts.childNodes().size(), 6);
    // Comparing the whole document as text catches a change anywhere in it, not just below the
    // run.
    const QString before = manager.setup()->document().toString();
    manager.setup()->registerReturnLoss({"X"}, sub.filePath("reflections.edi"));
    EXPECT_EQ(manager.setup()->document().toString(), before);
    // Told in the tree's error box, which offers to stop showing it, not in a plain warning.
    EXPECT_EQ(
        errorBoxShows(manager),
        std::make_pair(QString("ZORAL Error"), QString("An error occurred: No such analysis in project! For: X")));
    // The check box is the one with which QErrorMessage lets the user turn the message off.
    ASSERT_NE(manager.errorBox()->findChild<QCheckBox*>(), nullptr);
    EXPECT_TRUE(userMessages().empty());
}

TEST_F(Tree, CutsAndBeamParametersFindTheirPlaceWithoutTheirNeighbours)
{
    manager.setup()->addAnalysis("A");
    // Registering cuts on a bare run also makes the beam parameter group, which is why two
    // children appear after one call.
    manager.setup()->registerCuts({"A"}, data.filePath("A/cut.edi"), {"1"});
    EXPECT_EQ(childNames(manager.setup()->findElement("A")), QStringList({"Cuts", "B_Beam_Parameters_Frequency"}));
    manager.setup()->addAnalysis("B");
    // With the first flag false and the second true, the efficiency, directivity and beam width
    // entries are absent and the two TL entries appear, while the phase centres stay. The
    // additional data group is made as well.
    manager.setup()->registerBeamParameters({"B"}, data.filePath("B/reflections.edi"), false, true);
    const QDomElement b = manager.setup()->findElement("B");
    EXPECT_EQ(childNames(b), QStringList({"B_Beam_Parameters_Frequency", "Additional_Data"}));
    EXPECT_EQ(childNames(b.firstChildElement("B_Beam_Parameters_Frequency")),
              QStringList({"TL_Level_Maximum", "TL_Direction_Maximum", "Phase_Centers"}));
    // No cuts: the error is told, with the run path, and the path is empty.
    EXPECT_EQ(manager.setup()->cutPath({"B", ""}), "");
    EXPECT_EQ(errorBoxShows(manager),
              std::make_pair(QString("ZORAL Error"),
                             QString("An error occurred: Trying to retrieve path in a project without CUT! For: /B/")));
    EXPECT_TRUE(userMessages().empty());
}

TEST(SetupWithoutTree, AFailedLookupIsStillTold)
{
    userMessages().clear();
    // A set-up with no AnalysisManager has no tree and so no error box; the same text then goes
    // out as a plain message.
    ProjectSetup setup;
    setup.registerReturnLoss({"X"}, "reflections.edi");
    ASSERT_EQ(userMessages().size(), 1u);
    EXPECT_EQ(userMessages()[0].title, "ZORAL Error");
    EXPECT_EQ(userMessages()[0].text, "An error occurred: No such analysis in project! For: X");
}

TEST_F(Tree, ModelShowsRunsWithTheirTextsAndTips)
{
    // Attached while the model is still empty, so the tester follows each change made below. In
    // this mode it logs what it finds as warnings and does not fail the test by itself.
    QAbstractItemModelTester tester(manager.setup()->domModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(manager.setup()->domModel()->rowCount(), 0);
    EXPECT_EQ(manager.setup()->domModel()->headerData(0, Qt::Horizontal).toString(), "Name");
    manager.setup()->addAnalysis("A");
    manager.setup()->addSubAnalysis("A", "S");
    manager.setup()->registerCuts({"A", "S"}, data.filePath("A/S/cut.edi"), {"14.000 GHz"});
    manager.setup()->registerS11EH({"A", "S"});
    QDomElement a = manager.setup()->findElement("A");
    // Saved windows never show, also nested ones, and leave no gap in the rows.
    a.insertBefore(manager.setup()->document().createElement("AnalysisWindows"), a.firstChild());
    // A tag without a text of its own is shown with its underscores turned into spaces, as "A B C
    // D".
    a.appendChild(manager.setup()->document().createElement("A_B_C_D"));
    manager.setup()->document().documentElement().appendChild(
        manager.setup()->document().createElement("AnalysisWindows"));
    // The elements above were put straight into the document without telling the model, so indexes
    // are taken only after this refresh.
    manager.refreshAndExpand();

    DomModel* model = manager.setup()->domModel();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex run = model->index(0, 0);
    EXPECT_EQ(run.data().toString(), "A");
    EXPECT_EQ(run.data(Qt::ToolTipRole).toString(), "Right-click for more options");
    ASSERT_EQ(model->rowCount(run), 2);
    // In the document the saved windows come before the sub-analysis, yet it has row 0: rows count
    // only the elements that are shown.
    const QModelIndex sub = model->index(0, 0, run);
    EXPECT_EQ(sub.data().toString(), "S");
    EXPECT_EQ(model->index(1, 0, run).data().toString(), "A B C D");
    EXPECT_EQ(model->parent(sub), run);
    const QModelIndex cuts = model->index(0, 0, sub);
    EXPECT_EQ(cuts.data().toString(), "Pattern Cuts");
    const QModelIndex f = model->index(0, 0, cuts);
    EXPECT_EQ(f.data().toString(), "14.000 GHz");
    EXPECT_EQ(f.data(Qt::ToolTipRole).toString(), "Double-click for pattern");
    // The index leads back to its DOM element; an invalid index gives a null node and not the
    // document.
    EXPECT_EQ(DomModel::nodeFromIndex(f).toElement().attribute("i"), "0");
    EXPECT_TRUE(DomModel::nodeFromIndex(QModelIndex()).isNull());
    // The tree has a single column, so asking for column 1 gives an invalid index.
    EXPECT_FALSE(model->index(0, 1, sub).isValid());
    EXPECT_FALSE(run.data(Qt::DecorationRole).isValid());
    // Read from the inside out: row 2 of the sub-analysis is the additional data, after the cuts
    // and the beam parameters that registerCuts made; its first group's first entry is the
    // reflection coefficient.
    const QModelIndex s11 = model->index(0, 0, model->index(0, 0, model->index(2, 0, sub)));
    EXPECT_EQ(s11.data().toString(), "Reflection Coefficient at Throat");
    manager.setup()->setComment("A", "tapered");
    // The index taken before the comment was set is still valid, and the comment now takes the
    // place of the general hint.
    EXPECT_EQ(run.data(Qt::ToolTipRole).toString(), "tapered");
}

// Deleting a run through the results tree removes its folder with everything in it, the files a
// plot still holds open excepted (they keep their folders, and the run's folder is named).
TEST_F(Tree, DeletionRemovesTheRunsFolderWhateverItHolds)
{
    manager.setup()->addAnalysis("Analysis_0001");
    manager.setup()->addSubAnalysis("Analysis_0001", "S");
    const QDir run(data.filePath("Analysis_0001"));
    // The same five names are made in the run's folder and in its sub-folder, ten files in all.
    for (const QString& name : {"cut.edi", "geometry.kob", "reflections.edi", "reflections.dat", "notes.txt"}) {
        touch(run.filePath(name));
        touch(run.filePath("S/" + name));
    }
    QStringList released;
    // The releaser gets each path relative to the data folder and answers whether the file may go.
    // False keeps the file, and with it the folders above.
    manager.setup()->setFileReleaser([&](const QString& file) {
        released << file;
        return file != "Analysis_0001/S/cut.edi";  // still open in a plot
    });
    QSignalSpy save(&manager, &AnalysisManager::saveProject);
    QSignalSpy count(&manager, &AnalysisManager::analysisCountChanged);
    manager.setup()->deleteAnalysisFiles(manager.setup()->findElement("Analysis_0001"));
    // The run leaves the document even though one of its files had to stay on disk.
    EXPECT_TRUE(manager.setup()->analysisNames().isEmpty());
    // One deletion gives one request to save and one change of count, however many files are
    // involved.
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(count.count(), 1);
    // Sorted because the order in which files are visited is not part of the promise.
    released.sort();
    // Only the four .edi files are offered to the releaser; the .kob, .dat and .txt files are
    // deleted without asking.
    EXPECT_EQ(released, (QStringList{"Analysis_0001/S/cut.edi", "Analysis_0001/S/reflections.edi",
                                     "Analysis_0001/cut.edi", "Analysis_0001/reflections.edi"}));
    EXPECT_EQ(QDir(run.filePath("S")).entryList(QDir::Files), QStringList{"cut.edi"});
    EXPECT_TRUE(run.entryList(QDir::Files).isEmpty());
    // One message for the whole run: it names the run's folder and not the sub-folder that holds
    // the remaining file.
    ASSERT_EQ(userMessages().size(), 1u);
    EXPECT_EQ(userMessages()[0].text, "Failed to remove directory " + data.absoluteFilePath("Analysis_0001"));

    // A file of any other name goes with the run.
    userMessages().clear();
    // An empty releaser is allowed; no file is then held back.
    manager.setup()->setFileReleaser({});
    manager.setup()->addAnalysis("B");
    touch(data.filePath("B/geometry.kob"));
    touch(data.filePath("B/notes.txt"));
    manager.setup()->removeAnalysisByName("B");
    EXPECT_FALSE(data.exists("B"));
    EXPECT_TRUE(userMessages().empty());
    // The first removal took the element away, so the second finds no run of that name.
    EXPECT_THROW(manager.setup()->removeAnalysisByName("B"), TError);
}

TEST_F(Tree, RunNamesFromAProjectFileDeleteNothingOutsideTheDataFolder)
{
    // A project file that names runs outside: "../x", an absolute path, a sub-analysis "..".
    QDir().mkpath(dir.filePath("x"));
    touch(dir.filePath("x/geometry.kob"));
    touch(dir.filePath("geometry.kob"));
    QDir().mkpath(data.filePath("R"));
    touch(data.filePath("R/keep.txt"));
    // addAnalysis would refuse these names, so the document is built as text and handed over
    // whole, as when a project file is loaded.
    QDomDocument doc("Project");
    doc.setContent(QString("<!DOCTYPE Project><Project>"
                           "<Analysis name=\"../x\" path=\"../x\"/>"
                           "<Analysis name=\"%1\" path=\"x\"/>"
                           "<Analysis name=\"R\" path=\"R\"><SubAnalysis name=\"..\" subpath=\"..\"/></Analysis>"
                           "</Project>")
                       .arg(dir.filePath("x")));
    manager.setup()->setDocument(doc);
    // Loading keeps the entries as they stand; the names are checked when files are to be deleted.
    EXPECT_EQ(manager.setup()->analysisNames().size(), 3);
    // A run that names no folder inside the data folder can still be removed from the project: its
    // entry goes and its files stay.
    manager.setup()->removeAnalysisByName("../x");
    manager.setup()->removeAnalysisByName(dir.filePath("x"));
    manager.setup()->removeAnalysisByName("R");
    EXPECT_TRUE(manager.setup()->analysisNames().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("x/geometry.kob")));
    EXPECT_TRUE(QFile::exists(dir.filePath("geometry.kob")));
    // From the folder of R, the sub-analysis ".." is the data folder itself; following it would
    // have taken the whole project along.
    EXPECT_TRUE(data.exists());
    // The run's own folder goes whole, whatever it holds; its sub-analysis ".." leads nowhere else.
    EXPECT_FALSE(data.exists("R"));
    // Each of the two outside runs must be reported; further messages are allowed.
    ASSERT_GE(userMessages().size(), 2u);
    EXPECT_EQ(userMessages()[0].text,
              "The run \"../x\" does not name a folder inside the project data folder; no files were deleted.");
}

// ---- the command progress dialog -------------------------------------------------------------

namespace {

// Runs body every 50 ms while the dialog's event loop runs, until it returns true.
void whileOpen(const std::function<bool()>& body)
{
    // Allocated on the heap because this function returns before the dialog's event loop has
    // started. The timer frees itself through deleteLater, as it must not be deleted inside its
    // own signal. The body is copied, but the locals it refers to must live until it has returned
    // true.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        if (body()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(50);
}

// One complete progress message as the fake program sends it: the record name, the text, and the
// frame around both.
std::string progress(const std::string& text) { return frame(record("progress") + gui_test::text(text)); }

}  // namespace

TEST(ProgressReport, ShowsTheModuleLinesAndWaitsForOk)
{
    userMessages().clear();
    FakeAnalysis fake;
    // The fake answers "compute" with all these messages in turn. The final "ok" ends the
    // computation and enables the OK button.
    fake.script("compute", progress("module 1 of 3") + progress("\rmodule 2 of 3") +
                               frame(record("progress2") + gui_test::text("summary")) + progress("\nmodule 3 of 3") +
                               frame(record("ok")));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    ProgressReport dialog;
    QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    QString logAtEnd;
    whileOpen([&] {
        if (!ok->isEnabled())
            return false;
        logAtEnd = dialog.log()->toPlainText();
        EXPECT_FALSE(dialog.buttonBox()->button(QDialogButtonBox::Cancel)->isEnabled());
        // With a maximum of 0 a Qt progress bar shows a moving busy display; 1 means that it has
        // come to rest.
        EXPECT_EQ(dialog.progressBar()->maximum(), 1);
        ok->click();
        return true;
    });
    EXPECT_TRUE(dialog.execute(false, channel));
    // The first two module lines are gone because "progress2" replaced them with the summary. The
    // third begins with a line break and so goes below it.
    EXPECT_EQ(logAtEnd, "summary \nmodule 3 of 3 ");
    // A computation leaves no reply behind; only a request hands one back.
    EXPECT_TRUE(dialog.reply().empty());
    const std::vector<std::string> sent = fake.messages();
    // Commands go out padded with blanks to 132 characters: 7 for "compute" and 125 blanks.
    const std::string compute = "compute" + std::string(125, ' ');
    EXPECT_NE(std::find(sent.begin(), sent.end(), compute), sent.end());
    EXPECT_TRUE(userMessages().empty());
}

TEST(ProgressReport, CarriageReturnReplacesTheLastLine)
{
    ProgressReport dialog;
    dialog.info("one");
    dialog.info("\rtwo");  // a single line: the text goes on a new line
    EXPECT_EQ(dialog.log()->toPlainText(), "one\ntwo");
    // Now the log has two lines, so the carriage return removes "two" and puts "three" in its
    // place; "one" stays.
    dialog.info("\rthree");
    EXPECT_EQ(dialog.log()->toPlainText(), "one\nthree");
    dialog.info2("all gone");
    EXPECT_EQ(dialog.log()->toPlainText(), "all gone");
    dialog.info(" and more");
    dialog.info2("again");
    // info2 drops what info has added since the last info2 and then appends its own text. The log
    // was "all gone and more"; " and more" is dropped and "again" follows "all gone" directly.
    EXPECT_EQ(dialog.log()->toPlainText(), "all goneagain");
    EXPECT_EQ(dialog.detailsButton()->text(), "Hide Details");
    dialog.detailsButton()->toggle();
    EXPECT_EQ(dialog.detailsButton()->text(), "Details");
}

TEST(ProgressReport, CancelSendsBreakAndEndsCleanly)
{
    userMessages().clear();
    FakeAnalysis fake;
    // No final answer follows, so the computation stays open until the break is sent.
    fake.script("compute", progress("module 1 of 3"));
    fake.script("break", frame(record("error") + gui_test::text("Computation interrupted")));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    ProgressReport dialog;
    whileOpen([&] {
        // Cancel is clicked only after the first module line has arrived, which makes sure that
        // the computation is under way.
        if (!dialog.log()->toPlainText().startsWith("module 1"))
            return false;
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_FALSE(dialog.execute(false, channel));
    // The dialog closes as accepted even though the computation was broken off, so callers must go
    // by what execute returns and not by the dialog's result.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(userMessages().empty()) << "no box after a requested break";
    const std::vector<std::string> sent = fake.messages();
    const std::string brk = "break" + std::string(127, ' ');
    EXPECT_EQ(std::count(sent.begin(), sent.end(), brk), 1) << "one break per click, one answer";
    // The link is free again for ordinary requests.
    EXPECT_EQ(ChannelCom::kind(channel->request("browse real objects")), "objects");
}

// Waits for the dialog's failed state, notes what it shows and closes it as the user does.
struct FailedState {
    QString label, bar, close;
    // Starts as true, so the later check for false also proves that the state was really read.
    bool okEnabled = true;
};
void closeWhenFailed(ProgressReport& dialog, FailedState& seen)
{
    // To be called before execute. It waits until the dialog reports a failure and copies
    // everything before the click, because the click closes the dialog. The button with the Cancel
    // role is the one that then reads "Close".
    whileOpen([&] {
        if (!dialog.failed())
            return false;
        seen.label = dialog.statusLabel()->text();
        seen.bar = dialog.progressBar()->text();
        seen.okEnabled = dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
        QPushButton* close = dialog.buttonBox()->button(QDialogButtonBox::Cancel);
        seen.close = close->text();
        close->click();
        return true;
    });
}

TEST(ProgressReport, AnErrorIsShownAndFails)
{
    userMessages().clear();
    FakeAnalysis fake;
    fake.script("compute", progress("module 1") + frame(record("error") + gui_test::text("Matrix is singular")));
    ProgressReport dialog;
    FailedState seen;
    closeWhenFailed(dialog, seen);
    EXPECT_FALSE(dialog.execute(false, fake.channel()));
    ASSERT_EQ(userMessages().size(), 1u);
    EXPECT_EQ(userMessages()[0].title, "ZORAL");
    // The program's text keeps its trailing blank in the message and in errorText; the status
    // label shows it trimmed.
    EXPECT_EQ(userMessages()[0].text, "Matrix is singular ");
    EXPECT_EQ(dialog.errorText(), "Matrix is singular ");
    // The dialog stayed to show the failure, never a full bar, and offered only Close.
    EXPECT_EQ(seen.label, "Failed: Matrix is singular");
    EXPECT_EQ(seen.bar, "Failed");
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_EQ(seen.close, "Close");
    // Closing after a failure gives Rejected, unlike the requested break above, which gives
    // Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    const std::vector<std::string> sent = fake.messages();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "break" + std::string(127, ' ')), 0) << "Close breaks nothing off";
}

TEST(ProgressReport, ALostConnectionClosesTheDialogWithTheLinksError)
{
    userMessages().clear();
    FakeAnalysis fake;
    // After one progress message the script says "EXIT" where the final answer would be, and the
    // dialog finds the connection lost.
    fake.script("compute", progress("module 1") + "EXIT");
    ProgressReport dialog;
    FailedState seen;
    closeWhenFailed(dialog, seen);
    EXPECT_FALSE(dialog.execute(false, fake.channel()));
    // This text comes from the link itself and not from the program, so it has no trailing blank.
    EXPECT_EQ(dialog.errorText(), "Lost connection to analysis engine");
    EXPECT_EQ(seen.label, "Failed: Lost connection to analysis engine");
    ASSERT_EQ(userMessages().size(), 1u);
    EXPECT_EQ(userMessages()[0].text, "Lost connection to analysis engine");
}

TEST(ProgressReport, ARequestHandsBackItsReply)
{
    FakeAnalysis fake;
    fake.script("command object h get_ogl_plot", frame(record("ogl_plot") + gui_test::text("data")));
    ProgressReport dialog;
    // No timer clicks a button here: a request returns by itself once its reply has arrived. The
    // script is found although the command goes on with its brackets.
    EXPECT_TRUE(dialog.attachChannel("command object h get_ogl_plot  ()", true, fake.channel()));
    const std::vector<char> reply = dialog.reply();
    ASSERT_GE(reply.size(), 8u);
    // The reply is raw bytes without a closing zero, so the length is given: "ogl_plot" has 8
    // characters, which is why the size is checked first.
    EXPECT_EQ(std::string(reply.data(), 8), "ogl_plot");
}
