// app_plot_menus_test.cpp — a plot window opened from the results tree of the analysed example in
// the main window on a real X server with the real zoral-analysis: the main window's Window menu
// that lists it, and its legend answering the mouse as the user gives it.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "EdiStatusWindows.h"
#include "ExportSVG.h"
#include "FancyTabWidget.h"
#include "MainWindowForm.h"
#include "PlotCurve.h"
#include "PlotDataExporter.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "PrintPreview.h"
#include "ProgressReport.h"
#include "PropertyPageAxis.h"
#include "PropertyPageCanvas.h"
#include "PropertyPageCurve.h"
#include "PropertyPageLegend.h"
#include "ResultsPageController.h"
#include "SaveBitmap.h"
#include "SummaryTextBrowser.h"
#include "TabStates.h"
#include "UnitPlotPicker.h"
#include "UnitScaleDraw.h"
#include "ValueLineEdits.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "project_window_support.h"
#include "results_tree_support.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

QModelIndexList rowsOf(const QAbstractItemModel* model, const QModelIndex& parent, const QString& tag,
                       const QString& parentTag)
{
    QModelIndexList rows;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        const QDomNode node = analysis::DomModel::nodeFromIndex(row);
        if (node.nodeName() == tag && node.parentNode().nodeName() == parentTag)
            rows << row;
        rows << rowsOf(model, row, tag, parentTag);
    }
    return rows;
}

// The texts of a menu's entries in order, a separator as an empty line.
QStringList entries(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QString() : a->text());
    return texts;
}

struct PlotWindowRules : ExampleOpen {
    PlotWindowRules() { gui_test::userMessages().clear(); }

    // The example analysed in a shown main window on its Results page, the tree open.
    void showAnalysedResults(ZoralGUI& gui)
    {
        ASSERT_NO_FATAL_FAILURE(open(gui));
        gui.mainWindow()->resize(1200, 900);
        gui.mainWindow()->show();
        settle();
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
        for (QAction* a : results.contextMenu().actions())
            if (a->text() == entry && a->isEnabled()) {
                results.contextMenu().hide();
                a->trigger();
                settle();
                return;
            }
        results.contextMenu().hide();
        FAIL() << "the menu offers no " << entry.toStdString();
    }

    // The one plot window the area shows, opened from the first frequency row of the pattern cuts.
    plot::PlotWidget* openPatternWindow(ZoralGUI& gui)
    {
        const QModelIndexList frequencies = rowsOf(tree(gui).model(), {}, "frequency", "Cuts");
        EXPECT_FALSE(frequencies.isEmpty()) << "the example's run has no pattern cuts";
        if (frequencies.isEmpty())
            return nullptr;
        plotFromMenu(gui, frequencies[0], "Plot all selected patterns");
        QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
        EXPECT_EQ(subs.size(), 1);
        return subs.isEmpty() ? nullptr : dynamic_cast<plot::PlotWidget*>(subs.last()->widget());
    }

    // The mouse as the window system hands it to the main window.
    void mouse(ZoralGUI& gui, QEvent::Type type, Qt::MouseButton button, QWidget* widget, QPoint p)
    {
        QWindow* window = gui.mainWindow()->windowHandle();
        const QPoint at = window->mapFromGlobal(widget->mapToGlobal(p));
        if (type == QEvent::MouseButtonDblClick)
            QTest::mouseDClick(window, button, {}, at);
        else  // later than a double-click's second press could be
            QTest::mousePress(window, button, {}, at, QApplication::doubleClickInterval() + 10);
        settle();
    }

    analysis::AnalysisManager& tree(ZoralGUI& gui) { return *gui.results().resultsTree(); }

    // The page of one of a window's axes, opened by a double-click on the axis as a person opens it.
    plot::PropertyPageAxis* openAxisPage(ZoralGUI& gui, plot::PlotWidget* window, int axis)
    {
        QWidget* widget = window->axisWidget(axis);
        mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, widget, widget->rect().center());
        plot::PropertyPageAxis* page = nullptr;
        for (auto* p : window->findChildren<plot::PropertyPageAxis*>())
            if (p->isVisible())
                page = p;
        return page;
    }
};

// A unit field of an axis page as it reads: its text and its unit.
QString axisFieldText(plot::PropertyPageAxis* page, const char* name)
{
    auto* field = page->findChild<widgets::TUnitLineEdit*>(name);
    return field ? field->lineEdit()->text() + " " + field->currentUnit() : QString("no field");
}

void pressAxisPageOk(plot::PropertyPageAxis* page)
{
    QTest::mouseClick(page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    settle();
}

// Typed as a person types: the old text selected and replaced key by key, then the key.
void typeInto(QLineEdit* line, const QString& text, Qt::Key end)
{
    QApplication::setActiveWindow(line->window());
    line->setFocus(Qt::TabFocusReason);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, end);
}

// What an axis page says of the last entry or Ok it refused ("" when it shows nothing).
QString axisPageRefusal(plot::PropertyPageAxis* page)
{
    auto* label = page->findChild<QLabel*>("labelRefusal");
    return label && label->isVisible() ? label->text() : QString();
}

QwtLegendLabel* firstLegendEntry(plot::PlotWidget& window)
{
    auto* legend = qobject_cast<QwtLegend*>(window.legend());
    if (!legend)
        return nullptr;
    for (QwtPlotItem* item : window.itemList())
        if (dynamic_cast<QwtPlotCurve*>(item))
            return qobject_cast<QwtLegendLabel*>(legend->legendWidget(window.itemToInfo(item)));
    return nullptr;
}

}  // namespace

// The Window menu lists the area's arrangement entries and the plot window the tree opened; its
// entry gives that window the focus.
TEST_F(PlotWindowRules, TheWindowMenuListsTheArrangementsAndThePlotWindow)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QMenu* menu = gui.form().menuWindow;
    const QStringList expected{"&Cascade",     "&Tile",        "", "Close A&ll",         "",
                               "Minimize all", "Maximize all", "", window->windowTitle()};
    EXPECT_EQ(text(entries(menu->actions())), text(expected));
    EXPECT_TRUE(window->windowTitle().startsWith("Plot [")) << window->windowTitle().toStdString();
    gui.mainWindow()->activateWindow();
    gui.results().resultsTree()->setFocus();
    settle();
    ASSERT_NE(gui.mainWindow()->focusWidget(), window);
    menu->actions().last()->trigger();
    settle();
    EXPECT_EQ(gui.mainWindow()->focusWidget(), window);
}

// A right press on a legend entry offers that curve's properties; a double-click on the entry
// opens the curve's property page and leaves the curve shown.
TEST_F(PlotWindowRules, TheLegendEntryOffersAndOpensItsCurvesPropertyPage)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QwtLegendLabel* entry = firstLegendEntry(*window);
    ASSERT_TRUE(entry) << "the pattern window has no legend entry";
    const QString title = entry->data().title().text();
    const QPoint middle = entry->rect().center();

    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, entry, middle);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup) << "no menu on a right press on the legend";
    EXPECT_EQ(text(entries(popup->actions())),
              text({"Properties for " + title, "", "Legend Properties", "", "Show all"}));
    popup->actions().first()->trigger();
    popup->hide();
    settle();
    plot::PropertyPageCurve* fromMenu = nullptr;
    for (auto* p : window->findChildren<plot::PropertyPageCurve*>())
        if (p->isVisible())
            fromMenu = p;
    ASSERT_TRUE(fromMenu) << "the legend's Properties for entry opened no curve page";
    EXPECT_EQ(fromMenu->findChild<QLineEdit*>("lineEdit_Title")->text().toStdString(), title.toStdString());
    fromMenu->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    QwtPlotItem* curve = nullptr;
    for (QwtPlotItem* item : window->itemList())
        if (dynamic_cast<QwtPlotCurve*>(item) && item->title().text() == title)
            curve = item;
    ASSERT_TRUE(curve);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, entry, middle);
    plot::PropertyPageCurve* page = nullptr;
    for (auto* p : window->findChildren<plot::PropertyPageCurve*>())
        if (p->isVisible())
            page = p;
    ASSERT_TRUE(page) << "a double-click on the legend entry opened no curve page";
    EXPECT_EQ(page->findChild<QLineEdit*>("lineEdit_Title")->text().toStdString(), title.toStdString());
    EXPECT_TRUE(curve->isVisible());
    EXPECT_TRUE(entry->isChecked());
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    // A click on the entry hides its curve, a second one shows it again.
    for (bool shown : {false, true}) {
        mouse(gui, QEvent::MouseButtonPress, Qt::LeftButton, entry, middle);
        QTest::mouseRelease(gui.mainWindow()->windowHandle(), Qt::LeftButton, {},
                            gui.mainWindow()->windowHandle()->mapFromGlobal(entry->mapToGlobal(middle)));
        settle();
        EXPECT_EQ(curve->isVisible(), shown);
        EXPECT_EQ(entry->isChecked(), shown);
    }
}

// The popup menu a right press shows, its entries (an empty line a separator, a disabled entry in
// brackets); the menu is closed again.
QStringList popupEntries()
{
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup)
        return {"(no menu)"};
    QStringList texts;
    for (QAction* a : popup->actions())
        texts << (a->isSeparator() ? QString() : a->isEnabled() ? a->text() : "[" + a->text() + "]");
    popup->hide();
    settle();
    return texts;
}

QAction* popupEntry(const QString& entry)
{
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup)
        return nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == entry) {
            popup->hide();
            return a;
        }
    return nullptr;
}

// The canvas, title and axis menus of the pattern window under a right press of the mouse; the
// title page retitles the window and its Window-menu entry, undone from the main window's Edit
// menu; the axis page opens for the pressed axis.
TEST_F(PlotWindowRules, TheCanvasTitleAndAxisMenusOpenTheirPages)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QApplication::clipboard()->clear();
    settle();

    // A point of the canvas beside every curve: the canvas menu, Paste disabled with nothing on
    // the clipboard.
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0) << "the curves cover the whole canvas";
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
    EXPECT_EQ(text(popupEntries()),
              text({"Canvas Properties", "", "[Paste]", "Show all", "", "View and export curve data...",
                    "Quick view data for curve(s)...", "", "Print plot ...", "Save Bitmap ...", "Export SVG ..."}));

    QWidget* axis = window->axisWidget(QwtPlot::xBottom);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, axis, axis->rect().center());
    QAction* axisEntry = popupEntry("Axis Properties");
    ASSERT_TRUE(axisEntry) << "no axis menu";
    axisEntry->trigger();
    settle();
    plot::PropertyPageAxis* axisPage = window->findChild<plot::PropertyPageAxis*>();
    ASSERT_TRUE(axisPage && axisPage->isVisible()) << "the axis menu opened no axis page";
    EXPECT_EQ(axisPage->windowTitle().toStdString(), "Axis Properties");
    EXPECT_EQ(axisPage->findChild<QLineEdit*>("lineEdit_Label")->text().toStdString(),
              window->axisTitle(QwtPlot::xBottom).text().section(" [", 0, 0).toStdString());
    axisPage->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    const QString titleBefore = window->title().text();
    const QString windowTitleBefore = window->windowTitle();
    const QString prefix = windowTitleBefore.left(windowTitleBefore.indexOf(" - ") + 3);
    QWidget* title = window->titleLabel();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, title, title->rect().center());
    QAction* titleEntry = popupEntry("Title Properties");
    ASSERT_TRUE(titleEntry) << "no title menu";
    titleEntry->trigger();
    settle();
    plot::PropertyPageTitle* page = window->findChild<plot::PropertyPageTitle*>();
    ASSERT_TRUE(page && page->isVisible()) << "the title menu opened no title page";
    auto* field = page->findChild<QLineEdit*>("lineEdit_Title");
    EXPECT_EQ(field->text().toStdString(), titleBefore.toStdString());
    field->selectAll();
    QTest::keyClicks(field, "Gain of the horn");
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    EXPECT_EQ(window->title().text().toStdString(), "Gain of the horn");
    EXPECT_EQ(window->windowTitle().toStdString(), (prefix + "Gain of the horn").toStdString());
    EXPECT_EQ(gui.form().menuWindow->actions().last()->text().toStdString(),
              (prefix + "Gain of the horn").toStdString());

    window->setFocus();
    settle();
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text().toStdString(), "Undo change plot title");
    undo->trigger();
    settle();
    EXPECT_EQ(window->title().text().toStdString(), titleBefore.toStdString());
    EXPECT_EQ(window->windowTitle().toStdString(), windowTitleBefore.toStdString());
    EXPECT_EQ(gui.form().menuWindow->actions().last()->text().toStdString(), windowTitleBefore.toStdString());
}

// The canvas menu's output entries and its property page, each from a right press beside the
// curves: the bitmap and SVG dialogs open at the window's size, printing asks in "Print Plot",
// and the canvas page's change is one step undone from the main window's Edit menu.
TEST_F(PlotWindowRules, TheCanvasMenuExportsPrintsAndEditsTheCanvas)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0) << "the curves cover the whole canvas";
    const auto choose = [&](const QString& entry) {
        mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
        QAction* a = popupEntry(entry);
        EXPECT_TRUE(a) << "the canvas menu offers no " << entry.toStdString();
        if (a)
            a->trigger();
        settle();
    };

    struct Opened {
        QString title;
        int width = 0, height = 0;
    };
    const auto sizeOf = [](QDialog& dialog, Opened& seen) {
        seen = {dialog.windowTitle(), dialog.findChild<QSpinBox*>("spinBoxWidth")->value(),
                dialog.findChild<QSpinBox*>("spinBoxHeight")->value()};
        dialog.reject();
    };
    Opened bitmap, svg;
    QString print;
    {
        ModalAnswers answers;
        answers.once<plot::SaveBitmap>([&](plot::SaveBitmap& d) { sizeOf(d, bitmap); });
        answers.once<plot::ExportSVG>([&](plot::ExportSVG& d) { sizeOf(d, svg); });
        answers.once<QPrintDialog>([&](QPrintDialog& d) {
            print = d.windowTitle();
            d.reject();
        });
        choose("Save Bitmap ...");
        choose("Export SVG ...");
        choose("Print plot ...");
    }
    EXPECT_EQ(bitmap.title.toStdString(), "ZORAL - Save Bitmap");
    EXPECT_EQ(svg.title.toStdString(), "ZORAL - Export SVG");
    for (const Opened* o : {&bitmap, &svg}) {
        EXPECT_EQ(o->width, window->width());
        EXPECT_EQ(o->height, window->height());
    }
    EXPECT_EQ(print.toStdString(), "Print Plot");

    ASSERT_TRUE(window->grid());
    const bool minorX = window->grid()->xMinEnabled();
    choose("Canvas Properties");
    plot::PropertyPageCanvas* page = window->findChild<plot::PropertyPageCanvas*>();
    ASSERT_TRUE(page && page->isVisible()) << "the canvas menu opened no canvas page";
    EXPECT_EQ(page->windowTitle().toStdString(), "Canvas properties");
    auto* box = page->findChild<QCheckBox*>("checkBox_Vertical_Minor");
    EXPECT_EQ(box->isChecked(), minorX);
    QTest::mouseClick(box, Qt::LeftButton);
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    EXPECT_EQ(window->grid()->xMinEnabled(), !minorX);
    window->setFocus();
    settle();
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text().toStdString(), "Undo change plot canvas properties");
    undo->trigger();
    settle();
    EXPECT_EQ(window->grid()->xMinEnabled(), minorX);
}

// A curve picked with the mouse: its menu, Copy making Paste available, Hide taking it and its
// legend tick away and the canvas menu's Show all bringing both back; then Window > Close All
// asks first, keeps the window on No and closes it on Yes, taking its entry off the menu.
TEST_F(PlotWindowRules, ACurvePickedWithTheMouseIsCopiedHiddenAndShownAgain)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QApplication::clipboard()->clear();
    settle();
    QwtPlotCurve* curve = nullptr;
    for (QwtPlotItem* item : window->itemList())
        if (!curve)
            curve = dynamic_cast<QwtPlotCurve*>(item);
    ASSERT_TRUE(curve && curve->dataSize() > 2);
    QWidget* canvas = window->canvas();
    const QPointF sample = curve->sample(curve->dataSize() / 2);
    const QPoint on(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                    qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
    ASSERT_EQ(static_cast<QwtPlotCurve*>(window->curveAt(on)), curve);

    mouse(gui, QEvent::MouseButtonPress, Qt::LeftButton, canvas, on);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    EXPECT_EQ(text(popupEntries()),
              text({"Properties", "Hide", "Show all", "", "View and export selected curve(s)...",
                    "Quick view data for curve(s)...", "", "Cut", "Copy", "[Paste]", "", "Delete"}));
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* copy = popupEntry("Copy");
    ASSERT_TRUE(copy);
    copy->trigger();
    settle();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* paste = popupEntry("Paste");
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->isEnabled()) << "Paste stays disabled with a curve on the clipboard";

    QwtLegendLabel* entry = qobject_cast<QwtLegendLabel*>(
        qobject_cast<QwtLegend*>(window->legend())->legendWidget(window->itemToInfo(curve)));
    ASSERT_TRUE(entry);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* hide = popupEntry("Hide");
    ASSERT_TRUE(hide);
    hide->trigger();
    settle();
    EXPECT_FALSE(curve->isVisible());
    EXPECT_FALSE(entry->isChecked());
    EXPECT_NE(static_cast<QwtPlotCurve*>(window->curveAt(on)), curve) << "a hidden curve is still picked";
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* showAll = popupEntry("Show all");
    ASSERT_TRUE(showAll);
    showAll->trigger();
    settle();
    EXPECT_TRUE(curve->isVisible());
    EXPECT_TRUE(entry->isChecked());

    QAction* closeAll = nullptr;
    for (QAction* a : gui.form().menuWindow->actions())
        if (a->text() == "Close A&ll")
            closeAll = a;
    ASSERT_TRUE(closeAll);
    QStringList asked;
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ModalAnswers answers;
        answers.once<QMessageBox>([&](QMessageBox& box) {
            asked << box.windowTitle() + ": " + box.text();
            box.button(answer)->click();
        });
        closeAll->trigger();
        settle();
        EXPECT_EQ(tree(gui).analysisViewer()->subWindowList().size(), answer == QMessageBox::No ? 1 : 0);
    }
    EXPECT_EQ(text(asked), text({"Close plot windows: Do you want to close all the plot windows?",
                                 "Close plot windows: Do you want to close all the plot windows?"}));
    EXPECT_EQ(text(entries(gui.form().menuWindow->actions())),
              text({"&Cascade", "&Tile", "", "Close A&ll", "", "Minimize all", "Maximize all", ""}));
}

// A double-click on a picked curve opens its property page; a right press on the legend beside
// its entries offers no curve's properties; a right click on the empty window area offers its
// arrangements.
TEST_F(PlotWindowRules, TheCanvasLegendAndAreaAnswerTheirClicks)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QwtPlotCurve* curve = nullptr;
    for (QwtPlotItem* item : window->itemList())
        if (!curve)
            curve = dynamic_cast<QwtPlotCurve*>(item);
    ASSERT_TRUE(curve && curve->dataSize() > 2);
    QWidget* canvas = window->canvas();
    const QPointF sample = curve->sample(curve->dataSize() / 2);
    const QPoint on(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                    qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
    ASSERT_EQ(static_cast<QwtPlotCurve*>(window->curveAt(on)), curve);

    // The coordinates under the mouse read in the units of the curve's axes.
    const auto unitOf = [&](int axis) {
        auto* draw = dynamic_cast<const plot::UnitScaleDraw*>(window->axisScaleDraw(axis));
        return draw ? draw->unit() : QString();
    };
    const QString xUnit = unitOf(curve->xAxis()), yUnit = unitOf(curve->yAxis());
    ASSERT_FALSE(xUnit.isEmpty() || yUnit.isEmpty()) << "the pattern's axes carry no units";
    const QString tracked = window->picker()->trackerString({window->canvasMap(curve->xAxis()).invTransform(on.x()),
                                                             window->canvasMap(curve->yAxis()).invTransform(on.y())});
    const QRegularExpression shape("^-?[0-9.]+(e[-+]?[0-9]+)? " + QRegularExpression::escape(xUnit) +
                                   ", -?[0-9.]+(e[-+]?[0-9]+)? " + QRegularExpression::escape(yUnit) + "$");
    EXPECT_TRUE(shape.match(tracked).hasMatch()) << tracked.toStdString();

    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, canvas, on);
    plot::PropertyPageCurve* page = nullptr;
    for (auto* p : window->findChildren<plot::PropertyPageCurve*>())
        if (p->isVisible())
            page = p;
    ASSERT_TRUE(page) << "a double-click on a curve opened no curve page";
    EXPECT_EQ(page->findChild<QLineEdit*>("lineEdit_Title")->text().toStdString(), curve->title().text().toStdString());
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    auto* legend = qobject_cast<QwtLegend*>(window->legend());
    ASSERT_TRUE(legend);
    QPoint bare(-1, -1);
    for (int y = legend->height() - 3; y > 0 && bare.x() < 0; y -= 4)
        if (!qobject_cast<QwtLegendLabel*>(legend->childAt(legend->width() / 2, y)))
            bare = {legend->width() / 2, y};
    ASSERT_GE(bare.x(), 0) << "the legend's entries fill it";
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, legend, bare);
    EXPECT_EQ(text(popupEntries()), text({"Legend Properties", "", "Show all"}));

    analysis::AnalysisViewer* area = tree(gui).analysisViewer();
    QWidget* viewport = area->viewport();
    const QRect taken = area->subWindowList().first()->geometry();
    QPoint empty(-1, -1);
    for (int y = viewport->height() - 5; y > 0 && empty.x() < 0; y -= 20)
        for (int x = viewport->width() - 5; x > 0 && empty.x() < 0; x -= 20)
            if (!taken.contains(x, y))
                empty = {x, y};
    ASSERT_GE(empty.x(), 0) << "the plot window fills the area";
    QWindow* top = gui.mainWindow()->windowHandle();
    QTest::mouseClick(top, Qt::RightButton, {}, top->mapFromGlobal(viewport->mapToGlobal(empty)),
                      QApplication::doubleClickInterval() + 10);
    settle();
    EXPECT_EQ(text(popupEntries()), text({"&Cascade", "&Tile", "Close A&ll"}));
}

// The pages and edits the user reaches from the window's menus and double-clicks, each change one
// step named in the main window's Edit menu and undone there: the curve page from the curve
// menu, the legend page from the legend menu, a cut; the axis and title pages on a double-click;
// the curve data from the canvas menu, all curves listed and their numbers previewed.
TEST_F(PlotWindowRules, ThePagesAndEditsOfTheMenusAreUndoneFromTheEditMenu)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    const auto undoOnce = [&](const std::string& expected) {
        window->setFocus();
        settle();
        EXPECT_EQ(undo->text().toStdString(), expected);
        undo->trigger();
        settle();
    };
    const auto visible = [&](auto* none) {
        using Page = std::remove_pointer_t<decltype(none)>;
        for (Page* p : window->findChildren<Page*>())
            if (p->isVisible())
                return p;
        return none;
    };
    const auto close = [](QDialog* page) {
        page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        settle();
    };
    QwtPlotCurve* curve = nullptr;
    for (QwtPlotItem* item : window->itemList())
        if (!curve)
            curve = dynamic_cast<QwtPlotCurve*>(item);
    ASSERT_TRUE(curve && curve->dataSize() > 2);
    const int curveCount = window->curves().size();
    QWidget* canvas = window->canvas();
    const QPointF sample = curve->sample(curve->dataSize() / 2);
    const QPoint on(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                    qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
    ASSERT_EQ(static_cast<QwtPlotCurve*>(window->curveAt(on)), curve);

    // The curve page from the curve menu: a wider line.
    const double width = curve->pen().widthF();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* properties = popupEntry("Properties");
    ASSERT_TRUE(properties);
    properties->trigger();
    settle();
    plot::PropertyPageCurve* curvePage = visible(static_cast<plot::PropertyPageCurve*>(nullptr));
    ASSERT_TRUE(curvePage) << "the curve menu opened no curve page";
    EXPECT_EQ(curvePage->windowTitle().toStdString(), "Curve Properties ");
    curvePage->findChild<QDoubleSpinBox*>("doubleSpinBox_Width")->setValue(width + 3);
    curvePage->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    EXPECT_EQ(curve->pen().widthF(), width + 3);
    undoOnce("Undo change curve properties");
    EXPECT_EQ(curve->pen().widthF(), width);

    // The legend page from the legend menu: the legend above the canvas.
    QwtLegendLabel* entry = firstLegendEntry(*window);
    ASSERT_TRUE(entry);
    const QwtPlot::LegendPosition position = window->plotLayout()->legendPosition();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, entry, entry->rect().center());
    QAction* legendEntry = popupEntry("Legend Properties");
    ASSERT_TRUE(legendEntry);
    legendEntry->trigger();
    settle();
    plot::PropertyPageLegend* legendPage = visible(static_cast<plot::PropertyPageLegend*>(nullptr));
    ASSERT_TRUE(legendPage) << "the legend menu opened no legend page";
    legendPage->findChild<QComboBox*>("comboBox_Position")->setCurrentText("Top");
    legendPage->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    EXPECT_EQ(window->plotLayout()->legendPosition(), QwtPlot::TopLegend);
    undoOnce("Undo change plot legend properties");
    EXPECT_EQ(window->plotLayout()->legendPosition(), position);

    // A cut from the curve menu, undone.
    const QPoint now(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                     qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
    ASSERT_EQ(static_cast<QwtPlotCurve*>(window->curveAt(now)), curve);
    mouse(gui, QEvent::MouseButtonPress, Qt::LeftButton, canvas, now);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, now);
    QAction* cut = popupEntry("Cut");
    ASSERT_TRUE(cut);
    cut->trigger();
    settle();
    EXPECT_EQ(window->curves().size(), curveCount - 1);
    EXPECT_TRUE(plot::PlotHandler::clipboardHasCurves());
    undoOnce("Undo cut curve(s)");
    EXPECT_EQ(window->curves().size(), curveCount);

    // Double-clicks on the left axis and on the title.
    QWidget* axis = window->axisWidget(QwtPlot::yLeft);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, axis, axis->rect().center());
    plot::PropertyPageAxis* axisPage = visible(static_cast<plot::PropertyPageAxis*>(nullptr));
    ASSERT_TRUE(axisPage) << "a double-click on the axis opened no axis page";
    EXPECT_EQ(axisPage->findChild<QLineEdit*>("lineEdit_Label")->text().toStdString(),
              window->axisTitle(QwtPlot::yLeft).text().section(" [", 0, 0).toStdString());
    close(axisPage);
    QWidget* title = window->titleLabel();
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, title, title->rect().center());
    plot::PropertyPageTitle* titlePage = visible(static_cast<plot::PropertyPageTitle*>(nullptr));
    ASSERT_TRUE(titlePage) << "a double-click on the title opened no title page";
    EXPECT_EQ(titlePage->findChild<QLineEdit*>("lineEdit_Title")->text().toStdString(),
              window->title().text().toStdString());
    close(titlePage);

    // The curve data: every curve offered for export; the quick view shows their numbers.
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
    QAction* exportAll = popupEntry("View and export curve data...");
    ASSERT_TRUE(exportAll && exportAll->isEnabled());
    exportAll->trigger();
    settle();
    plot::PlotDataExporter* exporter = visible(static_cast<plot::PlotDataExporter*>(nullptr));
    ASSERT_TRUE(exporter) << "no data export dialog";
    EXPECT_EQ(exporter->windowTitle().toStdString(), "Export plot data");
    EXPECT_EQ(exporter->findChild<QListWidget*>("listWidget_Selection")->count(), curveCount);
    exporter->close();
    settle();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
    QAction* quick = popupEntry("Quick view data for curve(s)...");
    ASSERT_TRUE(quick && quick->isEnabled());
    quick->trigger();
    settle();
    plot::DataExportPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<plot::DataExportPreview*>(w); p && p->isVisible())
            preview = p;
    ASSERT_TRUE(preview) << "the quick view showed no data";
    EXPECT_EQ(preview->windowTitle().toStdString(), "Data export preview");
    preview->close();
    settle();
}

// Save Bitmap from the canvas menu through to the file: a width typed with the aspect kept, the
// plot's title proposed as the name and a name chosen without suffix in the save dialog; the file is the preview's
// picture pixel for pixel, at that size, saved as PNG, and PNG is remembered for the next export.
TEST_F(PlotWindowRules, SaveBitmapWritesThePreviewedPictureAtTheChosenSize)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0);
    const QString base = QDir(dir.path()).filePath("pattern");
    QImage previewed;
    int height = 0;
    bool closed = false;
    QString chosen;
    {
        ModalAnswers answers;
        answers.once<plot::SaveBitmap>([&](plot::SaveBitmap& d) {
            auto* w = d.findChild<QSpinBox*>("spinBoxWidth");
            w->setFocus();
            w->selectAll();
            QTest::keyClicks(w, "900");
            height = d.findChild<QSpinBox*>("spinBoxHeight")->value();
            previewed = d.preview()->pixmapItem()->pixmap().toImage();
            QObject::connect(&d, &QDialog::finished, [&](int result) { closed = result == QDialog::Accepted; });
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
        });
        answers.once<QFileDialog>([&](QFileDialog& f) {
            auto* name = f.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "the save dialog has no name field";
            chosen = name->text();
            name->setText(base);
            static_cast<QDialog&>(f).accept();  // the file dialog's own accept takes the name
        });
        mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
        QAction* save = popupEntry("Save Bitmap ...");
        ASSERT_TRUE(save);
        save->trigger();
        settle();
    }
    EXPECT_TRUE(closed) << "the dialog did not close after saving";
    EXPECT_EQ(height, qRound(900.0 * window->height() / window->width()));
    const QImage saved(base + ".png", "PNG");
    ASSERT_FALSE(saved.isNull()) << "no picture at " << base.toStdString() << ".png; the folder holds "
                                 << text(QDir(dir.path()).entryList(QDir::Files));
    // The window's title as the proposed name, not a wildcard.
    EXPECT_EQ(chosen.toStdString(), "Analysis_0001 - horn1 - Radiation Pattern.png") << "the proposed name";
    EXPECT_EQ(saved.size(), QSize(900, height));
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_ARGB32) == previewed.convertToFormat(QImage::Format_ARGB32))
        << "the file is not the previewed picture";
    EXPECT_EQ(QSettings("KAVRO", "ZORAL").value("FileFormats/bitmap_format").toString().toStdString(), "png");
}

// Export SVG from the canvas menu through to the file: a name chosen without suffix gets ".svg",
// the drawing has the size shown in the dialog, and "svg" is remembered for the next export.
TEST_F(PlotWindowRules, ExportSvgWritesTheDrawingAtTheShownSize)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0);
    const QString base = QDir(dir.path()).filePath("pattern");
    QSize shown;
    bool closed = false;
    {
        ModalAnswers answers;
        answers.once<plot::ExportSVG>([&](plot::ExportSVG& d) {
            shown = {d.findChild<QSpinBox*>("spinBoxWidth")->value(), d.findChild<QSpinBox*>("spinBoxHeight")->value()};
            QObject::connect(&d, &QDialog::finished, [&](int result) { closed = result == QDialog::Accepted; });
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
        });
        answers.once<QFileDialog>([&](QFileDialog& f) {
            auto* name = f.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "the save dialog has no name field";
            name->setText(base);
            static_cast<QDialog&>(f).accept();
        });
        mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
        QAction* save = popupEntry("Export SVG ...");
        ASSERT_TRUE(save);
        save->trigger();
        settle();
    }
    EXPECT_TRUE(closed) << "the dialog did not close after saving";
    EXPECT_EQ(shown, window->size());
    QFile file(base + ".svg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no drawing at " << base.toStdString() << ".svg";
    const QString drawing = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(drawing.contains(QString("viewBox=\"0 0 %1 %2\"").arg(shown.width()).arg(shown.height())))
        << drawing.left(600).toStdString();
    EXPECT_EQ(QSettings("KAVRO", "ZORAL").value("FileFormats/svg_format").toString().toStdString(), "svg");
}

// Edits of a window that was closed since stay on the Edit menu and change nothing when undone
// and redone: a curve cut from the window, then the window closed from the Window menu.
TEST_F(PlotWindowRules, EditsOfAClosedWindowAreUndoneAndRedoneWithoutEffect)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QwtPlotCurve* curve = nullptr;
    for (QwtPlotItem* item : window->itemList())
        if (!curve)
            curve = dynamic_cast<QwtPlotCurve*>(item);
    ASSERT_TRUE(curve && curve->dataSize() > 2);
    QWidget* canvas = window->canvas();
    const QPointF sample = curve->sample(curve->dataSize() / 2);
    const QPoint on(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                    qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
    mouse(gui, QEvent::MouseButtonPress, Qt::LeftButton, canvas, on);
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, on);
    QAction* cut = popupEntry("Cut");
    ASSERT_TRUE(cut);
    cut->trigger();
    settle();

    {
        ModalAnswers answers;
        answers.once<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        QAction* closeAll = nullptr;
        for (QAction* a : gui.form().menuWindow->actions())
            if (a->text() == "Close A&ll")
                closeAll = a;
        ASSERT_TRUE(closeAll);
        closeAll->trigger();  // the menu is built anew as the window goes
        settle();
    }
    ASSERT_TRUE(tree(gui).analysisViewer()->subWindowList().isEmpty());
    tree(gui).setFocus();
    settle();
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    QAction* redo = gui.mainWindow()->findChild<QAction*>("editRedo");
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text().toStdString(), "Undo cut curve(s)");
    undo->trigger();
    settle();
    EXPECT_EQ(redo->text().toStdString(), "Redo cut curve(s)");
    redo->trigger();
    settle();
    undo->trigger();
    settle();
    EXPECT_TRUE(tree(gui).analysisViewer()->subWindowList().isEmpty());
}

// The axis page of a unit axis, opened with a double-click on the bottom axis: unit fields in
// place of the plain boxes, the title without its unit; OK without changes keeps the title with
// its unit and is one step of the Edit menu.
TEST_F(PlotWindowRules, TheAxisPageOfAUnitAxisKeepsItsTitleOnOk)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    auto* draw = dynamic_cast<const plot::UnitScaleDraw*>(window->axisScaleDraw(QwtPlot::xBottom));
    ASSERT_TRUE(draw && !draw->unit().isEmpty());
    const QString title = window->axisTitle(QwtPlot::xBottom).text();
    ASSERT_TRUE(title.endsWith(" [" + draw->unit() + "]")) << title.toStdString();
    QWidget* axis = window->axisWidget(QwtPlot::xBottom);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, axis, axis->rect().center());
    plot::PropertyPageAxis* page = window->findChild<plot::PropertyPageAxis*>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_EQ(page->findChild<QLineEdit*>("lineEdit_Label")->text().toStdString(),
              title.chopped(draw->unit().size() + 3).toStdString());
    EXPECT_TRUE(page->findChild<QWidget*>("tUnitLineEdit_Lower")->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>("doubleSpinBox_Lower")->isVisible());
    EXPECT_TRUE(page->findChild<QCheckBox*>("checkBox_label")->isChecked());
    const double low = window->axisScaleDiv(QwtPlot::xBottom).lowerBound(),
                 high = window->axisScaleDiv(QwtPlot::xBottom).upperBound();
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    settle();
    EXPECT_EQ(window->axisTitle(QwtPlot::xBottom).text().toStdString(), title.toStdString());
    EXPECT_DOUBLE_EQ(window->axisScaleDiv(QwtPlot::xBottom).lowerBound(), low);
    EXPECT_DOUBLE_EQ(window->axisScaleDiv(QwtPlot::xBottom).upperBound(), high);
    window->setFocus();
    settle();
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text().toStdString(), "Undo change plot axis properties");
}

// A return-loss window's legend entries take no clicks: a double-click on one opens its curve's
// page once, through the legend itself.
TEST_F(PlotWindowRules, AReadOnlyLegendEntryOpensItsCurvesPageOnce)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    QModelIndexList rows;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < tree(gui).model()->rowCount(parent); ++r) {
            const QModelIndex row = tree(gui).model()->index(r, 0, parent);
            if (analysis::DomModel::nodeFromIndex(row).nodeName() == "Return_Loss")
                rows << row;
            walk(row);
        }
    };
    walk({});
    ASSERT_FALSE(rows.isEmpty()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, rows.first(), "Plot selected return loss"));
    QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    QwtLegendLabel* entry = firstLegendEntry(*window);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->itemMode(), QwtLegendData::ReadOnly);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, entry, entry->rect().center());
    int open = 0;
    for (auto* p : window->findChildren<plot::PropertyPageCurve*>())
        open += p->isVisible();
    EXPECT_EQ(open, 1);
}

// The title's mark shows the project's one clean state at every moment: a plot window opened from
// the results tree is a change to save, and stays one when it is closed with its own close button
// (which has the plot area clear the main window's mark) and opened again, and an edit keeps it;
// once saved, an edit in the Geometry page shows the mark, and its undo, back at the saved state,
// takes it away.
TEST_F(PlotWindowRules, TheTitlesMarkFollowsTheCleanStateAfterAPlotWindowIsClosedAndOpenedAgain)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QString name = gui.project()->fileName();
    // The title as the window system shows it, and whether the project is saved.
    const auto shown = [&] {
        return (gui.mainWindow()->windowHandle()->title() + (gui.project()->isClean() ? " (saved)" : " (changed)"))
            .toStdString();
    };
    const std::string clean = (name + " - KAVRO ZORAL (saved)").toStdString();
    const std::string marked = (name + "* - KAVRO ZORAL (changed)").toStdString();
    EXPECT_EQ(shown(), clean);
    ASSERT_TRUE(openPatternWindow(gui));
    EXPECT_EQ(shown(), marked);
    tree(gui).analysisViewer()->subWindowList().last()->close();  // its title bar's close button
    settle();
    EXPECT_EQ(shown(), marked);
    ASSERT_TRUE(openPatternWindow(gui));
    EXPECT_EQ(shown(), marked);
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settle();
    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "flare"));
    EXPECT_EQ(shown(), marked);
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_EQ(shown(), clean);

    ASSERT_NO_FATAL_FAILURE(deleteModule(gui, "converter"));
    EXPECT_EQ(shown(), marked);
    gui.mainWindow()->findChild<QAction*>("editUndo")->trigger();
    settle();
    EXPECT_EQ(shown(), clean);
}

// The canvas menu's "Quick view data for curve(s)..." shows the curves' data in a window modal to
// the whole program: its Close button closes it, and so does Escape, and nothing modal is left to
// block the main window.
TEST_F(PlotWindowRules, TheQuickViewOfCurveDataClosesByItsButtonAndByEscape)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    const auto quickView = [&]() -> plot::DataExportPreview* {
        mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, {canvas->width() / 2, 5});
        QAction* a = popupEntry("Quick view data for curve(s)...");
        EXPECT_TRUE(a) << "the canvas menu offers no quick view";
        if (a)
            a->trigger();
        settle();
        return qobject_cast<plot::DataExportPreview*>(QApplication::activeModalWidget());
    };
    const auto open = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<plot::DataExportPreview*>(w) && w->isVisible();
        return n;
    };

    QPointer<plot::DataExportPreview> preview = quickView();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle().toStdString(), "Data export preview");
    EXPECT_EQ(preview->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(preview->textView()->toPlainText().contains(window->curves().first()->title().text()));
    auto* close = preview->findChild<QPushButton*>("pushButtonClose");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text().toStdString(), "Close");
    EXPECT_TRUE(close->isVisible());
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(preview->grab().save(QString(SCREENSHOT_DIR) + "/data_export_preview.png"));
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_TRUE(preview.isNull());  // closed, and gone with it
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    preview = quickView();
    ASSERT_TRUE(preview);
    // A person's key reaches the window they see in front; on a busy machine the window system may
    // take a while to make the new window the active one.
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview, 30000));
    QTest::keyClick(preview->textView(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace {

// The first row of the results tree whose element is named tag, below any parent.
QModelIndex firstRow(const QAbstractItemModel* model, const QModelIndex& parent, const QString& tag)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        if (analysis::DomModel::nodeFromIndex(row).nodeName() == tag)
            return row;
        if (const QModelIndex below = firstRow(model, row, tag); below.isValid())
            return below;
    }
    return {};
}

// The labels of an axis as drawn: each tick's text and the pixel span it takes along the axis.
struct TickLabel {
    QString text;
    double from, to;
};
std::vector<TickLabel> tickLabels(plot::PlotWidget& window, int axis)
{
    std::vector<TickLabel> labels;
    const QwtScaleDraw* draw = window.axisScaleDraw(axis);
    const QwtScaleMap map = window.canvasMap(axis);
    const QFont font = window.axisWidget(axis)->font();
    const QFontMetricsF metrics(font);
    for (const double v : window.axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick)) {
        const QString text = draw->label(v).text();
        const double width = metrics.horizontalAdvance(text), at = map.transform(v);
        labels.push_back({text, at - width / 2, at + width / 2});
    }
    return labels;
}

// A point of the canvas that no curve passes (-1, -1 when there is none), where a right press
// opens the canvas menu.
QPoint besideTheCurves(plot::PlotWidget& window)
{
    QWidget* canvas = window.canvas();
    for (int y = 5; y < canvas->height(); y += 10)
        for (int x = 5; x < canvas->width(); x += 10)
            if (!window.curveAt({x, y}))
                return {x, y};
    return {-1, -1};
}

}  // namespace

// What a person reads in a plot window's property pages and in a new plot window: the title page's
// field holds the whole title from its start, the axis page's labels and fields their whole texts,
// and a new frequency plot's tick labels stand apart; the first bitmap and curve-data exports of a
// plot open their choosers beside the project, as every other export does. The pictures are kept.
TEST_F(PlotWindowRules, PropertyPagesAndNewWindowsAreReadableAndExportsStartBesideTheProject)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    QDir().mkpath(SCREENSHOT_DIR);
    const QModelIndex directivity = firstRow(tree(gui).model(), {}, "On_Axis_Directivity");
    ASSERT_TRUE(directivity.isValid());
    plotFromMenu(gui, directivity, "Plot selected on axis directivity");
    QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.last()->widget());
    ASSERT_TRUE(window);
    settle();
    EXPECT_TRUE(subs.last()->grab().save(QString(SCREENSHOT_DIR) + "/plot_new_window.png"));
    // The frequency axis: every label apart from the next one by at least a blank's width.
    const std::vector<TickLabel> ticks = tickLabels(*window, QwtPlot::xBottom);
    ASSERT_GE(ticks.size(), 2u);
    const double blank = QFontMetricsF(window->axisWidget(QwtPlot::xBottom)->font()).horizontalAdvance(' ');
    QStringList overlaps;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i].from - ticks[i - 1].to < blank)
            overlaps << ticks[i - 1].text + " / " + ticks[i].text;
    EXPECT_TRUE(overlaps.isEmpty()) << text(overlaps) << " in a window of " << subs.last()->width() << " x "
                                    << subs.last()->height();
    // The frequency axis set to 28 to 32 GHz on its page (nine labels a half gigahertz apart), in a
    // window as small as a new one on a smaller screen: the labels still stand apart, fewer of them
    // where fewer fit.
    {
        QWidget* axis = window->axisWidget(QwtPlot::xBottom);
        mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, axis, axis->rect().center());
        auto* page = window->findChild<plot::PropertyPageAxis*>();
        ASSERT_TRUE(page);
        // A field takes its entry when the focus leaves it, which only happens in the active window;
        // on a busy machine the window system may take a while to make the new page the active one.
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page, 30000));
        for (const auto& [field, value] : {std::pair{"tUnitLineEdit_Upper", "32"}, {"tUnitLineEdit_Lower", "28"}}) {
            QLineEdit* line = page->findChild<widgets::TUnitLineEdit*>(field)->lineEdit();
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, value);
            QTest::keyClick(line, Qt::Key_Tab);
        }
        page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        settle();
        ASSERT_EQ(window->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 28e9);
    }
    for (const QSize size : {QSize(380, 280), QSize(482, 329)}) {
        subs.last()->resize(size);
        settle();
        EXPECT_TRUE(subs.last()->grab().save(
            QString(SCREENSHOT_DIR) + QString("/plot_small_window_%1x%2.png").arg(size.width()).arg(size.height())));
        const std::vector<TickLabel> small = tickLabels(*window, QwtPlot::xBottom);
        ASSERT_GE(small.size(), 2u);
        for (std::size_t i = 1; i < small.size(); ++i)
            EXPECT_GE(small[i].from - small[i - 1].to, blank)
                << small[i - 1].text.toStdString() << " / " << small[i].text.toStdString() << " at " << size.width()
                << " x " << size.height();
    }
    gui.mainWindow()->findChild<QAction*>("editUndo")->trigger();
    settle();
    subs.last()->resize(640, 480);
    settle();

    // The title page from a double-click on the title: the whole title shown from its start.
    QWidget* title = window->titleLabel();
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, title, title->rect().center());
    plot::PropertyPageTitle* titlePage = window->findChild<plot::PropertyPageTitle*>();
    ASSERT_TRUE(titlePage);
    auto* field = titlePage->findChild<QLineEdit*>("lineEdit_Title");
    settle();
    EXPECT_TRUE(titlePage->grab().save(QString(SCREENSHOT_DIR) + "/plot_title_page.png"));
    EXPECT_EQ(field->cursorPosition(), 0);
    const QFontMetrics titleMetrics(field->font());
    EXPECT_LE(titleMetrics.horizontalAdvance(field->text()), field->contentsRect().width() - 8)
        << field->text().toStdString() << " in " << field->width() << " pixels";
    // Beside its label and its button, not under them, on a page that holds all three.
    auto* fontButton = titlePage->findChild<QPushButton*>("button_Font");
    EXPECT_LE(field->geometry().right(), fontButton->geometry().left());
    EXPECT_LE(fontButton->mapTo(titlePage, fontButton->rect().bottomRight()).x(), titlePage->width());
    titlePage->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    // The axis page of the frequency axis: every label and the title field whole.
    QWidget* axis = window->axisWidget(QwtPlot::xBottom);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, axis, axis->rect().center());
    plot::PropertyPageAxis* axisPage = window->findChild<plot::PropertyPageAxis*>();
    ASSERT_TRUE(axisPage);
    settle();
    EXPECT_TRUE(axisPage->grab().save(QString(SCREENSHOT_DIR) + "/plot_axis_page.png"));
    QStringList cut;
    for (QLabel* label : axisPage->findChildren<QLabel*>())
        if (label->isVisible() && QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->width())
            cut << label->text();
    for (const char* name : {"lineEdit_Label", "lineEdit_Numeral_Font"}) {
        auto* line = axisPage->findChild<QLineEdit*>(name);
        if (line && line->isVisible() &&
            QFontMetrics(line->font()).horizontalAdvance(line->text()) > line->contentsRect().width() - 8)
            cut << line->text();
    }
    EXPECT_TRUE(cut.isEmpty()) << text(cut);
    axisPage->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();

    // The first Save Bitmap of the session: its chooser opens beside the project.
    const QString projectFolder = QFileInfo(gui.project()->fileName()).absolutePath();
    ASSERT_TRUE(QSettings("KAVRO", "ZORAL").value("currentExportPath").toString().isEmpty());
    QWidget* canvas = window->canvas();
    const QPoint beside = besideTheCurves(*window);
    ASSERT_GE(beside.x(), 0);
    QString bitmapFolder;
    {
        ModalAnswers answers;
        answers.once<plot::SaveBitmap>([&](plot::SaveBitmap& d) {
            d.askName = [&](const QString&, const QString& proposed, const QString&, const QString&) {
                bitmapFolder = QFileInfo(proposed).absolutePath();
                return QString();
            };
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
            d.reject();
        });
        mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
        QAction* save = popupEntry("Save Bitmap ...");
        ASSERT_TRUE(save);
        save->trigger();
        settle();
    }
    EXPECT_EQ(bitmapFolder, projectFolder);

    // The first curve data export: beside the project as well.
    QString dataFolder;
    const plot::plotexport::SaveNameAsker asker = plot::PlotDataExporter::saveNameAsker();
    plot::PlotDataExporter::saveNameAsker() = [&](const QString&, const QString& proposed, const QString&,
                                                  const QString&) {
        dataFolder = QFileInfo(proposed).absolutePath();
        return QString();
    };
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
    QAction* exportAll = popupEntry("View and export curve data...");
    ASSERT_TRUE(exportAll);
    exportAll->trigger();
    settle();
    plot::PlotDataExporter* exporter = nullptr;
    for (plot::PlotDataExporter* d : window->findChildren<plot::PlotDataExporter*>())
        if (d->isVisible())
            exporter = d;
    ASSERT_TRUE(exporter) << "no data export dialog";
    exporter->findChild<QPushButton*>("pushButton_Export")->click();
    settle();
    exporter->close();
    settle();
    plot::PlotDataExporter::saveNameAsker() = asker;
    EXPECT_EQ(dataFolder, projectFolder);
}

// A return-loss window's axis pages: the frequency axis offers fixed steps that number it; the
// level axis takes a major step above 0 dB only (0 and below told in the page with the field's
// limits, the page kept) and, on Ok, one that puts at least one and at most a thousand numbers on
// the axis; its title is drawn as typed, "<b>" and all. Saved and opened again, the axis keeps the
// step it took with its numbers and its title as typed.
TEST_F(PlotWindowRules, TheAxisPagesTakeStepsThatNumberTheAxisAndTitlesAsTyped)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QModelIndex returnLoss = firstRow(tree(gui).model(), {}, "Return_Loss");
    ASSERT_TRUE(returnLoss.isValid()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss, "Plot selected return loss"));
    QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    const auto openPage = [&](int axis) { return openAxisPage(gui, window, axis); };
    const auto fieldText = axisFieldText;
    const auto ok = pressAxisPageOk;
    const auto told = axisPageRefusal;

    // Steps never chosen are offered to number the 14-16 GHz axis, in its own unit.
    plot::PropertyPageAxis* frequency = openPage(QwtPlot::xBottom);
    ASSERT_TRUE(frequency);
    ASSERT_TRUE(frequency->unitMode());
    EXPECT_EQ(
        (fieldText(frequency, "tUnitLineEdit_StepMinor") + " / " + fieldText(frequency, "tUnitLineEdit_StepMajor"))
            .toStdString(),
        "0.1 GHz / 0.5 GHz");
    frequency->reject();
    settle();

    plot::PropertyPageAxis* level = openPage(QwtPlot::yLeft);
    ASSERT_TRUE(level && level->unitMode());
    ASSERT_EQ(level->unit(), "dB");
    const QwtScaleDiv div = window->axisScaleDiv(QwtPlot::yLeft);
    const double low = std::min(div.lowerBound(), div.upperBound()),
                 high = std::max(div.lowerBound(), div.upperBound());
    const auto dB = [](double v) { return kavro::Unit("dB", v).toString(); };
    level->findChild<QCheckBox*>("checkBox_FixedScale")->setChecked(true);
    QLineEdit* major = level->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StepMajor")->lineEdit();
    QLineEdit* start = level->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StartAt")->lineEdit();
    QLineEdit* title = level->findChild<QLineEdit*>("lineEdit_Label");
    const QString limits = ": Major step takes a number above 0.0 dB.";
    const QString offeredMajor = major->text();
    QStringList seen, expected;
    for (const auto& [typed, refusal] : std::vector<std::pair<QString, QString>>{
             {"0", "0 dB is outside the limits" + limits}, {"-1", "-1 dB is outside the limits" + limits}}) {
        typeInto(major, typed, Qt::Key_Tab);
        seen << typed + " -> " + told(level) + "; keeps " + major->text();
        expected << typed + " -> " + refusal + "; keeps " + offeredMajor;
    }
    // Typed and Ok pressed at once: the page stays with the refusal.
    major->setFocus(Qt::TabFocusReason);
    QTest::keyClick(major, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(major, "0");
    ok(level);
    seen << "0, Ok -> " + told(level) + (level->isVisible() ? "; open" : "; closed");
    expected << "0, Ok -> 0 dB is outside the limits" + limits + "; open";
    // A step the field takes, yet one that puts no number or too many on the axis: told on Ok.
    const double beyond = 4 * (high - low) + 100;
    typeInto(start, QLocale::system().toString(high + beyond / 2), Qt::Key_Tab);  // no tick within
    typeInto(major, QLocale::system().toString(beyond), Qt::Key_Tab);
    ok(level);
    seen << "far step, Ok -> " + told(level) + (level->isVisible() ? "; open" : "; closed");
    expected << "far step, Ok -> A major step of " + dB(beyond) + " puts no number on the axis from " + dB(low) +
                    " to " + dB(high) + ".; open";
    typeInto(start, "0", Qt::Key_Tab);
    // Typed with the ten digits a field keeps.
    const double fine = QString::number((high - low) / 2000, 'g', 10).toDouble();
    typeInto(major, QLocale::system().toString(fine, 'g', 10), Qt::Key_Tab);
    ok(level);
    seen << "fine step, Ok -> " + told(level) + (level->isVisible() ? "; open" : "; closed");
    expected << "fine step, Ok -> A major step of " + dB(fine) + " puts more than 1000 numbers on the axis from " +
                    dB(low) + " to " + dB(high) + ".; open";
    typeInto(major, "5", Qt::Key_Tab);
    typeInto(title, "<b>Level</b>", Qt::Key_Tab);
    const QPointer<plot::PropertyPageAxis> taken = level;  // a page that closes goes
    ok(level);
    seen << "5, Ok -> " + (taken && taken->isVisible() ? told(taken) + "; open" : QString("; closed"));
    expected << "5, Ok -> ; closed";
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());

    // The axis as drawn: numbers 5 dB apart, the title as typed.
    const auto drawn = [](plot::PlotWidget* w) {
        const QwtText t = w->axisTitle(QwtPlot::yLeft);
        QStringList ticks;
        for (double v : w->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick))
            ticks << QString::number(v);
        // Drawn as plain text, the title is as wide as its characters; drawn as formatting, "<b>"
        // and "</b>" take no room.
        const QFont font = w->axisWidget(QwtPlot::yLeft)->title().font();
        const double drawnWidth = t.textSize(font).width(), plain = QFontMetricsF(font).horizontalAdvance(t.text());
        const bool asTyped = std::fabs(drawnWidth - plain) < QFontMetricsF(font).horizontalAdvance("<b>") / 2;
        return QString("%1 (%2) | %3").arg(t.text(), asTyped ? "drawn as typed" : "drawn formatted", ticks.join(" "));
    };
    const QString before = drawn(window);
    EXPECT_TRUE(before.startsWith("<b>Level</b> [dB] (drawn as typed) | ")) << before.toStdString();
    EXPECT_GE(window->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick).size(), 2) << before.toStdString();
    QDir().mkpath(SCREENSHOT_DIR);
    window->grab().save(QString(SCREENSHOT_DIR) + "/plot_axis_plain_title_fixed_step.png");

    const QString file = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean());
    gui.openProject(file);
    settle();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    EXPECT_EQ(drawn(window).toStdString(), before.toStdString());
}

namespace {

// The ticks of a series start + k step (k whole) that lie on an axis from lo to hi, as texts of six
// digits, so that two lists compare whole.
QStringList seriesOnAxis(double lo, double hi, double start, double step)
{
    QStringList ticks;
    for (double k = std::ceil((lo - start) / step - 1e-9); start + k * step <= hi * (1 + 1e-12); ++k)
        ticks << QString::number(start + k * step, 'g', 6);
    return ticks;
}

// The ticks of an axis as drawn, smallest first whichever way the axis runs.
QStringList drawnTicks(plot::PlotWidget* window, int axis, QwtScaleDiv::TickType type)
{
    QList<double> values = window->axisScaleDiv(axis).ticks(type);
    std::sort(values.begin(), values.end());
    QStringList ticks;
    for (double v : values)
        ticks << QString::number(v, 'g', 6);
    return ticks;
}

}  // namespace

// Steps never chosen are offered so that the axis page's own rule takes them: with Use fixed scale
// ticked and nothing else touched, Ok closes the page on either axis of a return-loss window and
// the axis is numbered at the offered major step from the offered start.
TEST_F(PlotWindowRules, TheOfferedFixedStepsAreStepsTheAxisPageTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QModelIndex returnLoss = firstRow(tree(gui).model(), {}, "Return_Loss");
    ASSERT_TRUE(returnLoss.isValid()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss, "Plot selected return loss"));
    const QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    QStringList seen, expected;
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        plot::PropertyPageAxis* page = openAxisPage(gui, window, axis);
        ASSERT_TRUE(page && page->unitMode()) << "axis " << axis;
        auto* fixed = page->findChild<QCheckBox*>("checkBox_FixedScale");
        ASSERT_FALSE(fixed->isChecked()) << "axis " << axis << " has fixed steps already";
        const double major = page->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StepMajor")->unit().value();
        const double start = page->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StartAt")->unit().value();
        const QString offered = axisFieldText(page, "tUnitLineEdit_StepMinor") + " / " +
                                axisFieldText(page, "tUnitLineEdit_StepMajor") + " from " +
                                axisFieldText(page, "tUnitLineEdit_StartAt");
        const QwtScaleDiv div = window->axisScaleDiv(axis);
        const double lo = std::min(div.lowerBound(), div.upperBound()),
                     hi = std::max(div.lowerBound(), div.upperBound());
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(4, fixed->height() / 2));
        settle();
        ASSERT_TRUE(fixed->isChecked());
        const QPointer<plot::PropertyPageAxis> taken = page;
        pressAxisPageOk(page);
        seen << QString("axis %1: %2: %3")
                    .arg(axis)
                    .arg(offered, taken && taken->isVisible()
                                      ? "kept open: " + axisPageRefusal(taken)
                                      : drawnTicks(window, axis, QwtScaleDiv::MajorTick).join(" "));
        expected << QString("axis %1: %2: %3").arg(axis).arg(offered, seriesOnAxis(lo, hi, start, major).join(" "));
        if (taken)
            taken->reject();
        settle();
    }
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
    QDir().mkpath(SCREENSHOT_DIR);
    window->grab().save(QString(SCREENSHOT_DIR) + "/plot_axis_offered_fixed_steps.png");
}

// A minor step is held to the rule a major step is held to, so that the axis draws the ticks asked
// for or the page says why not: on the 14-16 GHz axis a step of 0 is told as it is typed, one that
// puts more ticks on the axis than are drawn (1e-7 GHz) or none (9 GHz from 0) is told on Ok with
// the page kept and the axis as it was; a step that marks it is drawn, and again when the project
// is saved and opened.
TEST_F(PlotWindowRules, TheAxisPageHoldsTheMinorStepToTheMajorStepsRule)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QModelIndex returnLoss = firstRow(tree(gui).model(), {}, "Return_Loss");
    ASSERT_TRUE(returnLoss.isValid()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss, "Plot selected return loss"));
    QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    const QwtScaleDiv div = window->axisScaleDiv(QwtPlot::xBottom);
    const double low = std::min(div.lowerBound(), div.upperBound()),
                 high = std::max(div.lowerBound(), div.upperBound());
    const QStringList ticksBefore = drawnTicks(window, QwtPlot::xBottom, QwtScaleDiv::MinorTick);
    const auto GHz = [](double hertz) {
        kavro::Unit u("GHz", 0);
        u.setValue(hertz);
        return u.toString();
    };

    const QPointer<plot::PropertyPageAxis> page = openAxisPage(gui, window, QwtPlot::xBottom);
    ASSERT_TRUE(page && page->unitMode());
    ASSERT_EQ(page->unit(), "GHz");
    page->findChild<QCheckBox*>("checkBox_FixedScale")->setChecked(true);
    QLineEdit* minor = page->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StepMinor")->lineEdit();
    // A major step that numbers the axis, whatever is offered, so that only the minor step is judged.
    typeInto(page->findChild<widgets::TUnitLineEdit*>("tUnitLineEdit_StepMajor")->lineEdit(), "0.5", Qt::Key_Tab);
    const QString range = " on the axis from " + GHz(low) + " to " + GHz(high) + ".";
    struct Row {
        const char* typed;
        bool ok;  // Ok pressed after the entry
        QString told;
    };
    const Row rows[] = {
        {"0", false, "0 GHz is outside the limits: Minor step takes a number above 0.0 GHz."},
        {"1e-7", true, "A minor step of " + GHz(100) + " puts more than 10000 ticks" + range},
        {"9", true, "A minor step of " + GHz(9e9) + " puts no tick" + range},
    };
    QStringList seen, expected;
    for (const Row& row : rows) {
        expected << QString(row.typed) + " -> " + row.told + "; open; axis as it was";
        if (!page || !page->isVisible()) {  // a step taken closed the page
            seen << QString(row.typed) + " -> no page";
            continue;
        }
        typeInto(minor, row.typed, Qt::Key_Tab);
        if (row.ok)
            pressAxisPageOk(page);
        const bool open = page && page->isVisible();
        const bool asItWas = drawnTicks(window, QwtPlot::xBottom, QwtScaleDiv::MinorTick) == ticksBefore;
        seen << QString(row.typed) + " -> " + (open ? axisPageRefusal(page) + "; open" : QString("; closed")) +
                    "; axis " + (asItWas ? "as it was" : "changed");
    }
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
    ASSERT_TRUE(page && page->isVisible());

    typeInto(minor, "0.25", Qt::Key_Tab);
    pressAxisPageOk(page);
    ASSERT_FALSE(page && page->isVisible()) << axisPageRefusal(page).toStdString();
    const QStringList quarters = seriesOnAxis(low, high, 0, 0.25e9);
    EXPECT_EQ(drawnTicks(window, QwtPlot::xBottom, QwtScaleDiv::MinorTick).join(" ").toStdString(),
              quarters.join(" ").toStdString());

    const QString file = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean());
    gui.openProject(file);
    settle();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);
    EXPECT_EQ(drawnTicks(window, QwtPlot::xBottom, QwtScaleDiv::MinorTick).join(" ").toStdString(),
              quarters.join(" ").toStdString());
    plot::PropertyPageAxis* reopened = openAxisPage(gui, window, QwtPlot::xBottom);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(axisFieldText(reopened, "tUnitLineEdit_StepMinor").toStdString(), "0.25 GHz");
    reopened->reject();
    settle();
}

// The coordinates under the mouse read in the units of the axes, in a window opened again with its
// project as in the window first drawn: the same point of the curve reads the same text.
TEST_F(PlotWindowRules, TheReadOutUnderTheMouseKeepsItsUnitsInAReopenedWindow)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QModelIndex returnLoss = firstRow(tree(gui).model(), {}, "Return_Loss");
    ASSERT_TRUE(returnLoss.isValid()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss, "Plot selected return loss"));
    // The read-out at the curve's middle sample, the mouse moved there as a person moves it; the
    // window as drawn then is kept.
    std::vector<QImage> drawn;
    const auto readOut = [&](const QString& shot) {
        const QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
        plot::PlotWidget* window = subs.size() == 1 ? dynamic_cast<plot::PlotWidget*>(subs.first()->widget()) : nullptr;
        QwtPlotCurve* curve = nullptr;
        for (QwtPlotItem* item : window ? window->itemList() : QwtPlotItemList())
            if (!curve)
                curve = dynamic_cast<QwtPlotCurve*>(item);
        if (!curve || curve->dataSize() < 3)
            return QString("no window with a curve");
        const QPointF sample = curve->sample(curve->dataSize() / 2);
        const QPoint on(qRound(window->canvasMap(curve->xAxis()).transform(sample.x())),
                        qRound(window->canvasMap(curve->yAxis()).transform(sample.y())));
        QTest::mouseMove(window->canvas(), on);
        QEvent enter(QEvent::Enter);  // the picker draws its read-out for a mouse inside the canvas
        QApplication::sendEvent(window->canvas(), &enter);
        sendMouse(window->canvas(), QEvent::MouseMove, on);
        settle();
        QDir().mkpath(SCREENSHOT_DIR);
        drawn.push_back(window->grab().toImage().convertToFormat(QImage::Format_ARGB32));
        drawn.back().save(QString(SCREENSHOT_DIR) + "/" + shot);
        const QPointF at(window->canvasMap(curve->xAxis()).invTransform(on.x()),
                         window->canvasMap(curve->yAxis()).invTransform(on.y()));
        kavro::Unit x("GHz", 0), y("dB", 0);
        x.setValue(at.x());
        y.setValue(at.y());
        return window->picker()->trackerString(at) + " (at " + x.toString() + ", " + y.toString() + ")";
    };
    const QString first = readOut("plot_readout_first.png");
    EXPECT_TRUE(QRegularExpression("^(\\S+) GHz, (\\S+) dB \\(at \\1 GHz, \\2 dB\\)$").match(first).hasMatch())
        << first.toStdString();

    const QString file = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean());
    gui.openProject(file);
    settle();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    EXPECT_EQ(readOut("plot_readout_reopened.png").toStdString(), first.toStdString());
    // Drawn alike, the read-out beside the mouse included.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the reopened window is drawn otherwise; see the two pictures";
}

// The manual's sample of an exported curve is what the program writes for the example's return
// loss: Export in the dialog of the canvas menu's "View and export curve data...", the header and
// label lines whole (the date as a date), the number of samples, and each sample's two numbers
// (the return loss positive, as the plot draws it) to the manual's four digits.
TEST_F(PlotWindowRules, TheManualsDataExportSampleIsWhatTheExampleExports)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    const QModelIndex returnLoss = firstRow(tree(gui).model(), {}, "Return_Loss");
    ASSERT_TRUE(returnLoss.isValid()) << "the run has no return loss";
    ASSERT_NO_FATAL_FAILURE(plotFromMenu(gui, returnLoss, "Plot selected return loss"));
    const QList<QMdiSubWindow*> subs = tree(gui).analysisViewer()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = dynamic_cast<plot::PlotWidget*>(subs.first()->widget());
    ASSERT_TRUE(window);

    QTemporaryDir dir;
    const QString file = dir.filePath("sample.dat");
    const plot::plotexport::SaveNameAsker asker = plot::PlotDataExporter::saveNameAsker();
    plot::PlotDataExporter::saveNameAsker() = [&](const QString&, const QString&, const QString&, const QString&) {
        return file;
    };
    QWidget* canvas = window->canvas();
    mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, QPoint(canvas->width() - 3, 3));
    QAction* exportAll = popupEntry("View and export curve data...");
    ASSERT_TRUE(exportAll);
    exportAll->trigger();
    settle();
    plot::PlotDataExporter* exporter = nullptr;
    for (plot::PlotDataExporter* d : window->findChildren<plot::PlotDataExporter*>())
        if (d->isVisible())
            exporter = d;
    ASSERT_TRUE(exporter) << "no data export dialog";
    const QPointer<plot::PlotDataExporter> dialog = exporter;  // a successful export may close it
    exporter->findChild<QPushButton*>("pushButton_Export")->click();
    settle();
    if (dialog)
        dialog->close();
    settle();
    plot::PlotDataExporter::saveNameAsker() = asker;
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
    const QStringList exported = QString::fromUtf8(written.readAll()).split('\n');

    QFile manual(QString(ZORAL_SOURCE_DIR) + "/docs/result_data.ms");
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    const int from = text.indexOf(".Cs text\n", text.indexOf("The text looks like this:"));
    ASSERT_GE(from, 0) << "no sample in the manual";
    const int to = text.indexOf("\n.Ce", from);
    const QStringList sample = text.mid(from + 9, to - from - 9).split('\n');

    // Each line as the comparison reads it: a date as "<date>", a sample's numbers as "<x>, <y>"
    // and kept aside, to be compared to the manual's four digits.
    const QRegularExpression date("^# \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$");
    const QRegularExpression sampleLine("^(-?[0-9.]+E[-+][0-9]+), (-?[0-9.]+E[-+][0-9]+)$");
    const auto read = [&](const QStringList& lines, std::vector<double>& numbers) {
        QStringList out;
        for (const QString& line : lines) {
            if (date.match(line).hasMatch()) {
                out << "# <date>";
            } else if (const QRegularExpressionMatch m = sampleLine.match(line); m.hasMatch()) {
                out << "<x>, <y>";
                numbers.push_back(m.captured(1).toDouble());
                numbers.push_back(m.captured(2).toDouble());
            } else {
                out << line;
            }
        }
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out.join("\n").toStdString();
    };
    std::vector<double> shownNumbers, exportedNumbers;
    EXPECT_EQ(read(sample, shownNumbers), read(exported, exportedNumbers)) << "exported:\n"
                                                                           << exported.join("\n").toStdString();
    ASSERT_EQ(shownNumbers.size(), exportedNumbers.size());
    for (std::size_t i = 0; i < shownNumbers.size(); ++i)
        EXPECT_NEAR(shownNumbers[i], exportedNumbers[i], 5e-4 * std::fabs(exportedNumbers[i]))
            << "number " << i << "; exported:\n"
            << exported.join("\n").toStdString();
}

// The number fields of a plot window's dialogs keep the whole entry: the canvas menu's Save Bitmap
// Width and Export SVG Resolution (DPI) and the curve page's line width each refuse an entry they
// cannot hold (a decimal comma, a number past their range or past 32 bits, one a double holds only
// with lost digits, letters, nothing, more decimals than the field keeps) in a warning box with the
// field's name and limits, keep their value, and take a good one.
TEST_F(PlotWindowRules, ThePlotDialogsNumberFieldsRefuseWhatTheyCannotHold)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0);
    struct Row {
        QString typed, told;
    };
    const auto told = [] {
        settle();
        QStringList texts;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            texts << m.text;
        gui_test::userMessages().clear();
        return texts.join(" | ");
    };
    QStringList seen, expected;
    const auto typeAll = [&](QAbstractSpinBox* box, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const QString before = box->text();
            app_test::typeInto(box, row.typed, Qt::Key_Tab);
            seen << row.typed + " -> " + told() + "; keeps " + box->text();
            expected << row.typed + " -> " + row.told + "; keeps " + (row.told.isEmpty() ? box->text() : before);
        }
    };
    const auto whole = [](const QString& field, const QString& takes, const QString& good) {
        const QString tail = QString(": %1 takes %2.").arg(field, takes);
        return std::vector<Row>{{"1,5", "\"1,5\" is not a number" + tail},
                                {"1e300", "1e300 is outside the limits" + tail},
                                {"1e-320", "\"1e-320\" is not a whole number" + tail},
                                {"2147483648", "2147483648 is outside the limits" + tail},
                                {"12abc", "\"12abc\" is not a number" + tail},
                                {"", "An empty entry is not a number" + tail},
                                {"-0", "-0 is outside the limits" + tail},
                                {good, ""}};
    };
    {
        ModalAnswers answers;
        answers.once<plot::SaveBitmap>([&](plot::SaveBitmap& d) {
            typeAll(d.findChild<QSpinBox*>("spinBoxWidth"), whole("Width", "a whole number from 100 to 8000", "900"));
            d.reject();
        });
        answers.once<plot::ExportSVG>([&](plot::ExportSVG& d) {
            typeAll(d.findChild<QSpinBox*>("spinBoxResolution"),
                    whole("Resolution (DPI)", "a whole number from 1 to 999999", "300"));
            d.reject();
        });
        for (const char* entry : {"Save Bitmap ...", "Export SVG ..."}) {
            mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
            QAction* a = popupEntry(entry);
            ASSERT_TRUE(a) << entry;
            a->trigger();
            settle();
        }
    }
    EXPECT_EQ(text(seen), text(expected));

    seen.clear();
    expected.clear();
    QwtLegendLabel* entry = firstLegendEntry(*window);
    ASSERT_TRUE(entry);
    mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, entry, entry->rect().center());
    plot::PropertyPageCurve* page = nullptr;
    for (auto* p : window->findChildren<plot::PropertyPageCurve*>())
        if (p->isVisible())
            page = p;
    ASSERT_TRUE(page) << "no curve page";
    const QString tail = ": Width (pixels) takes a number from 0.0 to 50.0";
    typeAll(page->findChild<QDoubleSpinBox*>("doubleSpinBox_Width"),
            {{"1,5", "\"1,5\" is not a number" + tail + "."},
             {"1e300", "1e300 is outside the limits" + tail + "."},
             {"1e-320", "1e-320 is too small a number to be held" + tail + "."},
             {"2147483648", "2147483648 is outside the limits" + tail + "."},
             {"12abc", "\"12abc\" is not a number" + tail + "."},
             {"", "An empty entry is not a number" + tail + "."},
             {"0.125", "0.125 has more decimals than the field keeps" + tail + " with at most 2 decimals."},
             {"2.5", ""}});
    EXPECT_EQ(text(seen), text(expected));
    page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    settle();
}

// A button of each dialog of a plot window and of a run's 3D window, pressed with the mouse as an
// entry of the dialog's field is refused, does nothing: the refusal is told with the field's name,
// the field shows and holds its value again, no file chooser or window opens and the dialog stays;
// a second press acts (the page closes, the export asks for its file).
TEST_F(PlotWindowRules, APressAsAnEntryIsRefusedDoesNothingInThePlotDialogs)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(showAnalysedResults(gui));
    plot::PlotWidget* window = openPatternWindow(gui);
    ASSERT_TRUE(window);
    QWidget* canvas = window->canvas();
    QPoint beside(-1, -1);
    for (int y = 5; y < canvas->height() && beside.x() < 0; y += 10)
        for (int x = 5; x < canvas->width() && beside.x() < 0; x += 10)
            if (!window->curveAt({x, y}))
                beside = {x, y};
    ASSERT_GE(beside.x(), 0);
    const auto canvasEntry = [&](const char* text) {
        return [&, text] {
            mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, canvas, beside);
            if (QAction* a = popupEntry(text))
                a->trigger();
        };
    };
    const auto legendEntry = [&](bool menu) {
        return [&, menu] {
            QwtLegendLabel* entry = firstLegendEntry(*window);
            if (!entry)
                return;
            if (!menu) {
                mouse(gui, QEvent::MouseButtonDblClick, Qt::LeftButton, entry, entry->rect().center());
            } else {
                mouse(gui, QEvent::MouseButtonPress, Qt::RightButton, entry, entry->rect().center());
                if (QAction* a = popupEntry("Legend Properties"))
                    a->trigger();
            }
        };
    };
    const auto shownPage = [window](const char* className) {
        return [window, className]() -> QWidget* {
            for (QWidget* w : window->findChildren<QWidget*>())
                if (w->inherits(className) && w->isVisible())
                    return w;
            return nullptr;
        };
    };
    struct Row {
        const char* what;
        std::function<void()> open;
        const char* className;            // a modal dialog
        std::function<QWidget*()> shown;  // else the window that stays open
        const char *field, *typed, *button;
        QString told;  // how the refusal begins
    };
    const Row rows[] = {
        {"Save Bitmap's Save", canvasEntry("Save Bitmap ..."), "zoral::plot::SaveBitmap", nullptr, "spinBoxWidth",
         "9000", "Save", "9000 is outside the limits: Width takes "},
        {"Save Bitmap's preview's Show All", canvasEntry("Save Bitmap ..."), "zoral::plot::SaveBitmap", nullptr,
         "doubleSpinBox_Zoom", "600", "pushButton_ShowAll", "600 is outside the limits: Zoom takes "},
        {"the data export's Export", canvasEntry("View and export curve data..."), "",
         []() -> QWidget* {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->inherits("zoral::plot::PlotDataExporter") && w->isVisible())
                     return w;
             return nullptr;
         },
         "spinBox_Digits", "16", "pushButton_Export", "16 is outside the limits: "},
        {"the canvas page's OK", canvasEntry("Canvas Properties"), "", shownPage("zoral::plot::PropertyPageCanvas"),
         "doubleSpinBox_Width_Major", "300", "OK", "300 is outside the limits: Width (pixels) takes "},
        {"the curve page's OK", legendEntry(false), "", shownPage("zoral::plot::PropertyPageCurve"),
         "doubleSpinBox_Width", "60", "OK", "60 is outside the limits: Width (pixels) takes "},
        {"the legend page's OK", legendEntry(true), "", shownPage("zoral::plot::PropertyPageLegend"),
         "doubleSpinBox_Ratio", "2", "OK", "2 is outside the limits: Size ratio (fraction) takes "},
        {"the surface currents' Export",
         [&] { pickFromTree(tree(gui), "Surface_Currents", "frequency", "Plot surface currents"); }, "",
         [&]() -> QWidget* {
             for (QWidget* w : tree(gui).analysisViewer()->findChildren<QWidget*>())
                 if (w->inherits("zoral::analysis::CurrentPlotDialog") && w->isVisible())
                     return w;
             return nullptr;
         },
         "spinBox_width", "30000", "pushButtonExport", "30000 is outside the limits: Width takes "},
    };
    QStringList seen, expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        user.questions.clear();
        const bool opened = inOpenedWindow(row.open, row.className, row.shown, [&](QWidget& opened) {
            const QPointer<QWidget> dialog(&opened);
            auto* field = dialog->findChild<QWidget*>(row.field);
            QAbstractButton* button = dialog->findChild<QAbstractButton*>(row.button);
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (!button && b->text().remove('&') == row.button)
                    button = b;
            ASSERT_TRUE(field && field->isVisible() && button) << row.field << " " << row.button;
            const QPointer<QAbstractButton> pressed(button);
            const TwoPresses p = pressTwiceAfterRefusal(
                opened, field, row.typed,
                [pressed] {
                    if (pressed)
                        QTest::mouseClick(pressed, Qt::LeftButton);
                },
                user, nullptr);
            seen << QString(row.what) + ": " + (p.told.startsWith(row.told) ? row.told : p.told) + "; first press " +
                        (p.afterFirst == p.before ? "held" : "acted: " + p.afterFirst + " / " + p.before) +
                        "; second press " + (p.afterSecond == p.afterFirst ? "held" : "acted");
            expected << QString(row.what) + ": " + row.told + "; first press held; second press acted";
            if (dialog && dialog->isVisible() && !row.className[0])
                dialog->close();
        });
        ASSERT_TRUE(opened) << row.what;
    }
    EXPECT_EQ(joined(seen), joined(expected));
}
