// app_edit_keys_test.cpp — the main window's Copy, Paste and Delete and its legacy horn file import,
// driven through its menus and keys with the example project and the real zoral-analysis, one row
// per case: a copied exterior pasted back becomes the horn's wall under a new name; a copied section
// comes back with its own copy of its profile; a copied horn fills a new project; everything
// selected goes in one undo step and comes back with undo; a legacy .inp horn is imported, inserted
// where the user clicks and analysed by zoral-analysis; and a plot window of the results area keeps
// Ctrl+C, Ctrl+V and Delete for its curves while the 2D view keeps them for the horn. A paste or a new
// section left without its click, and a legacy file zoral-analysis would refuse, leave the object
// file, the drawing and the analysis program as they were; objects zoral-analysis holds without
// their values are named when the project is saved.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisViewer.h"
#include "ChannelCom.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornExteriorLinear.h"
#include "MirrorAccess.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "SimpleModules.h"
#include "TabStates.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_example_fixture.h"
#include "edi_fixture.h"
#include "gui_test_support.h"

#include <qwt_scale_map.h>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

using namespace zoral::app;

using namespace zoral::link;

using namespace app_test;
using namespace zoral::plot;
using namespace zoral::views;
using namespace zoral::analysis;
using namespace zoral::geometry;
namespace fs = std::filesystem;

namespace {

// The entry of the main window's menu that holds the action, as the user picks it; none when that
// menu does not show it.
QAction* menuEntry(ZoralGUI& gui, ActionId id)
{
    const MenuId menu = menuOf(id);
    auto* m = menu == MenuId::None ? nullptr : gui.mainWindow()->findChild<QMenu*>(menuRow(menu).name);
    QAction* action = gui.form().action(id);
    return m && m->actions().contains(action) ? action : nullptr;
}

void pick(ZoralGUI& gui, ActionId id)
{
    QAction* entry = menuEntry(gui, id);
    ASSERT_TRUE(entry) << actionRow(id).name;
    ASSERT_TRUE(entry->isEnabled()) << actionRow(id).name;
    entry->trigger();
}

// The values of a two-column table attribute.
std::vector<std::pair<double, double>> values(const zoral::values::RealRows<2>& rows)
{
    std::vector<std::pair<double, double>> v;
    for (const auto& row : rows)
        v.emplace_back(row[0].value(), row[1].value());
    return v;
}

// The main window shown and active, the 2D view holding the whole horn.
void showActive(ZoralGUI& gui)
{
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    QApplication::setActiveWindow(gui.mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(gui.mainWindow()));
    settleEvents();
    gui.geometry().hornView()->zoomExtendsAll();
    settleEvents();
}

QPoint toPixel(HornWidgetGL* view, const QPointF& metres)
{
    return view->window().toPixel(metres.x(), metres.y()).toPoint();
}

// A click in the middle of an outline: what a user does to select that part of the horn.
void clickOutline(HornWidgetGL* view, const Outline& outline)
{
    ASSERT_GE(outline.size(), 2);
    const QPointF a = outline.at(0), b = outline.at(1);
    sendClick(view, toPixel(view, (a + b) / 2));
}

// The insert click at the horn's aperture joint.
void clickAperture(HornWidgetGL* view, const Horn& horn)
{
    const QPoint p = toPixel(view, QPointF(horn.outputPoint().x().value(), 0));
    sendMouse(view, QEvent::MouseMove, p);
    sendClick(view, p);
}

// A shortcut key pressed and released with its modifier held, delivered as the platform does; the
// presses of the modifier keys themselves are left out.
void pressShortcut(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::simulateEvent(widget, true, key, modifiers, QString(), false);
    QTest::simulateEvent(widget, false, key, modifiers, QString(), false);
}

// A click of the user into the 2D view: it selects what lies under it and gives the 2D view the
// keyboard focus.
void userClick(ZoralGUI& gui, QPoint pixel)
{
    QTest::mouseClick(gui.geometry().hornView(), Qt::LeftButton, Qt::NoModifier, pixel);
    settleEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && gui.geometry().designer()->isAncestorOf(focus))
        << (focus ? focus->metaObject()->className() : "none");
}

std::vector<QString> stackTexts(QUndoStack* stack)
{
    std::vector<QString> texts;
    for (int i = 0; i < stack->count(); ++i)
        texts.push_back(stack->text(i));
    return texts;
}

// The project's data folder beside its file, and the object file the last save wrote there.
fs::path dataFolder(const ZoralGUI& gui) { return (gui.project()->fileName() + "_data").toStdString(); }
std::string savedObjects(const ZoralGUI& gui) { return zoral_test::read_text(dataFolder(gui) / "geometry.kob"); }

struct MainWindowEdits;
struct Reproduction {
    const char* name;
    void (*run)(MainWindowEdits& test, ZoralGUI& gui);
};

void PrintTo(const Reproduction& row, std::ostream* os) { *os << row.name; }

struct MainWindowEdits : ExampleOpen, ::testing::WithParamInterface<Reproduction> {
    static void copyAndPasteTheExterior(MainWindowEdits& test, ZoralGUI& gui);
    static void importALegacyHornThatAnalyses(MainWindowEdits& test, ZoralGUI& gui);
    static void plotWindowKeepsItsKeys(MainWindowEdits& test, ZoralGUI& gui);
    static void copyAndPasteASectionWithItsProfile(MainWindowEdits& test, ZoralGUI& gui);
    static void deleteEverythingSelectedInOneStep(MainWindowEdits& test, ZoralGUI& gui);
    static void copyTheWholeHornIntoANewProject(MainWindowEdits& test, ZoralGUI& gui);
};

// Edit > Copy of the exterior, Edit > Paste: the analysis program holds a second exterior object
// with the copied nodes, which becomes the horn's wall in one undo step.
void MainWindowEdits::copyAndPasteTheExterior(MainWindowEdits& test, ZoralGUI& gui)
{
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn->exterior());
    const zoral::link::ClassBasePtr original = horn->exterior()->object();
    ASSERT_EQ(original->name(), "outside");
    const auto nodes = values(members::rows2Of(original, "nodes"));
    ASSERT_EQ(nodes.size(), 3u);

    HornWidgetGL* view = gui.geometry().hornView();
    clickOutline(view, horn->exterior()->outlinePoints());
    ASSERT_EQ(view->selection(), TObjectList{horn->exterior()});
    QApplication::clipboard()->clear();
    pick(gui, ActionId::Copy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("KAVRO/zoral_serialized"));
    const QString text = QString::fromUtf8(data->data("KAVRO/zoral_serialized"));
    EXPECT_TRUE(text.startsWith("<!DOCTYPE serialized_zoral>")) << text.toStdString();
    EXPECT_EQ(text.count("<object "), 1) << text.toStdString();
    QDomDocument copied;
    ASSERT_TRUE(copied.setContent(text));
    const QDomElement object = copied.documentElement().firstChildElement("object");
    EXPECT_EQ(object.attribute("name"), "outside");
    EXPECT_EQ(object.attribute("type"), "piecewise_linear_exterior");
    EXPECT_EQ(object.elementsByTagName("attribute").size(), static_cast<int>(original->memberCount()));

    pick(gui, ActionId::Paste);
    const QSet<QString> exteriors = gui.proxy()->browseRealObjects("piecewise_linear_exterior", "");
    ASSERT_TRUE(horn->exterior());
    const zoral::link::ClassBasePtr pasted = horn->exterior()->object();
    ASSERT_NE(pasted, original);
    EXPECT_NE(pasted->name(), "outside");
    EXPECT_TRUE(exteriors.contains(QString::fromStdString(pasted->name()))) << pasted->name();
    EXPECT_EQ(values(members::rows2Of(pasted, "nodes")), nodes);
    EXPECT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"Import exterior"});
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();

    // Undo gives the horn its own wall back, redo the pasted one.
    QUndoStack* stack = gui.project()->undoStack();
    stack->undo();
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->object(), original);
    stack->redo();
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->object(), pasted);

    // The saved object file holds the new wall with the copied nodes, and the horn refers to it.
    ASSERT_TRUE(gui.saveProject());
    const std::string saved = savedObjects(gui);
    EXPECT_NE(saved.find(pasted->name() + "  piecewise_linear_exterior"), std::string::npos) << saved;
    EXPECT_NE(saved.find("horn_exterior    : ref(" + pasted->name() + ")"), std::string::npos) << saved;
    EXPECT_NE(saved.find("-1.45000E+02    2.10000E+01"), std::string::npos) << saved;
}

// File > Import > Legacy ZORAL Geometry: a broken file is refused with its reason; a good one waits
// for the click at the aperture, goes in as one undo step, and the saved project analyses.
void MainWindowEdits::importALegacyHornThatAnalyses(MainWindowEdits& test, ZoralGUI& gui)
{
    const QDir folder(test.dir.filePath("legacy"));
    ASSERT_TRUE(folder.mkpath("."));
    const QString broken = folder.filePath("broken.inp"), good = folder.filePath("extension-1.inp");
    std::ofstream(broken.toStdString()) << "title\nline 2\nline 3\n1\n25.0 0.0 26.0\n";
    // Two smooth steps widening the aperture from 25 to 27 mm; lengths in mm, SIGMA in 1e6 S/m.
    std::ofstream(good.toStdString()) << "EXTENSION OF THE EXAMPLE HORN\n"
                                         "two plain waveguide steps\n"
                                         "a1 a1s a2 d del1 del2\n"
                                         "2\n"
                                         "25.0 0.0 26.0 0.0 5.0 5.0\n"
                                         "26.0 0.0 27.0 0.0 2.5D+00 2.5d+00\n"
                                         "end of modules\n"
                                         "\n"
                                         "comment\n"
                                         "SIGMA follows\n"
                                         "58.0\n";
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    QUndoStack* stack = gui.project()->undoStack();

    test.user.files = {broken};
    pick(gui, ActionId::ImportZORAL);
    EXPECT_EQ(test.user.fileCaptions, std::vector<QString>{"Choose a file"});
    ASSERT_EQ(test.user.questions.size(), 1u);
    EXPECT_EQ(test.user.questions[0].title, "ZORAL designer");
    // The reason, and then where in the file it was found.
    const QString reason =
        "Failed to read file: " + broken + "\nThe file appears to be corrupted\nToo few lines in file.\nImport failed!";
    EXPECT_THAT(test.user.questions[0].text.toStdString(), ::testing::StartsWith(reason.toStdString()));
    EXPECT_NE(gui.geometry().hornView()->state(), MouseInsert);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(QSettings().value("MainWindow/CurrentPath").toString(), folder.absolutePath());
    test.user.questions.clear();

    test.user.files = {good};
    pick(gui, ActionId::ImportZORAL);
    ASSERT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    EXPECT_EQ(stack->count(), 0);
    clickAperture(gui.geometry().hornView(), *horn);
    ASSERT_EQ(stackTexts(stack), std::vector<QString>{"insert section(s)"});
    ASSERT_EQ(horn->moduleCount(), modules + 1);
    const zoral::link::ClassBasePtr list = horn->moduleAt(modules)->object();
    EXPECT_EQ(list->type(), "corrugation_list");
    EXPECT_EQ(list->name(), "extension_1");
    const auto& rows = members::member(list, "corrugations").rows9;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[1][4].value(), 2.5);  // del1 of 2.5D+00, in mm
    EXPECT_EQ(members::unitOf(list, "conductivity").value(), 5.8e7);
    // The horn's wall outside keeps the aperture at 25 mm: the matching's note says so.
    ASSERT_EQ(test.user.questions.size(), 1u) << test.user.texts().join("\n").toStdString();
    EXPECT_EQ(test.user.questions[0].text.toStdString(),
              ("The sections of " + good +
               " were fitted to the radii of their neighbours in the horn. These radii of the file changed:\n"
               "row 2, a2: from 27 mm to 25 mm")
                  .toStdString());
    test.user.questions.clear();
    stack->undo();
    EXPECT_EQ(horn->moduleCount(), modules);
    stack->redo();
    EXPECT_EQ(horn->moduleCount(), modules + 1);
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();

    // The saved project as zoral-analysis runs it: its object file, then the analysis.
    ASSERT_TRUE(gui.saveProject());
    const std::string saved = savedObjects(gui);
    EXPECT_NE(saved.find("horn_sections    : sequence(ref(feed),ref(converter),ref(flare),ref(extension_1))"),
              std::string::npos)
        << saved;
    const fs::path data = dataFolder(gui);
    std::ofstream(data / "run.kmd") << "files read all geometry.kob\ncommand object horn1 get_modes\nquit\n";
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const zoral_test::RunResult run = zoral_test::run_in(data, {"run.kmd", "run.out", "run.log"}, options);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Every frequency is analysed with the new sections as the horn's fourth part. A passive horn
    // reflects at most what goes in (|reflection coefficient| < 1), and the interior's return loss
    // printed before it is -20 log10 of that coefficient.
    const std::string out = zoral_test::read_text(data / "run.out");
    EXPECT_TRUE(QString::fromStdString(out).contains(
        QRegularExpression(R"(^ +4 +extension_1$)", QRegularExpression::MultilineOption)))
        << out;
    const QRegularExpression moduleLine(R"(^ #[1-3]/3 +[0-9.]+ GHz +([0-9]+)/\1 +([0-9.]+) dB$)");
    const QRegularExpression coefficient(R"(^ +REFLECTION COEFFICIENT: +([0-9.E+-]+)$)");
    const QRegularExpression withExterior(R"(^ #[1-3]/3 +[0-9.]+ GHz +[0-9]+/[0-9]+\+ext +([0-9.]+) dB$)");
    int coefficients = 0, exteriorLines = 0;
    double lastReturnLoss = -1;
    for (const std::string& line : zoral_test::lines(out)) {
        const QString l = QString::fromStdString(line);
        if (const auto m = moduleLine.match(l); m.hasMatch())
            lastReturnLoss = m.captured(2).toDouble();
        if (const auto m = coefficient.match(l); m.hasMatch()) {
            ++coefficients;
            const double gamma = m.captured(1).toDouble();
            EXPECT_GT(gamma, 0);
            EXPECT_LT(gamma, 1);
            EXPECT_NEAR(lastReturnLoss, -20 * std::log10(gamma), 1e-3) << line;
        }
        if (const auto m = withExterior.match(l); m.hasMatch()) {
            ++exteriorLines;
            EXPECT_GT(m.captured(1).toDouble(), 0) << line;
        }
    }
    EXPECT_EQ(coefficients, 3) << out;
    EXPECT_EQ(exteriorLines, 3) << out;
}

// A plot window in the main window's results area: Ctrl+C, Ctrl+V and Delete act on its curves and
// leave the horn alone; back in the 2D view, Delete removes the selected section.
void MainWindowEdits::plotWindowKeepsItsKeys(MainWindowEdits& test, ZoralGUI& gui)
{
    const QDir received(test.dir.filePath("received"));
    ASSERT_TRUE(received.mkpath("."));
    ASSERT_TRUE(edi_fixture::writeReturnLoss(received.filePath("rl.edi").toStdString()));
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settleEvents();
    test.user.files = {received.filePath("rl.edi")};
    QAction* plotFromFile = gui.results().resultsTree()->findAction("plotReturnLossFromFile");
    ASSERT_TRUE(plotFromFile);
    ASSERT_TRUE(gui.form().menuAnalysis->actions().contains(plotFromFile));
    plotFromFile->trigger();
    auto* selector = gui_test::visibleChild<EDIQuadSelector>(*gui.results().resultsTree());
    ASSERT_TRUE(selector);
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    // The set-up window stays for further plots; the user closes it and is back in the main window.
    selector->close();
    QApplication::setActiveWindow(gui.mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(gui.mainWindow()));
    settleEvents();
    auto* area = gui.mainWindow()->findChild<zoral::analysis::AnalysisViewer*>("plotArea");
    ASSERT_TRUE(area);
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto* window = qobject_cast<PlotWidget*>(area->subWindowList()[0]->widget());
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_EQ(window->curves().size(), 1);
    PlotCurve* curve = window->curves()[0];

    // The user clicks the curve: it is selected and the window has the keyboard focus.
    window->setFocus();
    settleEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget(), window)
        << QApplication::focusWidget()->metaObject()->className() << " " << window->focusPolicy();
    const QPointF s = curve->sample(1);
    const QPoint onCurve(qRound(window->canvasMap(curve->xAxis()).transform(s.x())),
                         qRound(window->canvasMap(curve->yAxis()).transform(s.y())));
    QTest::mouseClick(window->canvas(), Qt::LeftButton, Qt::NoModifier, onCurve);
    ASSERT_EQ(window->selection(), QList<PlotCurve*>{curve});

    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    QUndoStack* stack = gui.project()->undoStack();
    // Edit > Copy reaches the window in focus.
    QApplication::clipboard()->clear();
    pick(gui, ActionId::Copy);
    EXPECT_TRUE(PlotHandler::clipboardHasCurves());

    // The keys go to the window itself: none of them fires an Edit entry of the main window.
    std::vector<std::unique_ptr<QSignalSpy>> edits;
    for (ActionId id : {ActionId::Copy, ActionId::Paste, ActionId::Delete})
        edits.push_back(std::make_unique<QSignalSpy>(gui.form().action(id), &QAction::triggered));
    QApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(PlotHandler::clipboardHasCurves());
    EXPECT_EQ(stack->count(), 0);  // a copy is no edit
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->curves().size(), 2);
    EXPECT_EQ(stackTexts(stack), std::vector<QString>{"paste curve(s)"});
    QTest::keyClick(window, Qt::Key_Delete);
    ASSERT_EQ(window->curves().size(), 1);
    EXPECT_NE(window->curves()[0], curve);  // the selected curve went, its pasted copy stays
    EXPECT_EQ(stackTexts(stack), (std::vector<QString>{"paste curve(s)", "delete curve(s)"}));
    EXPECT_EQ(horn->moduleCount(), modules);
    EXPECT_TRUE(horn->exterior());
    for (const auto& spy : edits)
        EXPECT_EQ(spy->count(), 0);

    // The same Delete key in the 2D view removes the section the user clicked.
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settleEvents();
    HornWidgetGL* view = gui.geometry().hornView();
    view->zoomExtendsAll();
    const HornModulePtr flare = horn->moduleAt(modules - 1);
    const Outline wall = flare->outlinePoints();
    userClick(gui, toPixel(view, wall.at(wall.size() / 2)));
    ASSERT_EQ(view->selection(), TObjectList{flare});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(edits[2]->count(), 1);
    EXPECT_EQ(horn->moduleCount(), modules - 1);
    EXPECT_EQ(horn->indexOf(flare), -1);
    EXPECT_EQ(stack->text(stack->count() - 1), "Delete section");
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();
}

// A section copied and pasted in its own project: the copy comes under new names, linked to its own
// copy of the profile, and goes where the user clicks.
void MainWindowEdits::copyAndPasteASectionWithItsProfile(MainWindowEdits& test, ZoralGUI& gui)
{
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    const HornModulePtr converter = horn->moduleAt(1);
    const zoral::link::ClassBasePtr section = converter->object();
    ASSERT_EQ(section->name(), "converter");
    const zoral::link::ClassBasePtr profile = members::referenceOf(section, "profile");
    ASSERT_TRUE(profile);
    HornWidgetGL* view = gui.geometry().hornView();
    const Outline wall = converter->outlinePoints();
    userClick(gui, toPixel(view, wall.at(wall.size() / 2)));
    ASSERT_EQ(view->selection(), TObjectList{converter});
    pick(gui, ActionId::Copy);
    // Ctrl+V in the 2D view is Edit > Paste.
    pressShortcut(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->state(), MouseInsert);
    clickAperture(view, *horn);
    ASSERT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"insert section(s)"});
    // The copy keeps its own radii: a mismatch joins it to the aperture.
    ASSERT_EQ(horn->moduleCount(), modules + 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<HornModuleMismatch>(horn->moduleAt(modules)));
    const zoral::link::ClassBasePtr copy = horn->moduleAt(modules + 1)->object();
    EXPECT_EQ(copy->type(), "single_depth_mode_converter");
    EXPECT_NE(copy->name(), "converter");
    const zoral::link::ClassBasePtr copiedProfile = members::referenceOf(copy, "profile");
    ASSERT_TRUE(copiedProfile);
    EXPECT_NE(copiedProfile, profile);
    EXPECT_NE(copiedProfile->name(), profile->name());
    EXPECT_EQ(copiedProfile->type(), "linear_profile");
    EXPECT_EQ(members::referenceOf(section, "profile"), profile);  // the original keeps its own
    // Both copies are objects of the analysis program.
    EXPECT_TRUE(gui.proxy()->objectExists(copy->name()));
    EXPECT_TRUE(gui.proxy()->objectExists(copiedProfile->name()));
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();
}

// Everything selected, then Edit > Delete: the sections and the exterior go in one undo step, and undo
// brings every one of them back, each with its object in the analysis program.
void MainWindowEdits::deleteEverythingSelectedInOneStep(MainWindowEdits& test, ZoralGUI& gui)
{
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    std::vector<zoral::link::ClassBasePtr> sections;
    for (int i = 0; i < horn->moduleCount(); ++i)
        sections.push_back(horn->moduleAt(i)->object());
    ASSERT_EQ(sections.size(), 3u);
    const zoral::link::ClassBasePtr wall = horn->exterior()->object();
    // Select All is switched off in the menu; its action still selects everything.
    gui.form().action(ActionId::SelectAll)->trigger();
    ASSERT_EQ(gui.geometry().hornView()->selection().size(), 4u);  // three sections and the exterior
    pick(gui, ActionId::Delete);
    QUndoStack* stack = gui.project()->undoStack();
    EXPECT_EQ(stackTexts(stack), std::vector<QString>{"remove sections"});
    EXPECT_TRUE(gui.geometry().hornView()->selection().empty());
    const std::shared_ptr<Horn> after = gui.project()->horn();
    EXPECT_TRUE(!after || (after->moduleCount() == 0 && !after->exterior()));
    EXPECT_FALSE(gui.proxy()->objectExists("outside"));
    EXPECT_FALSE(gui.proxy()->objectExists("flare"));

    stack->undo();
    const std::shared_ptr<Horn> back = gui.project()->horn();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->moduleCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->moduleAt(i)->object(), sections[static_cast<std::size_t>(i)]) << i;
    ASSERT_TRUE(back->exterior());
    EXPECT_EQ(back->exterior()->object(), wall);
    for (const char* name : {"feed", "converter", "flare", "outside"})
        EXPECT_TRUE(gui.proxy()->objectExists(name)) << name;
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();
}

// The closed horn copied, File > New, Edit > Paste: the new project's horn is made of copies of the
// three sections, each with its profile, and the wall; saved, its object file holds them.
void MainWindowEdits::copyTheWholeHornIntoANewProject(MainWindowEdits& test, ZoralGUI& gui)
{
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    HornWidgetGL* view = gui.geometry().hornView();
    const Outline wall = horn->moduleAt(2)->outlinePoints();
    const QPoint onWall = toPixel(view, wall.at(wall.size() / 2));
    // A click on a wall, one on empty space (which closes the horn again), one on the wall: the
    // horn as a whole is selected.
    userClick(gui, onWall);
    userClick(gui, QPoint(3, 3));
    ASSERT_FALSE(horn->isOpen());
    userClick(gui, onWall);
    ASSERT_EQ(view->selection(), TObjectList{horn});
    pick(gui, ActionId::Copy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("KAVRO/zoral_serialized"));
    // The horn, its three sections, their two profiles and the wall.
    EXPECT_EQ(QString::fromUtf8(data->data("KAVRO/zoral_serialized")).count("<object "), 7);

    {
        ModalCloser closer;  // the start dialog of a new project
        pick(gui, ActionId::New);
    }
    ASSERT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
    pick(gui, ActionId::Paste);
    const std::shared_ptr<Horn> pasted = gui.project()->horn();
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->moduleCount(), 3);
    const char* const names[] = {"feed", "converter", "flare"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pasted->moduleAt(i)->object()->name(), names[i]) << i;
    for (int i : {1, 2}) {
        const zoral::link::ClassBasePtr profile = members::referenceOf(pasted->moduleAt(i)->object(), "profile");
        ASSERT_TRUE(profile) << i;
        EXPECT_EQ(profile->type(), "linear_profile");
    }
    ASSERT_TRUE(pasted->exterior());
    EXPECT_EQ(pasted->exterior()->object()->name(), "outside");
    EXPECT_EQ(values(members::rows2Of(pasted->exterior()->object(), "nodes")),
              (std::vector<std::pair<double, double>>{{0, 33}, {-100, 21}, {-145, 21}}));
    EXPECT_NEAR(pasted->length().value(), 0.140, 1e-12);  // 20 + 20 + 100 mm
    EXPECT_TRUE(test.user.questions.empty()) << test.user.texts().join("\n").toStdString();
    // The horn and its wall came in one step: one undo leaves the new project empty again.
    EXPECT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"Create horn"});
    gui.project()->undoStack()->undo();
    EXPECT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
    gui.project()->undoStack()->redo();
    ASSERT_TRUE(gui.project()->horn());
    EXPECT_EQ(gui.project()->horn()->moduleCount(), 3);
    ASSERT_TRUE(gui.project()->horn()->exterior());

    QDir().mkpath(test.dir.filePath("new"));
    test.user.files = {test.dir.filePath("new/pasted.zoral")};
    ASSERT_TRUE(gui.saveProject());
    const std::string saved = savedObjects(gui);
    const std::string hornName = gui.project()->hornObject()->name();
    EXPECT_NE(saved.find(hornName + "  combined_horn_section"), std::string::npos) << saved;
    EXPECT_NE(saved.find("horn_sections    : sequence(ref(feed),ref(converter),ref(flare))"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("horn_exterior    : ref(outside)"), std::string::npos) << saved;
    EXPECT_NE(saved.find("profile          : ref(flare_profile)"), std::string::npos) << saved;
}

const Reproduction kReproductions[] = {
    {"CopyTheWholeHornIntoANewProject", &MainWindowEdits::copyTheWholeHornIntoANewProject},
    {"DeleteEverythingSelectedInOneStep", &MainWindowEdits::deleteEverythingSelectedInOneStep},
    {"CopyAndPasteASectionWithItsProfile", &MainWindowEdits::copyAndPasteASectionWithItsProfile},
    {"CopyAndPasteTheExterior", &MainWindowEdits::copyAndPasteTheExterior},
    {"ImportALegacyHornThatAnalyses", &MainWindowEdits::importALegacyHornThatAnalyses},
    {"PlotWindowInTheResultsAreaKeepsItsKeys", &MainWindowEdits::plotWindowKeepsItsKeys},
};

}  // namespace

TEST_P(MainWindowEdits, ThroughMenusAndKeys)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    GetParam().run(*this, gui);
}

INSTANTIATE_TEST_SUITE_P(Rows, MainWindowEdits, ::testing::ValuesIn(kReproductions),
                         [](const ::testing::TestParamInfo<Reproduction>& info) { return info.param.name; });

namespace {

const fs::path kExamples = fs::path(ZORAL_SOURCE_DIR) / "examples";

zoral_test::RunOptions consoleOptions()
{
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    return options;
}

// The beam figures of the example project run from the console, in a copy of its own.
std::vector<std::string> exampleFigures(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::copy(kExamples / "horn.zoral", folder / "horn.zoral");
    fs::copy(kExamples / "horn.zoral_data", folder / "horn.zoral_data", fs::copy_options::recursive);
    const zoral_test::RunResult run =
        zoral_test::run_in(folder, {"horn.zoral", "ref.out", "ref.log"}, consoleOptions());
    EXPECT_EQ(run.exit_status, 0) << run.out;
    return gui_test::beamFigures(zoral_test::read_text(folder / "ref.out"));
}

// The flare selected by a click on its wall, and Ctrl+C, Ctrl+V pressed in the 2D view.
void copyAndPasteTheFlare(ZoralGUI& gui)
{
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    HornWidgetGL* view = gui.geometry().hornView();
    const HornModulePtr flare = horn->moduleAt(horn->moduleCount() - 1);
    ASSERT_EQ(flare->object()->name(), "flare");
    const Outline wall = flare->outlinePoints();
    userClick(gui, toPixel(view, wall.at(wall.size() / 2)));
    ASSERT_EQ(view->selection(), TObjectList{flare});
    QApplication::clipboard()->clear();
    pressShortcut(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("KAVRO/zoral_serialized"));
    pressShortcut(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->state(), MouseInsert);
    EXPECT_EQ(gui.statusText(), "Click the joint where the sections go, press escape to cancel");
}

// How a waiting paste ends without a click on a joint.
struct PasteEnd {
    const char* name;
    void (*end)(ZoralGUI& gui);
};

void PrintTo(const PasteEnd& row, std::ostream* os) { *os << row.name; }

const PasteEnd kPasteEnds[] = {
    {"Escape",
     [](ZoralGUI& gui) {
         QTest::keyClick(gui.geometry().hornView(), Qt::Key_Escape);
         EXPECT_EQ(gui.geometry().hornView()->state(), MouseIdle);
         EXPECT_EQ(gui.statusText(), "");
     }},
    {"PanButton",
     [](ZoralGUI& gui) {
         QAction* pan = gui.form().action(ActionId::Pan);
         QToolButton* button = nullptr;
         for (QToolBar* bar : gui.mainWindow()->findChildren<QToolBar*>())
             if (!button)
                 button = qobject_cast<QToolButton*>(bar->widgetForAction(pan));
         ASSERT_TRUE(button);
         QTest::mouseClick(button, Qt::LeftButton);
         EXPECT_NE(gui.geometry().hornView()->state(), MouseInsert);
     }},
    // A key the insert mode does not know, and the save right away: the paste still waits.
    {"StillWaiting",
     [](ZoralGUI& gui) {
         QTest::keyClick(gui.geometry().hornView(), Qt::Key_A);
         EXPECT_EQ(gui.geometry().hornView()->state(), MouseInsert);
     }},
};

struct CancelledPaste : ExampleOpen, ::testing::WithParamInterface<PasteEnd> {};

}  // namespace

// Copy and Paste of the flare, the paste ended without placing it, File > Save: the object file is
// the one saved before the copy, nothing is incomplete in zoral-analysis, and Analyse Horn gives the
// example's figures. A paste still waiting is then placed by a click at the aperture.
TEST_P(CancelledPaste, LeavesTheObjectFileAndTheAnalysisAsTheyWere)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    pick(gui, ActionId::Save);
    const std::string before = savedObjects(gui);
    ASSERT_NE(before.find("flare  single_depth_corrugated_section"), std::string::npos) << before;
    const std::set<std::string> objects = [&] {
        gui.proxy()->refreshObjects();
        std::set<std::string> names;
        for (const auto& [name, type] : gui.proxy()->listedObjects())
            names.insert(name);
        return names;
    }();

    copyAndPasteTheFlare(gui);
    if (HasFatalFailure())
        return;
    GetParam().end(gui);
    if (HasFatalFailure())
        return;
    gui.proxy()->refreshObjects();
    std::set<std::string> after;
    for (const auto& [name, type] : gui.proxy()->listedObjects())
        after.insert(name);
    EXPECT_EQ(after, objects);
    pick(gui, ActionId::Save);
    EXPECT_EQ(savedObjects(gui), before);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());

    if (std::string(GetParam().name) == "Escape") {
        const std::vector<std::string> expected = exampleFigures(fs::path(dir.path().toStdString()) / "reference");
        ASSERT_EQ(expected.size(), 6u);
        bool failed = true;
        const QString log = analyseHorn(gui, failed);
        EXPECT_FALSE(failed) << log.toStdString();
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        const std::string out = zoral_test::read_text(gui.proxy()->channel()->outFile().toStdString());
        EXPECT_EQ(gui_test::beamFigures(out), expected) << out;
    }
    if (std::string(GetParam().name) == "StillWaiting") {
        // The click makes the copy and puts it in: the flare again after the aperture.
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        const int modules = horn->moduleCount();
        clickAperture(gui.geometry().hornView(), *horn);
        EXPECT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"insert section(s)"});
        ASSERT_GT(horn->moduleCount(), modules);
        const zoral::link::ClassBasePtr copy = horn->moduleAt(horn->moduleCount() - 1)->object();
        EXPECT_EQ(copy->name(), "flare_0001");
        EXPECT_EQ(copy->type(), "single_depth_corrugated_section");
        pick(gui, ActionId::Save);
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        const std::string saved = savedObjects(gui);
        EXPECT_NE(saved.find("ref(flare),ref(flare_0001))"), std::string::npos) << saved;
        EXPECT_NE(saved.find("profile          : ref(flare_profile_0001)"), std::string::npos) << saved;
        EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, CancelledPaste, ::testing::ValuesIn(kPasteEnds),
                         [](const ::testing::TestParamInfo<PasteEnd>& info) { return info.param.name; });

namespace {

// A legacy horn file the analysis program would refuse, with the reason and the line that say why.
struct RefusedFile {
    const char* name;
    const char* tail;  // the lines from the module count on
    const char* reason;
    int line;
};

const char* const kTrailer = "end of modules\n\ncomment\nSIGMA follows\n";

const RefusedFile kRefusedFiles[] = {
    {"stub_outside", "2\n25.0 0.0 26.0 0.0 5.0 5.0\n26.0 28.0 27.0 3.0 2.5 2.5\n{}58.0\n",
     "Error in corrugation number 2: The value of the inner radius of the coaxial stub is illegal.", 6},
    {"not_joined", "2\n25.0 0.0 26.0 0.0 5.0 5.0\n26.5 0.0 27.0 0.0 2.5 2.5\n{}58.0\n",
     "Error in corrugation number 2: The input radius of a section must match the output radius of the prev. "
     "section.",
     6},
    // No module: the line after the count still opens the module part, and SIGMA is four lines on.
    {"no_modules", "0\n25.0 0.0 26.0 0.0 5.0 5.0\nx\nx\nx\n58.0\n",
     "At least one basic element must be defined in a corrugation list.", 4},
    {"no_conductivity", "1\n25.0 0.0 26.0 0.0 5.0 5.0\n{}0\n", "The conductivity must be positive.", 10},
};

// The file: three title lines and the tail, whose "{}" stands for the four lines before SIGMA.
QString writeLegacyFile(const QDir& folder, const QString& name, std::string tail)
{
    if (const auto at = tail.find("{}"); at != std::string::npos)
        tail.replace(at, 2, kTrailer);
    const QString path = folder.filePath(name + ".inp");
    std::ofstream(path.toStdString()) << "A LEGACY HORN\nfor the import\na1 a1s a2 d del1 del2\n" << tail;
    return path;
}

// What the 2D view draws of the horn: every module's outline, and the view's state.
struct Drawing {
    std::vector<std::vector<std::pair<double, double>>> outlines;
    int state = -1;
    bool operator==(const Drawing& other) const { return outlines == other.outlines && state == other.state; }
};

Drawing drawingOf(ZoralGUI& gui)
{
    Drawing d;
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    for (int i = 0; i < horn->moduleCount(); ++i) {
        std::vector<std::pair<double, double>> points;
        for (const QPointF& p : horn->moduleAt(i)->outlinePoints())
            points.emplace_back(p.x(), p.y());
        d.outlines.push_back(points);
    }
    d.state = gui.geometry().hornView()->state();
    return d;
}

std::set<std::string> analysisObjects(ZoralGUI& gui)
{
    gui.proxy()->refreshObjects();
    std::set<std::string> names;
    for (const auto& [name, type] : gui.proxy()->listedObjects())
        names.insert(name);
    return names;
}

struct ProjectEdits : ExampleOpen {};

}  // namespace

// File > Import > Legacy ZORAL Geometry of files zoral-analysis would refuse: one message naming the
// element, its line and the reason; the drawing, the analysis program's objects and the saved object
// file stay as they were. A good file with a coaxial stub is left by Escape without a trace, then
// imported again, placed at the aperture and analysed.
TEST_F(ProjectEdits, ARefusedFileChangesNothingAndAGoodOneIsPlacedAndAnalysed)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    pick(gui, ActionId::Save);
    const std::string before = savedObjects(gui);
    const Drawing drawing = drawingOf(gui);
    const std::set<std::string> objects = analysisObjects(gui);
    QUndoStack* stack = gui.project()->undoStack();
    const QDir folder(dir.filePath("legacy"));
    ASSERT_TRUE(folder.mkpath("."));

    for (const RefusedFile& c : kRefusedFiles) {
        const QString path = writeLegacyFile(folder, c.name, c.tail);
        SCOPED_TRACE(c.name);
        user.questions.clear();
        user.files = {path};
        pick(gui, ActionId::ImportZORAL);
        ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
        EXPECT_EQ(user.questions[0].title, "ZORAL designer");
        EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);
        EXPECT_EQ(user.questions[0].text.toStdString(),
                  ("Failed to read file: " + path + "\nThe file appears to be corrupted\n" + c.reason +
                   "\nImport failed!\nFile " + path + ", line " + QString::number(c.line) + ".")
                      .toStdString());
        EXPECT_EQ(drawingOf(gui), drawing);
        EXPECT_EQ(stack->count(), 0);
        EXPECT_EQ(analysisObjects(gui), objects);
        user.questions.clear();
        pick(gui, ActionId::Save);
        EXPECT_EQ(savedObjects(gui), before);
        EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    }

    // A stub between its radii (25.5 mm in a step from 25 to 26 mm) passes; Escape leaves no trace.
    const QString good =
        writeLegacyFile(folder, "stub", "2\n25.0 25.5 26.0 2.0 5.0 5.0\n26.0 0.0 27.0 0.0 2.5 2.5\n{}58.0\n");
    user.files = {good};
    pick(gui, ActionId::ImportZORAL);
    ASSERT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    QTest::keyClick(gui.geometry().hornView(), Qt::Key_Escape);
    EXPECT_EQ(analysisObjects(gui), objects);
    pick(gui, ActionId::Save);
    EXPECT_EQ(savedObjects(gui), before);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();

    user.files = {good};
    pick(gui, ActionId::ImportZORAL);
    ASSERT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    clickAperture(gui.geometry().hornView(), *horn);
    ASSERT_EQ(stackTexts(stack), std::vector<QString>{"insert section(s)"});
    ASSERT_EQ(horn->moduleCount(), modules + 1);
    const zoral::link::ClassBasePtr list = horn->moduleAt(modules)->object();
    EXPECT_EQ(list->name(), "stub");
    const auto& rows = members::member(list, "corrugations").rows9;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0][1].value(), 25.5);
    EXPECT_DOUBLE_EQ(rows[0][3].value(), 2.0);
    // The horn's wall outside keeps the aperture at 25 mm: the matching's note says so.
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].text.toStdString(),
              ("The sections of " + good +
               " were fitted to the radii of their neighbours in the horn. These radii of the file changed:\n"
               "row 2, a2: from 27 mm to 25 mm")
                  .toStdString());
    user.questions.clear();
    pick(gui, ActionId::Save);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const std::string saved = savedObjects(gui);
    EXPECT_NE(saved.find("ref(flare),ref(stub))"), std::string::npos) << saved;

    // Analysed over the example's three frequencies: each gives its return loss and beam figures.
    bool failed = true;
    const QString log = analyseHorn(gui, failed);
    EXPECT_FALSE(failed) << log.toStdString();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    const std::string out = zoral_test::read_text(gui.proxy()->channel()->outFile().toStdString());
    EXPECT_EQ(gui_test::beamFigures(out).size(), 6u) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// Tools > Section Step makes a step for the click; Escape instead: the saved object file and the
// analysis program's objects are those of before.
TEST_F(ProjectEdits, ACancelledNewSectionLeavesNothingBehind)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    pick(gui, ActionId::Save);
    const std::string before = savedObjects(gui);
    const std::set<std::string> objects = analysisObjects(gui);
    pick(gui, ActionId::Step_Section);
    ASSERT_EQ(gui.geometry().hornView()->state(), MouseInsert);
    QTest::keyClick(gui.geometry().hornView(), Qt::Key_Escape);
    EXPECT_EQ(analysisObjects(gui), objects);
    pick(gui, ActionId::Save);
    EXPECT_EQ(savedObjects(gui), before);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    // Placed, the step goes in with its values.
    pick(gui, ActionId::Step_Section);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    clickAperture(gui.geometry().hornView(), *horn);
    EXPECT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"insert section(s)"});
    pick(gui, ActionId::Save);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_NE(savedObjects(gui).find("step_horn_section  section_step"), std::string::npos) << savedObjects(gui);
}

// Objects zoral-analysis holds without their values (made here by another client of the same
// program): File > Save names them after the refusal's own first line, and Analysis > Analyse Horn
// starts no run over them; the console run of the saved project names them as well.
TEST_F(ProjectEdits, IncompleteObjectsAreNamedAtTheSaveAndBlockTheRun)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    gui.proxy()->createObject("lonely_profile", "linear_profile");
    gui.proxy()->createObject("lonely_section", "single_depth_corrugated_section");
    pick(gui, ActionId::Save);
    const QString expected =
        "No calculations - incomplete objects!\n"
        "zoral-analysis holds these objects without values an analysis needs:\n"
        "\tlonely_profile (linear_profile)\n"
        "\tlonely_section (single_depth_corrugated_section)\n"
        "The project was saved with them.";
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);
    EXPECT_EQ(user.questions[0].text.toStdString(), expected.toStdString());

    user.questions.clear();
    ModalAnswers answers;
    bool launched = false;
    answers.every<AnalysisStart>([&](AnalysisStart& launcher) {
        launched = true;
        launcher.reject();
    });
    pick(gui, ActionId::Analyse_horn);
    EXPECT_FALSE(launched);
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].text.toStdString(), expected.toStdString());
    EXPECT_FALSE(QDir(QString::fromStdString(dataFolder(gui).string())).exists("Analysis_0001"));

    const fs::path data = dataFolder(gui);
    std::ofstream(data / "run.kmd") << "files read all geometry.kob\ncommand object horn1 get_modes\nquit\n";
    const zoral_test::RunResult run = zoral_test::run_in(data, {"run.kmd", "run.out", "run.log"}, consoleOptions());
    EXPECT_NE(run.exit_status, 0);
    const std::string log = zoral_test::read_text(data / "run.log");
    EXPECT_NE(log.find("ERROR: No calculations - incomplete objects (USE BROWSE)!\n"
                       "The incomplete objects are:\n"
                       "  lonely_profile (linear_profile)\n"
                       "  lonely_section (single_depth_corrugated_section)\n"),
              std::string::npos)
        << log;
}

// The refused legacy import as the user sees it on a real display: one warning box whose text names
// the element, its line and the reason; its picture is kept, and the horn is as it was.
TEST_F(ProjectEdits, ScreenshotOfTheRefusedLegacyImport)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_legacy_import_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    if (!showExample(gui))
        return;
    const Drawing drawing = drawingOf(gui);
    const QDir folder(dir.filePath("legacy"));
    ASSERT_TRUE(folder.mkpath("."));
    const RefusedFile& refused = kRefusedFiles[0];
    const QString path = writeLegacyFile(folder, refused.name, refused.tail);
    user.files = {path};

    // The program's own message boxes, not the scripted answers.
    const zoral::app::QuestionHandler scripted = zoral::app::setQuestionHandler(nullptr);
    std::vector<QString> texts, titles;
    ModalAnswers answers;
    answers.every<QMessageBox>([&](QMessageBox& box) {
        if (!texts.empty())
            return;
        texts.push_back(box.text());
        titles.push_back(box.windowTitle());
        settleEvents();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(box.grab().save(QString(SCREENSHOT_DIR) + "/legacy_import_refused.png"));
        box.button(QMessageBox::Ok)->click();
    });
    pick(gui, ActionId::ImportZORAL);
    zoral::app::setQuestionHandler(scripted);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(titles[0], "ZORAL designer");
    EXPECT_EQ(texts[0].toStdString(),
              ("Failed to read file: " + path + "\nThe file appears to be corrupted\n" + refused.reason +
               "\nImport failed!\nFile " + path + ", line " + QString::number(refused.line) + ".")
                  .toStdString());
    EXPECT_EQ(drawingOf(gui), drawing);
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);
}

// The closed horn copied and pasted into its own project: its sections and its wall wait for the
// click together. Escape leaves the wall and the analysis program's objects alone; placed, the
// copies go in after the aperture and the pasted wall becomes the horn's.
TEST_F(ProjectEdits, AWholeHornPastedIntoItsOwnProjectWaitsWithItsWall)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const zoral::link::ClassBasePtr wall = horn->exterior()->object();
    HornWidgetGL* view = gui.geometry().hornView();
    const Outline outline = horn->moduleAt(2)->outlinePoints();
    const QPoint onWall = toPixel(view, outline.at(outline.size() / 2));
    userClick(gui, onWall);
    userClick(gui, QPoint(3, 3));
    userClick(gui, onWall);
    ASSERT_EQ(view->selection(), TObjectList{horn});
    pick(gui, ActionId::Copy);
    const std::set<std::string> objects = analysisObjects(gui);

    pick(gui, ActionId::Paste);
    ASSERT_EQ(view->state(), MouseInsert);
    EXPECT_EQ(horn->exterior()->object(), wall);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(analysisObjects(gui), objects);
    EXPECT_EQ(horn->exterior()->object(), wall);
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);

    pick(gui, ActionId::Paste);
    const int modules = horn->moduleCount();
    clickAperture(view, *horn);
    // The sections and their wall are one step for the user: one undo takes both back.
    QUndoStack* stack = gui.project()->undoStack();
    EXPECT_EQ(stackTexts(stack), std::vector<QString>{"insert section(s)"});
    EXPECT_GE(horn->moduleCount(), modules + 3);
    ASSERT_TRUE(horn->exterior());
    const zoral::link::ClassBasePtr pastedWall = horn->exterior()->object();
    EXPECT_NE(pastedWall, wall);
    EXPECT_EQ(pastedWall->type(), "piecewise_linear_exterior");
    stack->undo();
    EXPECT_EQ(horn->moduleCount(), modules);
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->object(), wall);
    stack->redo();
    EXPECT_GE(horn->moduleCount(), modules + 3);
    ASSERT_TRUE(horn->exterior());
    EXPECT_EQ(horn->exterior()->object(), pastedWall);
    pick(gui, ActionId::Save);
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());
}

namespace {

// Where a legacy file goes and what radius matching makes of its end radii there (mm).
struct MatchedPlace {
    const char* name;
    bool beforeTheFeed;  // else at the aperture
    const char* changes;
};

void PrintTo(const MatchedPlace& row, std::ostream* os) { *os << row.name; }

// The file runs from 25 to 26 and on to 27 mm. At the aperture it starts where the flare ends
// (25 mm) and, the horn having a wall outside, ends there too; before the feed it takes the feed's
// 9.5 mm at both ends.
const MatchedPlace kMatchedPlaces[] = {
    {"AtTheAperture", false, "row 2, a2: from 27 mm to 25 mm"},
    {"BeforeTheFeed", true, "row 1, a1: from 25 mm to 9.5 mm\nrow 2, a2: from 27 mm to 9.5 mm"},
};

struct MatchedImport : ExampleOpen, ::testing::WithParamInterface<MatchedPlace> {
    // File > Import > Legacy ZORAL Geometry of the file, placed by a click at the joint.
    void importAndPlace(ZoralGUI& gui, const QString& file)
    {
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        user.files = {file};
        pick(gui, ActionId::ImportZORAL);
        ASSERT_EQ(gui.geometry().hornView()->state(), MouseInsert);
        HornWidgetGL* view = gui.geometry().hornView();
        if (GetParam().beforeTheFeed) {
            const double input = horn->outputPoint().x().value() - horn->length().value();
            const QPoint p = toPixel(view, QPointF(input, 0));
            sendMouse(view, QEvent::MouseMove, p);
            sendClick(view, p);
        } else {
            clickAperture(view, *horn);
        }
    }
    static QString note(const QString& file)
    {
        return "The sections of " + file +
               " were fitted to the radii of their neighbours in the horn. These radii of the file changed:\n" +
               GetParam().changes;
    }
};

}  // namespace

// A legacy file placed with radius matching: the matching is done as before, and one note says
// which of the file's radii it changed, from what to what; the corrugation list holds the new radii.
TEST_P(MatchedImport, ANoteNamesEachRadiusTheMatchingChanged)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    showActive(gui);
    if (HasFatalFailure())
        return;
    const QDir folder(dir.filePath("legacy"));
    ASSERT_TRUE(folder.mkpath("."));
    const QString file =
        writeLegacyFile(folder, "extension", "2\n25.0 0.0 26.0 0.0 5.0 5.0\n26.0 0.0 27.0 0.0 2.5 2.5\n{}58.0\n");
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    importAndPlace(gui, file);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(stackTexts(gui.project()->undoStack()), std::vector<QString>{"insert section(s)"});
    ASSERT_EQ(horn->moduleCount(), modules + 1);
    ASSERT_EQ(user.questions.size(), 1u) << user.texts().join("\n").toStdString();
    EXPECT_EQ(user.questions[0].icon, QMessageBox::Information);
    EXPECT_EQ(user.questions[0].title, "ZORAL designer");
    EXPECT_EQ(user.questions[0].text.toStdString(), note(file).toStdString());
    EXPECT_EQ(user.questions[0].buttons, QMessageBox::Ok);
    // The list holds the radii the note names.
    const HornModulePtr placed = horn->moduleAt(GetParam().beforeTheFeed ? 0 : modules);
    const auto& rows = members::member(placed->object(), "corrugations").rows9;
    ASSERT_EQ(rows.size(), 2u);
    const double first = GetParam().beforeTheFeed ? 9.5 : 25.0, last = GetParam().beforeTheFeed ? 9.5 : 25.0;
    EXPECT_DOUBLE_EQ(rows[0][0].value(), first);
    EXPECT_DOUBLE_EQ(rows[1][2].value(), last);
}

INSTANTIATE_TEST_SUITE_P(Places, MatchedImport, ::testing::ValuesIn(kMatchedPlaces),
                         [](const ::testing::TestParamInfo<MatchedPlace>& info) { return info.param.name; });

namespace {
struct MatchedImportScreenshot : MatchedImport {};
}  // namespace

// The note as the user sees it on a real display, its picture kept.
TEST_P(MatchedImportScreenshot, OfTheNote)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_legacy_import_note_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    if (!showExample(gui))
        return;
    const QDir folder(dir.filePath("legacy"));
    ASSERT_TRUE(folder.mkpath("."));
    const QString file =
        writeLegacyFile(folder, "extension", "2\n25.0 0.0 26.0 0.0 5.0 5.0\n26.0 0.0 27.0 0.0 2.5 2.5\n{}58.0\n");
    const zoral::app::QuestionHandler scripted = zoral::app::setQuestionHandler(nullptr);
    std::vector<QString> texts;
    ModalAnswers answers;
    answers.every<QMessageBox>([&](QMessageBox& box) {
        if (!texts.empty())
            return;
        texts.push_back(box.text());
        settleEvents();
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(box.grab().save(QString(SCREENSHOT_DIR) + "/legacy_import_note_" + GetParam().name + ".png"));
        box.button(QMessageBox::Ok)->click();
    });
    // The file chooser stays scripted.
    importAndPlace(gui, file);
    for (int i = 0; i < 600 && texts.empty(); ++i)  // a minute at most: the note comes when the loop runs
        QTest::qWait(100);
    zoral::app::setQuestionHandler(scripted);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].toStdString(), note(file).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Places, MatchedImportScreenshot, ::testing::ValuesIn(kMatchedPlaces),
                         [](const ::testing::TestParamInfo<MatchedPlace>& info) { return info.param.name; });
