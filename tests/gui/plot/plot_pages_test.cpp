// plot_pages_test.cpp — what the user does to a plot window: picking and selecting curves, the
// context menus and keys, the curve, legend, title, axis and canvas pages with their undo
// commands, and the icons the menus show.
#include <gtest/gtest.h>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text_label.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <cmath>

#include "FixedScaleEngine.h"
#include "PlotChoosers.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotViewer.h"
#include "PlotWidget.h"
#include "PropertyPageAxis.h"
#include "PropertyPageCanvas.h"
#include "PropertyPageCurve.h"
#include "PropertyPageLegend.h"
#include "UnitScaleDraw.h"
#include "ValueLineEdits.h"
#include "plot_test_support.h"

using namespace zoral::widgets;
using namespace zoral::plot;

namespace {

// A shown window in a window area, its commands on a project undo stack.
class Window : public ::testing::Test {
protected:
    // The order matters: the handler gets the undo stack before the window is built with that
    // handler, and the window is configured before the viewer takes it. The two numbers of each
    // axis are its minor and major step in base units, so 0.5e9 and 1e9 on the frequency axis mean
    // 0.5 and 1 GHz.
    void SetUp() override
    {
        handler.setUndoStack(&stack);
        window = new PlotWidget(&handler);
        PlotSetup setup;
        setup.type = "ReturnLoss";
        setup.title = "Return loss";
        setup.axes[QwtPlot::xBottom] = {"Frequency", "GHz", 0.5e9, 1e9};
        setup.axes[QwtPlot::yLeft] = {"Return Loss", "dB", 5, 10};
        window->configure(setup);
        viewer.addPlotWindow(window, PlotViewer::PlotWindow);
        viewer.resize(900, 600);
        viewer.show();
        viewer.activeSubWindow()->resize(860, 560);
        // The layout has to settle before a test converts plot values to pixels, because the
        // canvas size decides where a curve lies.
        QApplication::processEvents();
        // The message list and the clipboard are shared by all tests in the process. Curves left
        // on the clipboard by an earlier test would enable Paste where it is expected to be
        // disabled.
        plot_test::messages().clear();
        QApplication::clipboard()->clear();
    }

    // A straight curve from (x0, y0) to (x1, y1) in 11 points, drawn on fixed axes.
    PlotCurve* addLine(double x0, double y0, double x1, double y1, const QColor& colour)
    {
        QVector<double> xs, ys;
        // Both ends are included, so 10e9 to 20e9 gives a point at each whole 1e9, and index 5 is
        // 15e9. Nothing is replotted here; tests attach their curves first and then call
        // fixAxes().
        for (int i = 0; i <= 10; ++i) {
            xs << x0 + (x1 - x0) * i / 10;
            ys << y0 + (y1 - y0) * i / 10;
        }
        auto* c = new PlotCurve;
        c->setSamples(xs, ys);
        c->setCurveColor(colour);
        c->attach(window);
        return c;
    }

    // Fixed scales keep the pixel positions independent of the curves' data. The replot puts the
    // new scales into the canvas maps, which pixel() reads, so this has to run before any call of
    // pixel().
    void fixAxes()
    {
        window->setAxisScale(QwtPlot::xBottom, 10e9, 20e9);
        window->setAxisScale(QwtPlot::yLeft, -10, 10);
        window->replot();
        QApplication::processEvents();
    }

    // Gives canvas coordinates for the scales in force at the moment of the call. Rounding can
    // move the point by half a pixel in each direction, so a test of an exact pixel limit must
    // start from the unrounded transform instead.
    QPoint pixel(double x, double y) const
    {
        return QPoint(qRound(window->canvasMap(QwtPlot::xBottom).transform(x)),
                      qRound(window->canvasMap(QwtPlot::yLeft).transform(y)));
    }

    // A press on the canvas, sent straight to it: never taken for a double click.
    void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& at)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, window->canvas()->mapToGlobal(at), button, button, modifiers);
        // sendEvent() returns after the canvas has handled the press, so the selection or the menu
        // can be checked on the next line. No release follows.
        QApplication::sendEvent(window->canvas(), &e);
    }

    // Separators become "--", so one list comparison covers the entries, their order and their
    // grouping. The result belongs to the latest right press, which fills the menu.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction* a : window->contextMenu()->actions())
            texts << (a->isSeparator() ? QString("--") : a->text());
        return texts;
    }

    template <class Page>
    Page* openPage()
    {
        QApplication::processEvents();
        return window->findChild<Page*>();
    }

    // The page must have a button box with the object name "buttonBox" that holds an OK button.
    // click() runs the connected slots before it returns, so the command is already on the stack
    // when the caller goes on.
    static void ok(QDialog* page)
    {
        page->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }

    // Members are destroyed in reverse order: the handler goes first, then the viewer it points
    // to, and last the stack it was given. Keep this order when adding members.
    QUndoStack stack;
    PlotViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    // Set in SetUp() and then handed to the viewer; the fixture does not delete it itself. It is
    // invalid once the viewer has closed its windows.
    PlotWidget* window = nullptr;
};

TEST_F(Window, LeftPressPicksTheCurveWithinTenPixels)
{
    PlotCurve* flat = addLine(10e9, 0, 20e9, 0, Qt::black);
    PlotCurve* slope = addLine(10e9, -10, 20e9, 10, Qt::red);
    fixAxes();
    // Left unrounded, because the next presses test the limit of ten pixels to within a single
    // pixel.
    const double lineY = window->canvasMap(QwtPlot::yLeft).transform(0);
    const int x = pixel(11e9, 0).x();                                            // away from the sloped line
    // With lineY at 240.3, for instance, the presses land at 250 and 251, which are 9.7 and 10.7
    // pixels below the line. If lineY is a whole number the distances are exactly 9 and 10, so a
    // distance of exactly 10 must already count as a miss.
    const int y9 = int(std::ceil(lineY)) + 9, y10 = int(std::ceil(lineY)) + 10;  // 9.x and 10.x pixels away

    press(Qt::LeftButton, Qt::NoModifier, QPoint(x, y9));
    EXPECT_EQ(window->selection(), QList<PlotCurve*>({flat}));
    EXPECT_TRUE(flat->isDashed());
    // A plain press that hits no curve clears the selection, and the dashes that mark a selected
    // curve must go with it.
    press(Qt::LeftButton, Qt::NoModifier, QPoint(x, y10));
    EXPECT_TRUE(window->selection().isEmpty());
    EXPECT_FALSE(flat->isDashed());

    // Ctrl adds and removes, Ctrl beside every curve keeps the selection.
    press(Qt::LeftButton, Qt::NoModifier, pixel(11e9, 0));
    // The sloped line runs from -10 to 10, so at 18e9 it is at -10 + 20 * 0.8 = 6 and the press is
    // right on it. The selection keeps the order of picking, flat before slope.
    press(Qt::LeftButton, Qt::ControlModifier, pixel(18e9, 6));
    EXPECT_EQ(window->selection(), QList<PlotCurve*>({flat, slope}));
    // At 19e9 the sloped line is at 8 and the flat one at 0, so a press at -8 is far from both.
    press(Qt::LeftButton, Qt::ControlModifier, pixel(19e9, -8));
    EXPECT_EQ(window->selection().size(), 2);
    press(Qt::LeftButton, Qt::ControlModifier, pixel(11e9, 0));
    EXPECT_EQ(window->selection(), QList<PlotCurve*>({slope}));
    EXPECT_FALSE(flat->isDashed());

    // A hidden curve cannot be picked.
    slope->setVisible(false);
    // Only slope was selected, and the press is on its line. Since it is hidden the press counts
    // as a miss, and without Ctrl a miss empties the selection.
    press(Qt::LeftButton, Qt::NoModifier, pixel(18e9, 6));
    EXPECT_TRUE(window->selection().isEmpty());

    // The distance to a segment is the perpendicular one: a press 6 pixels off the sloped
    // line's middle, across it.
    int index = -1;
    // Starts far above any distance in pixels, so the value near 6 expected below can only have
    // been written by the call.
    double d = 1e11;
    const QPoint mid = pixel(15e9, 0);
    const QPointF a = pixel(10e9, -10), b = pixel(20e9, 10);
    // Turns the direction (dx, dy) of the line into (-dy, dx) and divides by its length, which
    // gives a vector one pixel long across the line: (3, 4) would become (-0.8, 0.6). The
    // tolerance of 0.8 below covers the rounding of the points to whole pixels.
    const QPointF normal = QPointF(-(b - a).y(), (b - a).x()) / std::hypot((b - a).x(), (b - a).y());
    index = window->closestPoint(*slope, (QPointF(mid) + 6 * normal).toPoint(), 10, d);
    EXPECT_NEAR(d, 6, 0.8);
    EXPECT_EQ(index, 5);  // the point under the press

    // Of two curves equally near, the earlier one wins.
    addLine(10e9, 0, 20e9, 0, Qt::blue);
    window->replot();
    press(Qt::LeftButton, Qt::NoModifier, QPoint(x, y9));
    EXPECT_EQ(window->selection(), QList<PlotCurve*>({flat}));
}

TEST_F(Window, ContextMenusHoldTheirEntriesAndPasteFollowsTheClipboard)
{
    PlotCurve* flat = addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    // The flat curve is at 0, so a press at 7 hits no curve and the canvas menu appears. The call
    // must return with the menu filled instead of waiting for a choice, or the test would hang
    // here.
    press(Qt::RightButton, Qt::NoModifier, pixel(12e9, 7));
    EXPECT_EQ(menuTexts(), QStringList({"Canvas Properties", "--", "Paste", "Show all", "--",
                                        "View and export curve data...", "Quick view data for curve(s)...", "--",
                                        "Print plot ...", "Save Bitmap ...", "Export SVG ..."}));
    EXPECT_FALSE(window->action("Paste")->isEnabled());
    window->contextMenu()->hide();

    // This press is on the curve. It brings up the curve menu and also selects the curve, so that
    // the entries have something to work on.
    press(Qt::RightButton, Qt::NoModifier, pixel(12e9, 0));
    EXPECT_EQ(menuTexts(),
              QStringList({"Properties", "Hide", "Show all", "--", "View and export selected curve(s)...",
                           "Quick view data for curve(s)...", "--", "Cut", "Copy", "Paste", "--", "Delete"}));
    EXPECT_EQ(window->selection(), QList<PlotCurve*>({flat}));
    window->contextMenu()->hide();

    window->action_curves_Copy();  // not a step on the undo stack
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(PlotHandler::clipboardHasCurves());
    EXPECT_TRUE(flat->isDashed());  // the selection stays marked
    // The same spot as the first press: the selection is dropped again, but Paste is now enabled
    // because the clipboard holds curves.
    press(Qt::RightButton, Qt::NoModifier, pixel(12e9, 7));
    EXPECT_TRUE(window->action("Paste")->isEnabled());
    EXPECT_TRUE(window->selection().isEmpty());
    window->contextMenu()->hide();

    // Axis, title and legend menus.
    QTest::mousePress(window->axisWidget(QwtPlot::yLeft), Qt::RightButton);
    EXPECT_EQ(menuTexts(), QStringList({"Axis Properties"}));
    window->contextMenu()->hide();
    QTest::mousePress(window->titleLabel(), Qt::RightButton);
    EXPECT_EQ(menuTexts(), QStringList({"Title Properties"}));
    window->contextMenu()->hide();
    // The legend label is looked up below by the curve's item info. The title is set and the
    // legend updated first, and the events are processed so that the label is laid out before it
    // is pressed.
    flat->setTitle("Reflection");
    window->updateLegend();
    QApplication::processEvents();
    QWidget* label = window->legendWidget()->legendWidget(window->itemToInfo(flat));
    ASSERT_NE(label, nullptr);
    QTest::mousePress(label, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(window->legendHitCurve(), flat);
    // The first entry carries the curve's title, so its text depends on which label was pressed.
    EXPECT_EQ(menuTexts(), QStringList({"Properties for Reflection", "--", "Legend Properties", "--", "Show all"}));
    window->contextMenu()->hide();
    // A point outside the legend lies on no label. The curve remembered from the previous press
    // must be forgotten, or a later legend action would work on it.
    window->hitLegend(QPoint(-5, -5));
    EXPECT_EQ(window->legendHitCurve(), nullptr);

    // Every action shows an icon of ours.
    for (const char* text :
         {"Properties", "Hide", "Show all", "Cut", "Copy", "Paste", "Delete", "Canvas Properties", "Print plot ...",
          "Save Bitmap ...", "Export SVG ...", "Axis Properties", "Title Properties", "Legend Properties"})
        EXPECT_FALSE(window->action(text)->icon().pixmap(16, 16).isNull()) << text;
    // These pictures are loaded by resource path and not through an action. QPixmap gives a null
    // pixmap for a path that does not exist and raises no error, so a missing or renamed resource
    // has to be looked for like this.
    for (const char* name : {"plot-standard", "windows-cascade", "windows-tile", "windows-delete",
                             "windows-minimizeAll", "windows-maximizeAll", "linetype-none", "linetype-solid",
                             "linetype-dash", "linetype-dot", "linetype-dashdot", "linetype-dashdotdot"})
        EXPECT_FALSE(QPixmap(QString(":/plotIcons/Resources/%1.png").arg(name)).isNull()) << name;
}

TEST_F(Window, MenusAndDoubleClicksOpenThePages)
{
    addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    // Sends the double click alone, without the press that comes before it when a user clicks. The
    // selection therefore stays as the test left it, which the check with nothing selected needs.
    const auto doubleClick = [](QWidget* target, const QPoint& at) {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    // The press makes the window remember the left axis, and the action then opens the page for
    // that axis. Hiding the menu does not lose it.
    QTest::mousePress(window->axisWidget(QwtPlot::yLeft), Qt::RightButton);
    window->contextMenu()->hide();
    window->action("Axis Properties")->trigger();
    auto* axisPage = window->findChild<PropertyPageAxis*>();
    ASSERT_NE(axisPage, nullptr);
    // The label field holds the title without its unit; the axis itself shows "Return Loss [dB]".
    EXPECT_EQ(axisPage->findChild<QLineEdit*>("lineEdit_Label")->text(), "Return Loss");
    EXPECT_EQ(axisPage->unit(), "dB");
    // The page is a child of the window and would be found again below, so it is deleted before
    // checking that no second page opens.
    delete axisPage;
    window->action("Axis Properties")->trigger();  // the axis was forgotten when its page opened
    EXPECT_EQ(window->findChild<PropertyPageAxis*>(), nullptr);

    doubleClick(window->canvas(), pixel(12e9, 5));  // nothing selected: no page
    EXPECT_EQ(window->findChild<PropertyPageCurve*>(), nullptr);
    press(Qt::LeftButton, Qt::NoModifier, pixel(12e9, 0));
    doubleClick(window->canvas(), pixel(12e9, 0));
    EXPECT_NE(window->findChild<PropertyPageCurve*>(), nullptr);
    doubleClick(window->titleLabel(), QPoint(5, 5));
    EXPECT_NE(window->findChild<PropertyPageTitle*>(), nullptr);
    // A double click names its axis directly and needs no remembered one. The first axis page is
    // gone, so the page found here must be the new one, and "GHz" shows that it belongs to the
    // bottom axis.
    doubleClick(window->axisWidget(QwtPlot::xBottom), QPoint(5, 5));
    ASSERT_NE(window->findChild<PropertyPageAxis*>(), nullptr);
    EXPECT_EQ(window->findChild<PropertyPageAxis*>()->unit(), "GHz");
    window->action("Canvas Properties")->trigger();
    EXPECT_NE(window->findChild<PropertyPageCanvas*>(), nullptr);
    window->action("Legend Properties")->trigger();
    EXPECT_NE(window->findChild<PropertyPageLegend*>(), nullptr);
}

TEST_F(Window, KeysRunTheCommandsOnlyWithCtrlAlone)
{
    PlotCurve* flat = addLine(10e9, 0, 20e9, 0, Qt::black);
    addLine(10e9, -10, 20e9, 10, Qt::red);
    fixAxes();
    press(Qt::LeftButton, Qt::NoModifier, pixel(11e9, 0));
    // Delete works without a modifier, unlike the letter keys tested below.
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(stack.undoText(), "delete curve(s)");
    EXPECT_EQ(window->curves().size(), 1);
    // Ctrl+Shift+Z must not count as undo, so the deleted curve stays away.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->curves().size(), 1);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->curves().size(), 2);
    // Undo brings back the same curve object and not a copy. The delete command therefore has to
    // keep the curve alive while it is off the plot, since later steps and the selection refer to
    // it by pointer.
    EXPECT_TRUE(window->curves().contains(flat));
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->curves().size(), 1);
    // Takes the deletion back once more, so that both curves are present for the count after the
    // paste.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);

    // Ctrl+V with an empty clipboard is still a step that adds nothing.
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(stack.undoText(), "paste curve(s)");
    EXPECT_EQ(window->curves().size(), 2);

    // Hide and Show all.
    press(Qt::LeftButton, Qt::NoModifier, pixel(11e9, 0));
    // Hiding also takes the curve out of the selection, so no invisible curve stays selected for
    // the next command.
    window->action_curves_Hide();
    EXPECT_FALSE(flat->isVisible());
    EXPECT_TRUE(window->selection().isEmpty());
    // The selection is empty at this point, so Show all cannot depend on it.
    window->action_curves_ShowAll();
    EXPECT_TRUE(flat->isVisible());
}

TEST_F(Window, CurvePageChangesOnlyWhatWasTouched)
{
    PlotCurve* a = addLine(10e9, 0, 20e9, 0, Qt::black);
    PlotCurve* b = addLine(10e9, -10, 20e9, 10, Qt::red);
    PlotCurve* c = addLine(10e9, 5, 20e9, 5, Qt::blue);
    // The three curves differ in symbol, pen and style on purpose. The page shows the values of
    // the first one, and whatever the user does not touch must not be copied from it to b and c.
    a->setPlainSymbol(QwtSymbol::Rect, 7);
    b->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::yellow), QPen(Qt::green), QSize(9, 9)));
    QPen wide = b->pen();
    wide.setWidthF(3.5);
    wide.setStyle(Qt::DashLine);
    b->setPen(wide);
    c->setStyle(QwtPlotCurve::Steps);
    c->setCurveAttribute(QwtPlotCurve::Inverted, true);
    fixAxes();

    PropertyPageCurve page(window, {a, b, c});
    // With several curves there is no single title to edit. The label shows a sample text and the
    // field the font family, and text typed into the field is not used.
    EXPECT_EQ(page.findChild<QLabel*>("label_Title")->text(), "Font example");
    EXPECT_EQ(page.findChild<QLineEdit*>("lineEdit_Title")->text(), a->title().font().family());
    // The list begins with the entry for no symbol, whose style value is -1, so an entry's index
    // is the style plus one. Rect has the value 1 and is found at index 2.
    EXPECT_EQ(page.findChild<QComboBox*>("comboBox_Type")->currentIndex(), QwtSymbol::Rect + 1);
    EXPECT_EQ(page.windowTitle(), "Curve Properties ");
    // Filling the fields in the constructor must not count as a change, otherwise OK would write
    // the first curve's values to all the others.
    for (int m = 0; m < PropertyPageCurve::MarkCount; ++m)
        EXPECT_FALSE(page.marked(PropertyPageCurve::Mark(m)));
    // The chooser is a replaceable function, so the test can answer without opening a dialog. It
    // is global and stays replaced until it is reset at the end of the test.
    plotchooser::color() = [](const QColor&, QWidget*) { return QColor(10, 200, 30); };
    QTest::mouseClick(page.findChild<QLabel*>("label_CurveColor"), Qt::LeftButton);
    // The label shows the chosen colour in hex: 10 is 0a, 200 is c8 and 30 is 1e.
    EXPECT_EQ(page.findChild<QLabel*>("label_CurveColor")->text(), "#0ac81e");
    QTest::keyClicks(page.findChild<QLineEdit*>("lineEdit_Title"), "ignored");
    ok(&page);
    EXPECT_EQ(stack.undoText(), "change curve properties");
    // The colour reaches all three curves. The symbol type was not touched, yet it is applied as
    // well: b changes from an ellipse to the rectangle shown for a.
    for (PlotCurve* curve : {a, b, c}) {
        EXPECT_EQ(curve->pen().color(), QColor(10, 200, 30));
        EXPECT_EQ(curve->symbol()->style(), QwtSymbol::Rect);  // the type shown on the page
    }
    EXPECT_DOUBLE_EQ(b->pen().widthF(), 3.5);
    EXPECT_EQ(b->pen().style(), Qt::DashLine);
    EXPECT_EQ(b->symbol()->brush().color(), QColor(Qt::yellow));  // its own brush, pen and size
    EXPECT_EQ(b->symbol()->size(), QSize(9, 9));
    EXPECT_EQ(c->style(), QwtPlotCurve::Steps);
    EXPECT_TRUE(c->testCurveAttribute(QwtPlotCurve::Inverted));
    EXPECT_NE(b->title().text(), "ignored");

    stack.undo();
    // One undo gives each curve its own former colour back, so the command has to store a separate
    // look for every curve.
    EXPECT_EQ(a->pen().color(), QColor(Qt::black));
    EXPECT_EQ(b->pen().color(), QColor(Qt::red));
    EXPECT_EQ(b->symbol()->style(), QwtSymbol::Ellipse);
    stack.redo();
    EXPECT_EQ(c->pen().color(), QColor(10, 200, 30));
    // Leaves the curves as they were before the first page, so that the next part starts with b
    // red and with its ellipse.
    stack.undo();

    // One curve: a new symbol type is a plain grey one; clearing the title keeps it.
    b->setTitle("Slope");
    PropertyPageCurve single(window, {b});
    auto* title = single.findChild<QLineEdit*>("lineEdit_Title");
    EXPECT_EQ(title->text(), "Slope");
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    single.findChild<QComboBox*>("comboBox_Type")->setCurrentIndex(QwtSymbol::Diamond + 1);
    single.findChild<QDoubleSpinBox*>("doubleSpinBox_Width")->setValue(2);
    // The style list is shifted by one like the symbol list: index 4 stands for style value 3,
    // which is Dots.
    single.findChild<QComboBox*>("comboBox_Style")->setCurrentIndex(4);
    ok(&single);
    EXPECT_EQ(b->title().text(), "Slope");
    EXPECT_EQ(b->symbol()->style(), QwtSymbol::Diamond);
    // The yellow brush and the green pen of the old ellipse are replaced by plain grey and black,
    // while its size of 9 by 9 is kept.
    EXPECT_EQ(b->symbol()->brush().color(), QColor(Qt::gray));
    EXPECT_EQ(b->symbol()->pen().color(), QColor(Qt::black));
    EXPECT_EQ(b->symbol()->size(), QSize(9, 9));
    EXPECT_DOUBLE_EQ(b->pen().widthF(), 2);
    EXPECT_EQ(b->style(), QwtPlotCurve::Dots);

    // A new title and undo.
    PropertyPageCurve rename(window, {b});
    // The cursor is behind the filled-in title, so the typed text is added to it and does not
    // replace it.
    QTest::keyClicks(rename.findChild<QLineEdit*>("lineEdit_Title"), " S11");
    ok(&rename);
    EXPECT_EQ(b->title().text(), "Slope S11");
    // Only the rename is undone. The step of the page before it stays applied.
    stack.undo();
    EXPECT_EQ(b->title().text(), "Slope");
    plotchooser::color() = nullptr;
}

TEST_F(Window, LegendAndTitlePagesAndTheirUndo)
{
    addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    PropertyPageLegend legend(window);
    auto* position = legend.findChild<QComboBox*>("comboBox_Position");
    EXPECT_EQ(position->currentText(), "Right");
    EXPECT_DOUBLE_EQ(legend.findChild<QDoubleSpinBox*>("doubleSpinBox_Ratio")->value(), 0.2);
    // The index is the same as the enum value of the legend position, so 3 selects the top.
    position->setCurrentIndex(3);
    legend.findChild<QDoubleSpinBox*>("doubleSpinBox_Ratio")->setValue(0.25);
    ok(&legend);
    EXPECT_EQ(stack.undoText(), "change plot legend properties");
    EXPECT_EQ(window->plotLayout()->legendPosition(), QwtPlot::TopLegend);
    EXPECT_DOUBLE_EQ(window->plotLayout()->legendRatio(), 0.25);
    // The legend is moved by the layout, so the events have to run before the geometry is
    // compared. Its lower edge must then be above the canvas.
    QApplication::processEvents();
    EXPECT_LT(window->legendWidget()->geometry().bottom(), window->canvas()->geometry().top());
    stack.undo();
    EXPECT_EQ(window->plotLayout()->legendPosition(), QwtPlot::RightLegend);
    EXPECT_DOUBLE_EQ(window->plotLayout()->legendRatio(), 0.2);

    // The spy is set up before the first title page, so it also counts the step of that page,
    // although the title stays the same.
    QSignalSpy titles(window, &PlotWidget::plotTitleChanging);
    PropertyPageTitle title(window);
    auto* field = title.findChild<QLineEdit*>("lineEdit_Title");
    EXPECT_EQ(field->text(), "Return loss");
    field->selectAll();
    // An emptied field keeps the old title. OK still pushes a step, which is the first of the
    // three signals counted below.
    QTest::keyClick(field, Qt::Key_Delete);
    ok(&title);
    EXPECT_EQ(window->title().text(), "Return loss");
    PropertyPageTitle retitle(window);
    QFont big = window->title().font();
    big.setPointSize(big.pointSize() + 6);
    // Stands in for the font dialog: it writes the chosen font and returns true for accepted. It
    // holds a reference to the local font big and must therefore be reset before the test ends.
    plotchooser::font() = [&](QFont& f, QWidget*) {
        f = big;
        return true;
    };
    retitle.findChild<QPushButton*>("button_Font")->click();
    QTest::keyClicks(retitle.findChild<QLineEdit*>("lineEdit_Title"), " of the horn");
    ok(&retitle);
    EXPECT_EQ(window->title().text(), "Return loss of the horn");
    EXPECT_EQ(window->titleLabel()->font(), big);
    EXPECT_EQ(stack.undoText(), "change plot title");
    stack.undo();
    EXPECT_EQ(window->title().text(), "Return loss");
    ASSERT_EQ(titles.size(), 3);  // two redos and one undo, each announced
    // The second argument of the signal is the old title and the third the new one, so the undo
    // reports "Return loss" as the new title.
    EXPECT_EQ(titles[1][1].toString(), "Return loss");
    EXPECT_EQ(titles[1][2].toString(), "Return loss of the horn");
    EXPECT_EQ(titles[2][2].toString(), "Return loss");
    plotchooser::font() = nullptr;
}

TEST_F(Window, AxisPageInUnitModeSwitchesTheUnitAndInverts)
{
    addLine(10e9, -8, 20e9, 4, Qt::black);
    fixAxes();
    PropertyPageAxis page(window, window->axisWidget(QwtPlot::xBottom), QwtPlot::xBottom);
    ASSERT_TRUE(page.unitMode());
    EXPECT_EQ(page.findChild<QLineEdit*>("lineEdit_Label")->text(), "Frequency");
    // The page is never shown, so isVisible() would be false for every field. isHidden() tells
    // whether this field itself was hidden.
    EXPECT_TRUE(page.findChild<QDoubleSpinBox*>("doubleSpinBox_Lower")->isHidden());
    auto* lower = page.findChild<TUnitLineEdit*>("tUnitLineEdit_Lower");
    auto* upper = page.findChild<TUnitLineEdit*>("tUnitLineEdit_Upper");
    // The fields hold their values in base units, here Hz. The GHz is only the unit they are shown
    // in.
    EXPECT_DOUBLE_EQ(lower->unit().value(), 10e9);
    EXPECT_DOUBLE_EQ(upper->unit().value(), 20e9);
    EXPECT_EQ(lower->currentUnit(), "GHz");
    EXPECT_TRUE(page.findChild<QCheckBox*>("checkBox_FixedScale")->isChecked());

    // A new minimum typed in MHz switches all five unit fields to MHz.
    lower->comboBox()->setCurrentText("MHz");
    lower->lineEdit()->setText("12000");
    lower->field_EditingFinished();
    EXPECT_EQ(page.unit(), "MHz");
    for (const char* name :
         {"tUnitLineEdit_Upper", "tUnitLineEdit_StepMinor", "tUnitLineEdit_StepMajor", "tUnitLineEdit_StartAt"})
        EXPECT_EQ(page.findChild<TUnitLineEdit*>(name)->currentUnit(), "MHz") << name;
    page.findChild<QCheckBox*>("checkBox_inverted")->setChecked(true);
    ok(&page);
    EXPECT_EQ(stack.undoText(), "change plot axis properties");
    EXPECT_EQ(window->axisTitle(QwtPlot::xBottom).text(), "Frequency [MHz]");
    // Inverting swaps the bounds, so the new minimum of 12e9 is found as the upper bound.
    const QwtScaleDiv& div = window->axisScaleDiv(QwtPlot::xBottom);
    EXPECT_DOUBLE_EQ(div.lowerBound(), 20e9);  // reversed: drawn from right to left
    EXPECT_DOUBLE_EQ(div.upperBound(), 12e9);
    EXPECT_TRUE(window->axisScaleEngine(QwtPlot::xBottom)->testAttribute(QwtScaleEngine::Inverted));
    EXPECT_DOUBLE_EQ(window->axisScaleDraw(QwtPlot::xBottom)->label(15e9).text().remove(',').toDouble(), 15000);

    // A new page has to undo the swap when it reads the axis: the smaller value appears as the
    // minimum, the inversion as a checked box, and the unit is taken off the title.
    PropertyPageAxis again(window, window->axisWidget(QwtPlot::xBottom), QwtPlot::xBottom);
    EXPECT_DOUBLE_EQ(again.findChild<TUnitLineEdit*>("tUnitLineEdit_Lower")->unit().value(), 12e9);
    EXPECT_TRUE(again.findChild<QCheckBox*>("checkBox_inverted")->isChecked());
    EXPECT_EQ(again.findChild<QLineEdit*>("lineEdit_Label")->text(), "Frequency");
    // Without the unit in the title and without fixed steps; undo brings both back.
    again.findChild<QCheckBox*>("checkBox_label")->setChecked(false);
    again.findChild<QCheckBox*>("checkBox_FixedScale")->setChecked(false);
    EXPECT_FALSE(again.findChild<QFrame*>("frame_FixedScale")->isEnabled());
    ok(&again);
    EXPECT_EQ(window->axisTitle(QwtPlot::xBottom).text(), "Frequency");
    // The pointer is used again after the undo. The commands therefore have to change the engine
    // in place, since QwtPlot deletes an engine when another one is set for the axis.
    auto* engine = static_cast<FixedScaleEngine*>(window->axisScaleEngine(QwtPlot::xBottom));
    EXPECT_FALSE(engine->useFixedStep());
    stack.undo();
    EXPECT_EQ(window->axisTitle(QwtPlot::xBottom).text(), "Frequency [MHz]");
    EXPECT_TRUE(engine->useFixedStep());
    EXPECT_DOUBLE_EQ(engine->stepMinor(), 0.5e9);
    // Takes back the first page as well: the unit is GHz again, the minimum 10e9 and the axis no
    // longer inverted.
    stack.undo();
    EXPECT_EQ(window->axisTitle(QwtPlot::xBottom).text(), "Frequency [GHz]");
    EXPECT_DOUBLE_EQ(window->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 10e9);
    EXPECT_FALSE(window->axisScaleEngine(QwtPlot::xBottom)->testAttribute(QwtScaleEngine::Inverted));
}

TEST_F(Window, AxisLimitsThatMeetAreMovedApartOnTheirOwnSide)
{
    // Plain mode: an axis without a unit. Positive limits move by a thousandth as before; negative
    // ones must not end up reversed (0.999 times -10 would lie above -10).
    window->setAxisScaleDraw(QwtPlot::yRight, new QwtScaleDraw);
    window->enableAxis(QwtPlot::yRight, true);
    // Each typed minimum is above the maximum. The limit 10 gives 10 - 0.01 = 9.99, and -10 gives
    // -10 - 0.01 = -10.01. A thousandth of 0 would leave the limits equal, so there the step is a
    // fixed 0.001, which gives -0.001.
    const struct {
        double low, high, typedLow, expectedLow;
    } cases[] = {{1, 10, 12, 9.99}, {-20, -10, -5, -10.01}, {-1, 0, 3, -0.001}};
    for (const auto& c : cases) {
        window->setAxisScale(QwtPlot::yRight, c.low, c.high);
        window->replot();
        PropertyPageAxis page(window, window->axisWidget(QwtPlot::yRight), QwtPlot::yRight);
        ASSERT_FALSE(page.unitMode());
        auto* lower = page.findChild<QDoubleSpinBox*>("doubleSpinBox_Lower");
        auto* upper = page.findChild<QDoubleSpinBox*>("doubleSpinBox_Upper");
        EXPECT_EQ(lower->value(), c.low);
        EXPECT_EQ(upper->value(), c.high);
        lower->setMaximum(1e12);  // as if typed beyond the box's current limit
        lower->setValue(c.typedLow);
        // setValue() does not emit editingFinished, so the slot that moves the limits apart is
        // called by hand.
        page.AxisIntervalMinimum_EditingFinished();
        EXPECT_NEAR(lower->value(), c.expectedLow, 1e-9) << c.high;
        EXPECT_LT(lower->value(), upper->value());
        ok(&page);
        const QwtScaleDiv& div = window->axisScaleDiv(QwtPlot::yRight);
        // The corrected limits must also reach the axis in ascending order, not only look right on
        // the page.
        EXPECT_LT(div.lowerBound(), div.upperBound()) << c.high;
    }
    // The maximum likewise.
    window->setAxisScale(QwtPlot::yRight, -20, -10);
    window->replot();
    PropertyPageAxis page(window, window->axisWidget(QwtPlot::yRight), QwtPlot::yRight);
    auto* upper = page.findChild<QDoubleSpinBox*>("doubleSpinBox_Upper");
    upper->setMinimum(-1e12);
    // -30 is below the minimum of -20, so the maximum moves to just above it: -20 + 0.02 = -19.98.
    upper->setValue(-30);
    page.AxisIntervalMaximum_EditingFinished();
    EXPECT_NEAR(upper->value(), -19.98, 1e-9);
}

TEST_F(Window, CanvasPageAppliesGridAndBackground)
{
    addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    QwtPlotGrid* grid = window->grid();
    QPen custom = grid->majorPen();
    // Setting a dash pattern gives the pen the custom dash style, which has no entry of its own in
    // the list. The page shows "No line" for it, and OK applies what is shown, so the major pen
    // ends up as NoPen.
    custom.setDashPattern({2, 5});
    grid->setMajorPen(custom);
    window->replot();

    PropertyPageCanvas page(window);
    EXPECT_EQ(page.windowTitle(), "Canvas properties");
    EXPECT_EQ(page.findChild<QComboBox*>("comboBox_LineType_Major")->currentText(), "No line");
    EXPECT_EQ(page.findChild<QComboBox*>("comboBox_LineType_Minor")->currentText(), "Dot line");
    EXPECT_TRUE(page.findChild<QRadioButton*>("radioButton_X_Lower")->isChecked());
    EXPECT_FALSE(page.findChild<QRadioButton*>("radioButton_X_Upper")->isEnabled());  // xTop is off
    EXPECT_EQ(page.findChild<QLabel*>("label_BackgroundColor")->text(), "#ffffff");
    plotchooser::color() = [](const QColor&, QWidget*) { return QColor(240, 240, 255); };
    QTest::mouseClick(page.findChild<QLabel*>("label_BackgroundColor"), Qt::LeftButton);
    // An invalid colour is how the chooser reports a cancelled dialog. The minor grid lines must
    // keep their grey, as checked below.
    plotchooser::color() = [](const QColor&, QWidget*) { return QColor(); };  // cancelled
    QTest::mouseClick(page.findChild<QLabel*>("label_CurveColor_Minor"), Qt::LeftButton);
    page.findChild<QCheckBox*>("checkBox_Vertical_Minor")->setChecked(false);
    page.findChild<QComboBox*>("comboBox_LineType_Minor")->setCurrentIndex(2);
    page.findChild<QDoubleSpinBox*>("doubleSpinBox_Width_Minor")->setValue(1.5);
    ok(&page);
    EXPECT_EQ(stack.undoText(), "change plot canvas properties");
    EXPECT_EQ(window->canvasBackground().color(), QColor(240, 240, 255));
    EXPECT_EQ(grid->majorPen().style(), Qt::NoPen);
    EXPECT_EQ(grid->minorPen().style(), Qt::DashLine);
    EXPECT_EQ(grid->minorPen().color(), QColor(Qt::gray));
    EXPECT_DOUBLE_EQ(grid->minorPen().widthF(), 1.5);
    // The box for vertical minor lines controls only the minor lines of the x axis. The other
    // three sets of lines stay on.
    EXPECT_FALSE(grid->xMinEnabled());
    EXPECT_TRUE(grid->yMinEnabled() && grid->xEnabled() && grid->yEnabled());
    // Background, pens and line switches were changed in one command, so a single undo brings all
    // of them back.
    stack.undo();
    EXPECT_EQ(window->canvasBackground().color(), QColor(Qt::white));
    EXPECT_EQ(grid->minorPen().style(), Qt::DotLine);
    EXPECT_TRUE(grid->xMinEnabled());

    // OK without changes sets the same values again.
    const CanvasLook before = CommandCanvasProperties::lookOf(*window, *grid);
    PropertyPageCanvas same(window);
    ok(&same);
    const CanvasLook after = CommandCanvasProperties::lookOf(*window, *grid);
    EXPECT_EQ(after.background, before.background);
    EXPECT_EQ(after.minor, before.minor);
    EXPECT_EQ(after.onXBottom, before.onXBottom);
    plotchooser::color() = nullptr;
}

TEST_F(Window, PageChangesSurviveTheWindowXml)
{
    PlotCurve* a = addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    // The commands are pushed without their pages; push() runs each one at once. These five steps
    // are all that is on the stack, which the undo loop at the end relies on.
    stack.push(new CommandLegendProperties(window, QwtPlot::BottomLegend, 0.3));
    QFont f = window->title().font();
    f.setItalic(true);
    stack.push(new CommandTitleProperties(window, "Matched horn", f));
    // Starts from the current look and changes two fields, so the command leaves the rest of the
    // canvas and the grid as it is.
    CanvasLook canvas = CommandCanvasProperties::lookOf(*window, *window->grid());
    canvas.background = QColor(250, 250, 230);
    canvas.minorX = false;
    stack.push(new CommandCanvasProperties(window, window->grid(), canvas));
    // Holds one look for each curve, in the same order as the list of curves given to the command.
    QList<CurveLook> looks = {CommandCurveProperties::lookOf(*a)};
    looks[0].pen.setColor(QColor(0, 120, 0));
    looks[0].pen.setWidthF(3);
    // The same numbering as the style list on the curve page, one above the Qwt value: Sticks is 1
    // there and 2 here and in the XML.
    looks[0].style = 2;  // "Sticks"
    stack.push(new CommandCurveProperties(window, {a}, looks, QString("Matched")));
    AxisLook axis;
    axis.titleText = "Level";
    axis.titleFont = window->axisTitle(QwtPlot::yLeft).font();
    axis.numeralFont = window->axisFont(QwtPlot::yLeft);
    axis.minimum = -30;
    axis.maximum = 5;
    axis.unit = "dB";
    // Adds the unit to the title, so "Level" is shown, saved and loaded as "Level [dB]".
    axis.appendUnit = true;
    axis.useFixedStep = true;
    axis.stepMinor = 1;
    axis.stepMajor = 5;
    stack.push(new CommandAxisProperties(window, window->axisWidget(QwtPlot::yLeft), QwtPlot::yLeft, axis));

    const QDomElement saved = window->toXml();
    // The deep copy into a document of its own means that loading works from the saved elements
    // alone.
    QDomDocument doc;
    doc.appendChild(doc.importNode(saved, true));
    // Loads the XML as a second window. The first one stays open, and its steps are undone below.
    PlotWidget* reopened = handler.loadPlot(doc.documentElement());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->title().text(), "Matched horn");
    EXPECT_TRUE(reopened->title().font().italic());
    EXPECT_EQ(reopened->plotLayout()->legendPosition(), QwtPlot::BottomLegend);
    EXPECT_DOUBLE_EQ(reopened->plotLayout()->legendRatio(), 0.3);
    EXPECT_EQ(reopened->canvasBackground().color(), QColor(250, 250, 230));
    EXPECT_FALSE(reopened->grid()->xMinEnabled());
    EXPECT_EQ(reopened->axisTitle(QwtPlot::yLeft).text(), "Level [dB]");
    EXPECT_DOUBLE_EQ(reopened->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -30);
    EXPECT_DOUBLE_EQ(reopened->axisScaleDiv(QwtPlot::yLeft).upperBound(), 5);
    // The curve element keeps the curve's new look (a window takes back only curves with data
    // files, which this one has not).
    const QDomElement curve = saved.firstChildElement("PlotCurve");
    ASSERT_FALSE(curve.isNull());
    EXPECT_EQ(curve.firstChildElement("Legend").attribute("text"), "Matched");
    EXPECT_EQ(curve.firstChildElement("Line").attribute("width"), "3");
    EXPECT_EQ(curve.firstChildElement("Line").attribute("color_g"), "120");
    EXPECT_EQ(curve.firstChildElement("Curve").attribute("style"), "2");
    // A curve outside any window reads the element directly, which tests loading the curve's look
    // without needing a data file.
    PlotCurve back;
    back.fromXml(curve, nullptr);
    EXPECT_EQ(back.style(), QwtPlotCurve::Sticks);
    EXPECT_EQ(back.pen().color(), QColor(0, 120, 0));

    // Undoing every step gives the window as it was set up.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(window->title().text(), "Return loss");
    EXPECT_EQ(window->plotLayout()->legendPosition(), QwtPlot::RightLegend);
    EXPECT_EQ(window->canvasBackground().color(), QColor(Qt::white));
    EXPECT_EQ(a->title().text(), "");
    EXPECT_EQ(a->pen().color(), QColor(Qt::black));
    EXPECT_EQ(window->axisTitle(QwtPlot::yLeft).text(), "Return Loss [dB]");
}

TEST_F(Window, CommandsOfAClosedWindowDoNothing)
{
    PlotCurve* a = addLine(10e9, 0, 20e9, 0, Qt::black);
    fixAxes();
    QList<CurveLook> looks = {CommandCurveProperties::lookOf(*a)};
    looks[0].pen.setColor(Qt::red);
    // No title is passed this time, only the new pen colour.
    stack.push(new CommandCurveProperties(window, {a}, looks, std::nullopt));
    stack.push(new CommandLegendProperties(window, QwtPlot::LeftLegend, 0.1));
    stack.push(new CommandTitleProperties(window, "Other", window->title().font()));
    viewer.closeAllSubWindows();
    QApplication::processEvents();
    // Objects given to deleteLater() are not certain to be gone after processEvents(), so the
    // deferred deletions are sent explicitly. From here on window and a must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs every command in both directions after its window is gone. Each has to notice this by
    // itself, since the stack belongs to the project and outlives the windows.
    while (stack.canUndo())
        stack.undo();
    while (stack.canRedo())
        stack.redo();
    // There is no state left to compare; getting here without a crash is the result.
    SUCCEED();
}

}  // namespace
