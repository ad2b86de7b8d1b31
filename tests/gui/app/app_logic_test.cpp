// app_logic_test.cpp — the shell's rules without an analysis program: project file sections, the
// version gate, design frequency fallback, data folders, the tab and action table, the object
// factory's names, settings, export names, the version check's verdicts and the small dialogs.
#include "AppInfo.h"
#include "AppSettings.h"
#include "CadExport.h"
#include "ExportFileName.h"
#include "HelpClient.h"
#include "MirrorFactory.h"
#include "ObjectFactory.h"
#include "ProjectFile.h"
#include "SmallDialogs.h"
#include "StartDialog.h"
#include "TError.h"
#include "TabStates.h"
#include "VersionCheck.h"
#include "ZoralProxy.h"
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>

#include <gtest/gtest.h>

using namespace zoral::values;

using namespace zoral::app;
using namespace zoral::link;

namespace {

// Empties the settings store that a default QSettings opens. The store outlives a single test, so
// a test that checks defaults or stored values calls this first; otherwise it reads what an
// earlier test left there.
void clearSettings() { QSettings().clear(); }

// Creates the file, or empties one that is there, and writes the bytes. QFile makes no folders, so
// the folder has to exist. The ASSERT ends this helper alone: the calling test goes on after the
// recorded failure.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(ProjectFile, SectionsAreFoundWhateverTheirOrderAndCase)
{
    // The headers come in mixed case and the values are asked for by lower-case names. " a.kob "
    // also has its outer blanks taken off.
    const auto s = splitProjectSections(
        "[comment]\nX\n[KOB FILE]\n a.kob \n[Project setup]\n<Project>\n <a>b   c</a>\n</Project>\n");
    EXPECT_EQ(s.value("comment"), "X");
    EXPECT_EQ(s.value("kob file"), "a.kob");
    // The set-up document keeps its text as written: blanks inside its values are the user's.
    EXPECT_EQ(s.value("project setup"), "<Project>\n <a>b   c</a>\n</Project>");
    // Three headers give three entries: a section the text does not have leaves no empty entry
    // behind.
    EXPECT_EQ(s.size(), 3);
    EXPECT_TRUE(splitProjectSections("").isEmpty());
    // A later section of the same name wins; "[" inside the set-up text does not end it.
    const auto t = splitProjectSections("[KOB file]\na\n[KOB file]\nb\n[Project setup]\n<x>[y]</x>");
    // Both sections are called "KOB file"; the second value, "b", replaces "a" rather than being
    // joined to it.
    EXPECT_EQ(t.value("kob file"), "b");
    EXPECT_EQ(t.value("project setup"), "<x>[y]</x>");
    // The line the program writes with its content on the header line.
    EXPECT_EQ(splitProjectSections("[KMD file]\n[Default units]MHz m S/m 1\n").value("default units"), "MHz m S/m 1");
}

// The set-up document as the project file holds it: every element's attributes in the order of
// their names, QDom's layout otherwise, and what reads back writes again byte for byte.
TEST(ProjectFile, TheSetupIsWrittenWithAttributesInNameOrderAndReadsBackAlike)
{
    // One round trip: the text to read, the text expected in the file, and a name that marks the
    // row in a failure.
    struct Row {
        const char* what;
        QString read, written;
    };
    // In the last row the general entity is resolved while reading: "&#38;#38;" in its declaration
    // stands for "&#38;", which becomes "&" where &who; is used and is written as "&amp;". Its
    // declaration is gone from the output, while the notation and the unparsed entity that needs
    // it stay. In the rows with text beside elements, no line break or indent is added next to
    // that text, as it would become part of the content.
    const Row rows[] = {
        {"attributes of several elements",
         "<!DOCTYPE Project><Project version=\"2.1.0\" application=\"ZORAL\">"
         "<DesignFrequency value=\"15\" unit=\"GHz\"/><AnalysisWindows/></Project>",
         "<!DOCTYPE Project>\n<Project application=\"ZORAL\" version=\"2.1.0\">\n"
         " <DesignFrequency unit=\"GHz\" value=\"15\"/>\n <AnalysisWindows/>\n</Project>\n"},
        {"eight attributes, nested",
         "<!DOCTYPE Project><Project><Analysis path=\"A\" name=\"A\" comment=\"a  b\"><PlotWidget z=\"1\" y=\"2\" "
         "x=\"3\" w=\"4\" v=\"5\" u=\"6\" t=\"7\" s=\"8\"/></Analysis></Project>",
         "<!DOCTYPE Project>\n<Project>\n <Analysis comment=\"a  b\" name=\"A\" path=\"A\">\n"
         "  <PlotWidget s=\"8\" t=\"7\" u=\"6\" v=\"5\" w=\"4\" x=\"3\" y=\"2\" z=\"1\"/>\n </Analysis>\n</Project>\n"},
        {"markup, quotes and blanks in a value",
         "<!DOCTYPE Project><Project c=\"line1&#xa;line2&#x9;tab &quot;q&quot; &amp; &lt;tag&gt;&#xd;\"/>",
         "<!DOCTYPE Project>\n<Project c=\"line1&#xa;line2&#x9;tab &quot;q&quot; &amp; &lt;tag&gt;&#xd;\"/>\n"},
        {"text beside elements, comments, a CDATA section",
         "<!DOCTYPE Project><Project>x &amp; y<a/>  z<b><!-- note --></b><c><![CDATA[<raw>]]></c></Project>",
         "<!DOCTYPE Project>\n<Project>x &amp; y<a/>  z<b>\n  <!-- note -->\n </b>\n"
         " <c><![CDATA[<raw>]]></c>\n</Project>\n"},
        {"a text keeps its quotes and tabs as they are, its markup and carriage returns escaped",
         "<!DOCTYPE Project><Project><c>say \"q\"\tthen &amp; &lt;b&gt;&#xd;</c></Project>",
         "<!DOCTYPE Project>\n<Project>\n <c>say \"q\"\tthen &amp; &lt;b&gt;&#xd;</c>\n</Project>\n"},
        {"no set-up at all: no text, not the document type alone", "", ""},
        {"a document type that declares entities and notations",
         "<!DOCTYPE Project [<!NOTATION gif SYSTEM \"image/gif\"><!ENTITY who \"Z &#38;#38; co\">"
         "<!ENTITY pic SYSTEM \"a.gif\" NDATA gif>]><Project c=\"x\">&who;</Project>",
         "<!DOCTYPE Project [\n<!NOTATION gif SYSTEM \"image/gif\">\n<!ENTITY pic SYSTEM \"a.gif\" NDATA gif>\n]>\n"
         "<Project c=\"x\">Z &amp; co</Project>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString error;
        const QDomDocument setup = readSetupDocument(row.read, &error);
        // A failed read would leave nothing worth comparing, so the test stops here.
        ASSERT_EQ(error, "");
        const QByteArray bytes = projectFileBytes("geometry.kob", setup);
        // The fixed part before the set-up document. It names the geometry file, and the auxiliary
        // and KMD sections stay empty.
        const QByteArray head =
            "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
            "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n";
        // The lines below cut the head off by its length alone, which gives the set-up text only
        // if the head matches exactly.
        ASSERT_TRUE(bytes.startsWith(head));
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(bytes.mid(head.size()).toStdString(), row.written.toStdString());
        // Read back, the same document; written again, the same bytes.
        const QDomDocument back = readSetupDocument(QString::fromUtf8(bytes.mid(head.size())), &error);
        ASSERT_EQ(error, "");
        // The text written is a fixed point: reading it and writing again changes nothing, so
        // saving an unchanged project does not alter its set-up section.
        EXPECT_EQ(projectFileBytes("geometry.kob", back), bytes);
        // Matters for the row with line feed, tab and carriage return in the attribute c. An XML
        // reader turns such raw characters in an attribute into blanks, so they survive only as
        // character references. Rows without c compare two empty texts.
        EXPECT_EQ(back.documentElement().attribute("c"), setup.documentElement().attribute("c"));
    }
    // A character XML cannot carry (typed into a run's comment, say) is written as U+FFFD: the file
    // still reads.
    QDomDocument setup = newSetupDocument();
    // U+0001 is not allowed in XML 1.0, not even as a character reference, so it cannot simply be
    // escaped like the markup characters.
    setup.documentElement().setAttribute("comment", QString("a") + QChar(1) + "b");
    QString error;
    // Goes the whole way a project takes: written to file bytes, split into sections, then parsed.
    // An illegal character left in the text would make the parser refuse the document, and the
    // error would not be empty.
    const QDomDocument back =
        readSetupDocument(splitProjectSections(projectFileBytes("geometry.kob", setup)).value("project setup"), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(back.documentElement().attribute("comment"), QString("a") + QChar(0xFFFD) + "b");
}

// A document built and written in processes whose hash tables are seeded apart gives the same bytes:
// the seed decides only the order in which QDom keeps the attributes.
TEST(ProjectFile, TheSetupsBytesDoNotHangOnTheHashSeed)
{
    // Builds the same document from nothing under the given seed. The seed is set before the
    // document is made, because a hash table that already exists keeps the seed it was made with.
    const auto written = [](int seed) {
        qSetGlobalQHashSeed(seed);
        QDomDocument setup = newSetupDocument();
        QDomElement window = setup.createElement("PlotWidget");
        // The names are set in an order that is not alphabetical, and each value is its own name
        // in capitals, so a value that ended up at the wrong attribute would show.
        for (const char* name : {"title", "x", "y", "width", "height", "maximized", "font", "legend"})
            window.setAttribute(name, QString(name).toUpper());
        setup.documentElement().appendChild(window);
        writeProjectHeader(setup, "ZORAL", "2.1.0");
        writeDesignFrequency(setup, kavro::Unit("GHz", 15));
        return projectFileBytes("geometry.kob", setup);
    };
    // Seed 0 gives the bytes that the runs with seeds 1, 2 and 3 are compared with.
    const QByteArray first = written(0);
    for (int seed : {1, 2, 3})
        EXPECT_EQ(written(seed).toStdString(), first.toStdString()) << seed;
    // The seed belongs to the whole process. With -1 Qt draws a random one again, so the tests
    // that follow do not run on seed 3.
    qSetGlobalQHashSeed(-1);
    // Equal bytes under every seed tried would also come from some other fixed order; this pins
    // the order to that of the names.
    EXPECT_TRUE(
        first.contains("<PlotWidget font=\"FONT\" height=\"HEIGHT\" legend=\"LEGEND\" maximized=\"MAXIMIZED\" "
                       "title=\"TITLE\" width=\"WIDTH\" x=\"X\" y=\"Y\"/>"))
        << first.constData();
}

TEST(ProjectFile, BytesAreTheEightLinesThenTheSetupDocument)
{
    // The document starts empty and the two writers fill it: the application and version go to the
    // root element, the frequency to an element of its own.
    QDomDocument setup = newSetupDocument();
    writeProjectHeader(setup, "ZORAL", "2.1.0");
    writeDesignFrequency(setup, kavro::Unit("GHz", 10));
    const QByteArray bytes = projectFileBytes("geometry.kob", setup);
    // The eight lines run from "[Comment]" to "[Project setup]", and the document type follows
    // directly on the next line.
    EXPECT_TRUE(
        bytes.startsWith("[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n[Auxiliary KOB files]\n"
                         "[KMD file]\n[Default units]MHz m S/m 1\n[Project setup]\n<!DOCTYPE Project>\n"))
        << bytes.constData();
    // And it reads back: header, frequency, and the object file name.
    const auto sections = splitProjectSections(bytes);
    EXPECT_EQ(sections.value("kob file"), "geometry.kob");
    // Not const, because readDesignFrequency may add a missing element to the document it is
    // given.
    QDomDocument back = readSetupDocument(sections.value("project setup"));
    QString application, version;
    readProjectHeader(back, application, version);
    EXPECT_EQ(application, "ZORAL");
    EXPECT_EQ(version, "2.1.0");
    // The document holds 10 GHz, and that value is used whatever frequency the settings happen to
    // hold; this test does not clear them.
    const kavro::Unit f = readDesignFrequency(back);
    EXPECT_EQ(f.unit(), "GHz");
    EXPECT_DOUBLE_EQ(f.valueInUnit(), 10);
}

TEST(ProjectFile, MissingDesignFrequencyComesFromTheSettingsAndIsAdded)
{
    clearSettings();
    // 2500 MHz differs in both unit and number from the 10 GHz that normaliseSettings writes as a
    // default, so the value read below can come from these two entries only.
    QSettings().setValue(key::frequencyUnit, "MHz");
    QSettings().setValue(key::freqLow, 2500.0);
    // A set-up with a valid header and no DesignFrequency element, which is the case the fallback
    // is for.
    QDomDocument setup = readSetupDocument("<Project application=\"ZORAL\" version=\"2.1.0\"/>");
    const kavro::Unit f = readDesignFrequency(setup);
    EXPECT_EQ(f.unit(), "MHz");
    EXPECT_DOUBLE_EQ(f.valueInUnit(), 2500);
    // Reading has changed the document: the fallback is now an element in it, so a later save
    // writes the frequency into the project and it no longer hangs on the user's settings.
    const QDomElement e = setup.documentElement().firstChildElement("DesignFrequency");
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e.attribute("unit"), "MHz");
    // A set-up text that does not parse gives an empty document, and a header of nothing.
    QString application = "x", version = "y";
    QString error;
    readProjectHeader(readSetupDocument("<Project><unclosed>", &error), application, version);
    EXPECT_TRUE(application.isEmpty() && version.isEmpty());
    // The text is 19 characters long, 9 for the first tag and 10 for the second. The parser gets
    // to its end with both elements still open, hence column 19.
    EXPECT_EQ(error.toStdString(), "not readable XML (line 1, column 19: Premature end of document.)");
    // No set-up text at all (a project never analysed) is an empty set-up, not an error.
    for (const char* none : {"", " \n"}) {
        QString quiet;
        EXPECT_TRUE(readSetupDocument(none, &quiet).documentElement().isNull());
        // The quiet error text tells a project without a set-up from one whose set-up is damaged;
        // both give a document without a root element.
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    }
}

TEST(ProjectFile, VersionGate)
{
    // One project header and whether opening it has to ask the user first.
    struct Case {
        const char *application, *version;
        bool asks;
    };
    const Case cases[] = {{"ZORAL", "2.0.9", false}, {"ZORAL", "2.1.0", false}, {"ZORAL", "2.1.0.7", false},
                          {"zoral", "2.1.0", false}, {"", "3", false},          {"ZORAL", "", false},
                          {"ZORAL", "2.1.1", true},  {"ZORAL", "2.2", true},    {"ZORAL", "3", true},
                          {"OTHER", "2.1.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application) + " " + c.version);
        app_test::ScriptedUser user;
        // The scripted answer is Cancel while a project that passes gives Open, so a question
        // asked where none belongs also shows in the returned value.
        user.answers = {QMessageBox::Cancel};
        const auto answer = checkProjectVersion(nullptr, c.application, c.version);
        EXPECT_EQ(answer, c.asks ? QMessageBox::Cancel : QMessageBox::Open);
        // An ASSERT, since the lines below index the first question.
        ASSERT_EQ(user.questions.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(user.questions[0].title, "ZORAL");
            EXPECT_EQ(user.questions[0].buttons, QMessageBox::Open | QMessageBox::Cancel);
            // Cancel is the default button, so pressing Return at once does not open the project.
            EXPECT_EQ(user.questions[0].defaultButton, QMessageBox::Cancel);
        }
    }
    // The current version quoted here is the program's own. When it is raised, this text changes,
    // and so do the cases above that take 2.1.0 as the newest version accepted without asking.
    EXPECT_EQ(projectVersionQuestion("ZORAL", "2.1.1"),
              "The project was generated with a newer\napplication version: 2.1.1\nThe current version is: 2.1.0\n\n"
              "Please note that there may be new features\nin the project files that cannot be used\nin this "
              "version. Saving the project after\nopening it now may lead to the loss of\nthese features for this "
              "project.");
    // For a foreign application the text names the application and leaves out the version, since
    // the numbers of two programs cannot be compared.
    EXPECT_EQ(projectVersionQuestion("OTHER", "2.1.0"),
              "The project was generated with another\napplication: OTHER\nPlease note that there may be some "
              "changes\nin the resulting data and project files\nthat may not be backwards compatible.");
}

TEST(ProjectFile, DataFolderKeepsTheExtensionAndCopiesRefuseTheirOwnFolder)
{
    // "_data" is added to the whole file name, extension included, so horn.zoral and horn.txt in
    // the same folder get separate data folders.
    EXPECT_EQ(dataFolderOf("/p/horn.zoral"), "/p/horn.zoral_data");
    EXPECT_EQ(dataFolderOf("/p/horn.txt"), "/p/horn.txt_data");
    // The first path is the folder, the second the one tested against it. A folder counts as below
    // itself, because copying it onto itself is refused like copying it into a subfolder.
    EXPECT_TRUE(isSameOrBelow("/p/horn.zoral_data", "/p/horn.zoral_data"));
    EXPECT_TRUE(isSameOrBelow("/p/horn.zoral_data", "/p/horn.zoral_data/sub/x.zoral_data"));
    // Letter case is ignored, so another spelling of the same folder is still recognised on a file
    // system that does not tell case apart.
    EXPECT_TRUE(isSameOrBelow("/p/horn.zoral_data", "/p/HORN.zoral_data/sub"));
    // The longer name starts with the same characters but is a neighbour. The comparison has to
    // stop at a path separator; a bare prefix test would refuse this valid destination.
    EXPECT_FALSE(isSameOrBelow("/p/horn.zoral_data", "/p/horn.zoral_data2"));
    // The relation has a direction: a parent is not below its own subfolder.
    EXPECT_FALSE(isSameOrBelow("/p/horn.zoral_data/sub", "/p/horn.zoral_data"));
}

TEST(ProjectFile, DataFolderCopyTakesSubfoldersAndRemoveTakesAll)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.zoral_data"), dst = dir.filePath("b.zoral_data");
    // mkpath makes the folders in between as well; touch needs them in place.
    QDir().mkpath(src + "/Analysis_0001/S");
    touch(src + "/geometry.kob", "objects");
    touch(src + "/Analysis_0001/S/cut.edi", "cut");
    // Records the messages the copy would show and stands in for the user, so none of them waits
    // for a click.
    app_test::ScriptedUser user;
    EXPECT_TRUE(copyDataFolder(nullptr, src, dst));
    // The file lies two folders down, so finding it with its content shows that the copy goes
    // through nested folders.
    QFile copied(dst + "/Analysis_0001/S/cut.edi");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "cut");
    EXPECT_TRUE(removeDataFolder(dst));
    EXPECT_FALSE(QDir(dst).exists());
    // Removing the copy leaves the source as it was.
    EXPECT_TRUE(QFile::exists(src + "/geometry.kob"));
    // A destination that cannot be made is reported, not passed over.
    touch(dir.filePath("file"));
    // A plain file stands where the parent folder should be, so the folder cannot be made under
    // any account, whatever its permissions.
    EXPECT_FALSE(copyDataFolder(nullptr, src, dir.filePath("file/sub")));
    // A single message in all: the successful copy above told the user nothing.
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].title, "Save as");
    EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(user.questions[0].text.startsWith("Could not create destination directory \""));
}

// The copy's result files keep their times: the saved plot windows check them against their own.
TEST(ProjectFile, DataFolderCopyKeepsEveryFilesModificationTime)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.zoral_data"), dst = dir.filePath("b.zoral_data");
    QDir().mkpath(src + "/Analysis_0001/horn1");
    // A time long gone, which a freshly written copy could not have by chance. The 250 ms make a
    // copy that keeps whole seconds only fail the comparison too.
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1500000000).addMSecs(250);
    for (const char* name : {"geometry.kob", "Analysis_0001/horn1/reflections.edi"}) {
        touch(src + "/" + name, name);
        QFile f(src + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set after touch has written and closed the file, since a later write would
        // move it to the present. QFile needs the file open to set it.
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    QString error;
    // The folder copy beneath copyDataFolder's dialogs: it hands its reason back in error instead
    // of showing a message.
    ASSERT_TRUE(copyFolder(src, dst, error)) << error.toStdString();
    for (const char* name : {"geometry.kob", "Analysis_0001/horn1/reflections.edi"})
        EXPECT_EQ(QFileInfo(dst + "/" + name).lastModified(), past) << name;
}

// The name a project keeps and hands on: absolute against the working folder, cleaned; no file
// ("Untitled", nothing) stays as it is.
TEST(ProjectFile, ProjectPathsAreMadeAbsolute)
{
    QTemporaryDir dir;
    // The working folder belongs to the whole process, so the earlier one is kept here and put
    // back at the end, before the temporary folder is deleted.
    const QString earlier = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Read back rather than taken from dir.path(), as the system may name the same folder
    // differently, for instance when the temporary path runs through a symbolic link.
    const QString here = QDir::currentPath();
    // The folder "sub" does not exist: "./sub/../horn.zoral" is cleaned as text, without looking
    // at the disk. "Untitled" is the name of a project that has no file yet and must not turn into
    // a path.
    const struct {
        const char* given;
        QString expected;
    } rows[] = {
        {"horn.zoral", here + "/horn.zoral"},
        {"./sub/../horn.zoral", here + "/horn.zoral"},
        {"sub/horn.zoral", here + "/sub/horn.zoral"},
        {"/projects//a/./horn.zoral", "/projects/a/horn.zoral"},
        {"Untitled", "Untitled"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(absoluteProjectPath(row.given), row.expected) << row.given;
    // The recent list keeps where the file is, whatever the working folder is later.
    clearSettings();
    // Stored as an absolute path at the moment it is added. A relative entry would point elsewhere
    // as soon as the working folder changed.
    addRecentFile("horn.zoral");
    EXPECT_EQ(recentFiles(5), QStringList({here + "/horn.zoral"}));
    QDir::setCurrent(earlier);
}

TEST(ProjectFile, AtomicWriteLeavesTheEarlierFileOnFailure)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(writeFileAtomically(dir.filePath("p.zoral"), "one", error));
    // The folder does not exist, so nothing can be written; the call returns false and gives its
    // reason in error.
    EXPECT_FALSE(writeFileAtomically(dir.filePath("missing/p.zoral"), "two", error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(dir.filePath("p.zoral"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "one");
}

TEST(TabStates, StageAndTabDecideTabsAndActions)
{
    // What the shell is given (stage, current tab, then flags) and what it should show. By the
    // rows below, the tabs are 0 Geometry, 1 Analysis, 2 Variables, 3 Goals and 4 Results, and the
    // flags stand for placing an exterior, having one, and having a subreflector.
    struct Case {
        const char* name;
        TabStateInput in;
        int current;
        std::vector<int> tabs;
        std::vector<ActionId> on, off;
        bool groups;  // the results page's result-file entries and the Window menu
    };
    using A = ActionId;
    // The stage decides which tabs are open: 0 and 4 at 100, 1 as well from 200, all five from
    // 300. If the current tab is closed, the choice falls back to Geometry: {200, 2} ends on tab
    // 0, while {100, 4} stays on 4. Placing an exterior closes everything but Geometry, even at
    // stage 300. An action can hang on the tab as well as the stage: Zoom_all is on for Geometry
    // and off for Results.
    const std::vector<Case> cases = {
        {"horn on Variables returns to Geometry",
         {200, 2},
         0,
         {0, 1, 4},
         {A::Zoom_all, A::Add_exterior},
         {A::Analyse_horn},
         false},
        {"no horn on Results", {100, 4}, 4, {0, 4}, {}, {A::Zoom_all, A::Analyse_horn, A::Optimise}, true},
        {"complete project on Goals",
         {400, 3},
         3,
         {0, 1, 2, 3, 4},
         {A::Analyse_horn, A::Analyse_Tolerances, A::Optimise},
         {A::Zoom_all, A::Create_Horn},
         false},
        {"placing an exterior", {300, 0, true}, 0, {0}, {}, {A::Zoom_all, A::Analyse_horn}, false},
        {"exterior and subreflector",
         {200, 0, false, true, true},
         0,
         {0, 1, 4},
         {A::Create_Exterior, A::Remove_Subreflector},
         {A::Add_exterior, A::Remove_exterior, A::Add_Subreflector, A::Import_Subreflector},
         false},
        {"exterior only",
         {200, 0, false, true, false},
         0,
         {0, 1, 4},
         {A::Remove_exterior, A::Add_Subreflector, A::Import_Subreflector},
         {A::Add_exterior},
         false},
        {"no horn on Analysis", {100, 1}, 0, {0, 4}, {A::Zoom_all}, {A::Add_exterior}, false},
        {"analysis on Results", {300, 4}, 4, {0, 1, 2, 3, 4}, {A::Analyse_horn}, {A::Optimise}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabState s = computeTabState(c.in);
        EXPECT_EQ(s.currentTab, c.current);
        // The tab list is exact: a tab the row does not name has to be closed. The action lists
        // are samples, and an action in neither of them is not checked.
        for (int t = 0; t < kTabCount; ++t)
            EXPECT_EQ(s.tabs[static_cast<std::size_t>(t)], std::count(c.tabs.begin(), c.tabs.end(), t) == 1) << t;
        for (ActionId a : c.on)
            EXPECT_TRUE(s.actions.contains(a)) << actionRow(a).name;
        for (ActionId a : c.off)
            EXPECT_FALSE(s.actions.contains(a)) << actionRow(a).name;
        // An action switched on has to be one the table manages, whether or not the row names it.
        for (ActionId a : s.actions)
            EXPECT_TRUE(managedActions().contains(a)) << actionRow(a).name;
        // The two groups share one expected value; in these rows they come on together, exactly
        // when the resulting tab is Results.
        EXPECT_EQ(s.resultsFileGroup, c.groups);
        EXPECT_EQ(s.windowGroup, c.groups);
    }
    // Every stage has a row for the Geometry tab, so the return to it always ends.
    for (int stage : {100, 200, 300, 400})
        for (int tab = 0; tab < kTabCount; ++tab)
            EXPECT_TRUE(computeTabState({stage, tab}).tabs[0]) << stage << " " << tab;
}

TEST(ObjectFactory, OnlyTheTableNamesMakeObjects)
{
    // The size of the table, so adding or removing a type name means changing this number.
    EXPECT_EQ(analysisTypeNames().size(), 58);
    // A name of the table makes its own class where the mirrors have it (a detached mirror needs
    // no analysis program); the optimisation and goal mirrors join later.
    for (const QString& type : analysisTypeNames()) {
        // A table name without a class gives null and is passed over here; the eleven names listed
        // below must give an object.
        if (const auto o = createAnalysisObject(2, type.toStdString(), "x")) {
            EXPECT_EQ(o->type(), type.toStdString());
        }
    }
    for (const char* type : {"coor_sys", "frequency_range", "linear_profile", "combined_horn_section",
                             "corrugated_horn_mode_matching", "spherical_cut", "plot_settings", "plot_window",
                             "gaussian_beam_tube", "currents_colour_plot", "horn_section_plot"})
        EXPECT_TRUE(createAnalysisObject(2, type, "x")) << type;
    // Names are matched exactly: a capital letter, a trailing blank or a name outside the table
    // gives no object.
    for (const char* type : {"Coor_sys", "coor_sys ", "", "horn_profile"})
        EXPECT_FALSE(createAnalysisObject(2, type, "x")) << type;
    EXPECT_EQ(createAnalysisObject(2, "coor_sys", "c")->type(), "coor_sys");
    EXPECT_FALSE(createAnalysisObjectAs("combined_horn_section", QString()));
}

TEST(Settings, FirstStartWritesTheDefaultsAndMendsTheFrequency)
{
    clearSettings();
    normaliseSettings();
    // QSettings objects on the same store in one process see each other's changes at once, so the
    // value set through s below reaches normaliseSettings without a sync.
    QSettings s;
    EXPECT_EQ(s.value(key::markerSize).toDouble(), 4.0);
    EXPECT_EQ(s.value(key::snapDistance).toDouble(), 4.0);
    EXPECT_EQ(s.value(key::lengthUnit).toString(), "mm");
    EXPECT_EQ(s.value(key::frequencyUnit).toString(), "GHz");
    EXPECT_EQ(s.value(key::freqLow).toDouble(), 10.0);
    // No date is written as a default, so its absence keeps meaning that no check has been noted
    // yet.
    EXPECT_FALSE(s.contains(key::latestVersionCheck()));
    s.setValue(key::freqLow, -5);
    normaliseSettings();
    // A frequency that is not usable is raised to the lower limit of 0.1, not reset to the default
    // of 10.
    EXPECT_EQ(QSettings().value(key::freqLow).toDouble(), 0.1);
    const kavro::Unit f = storedDesignFrequency();
    EXPECT_EQ(f.unit(), "GHz");
    EXPECT_DOUBLE_EQ(f.valueInUnit(), 0.1);
}

TEST(Settings, RecentListKeepsOneEntryPerPathFrontFirst)
{
    clearSettings();
    // At most three entries are kept, fewer than the four different paths added below.
    QSettings().setValue(key::recentSize, 3);
    for (const char* f : {"/a/1.zoral", "/a/2.zoral", "/a/1.zoral", "/a/3.zoral", "/a/4.zoral"})
        addRecentFile(f);
    // Step by step: 1, then 2 1, then 1 2 as the repeated file moves to the front, then 3 1 2, and
    // with the fourth file 4 3 1, where 2 drops off the end. Asking for ten still gives the three
    // that are kept.
    EXPECT_EQ(recentFiles(10), QStringList({"/a/4.zoral", "/a/3.zoral", "/a/1.zoral"}));
    EXPECT_EQ(recentFiles(2).size(), 2);
    // The index counts from 0 and the shown number from 1; the ampersand makes the digit the
    // menu's shortcut key. The entry shows the file name without its folder.
    EXPECT_EQ(recentEntryText(0, "/a/4.zoral"), "&1 4.zoral");
    // A size of zero hides the whole list, although entries were stored before.
    QSettings().setValue(key::recentSize, 0);
    EXPECT_TRUE(recentFiles(10).isEmpty());
}

TEST(ExportNames, ProposedNamesCountOnAndTheChosenSuffixIsRemembered)
{
    clearSettings();
    QTemporaryDir dir;
    // The plain name is proposed while it is free. The number is added once the file exists, and
    // counts up past each one already there.
    EXPECT_EQ(proposedExportName(dir.path(), "base", "svg"), "base.svg");
    touch(dir.filePath("base.svg"));
    EXPECT_EQ(proposedExportName(dir.path(), "base", "svg"), "base_1.svg");
    touch(dir.filePath("base_1.svg"));
    EXPECT_EQ(proposedExportName(dir.path(), "base", "svg"), "base_2.svg");
    // Cut at the first dot, not the last, so ".v2" goes as well.
    EXPECT_EQ(exportBaseName("/p/horn.v2.zoral"), "horn");
    EXPECT_EQ(exportBaseName(""), "");

    app_test::ScriptedUser user;
    QSettings s;
    user.files = {dir.filePath("drawing")};
    // The user typed no suffix, so the default one is added to the name returned.
    EXPECT_EQ(getExportFileName(s, {"svg"}, "svg", key::svgFormat, "base", dir.path()), dir.filePath("drawing.svg"));
    EXPECT_EQ(s.value(key::svgFormat).toString(), "svg");
    // The folder of the chosen file is remembered for the next export.
    EXPECT_EQ(s.value(key::exportPath).toString(), dir.path());
    user.files = {dir.filePath("drawing.SVG")};
    // The suffix matches without regard to case: no second ".svg" is added, and the spelling the
    // user chose is what gets stored.
    EXPECT_EQ(getExportFileName(s, {"svg"}, "svg", key::svgFormat, "base", dir.path()), dir.filePath("drawing.SVG"));
    EXPECT_EQ(s.value(key::svgFormat).toString(), "SVG");
    // Cancelled: nothing returned, nothing stored.
    s.setValue(key::exportPath, "/nowhere");
    EXPECT_TRUE(getExportFileName(s, {"stp"}, "stp", {}, "base").isEmpty());
    EXPECT_EQ(s.value(key::exportPath).toString(), "/nowhere");
}

TEST(VersionCheck, TheFirstMatchingEntryDecides)
{
    const QString entry = VersionCheck::entryName();
    // The entry name carries the platform, so this expectation holds for Linux builds.
    EXPECT_TRUE(entry.startsWith("zoral_linux_"));
    // A reply with three entries: another program at 9.9.9, this program at the version asked for,
    // and this program again at 9.0. Taking the wrong name or the last match would give Newer for
    // every version tried.
    auto reply = [&](const QString& version) {
        return QString(
                   "<versions><software name=\"zoral_other_amd64\" version=\"9.9.9\"/>"
                   "<software name=\"%1\" version=\"%2\"/><software name=\"%1\" version=\"9.0\"/></versions>")
            .arg(entry, version)
            .toUtf8();
    };
    for (const char* v : {"2.1.1", "3.0.0"})
        EXPECT_EQ(VersionCheck::parseReply(reply(v), entry).kind, VersionVerdict::Newer) << v;
    for (const char* v : {"2.1.0", "2.1", "2.1.0.7", "2.x.0", "1.9.9", "2.0.5"})
        EXPECT_EQ(VersionCheck::parseReply(reply(v), entry).kind, VersionVerdict::UpToDate) << v;
    EXPECT_EQ(VersionCheck::parseReply(reply("2.1.0"), entry).text, "ZORAL is up-to-date!");
    // The address named in the messages comes from the settings, so it is stored before the
    // replies are parsed.
    QSettings().setValue(key::supportSite, "support.example");
    EXPECT_EQ(VersionCheck::parseReply(reply("2.1.1"), entry).text,
              "A newer version is available!\nYou are currently using version 2.1.0\nVersion 2.1.1 is available "
              "from support.example");
    // Text that is not XML and a well-formed reply without a matching entry end the same way, as a
    // failed check and not as "up-to-date".
    for (const QByteArray& bad : {QByteArray("not xml"), QByteArray("<versions/>")}) {
        const VersionVerdict v = VersionCheck::parseReply(bad, entry);
        EXPECT_EQ(v.kind, VersionVerdict::Failed);
        EXPECT_EQ(v.text,
                  "Failed to check for updates.\nPlease check support.example for the newest version of ZORAL.");
    }
    EXPECT_EQ(VersionCheck::failureText("timeout"),
              "Failed to check for updates.\nPlease check support.example for the newest version of ZORAL.\nError: "
              "timeout");
}

TEST(VersionCheck, ServerTextIsShownAsPlainTextAndTheSwitchIsStoredAtOnce)
{
    clearSettings();
    VersionCheck check(nullptr, key::automaticVersionCheck(), false);
    // The label can hold text sent by the server. With Qt's automatic format, markup in it would
    // be rendered instead of shown.
    EXPECT_EQ(check.messageBox()->textLabel->textFormat(), Qt::PlainText);
    EXPECT_FALSE(check.messageBox()->checkBox->isChecked());
    // Ticking the box is enough to write the setting; the dialog need not be closed or accepted.
    // It stores 1 or 0.
    check.messageBox()->checkBox->setChecked(true);
    EXPECT_EQ(QSettings().value(key::automaticVersionCheck()).toInt(), 1);
    check.messageBox()->checkBox->setChecked(false);
    EXPECT_EQ(QSettings().value(key::automaticVersionCheck()).toInt(), 0);
    // The preferences store a boolean: the box reads it as checked.
    QSettings().setValue(key::automaticVersionCheck(), true);
    VersionCheck again(nullptr, key::automaticVersionCheck(), false);
    EXPECT_TRUE(again.messageBox()->checkBox->isChecked());
}

TEST(VersionCheck, NoServerConfiguredMeansNoRequest)
{
    clearSettings();
    {
        // Asked for by the user: the failure is shown, with its reason.
        app_test::ModalCloser closer;
        // The closer above is already waiting, because the failure box would otherwise hold the
        // test until someone closed it.
        VersionCheck check(nullptr, key::automaticVersionCheck(), false);
        EXPECT_FALSE(check.sendRequest());
        EXPECT_TRUE(check.messageBox()->textLabel->text().endsWith("\nError: No update server configured."));
    }
    // The automatic check with the switch on but no server: silent, and it notes the day.
    QSettings().setValue(key::automaticVersionCheck(), true);
    // The day is noted even though no request went out, so the next start on the same day does not
    // try again.
    VersionCheck::automaticCheck(nullptr);
    EXPECT_TRUE(QSettings().contains(key::latestVersionCheck()));
}

TEST(VersionCheck, AtMostOneAutomaticCheckPerDay)
{
    // The time is passed in as a fixed value, so the result does not depend on when the test runs.
    const QDateTime now(QDate(2026, 12, 17), QTime(15, 30, 0));
    const auto iso = [](const QDateTime& t) { return t.toString(Qt::ISODate); };
    // A stored time equal to now stands for "never checked" and is due, while one from an hour
    // earlier on the same day is not. A time that cannot be read counts as due, so a damaged entry
    // cannot stop the checks for good.
    EXPECT_TRUE(VersionCheck::isCheckDue(now, iso(now)));  // nothing stored: the default is now
    EXPECT_FALSE(VersionCheck::isCheckDue(now, iso(now.addSecs(-3600))));
    EXPECT_TRUE(VersionCheck::isCheckDue(now, iso(now.addDays(-1))));
    EXPECT_TRUE(VersionCheck::isCheckDue(now, "not a time"));
}

TEST(VersionCheck, AskedServerAnswersOverHttp)
{
    // A local server that answers every request with one document.
    QTcpServer server;
    // No port is named, so the system picks a free one; its number goes into the settings below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        // A request may arrive in several pieces. They are gathered until the blank line that ends
        // an HTTP header, and only then is the answer sent.
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, &request] {
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            // The version is escaped for XML and reads as "3.<b>" once parsed. Its first part, 3,
            // already makes it newer than 2.1.0.
            const QByteArray body = "<versions><software name=\"" + VersionCheck::entryName().toUtf8() +
                                    "\" version=\"3.&lt;b&gt;\"/></versions>";
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes the connection once the bytes still waiting have been sent, so the body is
            // not cut short.
            socket->disconnectFromHost();
        });
    });
    clearSettings();
    QSettings().setValue(key::updateServer, QString("127.0.0.1:%1").arg(server.serverPort()));
    // The title given here is left open by the closer. Closing the progress dialog would end the
    // check before the answer came.
    app_test::ModalCloser closer({"ZORAL - Checking for Updates"});  // the progress dialog waits
    VersionCheck check(nullptr, key::automaticVersionCheck(), false);
    ASSERT_TRUE(check.sendRequest());
    // Runs the event loop in which both sides work: the test server lives in this same thread and
    // can answer only while events are handled.
    check.exec();
    EXPECT_TRUE(request.startsWith("GET /software.xml HTTP/1.1")) << request.constData();
    // The reply's version text is quoted as it came, and shown as plain text.
    EXPECT_TRUE(check.messageBox()->textLabel->text().startsWith(
        "A newer version is available!\nYou are currently using version 2.1.0\nVersion 3.<b> is available"))
        << check.messageBox()->textLabel->text().toStdString();
    // The result box has another title than the progress dialog, so the closer shut it and noted
    // it, which let exec return.
    EXPECT_TRUE(closer.closedTitles().contains("ZORAL - Check for Updates"));
}

TEST(DebugConsole, RecordsReadAsWordsAndMarkupShowsAsText)
{
    // The 130 blanks, the null byte and the three blanks before x each come out as a single blank.
    // The null byte is added by its own constructor, since in a plain literal it would end the
    // text.
    EXPECT_EQ(DebugConsole::messageText(QByteArray("ok") + QByteArray(130, ' ') + QByteArray(1, '\0') + "next   x"),
              "ok next x");
    DebugConsole console;
    // Had the tags been taken as markup, they would be missing from the plain text read below. The
    // arrows tell what was sent (->) from what was received (<-).
    console.onDataWritten("browse <b>bold</b>");
    console.onDataReceived("answer & more");
    const QString plain = console.textBrowser->toPlainText();
    EXPECT_TRUE(plain.contains("->browse <b>bold</b>")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("<-answer & more")) << plain.toStdString();
    console.on_pushButtonUpdate_clicked();  // no analysis program: the label says so and stays
    EXPECT_EQ(console.label->text(), "Updating...");
}

TEST(StartDialog, RecentMenuChoicesAndTheStoredSwitch)
{
    clearSettings();
    QStringList files;
    for (int i = 1; i <= 7; ++i)
        files << QString("/projects/p%1.zoral").arg(i);
    // The list is stored directly, with seven entries against a limit of five, so the menu has to
    // cut it off itself.
    QSettings().setValue(key::recentFileList, files);
    QSettings().setValue(key::recentSize, 5);
    StartDialog dialog;
    // With no value stored the dialog counts as wanted at start-up.
    EXPECT_TRUE(dialog.checkBox_show->isChecked());
    const QList<QAction*> entries = dialog.recentMenu()->actions();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0]->text(), "&1 p1.zoral");
    EXPECT_EQ(entries[4]->text(), "&5 p5.zoral");
    // Escape does not close it.
    dialog.show();
    // Sent straight to the dialog, whose base class would by default take Escape as a rejection
    // and close it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    // Choosing an entry accepts the dialog at once. The menu shows just the file name, yet
    // selectedFile gives the full path.
    entries[1]->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice, StartDialog::Recent);
    EXPECT_EQ(dialog.selectedFile(), "/projects/p2.zoral");
    // The switch is written when the dialog closes, by a choice as here or by a rejection as
    // below.
    EXPECT_EQ(QSettings().value(key::showOnStartup).toString(), "on");

    QSettings().setValue(key::showOnStartup, "true");  // only "on" shows it
    StartDialog off;
    EXPECT_FALSE(off.checkBox_show->isChecked());
    off.reject();
    EXPECT_EQ(QSettings().value(key::showOnStartup).toString(), "off");
}

TEST(Preferences, DefaultsOnAnEmptyStoreAndOkWritesEveryKey)
{
    clearSettings();
    // The name and version given here form part of the key under which the automatic check is
    // stored.
    ProjectProperties dialog("ZORAL", "2.1.0");
    EXPECT_EQ(dialog.tabWidget->currentIndex(), 2);
    EXPECT_EQ(dialog.comboBoxLength->currentText(), "mm");
    EXPECT_EQ(dialog.comboBoxFrequency->currentText(), "GHz");
    EXPECT_DOUBLE_EQ(dialog.doubleSpinBoxMarkerSize->value(), 4.0);
    EXPECT_FALSE(dialog.doubleSpinBoxMarkerSize->isEnabled());
    EXPECT_FALSE(dialog.checkBox_legacyCuts->isChecked());
    EXPECT_FALSE(dialog.lineEdit_legacyCutName->isEnabled());
    EXPECT_EQ(dialog.lineEdit_legacyCutName->text(), "kavro.cut");
    EXPECT_TRUE(dialog.checkBox_invertReturnLoss->isChecked());
    EXPECT_FALSE(dialog.checkBox_zeroMinimumAxis->isChecked());
    EXPECT_EQ(dialog.spinBoxRecentSize->value(), 5);
    EXPECT_FALSE(dialog.checkBox_automaticVersionCheck->isChecked());
    // The file name for legacy cuts can be edited only while the cuts are switched on; the enabled
    // state follows the box at once.
    dialog.checkBox_legacyCuts->setChecked(true);
    EXPECT_TRUE(dialog.lineEdit_legacyCutName->isEnabled());
    dialog.accept();
    QSettings s;
    // The store was emptied at the start, so these keys have been written since, including those
    // whose fields the test left alone.
    for (const QString& k :
         {key::recentSize, key::markerSize, key::lengthUnit, key::frequencyUnit, key::automaticVersionCheck(),
          key::invertReturnLoss, key::zeroMinimumReturnLoss, key::legacyCuts, key::legacyCutsName})
        EXPECT_TRUE(s.contains(k)) << k.toStdString();
    EXPECT_TRUE(s.value(key::legacyCuts).toBool());
    // Another version keeps its own switch.
    ProjectProperties other("ZORAL", "2.2.0");
    // The same application at another version: its switch goes to a key ending in 2.2.0, and the
    // one of 2.1.0 keeps the false that the first dialog stored.
    other.checkBox_automaticVersionCheck->setChecked(true);
    other.accept();
    EXPECT_TRUE(s.value("ZORAL/automaticVersionCheck_2.2.0").toBool());
    EXPECT_FALSE(s.value(key::automaticVersionCheck()).toBool());
}

TEST(LoadProgress, HidesWhenFullOrClosed)
{
    LoadProgress window;
    // The bar's maximum is what counts as full: at 2 of 3 the window stays, and at 3 of 3 it hides
    // without being told to.
    window.progressBarLoad->setRange(0, 3);
    window.progressBarLoad->setValue(0);
    window.show();
    window.progressBarLoad->setValue(2);
    EXPECT_TRUE(window.isVisible());
    window.progressBarLoad->setValue(3);
    EXPECT_FALSE(window.isVisible());
    window.show();
    // Closing by hand hides the window too, without any further change of the bar.
    window.closeButtonClicked();
    EXPECT_FALSE(window.isVisible());
}

TEST(HelpClient, F1StartsOneViewerOnTheManualFromTheProgramsFolder)
{
    QTemporaryDir dir;
    // The two folders lie side by side: the program's folder is "bin", and the manual is looked
    // for in its neighbour "Documentation".
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("Documentation");
    // A stand-in viewer: notes each start and its arguments, then stays open until told to go. The
    // "started" mark comes after the note is written, so a slow machine is never read mid-line.
    const QString viewer = dir.filePath("bin/pagescope");
    // The note is appended, so a second start would add a second line. The script then loops until
    // the "stop" file appears, which keeps the viewer running while F1 is pressed again.
    touch(viewer, QString("#!/bin/sh\necho \"$@\" >> %1\ntouch %2\nwhile [ ! -e %3 ]; do sleep 0.05; done\n")
                      .arg(dir.filePath("starts.txt"), dir.filePath("started"), dir.filePath("stop"))
                      .toUtf8());
    // A file written by QFile is not executable by itself; without this permission the viewer
    // could not be started.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    HelpClient* help = HelpClient::instance();
    help->configureFor(dir.filePath("bin"));
    EXPECT_EQ(help->program(), viewer);
    EXPECT_EQ(help->document(), QDir(dir.filePath("Documentation")).absoluteFilePath("ZORAL-2.1.0-Manual.pdf"));
    QWidget window;
    // The help object watches the window's events as a filter, so the window needs no key handling
    // of its own.
    window.installEventFilter(help);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&window, &f1));  // consumed
    EXPECT_TRUE(QApplication::sendEvent(&window, &f1));  // the viewer still runs: no second one
    QFile starts(dir.filePath("starts.txt"));
    // Waits up to 30 seconds (3000 times 10 ms) for the viewer's mark. The viewer is a separate
    // process, so sleeping in this thread does not hold it up.
    for (int i = 0; i < 3000 && !QFile::exists(dir.filePath("started")); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
    // The whole file is a single line: one start, with the manual's path as its only argument.
    EXPECT_EQ(starts.readAll(), (help->document() + "\n").toUtf8());
    // Ends the script's loop, so the viewer does not outlive the test.
    touch(dir.filePath("stop"));
    // Without a Documentation folder the manual is looked for beside the program.
    QTemporaryDir bare;
    help->configureFor(bare.path());
    EXPECT_EQ(help->document(), QDir(bare.path()).absoluteFilePath("ZORAL-2.1.0-Manual.pdf"));
    delete help;
}

TEST(CadExport, FormatsAndTheCommandText)
{
    EXPECT_EQ(cadFormat(0).command, "export_iges");
    EXPECT_EQ(cadFormat(1).suffix, "stp");
    EXPECT_EQ(cadFormat(2).command, "export_step_2d");
    // An index past the three formats gives an entry with an empty suffix rather than reading
    // beyond the table.
    EXPECT_TRUE(cadFormat(3).suffix.isEmpty());
    // The path goes between quotes and the tolerance keeps its unit: 0.1 with "mm" becomes "0.1
    // mm".
    EXPECT_EQ(cadExportCommand("horn", "export_step", "/tmp/h.stp", kavro::Unit("mm", 0.1)),
              "command object horn export_step (output_file_name: \"/tmp/h.stp\", tolerance: 0.1 mm )");
}

TEST(CommandPaths, QuotesBracketsAndControlCharactersAreRefused)
{
    // Blanks and an opening bracket are allowed; inside a quoted path they do not end anything.
    for (const char* ok : {"/tmp/horn data/geometry.kob", "/p/h.zoral_data/geometry.kob", "x(1.kob"})
        EXPECT_NO_THROW(zoral::link::requireCommandPath(ok)) << ok;
    // A path becomes part of a one-line command text, as in the export command above. A quote, a
    // closing bracket or a line break in it could end the argument early, so the call throws
    // instead of passing the path on.
    for (const char* bad : {"/tmp/a\".kob", "/tmp/a).kob", "/tmp/a].kob", "/tmp/a\n.kob", "/tmp/a\r.kob"})
        EXPECT_THROW(zoral::link::requireCommandPath(bad), TError) << bad;
}
