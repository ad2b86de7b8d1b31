// The main window: opening, zoom list and "Side width", keys and wheel, history, contents,
// page and section requests through the request reader, and choosing the document.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <QSignalSpy>

#include <cmath>
#include <cstring>

#include <unistd.h>

#include "CustomTreeWidget.h"
#include "PDFInput.h"
#include "Pagescope.h"
#include "PdfFixture.h"
#include "PopplerPage.h"
#include "ViewerTestSupport.h"

using viewertest::scratchPath;
using viewertest::waitFor;

namespace {

// Writes the document and an index file of the same base name in the same folder, and returns the
// path of the PDF alone; no test passes the index path on. The QFile closes when the function
// returns, so the index is on disk before a window opens the document. A second call with the same
// name overwrites the pair.
QString writeIndexed(const QString& name, const fixture::PdfContent& content, const QByteArray& index)
{
    const QString pdf = fixture::writePdf(scratchPath(name + ".pdf"), content);
    QFile idx(scratchPath(name + ".idx"));
    idx.open(QIODevice::WriteOnly | QIODevice::Truncate);
    idx.write(index);
    return pdf;
}

// A window on a ten-page document with a view of known size; the first resize is spent.
struct OpenWindow {
    Pagescope window;
    // The size is that of the whole window. The view inside gets what the layout leaves, so tests
    // that need its width or height read it from view() instead of working it out from 1082 by
    // 643.
    explicit OpenWindow(const QString& path, QSize size = {1082, 643})
    {
        // Sizing and showing come before opening, so the view already has its laid-out size when
        // the document is fitted to it.
        window.resize(size);
        window.show();
        window.openDocument(path);
    }
    // The distance from one page top to the next: the page height at the current scale plus the 12
    // pixel gap. It is read afresh at each call, so a test that zooms must call it again
    // afterwards. With the slider at n * pitch(), page n (from 0) lies 12 pixels below the top of
    // the view.
    int pitch() const { return const_cast<Pagescope&>(window).model().pageHeight() + 12; }
    int slider() const { return window.verticalScrollBar()->value(); }
};

QString tenPages()
{
    fixture::PdfContent content;
    content.pages = 10;
    // The index sends horn_profile to page 6, so a jump to that section puts the slider at 5 *
    // pitch(). The underscore is escaped in the file, while requests write it plain.
    return writeIndexed("ten", content, "\\indexentry{Horn profile (horn\\_profile)|hyperpage}{6}\n");
}

}  // namespace

TEST(MainWindow, MissingFileLeavesTheWindowUsableOnlyForClosing)
{
    Pagescope window;
    window.show();
    const QString path = scratchPath("nowhere/x.pdf");
    // The debug line of the failure, in the viewer's trace lines (turned on here); the user reads
    // the status label.
    QLoggingCategory::setFilterRules("zoral.pagescope.debug=true");
    // The capture spans just the opening, and it must end before the assertions so that their own
    // messages reach the real stderr.
    testing::internal::CaptureStderr();
    window.openDocument(path);
    const std::string err = testing::internal::GetCapturedStderr();
    // Filter rules hold for the whole process; left in place they would turn the trace lines on
    // for the tests that follow.
    QLoggingCategory::setFilterRules({});
    EXPECT_NE(err.find("Failed to load document!"), std::string::npos);
    EXPECT_EQ(window.statusLabel()->text(), "Kavro Documentation file not found: " + path);
    EXPECT_EQ(window.windowTitle(), "Pagescope");
    EXPECT_FALSE(window.pageList()->isEnabled());
    EXPECT_FALSE(window.zoomList()->isEnabled());
    EXPECT_FALSE(window.printAction()->isEnabled());
    EXPECT_FALSE(window.contents()->isEnabled());
    EXPECT_FALSE(window.verticalScrollBar()->isEnabled());
    EXPECT_EQ(window.pageCountLabel()->text(), " / -");
}

// The file exists but cannot be parsed, which has to give another message than a missing file
// does. The title stays bare in both cases, with no path in it.
TEST(MainWindow, FileThatIsNotAPdfReportsAReadError)
{
    const QString path = scratchPath("text.pdf");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("not a pdf");
    // Closing flushes the text; without it the window could find an empty file instead of one with
    // the wrong content.
    file.close();
    Pagescope window;
    window.openDocument(path);
    EXPECT_EQ(window.statusLabel()->text(), "Error reading PDF document: " + path);
    EXPECT_EQ(window.windowTitle(), "Pagescope");
}

TEST(MainWindow, OpenShowsTheDocumentFromItsTopAt100Percent)
{
    const QString path = tenPages();
    OpenWindow w(path);
    EXPECT_EQ(w.window.windowTitle(), "Pagescope: " + path);
    EXPECT_EQ(w.window.pageCountLabel()->text(), " / 10");
    EXPECT_EQ(w.window.pageList()->count(), 10);
    EXPECT_EQ(w.window.pageList()->currentText(), "1");
    // Entry 0 of the zoom list is not a fixed choice: its text is rewritten to show the scale in
    // use.
    EXPECT_EQ(w.window.zoomList()->itemText(0), "100%");
    EXPECT_EQ(w.slider(), 0);
    const int viewHeight = w.window.view()->height();
    // The content is a 12 pixel gap, then ten pages each followed by another gap. The slider stops
    // where the bottom of that content meets the bottom of the view, hence the view height taken
    // off.
    EXPECT_EQ(w.window.verticalScrollBar()->maximum(), 12 + w.pitch() * 10 - viewHeight);
    EXPECT_EQ(w.window.verticalScrollBar()->pageStep(), w.pitch());
    EXPECT_EQ(w.window.verticalScrollBar()->singleStep(), w.pitch() / 10);
    ASSERT_FALSE(w.window.visiblePages().isEmpty());
    // Visible pages count from 0, whereas the page list shows numbers from 1.
    EXPECT_EQ(w.window.visiblePages().first(), 0);
    EXPECT_EQ(w.window.model().pages()[0]->pos().y(), 12);
}

struct ZoomCase {
    int viewWidth;
    const char* text;
};

// The page is 816 pixels wide at 100% and 24 pixels go to the margins. A view of 840 gives 816 /
// 816 = 1, and one of 600 gives 576 / 816 = 0.7059. The text drops the fraction and shows 70, not
// 71, but the scale itself keeps it.
TEST(MainWindow, FirstResizeFitsThePageWidth)
{
    for (const ZoomCase& c : {ZoomCase{840, "100%"}, ZoomCase{600, " 70%"}}) {
        SCOPED_TRACE(c.viewWidth);
        OpenWindow w(tenPages());
        w.window.view()->resize(c.viewWidth, 500);  // the resize event the layout would send
        EXPECT_EQ(w.window.zoomList()->currentIndex(), 0);
        EXPECT_EQ(w.window.zoomList()->itemText(0), c.text);
        EXPECT_DOUBLE_EQ(w.window.model().scale(), (c.viewWidth - 24) / 816.0);
    }
}

TEST(MainWindow, ZoomTextsAndTheSmallestSideWidth)
{
    // The number is padded with a blank to three places, so 0.25 reads " 25%" and lines up with
    // "100%".
    struct {
        double scale;
        const char* text;
    } texts[] = {
        {1.0, "100%"}, {1.25, "125%"}, {0.25, " 25%"}, {4.0, "400%"}, {576.0 / 816.0, " 70%"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(zoomText(t.scale), t.text) << t.scale;
    EXPECT_DOUBLE_EQ(sideWidthScale(840), 1.0);
    // The plain formula fails at these widths: 24 gives (24 - 24) / 816 = 0 and -50 gives -74 /
    // 816. A scale of zero would leave pages without a size, so the function has to hold a
    // positive floor.
    for (int narrow : {24, 10, 0, -50})  // never zero or below, whatever the view
        EXPECT_GT(sideWidthScale(narrow), 0.0) << narrow;
}

// After a choice the list goes back to entry 0, which takes over the chosen text. If it stayed on
// entry 9, choosing 9 again would be no change of index, QComboBox would send no signal, and the
// zoom would not be applied.
TEST(MainWindow, ChoosingAZoomTwiceWorks)
{
    OpenWindow w(tenPages());
    for (int repeat = 0; repeat < 2; ++repeat) {
        w.window.zoomList()->setCurrentIndex(9);  // "400%"
        EXPECT_EQ(w.window.zoomList()->currentIndex(), 0);
        EXPECT_EQ(w.window.zoomList()->itemText(0), "400%");
        EXPECT_DOUBLE_EQ(w.window.model().scale(), 4.0);
        w.window.zoomList()->setCurrentIndex(1);  // " 25%"
        EXPECT_DOUBLE_EQ(w.window.model().scale(), 0.25);
    }
}

TEST(MainWindow, WidePagesScrollSidewaysAndNarrowOnesAreCentred)
{
    OpenWindow w(tenPages());
    QScrollBar* h = w.window.horizontalScrollBar();
    const int view = w.window.view()->width();
    ASSERT_LT(816 + 24, 2 * view);            // so that 50 % fits and 400 % does not
    w.window.zoomList()->setCurrentIndex(2);  // " 50%"
    EXPECT_FALSE(h->isEnabled());
    // The space left over is split evenly: in a view 1000 wide a page of 408 starts at (1000 -
    // 408) / 2 = 296.
    EXPECT_EQ(w.window.model().pages()[0]->pos().x(), (view - 408) / 2);

    w.window.zoomList()->setCurrentIndex(9);  // "400%": the bar starts in the middle
    ASSERT_TRUE(h->isEnabled());
    // The range is the page at four times its width plus both margins, less the view: 3288 - 1000
    // = 2288 for a view of 1000.
    EXPECT_EQ(h->maximum(), 4 * 816 + 24 - view);
    EXPECT_EQ(h->value(), h->maximum() / 2);
    h->setValue(h->maximum() / 4);
    EXPECT_EQ(w.window.model().pages()[0]->pos().x(), 12 - h->value());
    QTest::keyClick(&w.window, Qt::Key_Right);
    EXPECT_EQ(h->value(), h->maximum() / 4 + 20);

    // The value is carried over as a fraction of the maximum, because the maximum itself shrinks
    // with the zoom. The Right key added 20 pixels to the quarter set above, about 0.009 of a
    // range of 2288, which the tolerance of 0.01 takes in.
    w.window.zoomList()->setCurrentIndex(8);  // "300%" keeps the relative position
    EXPECT_NEAR(double(h->value()) / h->maximum(), 0.25, 0.01);
}

TEST(MainWindow, KeysAndWheelScroll)
{
    OpenWindow w(tenPages());
    QScrollBar* v = w.window.verticalScrollBar();
    const int h = w.window.model().pageHeight();
    QTest::keyClick(&w.window, Qt::Key_PageDown);
    EXPECT_EQ(w.slider(), h + 12);
    QTest::keyClick(&w.window, Qt::Key_PageUp);
    // From h + 12 the slider moves back by h + 12 - 24, which leaves 24. The checks below build on
    // this value: Up takes 20 to reach 4, and the next Up stops at 0 instead of going to -16.
    EXPECT_EQ(w.slider(), 24);  // Page Up moves 24 pixels less
    QTest::keyClick(&w.window, Qt::Key_Up);
    EXPECT_EQ(w.slider(), 4);
    QTest::keyClick(&w.window, Qt::Key_Up);
    EXPECT_EQ(w.slider(), 0);
    QTest::keyClick(&w.window, Qt::Key_Down);
    EXPECT_EQ(w.slider(), 20);

    // The pixel delta is empty, so the movement comes from the angle delta alone; 120 is one notch
    // of an ordinary wheel.
    QWheelEvent away(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QWheelEvent toward(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    // One notch is 120 pixels here, so 20 becomes 140. Two notches back would give -100, and the
    // slider stops at 0.
    w.window.onMouseWheelEvent(&toward);
    EXPECT_EQ(w.slider(), 140);
    w.window.onMouseWheelEvent(&away);
    w.window.onMouseWheelEvent(&away);
    EXPECT_EQ(w.slider(), 0);
    v->setValue(v->maximum());
    QTest::keyClick(&w.window, Qt::Key_PageDown);
    EXPECT_EQ(w.slider(), v->maximum());
}

// Scrolling updates the page list, and a change of the page list made by the user is a jump. The
// two must not feed each other: if the update counted as a choice, the slider would snap from 3 *
// pitch + 5 back to 3 * pitch and the history would gain an entry.
TEST(MainWindow, ScrollingMovesThePageListWithoutAJump)
{
    OpenWindow w(tenPages());
    w.window.verticalScrollBar()->setValue(3 * w.pitch() + 5);
    EXPECT_EQ(w.window.pageList()->currentText(), "4");
    EXPECT_TRUE(w.window.backHistory().isEmpty());
    EXPECT_EQ(w.window.visiblePages().first(), 3);
    // Five pixels past the page's own position, its top stands at 12 - 5 = 7 in the view.
    EXPECT_NEAR(w.window.model().pages()[3]->pos().y(), 12 - 5, 1);
}

TEST(History, JumpsUndoAndRedo)
{
    OpenWindow w(tenPages());
    const int p = w.pitch();
    // Positions given as numbers count pages from 0 with a fraction of the pitch, so 2.25 is a
    // quarter of the way down the third page. The slider holds whole pixels, cut off rather than
    // rounded.
    w.window.goToPage(2.25);
    EXPECT_EQ(w.slider(), int(p * 2.25));
    w.window.goToPage(5.0);
    EXPECT_EQ(w.slider(), 5 * p);
    EXPECT_TRUE(w.window.undoAction()->isEnabled());
    EXPECT_FALSE(w.window.redoAction()->isEnabled());

    QTest::keyClick(&w.window, Qt::Key_Backspace);
    EXPECT_EQ(w.slider(), int(p * 2.25));
    EXPECT_TRUE(w.window.redoAction()->isEnabled());
    QTest::keyClick(&w.window, Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(w.slider(), 5 * p);
    // The back history now holds 0 and 2.25 with the slider at 5; this undo returns to 2.25,
    // leaving 5 to redo until the next jump drops it.
    w.window.undo();
    w.window.goToPage(1.0);  // a new jump after Undo empties the forward history
    EXPECT_FALSE(w.window.redoAction()->isEnabled());
    EXPECT_TRUE(w.window.forwardHistory().isEmpty());

    // The jump to 1.0 was recorded from 2.25, so the first undo goes to 2.25 and the second to the
    // start at 0.
    w.window.undo();
    w.window.undo();
    EXPECT_EQ(w.slider(), 0);
    EXPECT_FALSE(w.window.undoAction()->isEnabled());
    QTest::keyClick(&w.window, Qt::Key_Backspace);  // nothing left to undo
    EXPECT_EQ(w.slider(), 0);
}

// The history must hold page positions, not pixels: the zoom changes the pitch between the jump
// and the undo, and a stored pixel value would land on another page. The zoom adds no entry of its
// own, otherwise the undo would stop at 7.0.
TEST(History, UndoAfterZoomReturnsToTheSamePageAndFraction)
{
    OpenWindow w(tenPages());
    w.window.goToPage(3.5);
    w.window.goToPage(7.0);
    w.window.zoomList()->setCurrentIndex(3);  // " 75%"
    w.window.undo();
    EXPECT_EQ(w.slider(), int(w.pitch() * 3.5));
    EXPECT_EQ(w.window.pageList()->currentText(), "4");
}

TEST(History, PageListAndSectionsJumpWithHistory)
{
    OpenWindow w(tenPages());
    w.window.pageList()->setCurrentIndex(3);  // page "4"
    EXPECT_EQ(w.slider(), 3 * w.pitch());
    // The text form takes a line as the request reader delivers it, newline included. A section
    // name is looked up with its case, so "Horn_Profile" below finds nothing.
    w.window.goToPage(QString("horn_profile\n"));
    EXPECT_EQ(w.slider(), 5 * w.pitch());
    EXPECT_EQ(w.window.backHistory().size(), 2);
    w.window.goToPage(QString("Horn_Profile\n"));  // not in the index: nothing, nothing recorded
    w.window.goToPage(QString("   \n"));
    EXPECT_EQ(w.slider(), 5 * w.pitch());
    EXPECT_EQ(w.window.backHistory().size(), 2);
}

TEST(History, PositionsOutsideTheDocumentStopAtItsEnds)
{
    OpenWindow w(tenPages());
    w.window.goToPage(-4.0);
    EXPECT_EQ(w.slider(), 0);
    // A product this large does not fit an int, and converting it would be undefined, so the
    // position has to be bounded before it becomes a slider value.
    w.window.goToPage(1e300);
    EXPECT_EQ(w.slider(), w.window.verticalScrollBar()->maximum());
    // NaN compares false with any bound. It follows the jump to the end, so the slider is expected
    // to be at the maximum still.
    w.window.goToPage(std::nan(""));
    EXPECT_EQ(w.slider(), w.window.verticalScrollBar()->maximum());
}

TEST(Requests, StandardInputRequestsDriveTheWindow)
{
    QFile input;  // the device outlives the window, as the program's standard input does
    OpenWindow w(tenPages());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A QFile opened on a descriptor does not close it by default, so the test closes the read end
    // by hand at the end.
    input.open(fds[0], QIODevice::ReadOnly | QIODevice::Text | QIODevice::Unbuffered);
    w.window.startInput(&input);
    // The assertion inside the lambda returns from the lambda, not from the test; a failed write
    // shows up again at the next wait.
    const auto send = [&](const char* line) { ASSERT_GT(::write(fds[1], line, strlen(line)), 0); };

    // A number in a request is a position from 0, so "3" shows the page listed as "4".
    send("3\n");
    // The requests are handled some time after the write, so a move is awaited and not checked at
    // once.
    ASSERT_TRUE(waitFor([&] { return w.slider() == 3 * w.pitch(); }));
    EXPECT_EQ(w.window.pageList()->currentText(), "4");
    send("horn_profile\n");
    ASSERT_TRUE(waitFor([&] { return w.slider() == 5 * w.pitch(); }));
    send("\r\n");  // raises the window; nothing moves
    send("Horn_Profile\n");
    // This request also serves as a marker. Requests are taken in order, so once the slider
    // reaches 2.5 the two lines before it are done, and a history of three entries shows that they
    // recorded nothing.
    send("2.5\n");
    ASSERT_TRUE(waitFor([&] { return w.slider() == int(2.5 * w.pitch()); }));
    EXPECT_EQ(w.window.backHistory().size(), 3);
    QTest::keyClick(&w.window, Qt::Key_Backspace);
    EXPECT_EQ(w.slider(), 5 * w.pitch());
    ::close(fds[1]);
    // Closing the write end gives the reader its end of input. The test waits for it to finish
    // before it closes the end being read.
    ASSERT_TRUE(waitFor([&] { return w.window.input()->isFinished(); }));
    ::close(fds[0]);
}

TEST(Contents, OutlineEntriesCarryPageRangesAndJump)
{
    fixture::PdfContent content;
    content.pages = 14;
    content.outline = {
        {"Intro", true, {2, 0.0}, {}},                                 // position 3.0
        {"Middle", true, {6, 0.0}, {{"Detail", true, {6, 0.5}, {}}}},  // 7.0, child 7.5
        {"Late", true, {11, 0.5}, {}},                                 // page 12, top 0.5
        {"Untargeted", false, {}, {}},
    };
    // The tree's columns are the title, the first page, the position to jump to and the last page.
    // The first page counts from 1 and the position from 0: "Late" has page 12 and position 11.5.
    OpenWindow w(fixture::writePdf(scratchPath("outline.pdf"), content));
    QTreeWidget* tree = w.window.contents();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    QTreeWidgetItem* intro = tree->topLevelItem(0);
    QTreeWidgetItem* middle = tree->topLevelItem(1);
    QTreeWidgetItem* late = tree->topLevelItem(2);
    EXPECT_EQ(intro->text(0), "Intro");
    EXPECT_EQ(intro->text(1), "3");
    EXPECT_EQ(intro->text(3), "6");  // ends on the page before the next section
    // "Late" starts halfway down page 12, so "Middle" still reaches onto that page. "Intro" ends a
    // page earlier because "Middle" starts at the very top of page 7.
    EXPECT_EQ(middle->text(3), "12");
    ASSERT_EQ(middle->childCount(), 1);
    EXPECT_EQ(middle->child(0)->text(3), "12");  // the last child ends with its parent
    EXPECT_EQ(late->text(1), "12");
    EXPECT_EQ(late->text(2), "11.5");
    EXPECT_EQ(late->text(3), "14");  // the last entry of a level keeps the page count
    // Without a destination there is no page to show. Such an entry also gives no end to the one
    // before it, which is why "Late" runs to page 14.
    EXPECT_TRUE(tree->topLevelItem(3)->text(1).isEmpty());

    w.window.on_treeWidget_itemDoubleClicked(late, 0);
    EXPECT_EQ(w.slider(), int(11.5 * w.pitch()));
    w.window.on_treeWidget_itemDoubleClicked(tree->topLevelItem(3), 0);  // no destination: the top
    EXPECT_EQ(w.slider(), 0);
    EXPECT_EQ(w.window.backHistory().size(), 2);

    // The section's range as the print dialog would be preset with it (the dialog itself stays shut).
    QObject::disconnect(w.window.contents(), &customTreeWidget::printEvent, &w.window, nullptr);
    // The spy is attached after the window's slots are cut off, so it records the signal while no
    // dialog opens to block the test.
    QSignalSpy prints(w.window.contents(), &customTreeWidget::printEvent);
    w.window.contents()->setClickedItem(intro);
    w.window.contents()->print();
    ASSERT_EQ(prints.size(), 1);
    EXPECT_EQ(prints[0][0].toInt(), 3);
    EXPECT_EQ(prints[0][1].toInt(), 6);
}

TEST(Contents, SectionStartingBelowThePageTopEndsTheOneBeforeOnItsPage)
{
    fixture::PdfContent content;
    content.pages = 10;
    content.outline = {{"A", true, {2, 0.0}, {}}, {"B", true, {6, 0.3}, {}}};  // 3.0 and 7.3
    OpenWindow w(fixture::writePdf(scratchPath("outline-below.pdf"), content));
    // With "B" at the top of page 7 this would be 6; at 7.3 the upper part of page 7 still belongs
    // to "A".
    EXPECT_EQ(w.window.contents()->topLevelItem(0)->text(3), "7");
}

TEST(Contents, DocumentWithoutOutlineHidesTheTree)
{
    OpenWindow w(tenPages());
    // The window has been shown, which matters here: isVisible() is false for any child of a
    // hidden window, whether or not the tree itself was hidden.
    EXPECT_FALSE(w.window.contents()->isVisible());
}

TEST(ChooseDocument, NamedFileElseFirstPdfOfItsFolderElseThePath)
{
    const QString folder = scratchPath("choose");
    QDir().mkpath(folder);
    fixture::PdfContent content;
    const QString only = fixture::writePdf(folder + "/only.pdf", content);
    EXPECT_EQ(chooseDocument(only), only);
    // The named file is missing but its folder exists, so the PDF found there is taken.
    EXPECT_EQ(chooseDocument(folder + "/ZORAL-2.0-Manual.pdf"), only);
    // With no folder to search, the path comes back unchanged, and the window can name it in its
    // message.
    EXPECT_EQ(chooseDocument(folder + "/missing/x.pdf"), folder + "/missing/x.pdf");
    const QString empty = scratchPath("choose-empty");
    QDir().mkpath(empty);
    EXPECT_EQ(chooseDocument(empty + "/m.pdf"), empty + "/m.pdf");
    // A relative path resolves against the working directory.
    const QString cwd = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back below; EXPECT_EQ does
    // not leave the test on failure, and the restoring line is reached.
    QDir::setCurrent(folder);
    EXPECT_EQ(chooseDocument("only.pdf"), only);
    QDir::setCurrent(cwd);
}
