// result_plot_e2e_test.cpp — the 3D result view against the real zoral-analysis with a run of the
// example horn: the exact commands of a request in order, the records of each plot kind, the clean-up
// in the analysis program, a user's object that shares the usual prefix, a geometry path that leaves
// the run's folder, and an analysis that is not in the stored geometry.
#include "AnalysisManager.h"
#include "ChannelCom.h"
#include "CurrentPlotWidget.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"
#include "result3d_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zoral::analysis;
using namespace zoral::link;

namespace {

// Drives a CurrentPlotWidget against a live analysis session and checks both ends of the exchange.
// The example horn is run once for the suite, and its folder is shared by the tests; each test
// gets its own manager, session and log. What the channel writes is collected in sent, so a test
// calls setPlot and then compares that log, the records the view holds, the user messages and the
// objects left in the analysis program.
class ExampleRun3D : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // Only stored here; SetUp asserts on it, so a failed run fails each test with the same
        // message instead of letting it go on without a geometry file.
        s_status = result3d::runExampleHorn(s_dir->path(), "Analysis_0001");
    }
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        ASSERT_EQ(s_status, 0) << "zoral-analysis did not run the example";
        gui_test::userMessages().clear();
        data = QDir(s_dir->path());
        run = QDir(data.filePath("Analysis_0001"));
        tree.setup()->setProjectDirectory(data);
        tree.setup()->addAnalysis("Analysis_0001");
        tree.setup()->registerGeometry("Analysis_0001", run.filePath("geometry.kob"), run.filePath("geometry.svg"));
        ASSERT_TRUE(session.start());
        // Connected after the start, so commands written while starting are not in sent. The
        // lambda captures this and has no context object: the channel must not write any more once
        // the fixture is gone.
        QObject::connect(session.channel().get(), &ChannelCom::writing,
                         [this](const QByteArray& bytes) { sent << QString::fromLatin1(bytes); });
    }
    // GoogleTest calls this even when an assertion in SetUp has failed, so end() also has to cope
    // with a session that was not started.
    void TearDown() override { session.end(); }

    // The sent texts that start with one of the words, in order.
    QStringList sentStartingWith(const QStringList& words) const
    {
        QStringList out;
        for (const QString& s : sent)
            if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return s.startsWith(w); }))
                out << s;
        return out;
    }

    std::set<std::string> objectsWithPrefix(const std::string& prefix)
    {
        // The list is refreshed first, because listedObjects() would otherwise be read as it stood
        // before the request under test.
        session.proxy->refreshObjects();
        std::set<std::string> names;
        for (const auto& [name, type] : session.proxy->listedObjects())
            if (name.compare(0, prefix.size(), prefix) == 0)
                names.insert(name);
        return names;
    }

    static QTemporaryDir* s_dir;
    static int s_status;
    // data is the project folder and run the Analysis_0001 folder inside it. A request switches
    // the program to run and afterwards back to data.
    QDir data, run;
    AnalysisManager tree;
    gui_test::RealAnalysisSession session;
    QStringList sent;
};

QTemporaryDir* ExampleRun3D::s_dir = nullptr;
int ExampleRun3D::s_status = -1;

// Beginnings of the commands whose order is compared; other traffic on the channel is ignored.
const QStringList kWords = {"files read", "command object", "customize", "command prefixdelete", "set_object"};

}  // namespace

TEST_F(ExampleRun3D, SurfaceCurrentsRequestInOrder)
{
    CurrentPlotWidget view;
    // The checks follow without an event loop in between, so setPlot must have finished the whole
    // request, clean-up included, when it returns.
    view.setPlot({"Analysis_0001", "horn1"}, 2, &tree, SurfaceCurrents, session.proxy);
    // front() is evaluated only when the expectation fails, which is when there is a message to
    // show.
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages().front().text.toStdString() << " (of "
                                                  << gui_test::userMessages().size() << " messages)";
    const QString p = "SurfaceCurrents1234__";
    QStringList commands = sentStartingWith(kWords);
    // The objects of the loaded geometry go one by one when the view lets them go; they are not
    // part of the request's own order.
    commands.erase(
        std::remove_if(commands.begin(), commands.end(),
                       [&](const QString& c) { return c.startsWith("command object " + p) && c.endsWith(" delete"); }),
        commands.end());
    // The prefix ends in two underscores and each object name adds one, giving for example
    // SurfaceCurrents1234___plotsettings. Objects must exist before their attributes are set, and
    // the deletion comes after the plot has been fetched.
    const QStringList expected = {
        "files read prefixall " + p + " \"" + QDir::cleanPath(run.absoluteFilePath("geometry.kob")) + "\"",
        "command object " + p + "_plotsettings create plot_settings",
        "command object " + p + "_currents_colour_plot create currents_colour_plot",
        "command object " + p + "_geometry_plot create horn_section_plot",
        "set_object",  // the plot objects' attributes, written in data mode
        "customize directory " + run.absolutePath(),
        "command object " + p + "_plotsettings get_ogl_plot  (plot_objects:sequence(ref(" + p +
            "_currents_colour_plot),ref(" + p + "_geometry_plot)))",
        "command prefixdelete " + p,
        "customize directory " + data.absolutePath(),
    };
    // The data-mode records carry the object after the word: keep the word.
    QStringList folded;
    for (const QString& c : commands)
        folded << (c.startsWith("set_object") ? QString("set_object") : c);
    // Checked apart from the order, so that a missing command is reported as missing and not just
    // as misplaced.
    for (const QString& line : expected)
        EXPECT_TRUE(folded.contains(line)) << line.toStdString();
    int last = -1;
    // Each search starts behind the previous hit, so other commands may lie between. If the last
    // hit was 2 and the next line stands only at 1, indexOf gives -1 and the check fails; last
    // stays 2, and the remaining lines are still compared from there.
    for (const QString& line : expected) {
        const int at = folded.indexOf(line, last + 1);
        EXPECT_GT(at, last) << "out of order: " << line.toStdString();
        last = std::max(last, at);
    }
    // The wall is drawn as faces, the horn as lines; nothing of the request is left behind.
    const auto faces = std::count_if(view.opaqueRecords().begin(), view.opaqueRecords().end(),
                                     [](const PlotRecord& r) { return r.code == kFaceStart; });
    const auto lines = std::count_if(view.opaqueRecords().begin(), view.opaqueRecords().end(),
                                     [](const PlotRecord& r) { return r.code == kLineStart; });
    EXPECT_GT(faces, 100);
    EXPECT_GT(lines, 0);
    EXPECT_GT(view.bounds().radius, 0.05);
    // The view is still alive here, so the objects must have gone with the request and not with
    // the view's destructor.
    EXPECT_TRUE(objectsWithPrefix(p.toStdString()).empty());
}

TEST_F(ExampleRun3D, EveryKindDrawsAndTheFieldNamesOnePlot)
{
    struct Case {
        int kind;
        const char* plot;
        bool geometry;
    };
    for (const Case c :
         {Case{RadiationPattern3D, "_radiation_pattern_3d", true}, Case{FieldInsideHorn, "_field_inside", false}}) {
        SCOPED_TRACE(c.plot);
        // Without this, the geometry plot created in the first round would be counted again in the
        // second, where none is expected.
        sent.clear();
        CurrentPlotWidget view;
        // The radiation pattern goes through the overload that takes one more number before the
        // proxy.
        if (c.kind == RadiationPattern3D)
            view.setPlot({"Analysis_0001", "horn1"}, 1, &tree, c.kind, 0.2, session.proxy);
        else
            view.setPlot({"Analysis_0001", "horn1"}, 1, &tree, c.kind, session.proxy);
        EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages().front().text.toStdString() << " (of "
                                                      << gui_test::userMessages().size() << " messages)";
        // Either list may be empty, since a kind may be drawn with opaque or with stippled
        // records; only both empty means that nothing came back.
        EXPECT_FALSE(view.opaqueRecords().empty() && view.stippledRecords().empty());
        const QString p = "SurfaceCurrents1234__";
        const QString refs =
            "ref(" + p + c.plot + ")" + (c.geometry ? QString(",ref(" + p + "_geometry_plot)") : QString());
        // contains() compares whole strings, so the brackets right after refs prove that no
        // further object is named. For the field the sequence is just
        // ref(SurfaceCurrents1234___field_inside).
        EXPECT_TRUE(
            sent.contains("command object " + p + "_plotsettings get_ogl_plot  (plot_objects:sequence(" + refs + "))"));
        EXPECT_EQ(sentStartingWith({"command object " + p + "_geometry_plot create"}).size(), c.geometry ? 1 : 0);
        EXPECT_TRUE(objectsWithPrefix(p.toStdString()).empty());
    }
}

TEST_F(ExampleRun3D, AUsersObjectUnderTheUsualPrefixIsLeftAlone)
{
    // Created before the request, so the usual prefix is already taken when the view chooses its
    // own.
    session.proxy->createObject("SurfaceCurrents1234__mine", "frequency_range");
    session.channel()->request(
        "command object SurfaceCurrents1234__mine set ( frequency_range : struct( "
        "start_frequency : 10 GHz, end_frequency : 12 GHz, number_of_frequencies : 3 ) )");
    CurrentPlotWidget view;
    view.setPlot({"Analysis_0001", "horn1"}, 1, &tree, SurfaceCurrents, session.proxy);
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    EXPECT_FALSE(view.opaqueRecords().empty());
    // The view has to move on to SurfaceCurrents1234_1__. A prefixdelete of SurfaceCurrents1234__
    // would also match SurfaceCurrents1234__mine and remove the user's object.
    EXPECT_TRUE(sent.contains("command prefixdelete SurfaceCurrents1234_1__"));
    EXPECT_FALSE(sent.contains("command prefixdelete SurfaceCurrents1234__"));
    // Searching with a single underscore covers both prefixes, so this shows that the view's
    // objects are gone and the user's one is still there.
    EXPECT_EQ(objectsWithPrefix("SurfaceCurrents1234_"), (std::set<std::string>{"SurfaceCurrents1234__mine"}));
}

TEST_F(ExampleRun3D, AGeometryPathOutsideTheRunIsNotRead)
{
    // QDomElement refers to the shared node, so setting the attribute on this temporary changes
    // the tree that the view reads. Seen from the run's folder, the path leads up into the project
    // folder.
    tree.setup()->findElement("Analysis_0001").firstChildElement("Geometry").setAttribute("path", "../geometry.kob");
    CurrentPlotWidget view;
    view.setPlot({"Analysis_0001", "horn1"}, 1, &tree, SurfaceCurrents, session.proxy);
    // Fatal on purpose: the lines below index the first message.
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "The geometry of the analysis \"Analysis_0001\" is not stored in its folder.");
    EXPECT_TRUE(sentStartingWith({"files read"}).isEmpty());
    // The clean-up runs all the same and puts the working folder back.
    EXPECT_TRUE(sent.contains("customize directory " + data.absolutePath()));
    EXPECT_TRUE(view.opaqueRecords().empty());
}

TEST_F(ExampleRun3D, AnAnalysisNotInTheGeometryIsReported)
{
    CurrentPlotWidget view;
    view.setPlot({"Analysis_0001", "nosuch"}, 1, &tree, SurfaceCurrents, session.proxy);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text, "Could not locate the analysis settings.");
    // No plot settings were created under the prefix, so the request stopped before any plot
    // object was made.
    EXPECT_TRUE(sentStartingWith({"command object SurfaceCurrents1234___plotsettings"}).isEmpty());
    // The clean-up is still sent after the failure, and the next line confirms that nothing under
    // the prefix remains.
    EXPECT_TRUE(sent.contains("command prefixdelete SurfaceCurrents1234__"));
    EXPECT_TRUE(objectsWithPrefix("SurfaceCurrents1234__").empty());
}
