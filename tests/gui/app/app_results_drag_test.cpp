// app_results_drag_test.cpp — the main window on a real X server (Xvfb with Mesa) with the real
// zoral-analysis and the example project: results dragged with the mouse from the results tree
// into a plot window, a missing result file told in the plot error box, the dielectric filling of
// a section in the 2D view, the CAD export's tolerance bounds and the geometry import's chooser,
// and the 2D view back in its select mode after New and Open.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisViewer.h"
#include "CadExport.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "PropertyEditor.h"
#include "ResultsPageController.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "app_example_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QErrorMessage>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <set>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

// Every row of the results tree whose element has the tag (depth first, in tree order), with
// parentTag the rows whose parent element has that tag.
QModelIndexList rowsOf(const QAbstractItemModel* model, const QModelIndex& parent, const QString& tag,
                       const QString& parentTag = {})
{
    QModelIndexList rows;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        const QDomNode node = analysis::DomModel::nodeFromIndex(row);
        if (node.nodeName() == tag && (parentTag.isEmpty() || node.parentNode().nodeName() == parentTag))
            rows << row;
        rows << rowsOf(model, row, tag, parentTag);
    }
    return rows;
}

// Each curve of a plot window: its every point, in the window's item order.
QStringList curvePoints(const plot::PlotWidget& window)
{
    QStringList curves;
    for (QwtPlotItem* item : window.itemList())
        if (auto* curve = dynamic_cast<QwtPlotCurve*>(item)) {
            QString points;
            for (size_t i = 0; i < curve->dataSize(); ++i)
                points += QString(" %1,%2").arg(curve->sample(i).x(), 0, 'g', 10).arg(curve->sample(i).y(), 0, 'g', 10);
            curves << points;
        }
    return curves;
}

QStringList curveTitles(const plot::PlotWidget& window)
{
    QStringList titles;
    for (QwtPlotItem* item : window.itemList())
        if (dynamic_cast<QwtPlotCurve*>(item))
            titles << item->title().text();
    return titles;
}

QList<plot::PlotWidget*> plotWindows(analysis::AnalysisViewer& area)
{
    QList<plot::PlotWidget*> windows;
    for (QMdiSubWindow* sub : area.subWindowList())
        if (auto* plot = dynamic_cast<plot::PlotWidget*>(sub->widget()))
            windows << plot;
    return windows;
}

// The mouse as the window system hands it to the main window: positions in a widget's
// coordinates, sent to the top-level window that holds it.
struct Mouse {
    QWindow* window;
    QPoint at(QWidget* widget, QPoint p) const { return window->mapFromGlobal(widget->mapToGlobal(p)); }
    void click(QWidget* w, QPoint p, Qt::KeyboardModifiers keys = {}) const
    {
        QTest::mouseClick(window, Qt::LeftButton, keys, at(w, p));
    }
    void press(QWidget* w, QPoint p) const { QTest::mousePress(window, Qt::LeftButton, {}, at(w, p)); }
    void move(QWidget* w, QPoint p) const { QTest::mouseMove(window, at(w, p)); }
    void release(QWidget* w, QPoint p) const { QTest::mouseRelease(window, Qt::LeftButton, {}, at(w, p)); }
};

struct MainWindowRules : ExampleOpen {
    MainWindowRules() { gui_test::userMessages().clear(); }

    // Analysis > Analyse Horn, OK in the launcher, OK in the progress dialog at the run's end.
    void analyse(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
        bool closed = false, failed = false;
        answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (closed || (!ok->isEnabled() && !progress.failed()))
                return;
            closed = true;
            failed = progress.failed();
            (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        ASSERT_TRUE(closed) << "the progress dialog never showed the end of its run";
        ASSERT_FALSE(failed) << text(messageTexts());
    }

    // The example analysed in a shown main window of 1200 x 900 on its Results page, the tree open.
    void showAnalysedResults(ZoralGUI& gui)
    {
        ASSERT_NO_FATAL_FAILURE(open(gui));
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        settle();
        ASSERT_NO_FATAL_FAILURE(analyse(gui));
        gui.tabWidget()->setCurrentIndex(kTabResults);
        tree(gui).expandAll();
        settle();
    }

    // A right click on a row, then the context menu's entry, as the user picks them.
    void plotFromMenu(ZoralGUI& gui, const QModelIndex& row, const QString& entry)
    {
        analysis::AnalysisManager& results = tree(gui);
        results.scrollTo(row);
        const QPoint p = results.visualRect(row).center();
        QTest::mouseClick(results.viewport(), Qt::LeftButton, {}, p);
        QMouseEvent release(QEvent::MouseButtonRelease, p, results.viewport()->mapToGlobal(p), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(results.viewport(), &release);
        QStringList offered;
        for (QAction* a : results.contextMenu().actions()) {
            offered << a->text();
            if (a->text() == entry && a->isEnabled()) {
                results.contextMenu().hide();
                a->trigger();
                settle();
                return;
            }
        }
        results.contextMenu().hide();
        FAIL() << "the menu offers no " << entry.toStdString() << ":\n" << text(offered);
    }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }
    analysis::AnalysisViewer& area(ZoralGUI& gui) { return *tree(gui).analysisViewer(); }
};

}  // namespace

// Two frequency rows of the pattern cuts, selected with a click and a Ctrl-click, dragged with the
// mouse from the tree into the pattern window of a third: the window gets their patterns, the
// same curves the tree's own entry draws for those rows in a window of their own.
TEST_F(MainWindowRules, FrequencyRowsDraggedFromTheResultsTreeAddTheirPatternsToAPlotWindow)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    analysis::AnalysisManager& results = tree(gui);
    const QModelIndexList frequencies = rowsOf(results.model(), {}, "frequency", "Cuts");
    ASSERT_GE(frequencies.size(), 3) << "the example's run has fewer than three frequencies";

    // The tree's own entries: the first frequency in one window, the other two in another.
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, frequencies[0], "Plot all selected patterns"));
    ASSERT_EQ(plotWindows(area(gui)).size(), 1);
    plot::PlotWidget* target = plotWindows(area(gui)).first();
    const QStringList first = curvePoints(*target);
    ASSERT_FALSE(first.isEmpty());
    results.selectionModel()->select(frequencies[1], QItemSelectionModel::ClearAndSelect);
    results.selectionModel()->select(frequencies[2], QItemSelectionModel::Select);
    results.analyseSelection(results.selectionModel()->selectedIndexes());
    results.buildContextMenu();
    QAction* plotAll = nullptr;
    for (QAction* a : results.contextMenu().actions())
        if (a->text() == "Plot all selected patterns")
            plotAll = a;
    ASSERT_TRUE(plotAll);
    plotAll->trigger();
    settle();
    ASSERT_EQ(plotWindows(area(gui)).size(), 2);
    plot::PlotWidget* reference = plotWindows(area(gui)).last();
    const QStringList others = curvePoints(*reference);
    ASSERT_FALSE(others.isEmpty());
    reference->parentWidget()->close();
    settle();
    area(gui).setActiveSubWindow(area(gui).subWindowList().first());
    area(gui).subWindowList().first()->showMaximized();
    settle();

    // What each drop carries, handed on to the window's own drop.
    plot::PlotHandler* handler = results.plotHandler();
    const plot::PlotHandler::DropHandler plotDrop = handler->dropHandler();
    ASSERT_TRUE(plotDrop);
    QByteArray carried;
    handler->setDropHandler([&](plot::PlotWidget* window, const QByteArray& document) {
        carried = document;
        plotDrop(window, document);
    });

    // A press on a selected row at from, a move short of the drag distance (the selection stays),
    // a move beyond it, then over the window's canvas and let go. The drag runs its own event loop
    // from the move that starts it: the rest of the gesture is given from inside that loop.
    const Mouse mouse{gui.mainWindow()->windowHandle()};
    QWidget* viewport = results.viewport();
    const auto drag = [&](QPoint from, plot::PlotWidget* window) {
        QWidget* canvas = window->canvas();
        const QPoint over = canvas->rect().center();
        carried.clear();
        mouse.press(viewport, from);
        mouse.move(viewport, from + QPoint(1, 0));
        const int kept = results.selectionModel()->selectedIndexes().size();
        bool released = false;
        QTimer::singleShot(200, [&] {
            mouse.move(canvas, over - QPoint(20, 0));
            QTimer::singleShot(200, [&] {
                mouse.move(canvas, over);
                QTimer::singleShot(200, [&] {
                    mouse.release(canvas, over);
                    released = true;
                });
            });
        });
        mouse.move(viewport, from + QPoint(QApplication::startDragDistance() + 30, 0));
        QElapsedTimer waited;
        waited.start();
        while (!released && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(released);
        settle();
        return kept;
    };

    // A click on the second frequency, a Ctrl-click on the third, and the two dragged together.
    results.scrollTo(frequencies[1]);
    settle();
    const QPoint second = results.visualRect(frequencies[1]).center();
    const QPoint third = results.visualRect(frequencies[2]).center();
    mouse.click(viewport, second);
    mouse.click(viewport, third, Qt::ControlModifier);
    ASSERT_EQ(results.selectionModel()->selectedIndexes().size(), 2);
    EXPECT_EQ(drag(second, target), 2) << "a short move lost the selection";
    EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());
    ASSERT_EQ(plotWindows(area(gui)).size(), 1) << "the drop opened a window of its own";
    EXPECT_EQ(text(curvePoints(*target)), text(first + others));
    EXPECT_EQ(curveTitles(*target).size(), first.size() + others.size());
    // Every curve in a colour of its own: the legend tells the dropped curves from those there.
    QStringList colours;
    std::set<QRgb> distinct;
    for (const plot::PlotCurve* c : target->curves()) {
        colours << c->title().text() + " " + c->pen().color().name();
        distinct.insert(c->pen().color().rgba());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(colours.size())) << text(colours);
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/results_drag_into_plot.png"));
    EXPECT_TRUE(target->grab().save(QString(SCREENSHOT_DIR) + "/results_drag_plot_window.png"));

    // The document: type "ZORAL", root "ZORALDATA", one "PlotWidget" of the cuts' one file with
    // both frequencies' "i" values and the file's time.
    ASSERT_FALSE(carried.isEmpty());
    EXPECT_EQ(carried.left(carried.indexOf('\n')).toStdString(), "<!DOCTYPE ZORAL>");
    QDomDocument document;
    ASSERT_TRUE(document.setContent(carried));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "ZORALDATA");
    ASSERT_EQ(root.childNodes().size(), 1);
    const QDomElement widget = root.firstChildElement();
    EXPECT_EQ(widget.tagName(), "PlotWidget");
    EXPECT_EQ(widget.attribute("type"), "FieldCut");
    ASSERT_EQ(widget.childNodes().size(), 1);
    const QDomElement file = widget.firstChildElement();
    EXPECT_EQ(file.tagName(), "EDIFile");
    const analysis::SetupRow row1 = analysis::ProjectSetup::row(frequencies[1]);
    const analysis::SetupRow row2 = analysis::ProjectSetup::row(frequencies[2]);
    const QString name = row1.run + "/" + row1.inheritedPath;
    const QFileInfo onDisk(dataFolderOf(gui.project()->fileName()) + "/" + name);
    EXPECT_TRUE(onDisk.exists()) << name.toStdString();
    EXPECT_EQ(file.attribute("name"), name);
    EXPECT_EQ(file.attribute("analysis"), "Analysis_0001");
    EXPECT_EQ(file.attribute("valueList"), QString("%1, %2").arg(row1.i).arg(row2.i));
    EXPECT_EQ(file.attribute("time"), onDisk.lastModified().toString(Qt::ISODate));
    EXPECT_EQ(file.attributes().size(), 4);

    // A frequency row with its cuts row: rows of two kinds start no drag, the window stays.
    const QStringList dropped = curvePoints(*target);
    const QModelIndex cuts = frequencies[1].parent();
    mouse.click(viewport, second);
    mouse.click(viewport, results.visualRect(cuts).center(), Qt::ControlModifier);
    ASSERT_EQ(results.selectionModel()->selectedIndexes().size(), 2);
    drag(second, target);
    EXPECT_TRUE(carried.isEmpty());
    EXPECT_EQ(text(curvePoints(*target)), text(dropped));
    EXPECT_EQ(plotWindows(area(gui)).size(), 1);

    // A pattern frequency dragged onto a return-loss window: the window shows no such curves, and
    // says so naming each one left out.
    const QModelIndexList returnLoss = rowsOf(results.model(), {}, "Return_Loss");
    ASSERT_EQ(returnLoss.size(), 1);
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss.first(), "Plot selected return loss"));
    ASSERT_EQ(plotWindows(area(gui)).size(), 2);
    plot::PlotWidget* losses = plotWindows(area(gui)).last();
    area(gui).subWindowList().last()->showMaximized();
    settle();
    const QStringList loss = curvePoints(*losses);
    ASSERT_EQ(loss.size(), 1);
    results.scrollTo(frequencies[0]);
    settle();
    const QPoint firstRow = results.visualRect(frequencies[0]).center();
    mouse.click(viewport, firstRow);
    drag(firstRow, losses);
    EXPECT_FALSE(carried.isEmpty());
    EXPECT_EQ(text(curvePoints(*losses)), text(loss));
    EXPECT_EQ(plotWindows(area(gui)).size(), 2);
    const QStringList told = messageTexts();
    ASSERT_EQ(told.size(), 1) << text(told);
    QString expected =
        "ZORAL Analysis: On analysis plot: Analysis_0001 - horn1 - Return Loss\n\n"
        "Failed to load data for the following curves: \n\n";
    for (const QString& title : curveTitles(*target).mid(0, first.size()))
        expected += "\"" + title + "\"\t In file:   " + name + "    \n";
    expected += "\nDue to: A plot of type \"ReturnLoss\" cannot show curves of type \"Field:RadiationPattern\".";
    EXPECT_EQ(told.first().toStdString(), expected.toStdString());
    user.answers = {QMessageBox::Discard};
    EXPECT_TRUE(gui.requestQuit());
}

// The result file of a return-loss row removed after the run: plotting the row tells the missing
// file in the plot error box over the main window; once the user switches its repeats off, the
// same file is not told again.
TEST_F(MainWindowRules, AMissingResultFileIsToldInTheErrorBoxWhoseRepeatsCanBeSwitchedOff)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    analysis::AnalysisManager& results = tree(gui);
    const QModelIndexList rows = rowsOf(results.model(), {}, "Return_Loss");
    ASSERT_FALSE(rows.isEmpty());
    const QString data = dataFolderOf(gui.project()->fileName());
    const QString file = QFileInfo(data + "/Analysis_0001/horn1/reflections.edi").canonicalFilePath();
    ASSERT_FALSE(file.isEmpty()) << "the run wrote no reflections.edi";
    ASSERT_TRUE(QFile::remove(file));

    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, rows.first(), "Plot selected return loss"));
    QErrorMessage* box = results.plotHandler()->errorDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), gui.mainWindow());
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle() + ": " + box->findChild<QTextEdit*>()->toPlainText(),
              "ZORAL Plot Error: Could not find file: " + file);
    EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());

    // "Show this message again" unticked, the box closed with OK: the same plot says nothing more.
    auto* again = box->findChild<QCheckBox*>();
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->isChecked());
    again->click();
    QPushButton* ok = box->findChild<QPushButton*>();
    ASSERT_TRUE(ok);
    ok->click();
    settle();
    ASSERT_FALSE(box->isVisible());
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, rows.first(), "Plot selected return loss"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());
    user.answers = {QMessageBox::Discard};
    EXPECT_TRUE(gui.requestQuit());
}

// The example analysed twice: the return loss rows of both runs, picked with a click and a
// Ctrl-click, and "Specify return loss range..." from the menu of a right click on the first: the
// selection dialog, set up once per row in the order they were picked, ends on the second run's file.
TEST_F(MainWindowRules, SpecifyOnSeveralRowsEndsOnTheLastPicked)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settle();
    ASSERT_NO_FATAL_FAILURE(analyse(gui));
    gui.tabWidget()->setCurrentIndex(kTabResults);
    analysis::AnalysisManager& results = tree(gui);
    results.expandAll();
    settle();
    const QModelIndexList rows = rowsOf(results.model(), {}, "Return_Loss");
    ASSERT_EQ(rows.size(), 2) << "two runs, one return loss each";

    const Mouse mouse{gui.mainWindow()->windowHandle()};
    QWidget* viewport = results.viewport();
    results.scrollTo(rows[0]);
    mouse.click(viewport, results.visualRect(rows[0]).center());
    results.scrollTo(rows[1]);
    mouse.click(viewport, results.visualRect(rows[1]).center(), Qt::ControlModifier);
    settle();
    ASSERT_EQ(results.selectionModel()->selectedIndexes().size(), 2);
    results.scrollTo(rows[0]);
    const QPoint p = results.visualRect(rows[0]).center();
    QMouseEvent release(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QAction* specify = nullptr;
    for (QAction* a : results.contextMenu().actions())
        if (a->text() == "Specify return loss range...")
            specify = a;
    results.contextMenu().hide();
    ASSERT_TRUE(specify);
    ASSERT_TRUE(specify->isEnabled());
    specify->trigger();
    settle();
    analysis::EDIQuadSelector* shown = nullptr;
    for (auto* d : results.findChildren<analysis::EDIQuadSelector*>())
        if (d->isVisible())
            shown = d;
    ASSERT_TRUE(shown) << text(messageTexts());
    EXPECT_EQ(shown->fileName(), "Analysis_0002/horn1/reflections.edi");
    EXPECT_EQ(shown->titlePrefixes(), QStringList({"Analysis_0002", "horn1"}));
    shown->hide();
    EXPECT_TRUE(messageTexts().isEmpty()) << text(messageTexts());
    user.answers = {QMessageBox::Discard};
    EXPECT_TRUE(gui.requestQuit());
}

// The flare picked in the 2D view and given a dielectric constant of 2.5 in the property editor:
// the region between the axis and its wall fills with its translucent level colour, above and
// below the axis; back at 1 the filling is gone.
TEST_F(MainWindowRules, ADielectricFilledSectionIsDrawnFilledBetweenTheAxisAndItsWall)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const HornModulePtr flare = horn->moduleAt(horn->moduleCount() - 1);
    const Outline wall = flare->outlinePoints();
    ASSERT_GE(wall.size(), 2u);
    const QPointF onWall = wall[wall.size() / 2];
    sendClick(view, view->window().toPixel(onWall.x(), onWall.y()).toPoint());
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), flare);
    // The flare picked with a click on its wall; its dielectric row in the property editor.
    const auto pickFlare = [&](int& row) {
        sendClick(view, view->window().toPixel(onWall.x(), onWall.y()).toPoint());
        views::DataModel* model = gui.geometry().propertyEditor()->model();
        row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, 0), Qt::DisplayRole).toString() == "dielectric_constant")
                row = r;
        return model;
    };
    int row = -1;
    pickFlare(row);
    ASSERT_EQ(view->selection().size(), 1u);
    ASSERT_EQ(view->selection().front(), flare);
    ASSERT_GE(row, 0) << "the flare shows no dielectric_constant row";

    // The level colour of 2.5 at half opacity over the white background.
    QColor level;
    level.setHsv(150, 250, static_cast<int>((6 - 2.5) / 6 * 200 + 55));
    const auto filled = [&](QRgb c) {
        return std::abs(qRed(c) - (255 + level.red()) / 2) <= 12 &&
               std::abs(qGreen(c) - (255 + level.green()) / 2) <= 12 &&
               std::abs(qBlue(c) - (255 + level.blue()) / 2) <= 12;
    };
    // Inside the flare, halfway between the axis and the wall, above and below the axis.
    const QPoint above = view->window().toPixel(onWall.x(), onWall.y() / 2).toPoint();
    const QPoint below = view->window().toPixel(onWall.x(), -onWall.y() / 2).toPoint();
    const auto picture = [&] {
        view->selectNone();
        settleEvents();
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    };
    // A grid line may cross a point: the filling is looked for in the few pixels around it.
    const auto filledNear = [&](const QImage& image, QPoint p) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (filled(image.pixel(p + QPoint(dx, dy))))
                    return true;
        return false;
    };
    const QImage empty = picture();
    EXPECT_EQ(countPixels(empty, filled), 0);
    EXPECT_FALSE(filledNear(empty, above));

    views::DataModel* model = pickFlare(row);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(model->setData(model->index(row, 1), QVariant::fromValue(kavro::Real(2.5)), Qt::EditRole));
    const QImage dielectric = picture();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(dielectric.save(QString(SCREENSHOT_DIR) + "/horn_2d_dielectric_section.png"));
    EXPECT_TRUE(filledNear(dielectric, above));
    EXPECT_TRUE(filledNear(dielectric, below));
    // The filling reaches no further than the flare: the feed before it stays white inside.
    const HornModulePtr feed = horn->moduleAt(0);
    const Outline feedWall = feed->outlinePoints();
    const QPointF feedMiddle = feedWall[feedWall.size() / 2];
    EXPECT_FALSE(filledNear(dielectric, view->window().toPixel(feedMiddle.x(), feedMiddle.y() / 2).toPoint()));
    EXPECT_GT(countPixels(dielectric, filled), 1000);

    gui.project()->undoStack()->undo();
    EXPECT_EQ(countPixels(picture(), filled), 0);
}

// File > Export > CAD: the tolerance field takes values above 0 up to the larger of the drawing's
// width and height, and refuses others, keeping its value; Import > Horn Geometry asks with "Choose
// a file".
TEST_F(MainWindowRules, CadToleranceIsBoundedByTheDrawingAndTheGeometryImportAsksForAFile)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(showExample(gui));
    const QRectF extent = gui.project()->horn()->boundingRect();
    const double largest = std::max(extent.width(), extent.height());
    ASSERT_GT(largest, 0.01);
    struct Typed {
        QString text;
        double metres;  // what the field holds afterwards
    };
    // Values beyond the limits are refused, the field keeping its value; the largest extent is
    // typed a hair below itself, with the ten digits a field keeps, so that its decimal text does
    // not round above the limit.
    const QString justBelow = QString::number(largest * 1000 * (1 - 1e-9), 'g', 10);
    const std::vector<Typed> typed = {
        {"0.25", 0.25e-3},                               // inside: taken
        {QString::number(largest * 1000 * 2), 0.25e-3},  // twice the drawing: refused
        {QString::number(largest * 1000 + 1), 0.25e-3},  // a millimetre over: the same
        {"-1", 0.25e-3},                                 // below 0: refused
        {justBelow, justBelow.toDouble() / 1000},        // the largest extent: taken
        {"0", justBelow.toDouble() / 1000},              // the lower limit, itself refused
    };
    std::vector<double> held;
    double maximum = 0, minimum = -1;
    ModalAnswers answers;
    answers.once<CadExport>([&](CadExport& dialog) {
        maximum = dialog.tUnitLineEdit->maximumValue();
        minimum = dialog.tUnitLineEdit->minimumValue();
        for (const Typed& t : typed) {
            typeValue(dialog.tUnitLineEdit, t.text);
            held.push_back(dialog.tolerance().value());
        }
        dialog.reject();
    });
    gui.form().action(ActionId::Export_Cad)->trigger();
    settle();
    EXPECT_DOUBLE_EQ(maximum, largest);
    EXPECT_DOUBLE_EQ(minimum, 0);
    ASSERT_EQ(held.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_NEAR(held[i], typed[i].metres, 1e-12) << typed[i].text.toStdString();
    EXPECT_TRUE(user.fileCaptions.empty()) << "a cancelled dialog asked for a file";

    user.files = {QString()};
    gui.form().action(ActionId::Import_geometry)->trigger();
    settle();
    ASSERT_EQ(user.fileCaptions.size(), 1u);
    EXPECT_EQ(user.fileCaptions.back().toStdString(), "Choose a file");
}

// Pan chosen on the toolbar, then File > New; Zoom Region, then File > Open: each time the 2D view
// is back in its select mode (a drag on empty ground moves no view) and its tool button checked.
TEST_F(MainWindowRules, NewAndOpenBringTheTwoDViewBackToItsSelectMode)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    views::HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const QString project = gui.project()->fileName();
    // From a corner of the view, where the drawing leaves empty ground.
    const QPoint from(15, view->height() - 15), to = from + QPoint(120, -60);
    const auto dragMovesTheView = [&] {
        const QPointF before = view->panPosition();
        const double zoom = view->getZoom();
        sendMouse(view, QEvent::MouseButtonPress, from);
        sendMouse(view, QEvent::MouseMove, from + QPoint(10, -5));
        sendMouse(view, QEvent::MouseMove, to);
        sendMouse(view, QEvent::MouseButtonRelease, to);
        settleEvents();
        return view->panPosition() != before || view->getZoom() != zoom;
    };
    const MainWindowForm& form = gui.form();
    struct Road {
        const char* name;
        ActionId mode;
        std::function<void()> take;
    };
    // Open first: after New there is no horn, and the tools wait for one.
    const std::vector<Road> roads = {
        {"Open after Zoom Region", ActionId::Zoom_region,
         [&] {
             user.files = {project};
             gui.form().action(ActionId::Load)->trigger();
         }},
        {"New after Pan", ActionId::Pan,
         [&] {
             ModalCloser closer;  // New offers the start dialog
             gui.form().action(ActionId::New)->trigger();
             settle();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        gui.form().action(road.mode)->trigger();
        ASSERT_TRUE(form.action(road.mode)->isChecked());
        EXPECT_FALSE(form.action(ActionId::SelectHorn)->isChecked());
        EXPECT_TRUE(dragMovesTheView()) << "the mode chosen does not act on a drag";
        road.take();
        settle();
        ASSERT_TRUE(user.questions.empty()) << text(user.texts());
        EXPECT_TRUE(form.action(ActionId::SelectHorn)->isChecked());
        EXPECT_FALSE(form.action(road.mode)->isChecked());
        EXPECT_FALSE(dragMovesTheView()) << "the view is still in its last mode";
    }
}
