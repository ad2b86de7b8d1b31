// The viewer as a person uses it: typing into the tool bar's search field and pressing Return,
// F3 on the grey placeholder, Undo from the tool bar, a double click in the table of contents and
// its context menu's Print, which presets the print dialog to the section's pages.
#include <gtest/gtest.h>

#include <poppler-qt5.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <memory>

#include "CustomTreeWidget.h"
#include "FocusLineEdit.h"
#include "PDFPrinter.h"
#include "Pagescope.h"
#include "PdfFixture.h"
#include "PopplerDocument.h"
#include "ViewerTestSupport.h"

using viewertest::scratchPath;
using viewertest::waitFor;

namespace {

// A window of the usual size on a document, shown and active (so that focus moves as a click
// moves it); the first resize is spent.
struct UserWindow {
    Pagescope window;
    explicit UserWindow(const QString& path)
    {
        window.resize(1082, 643);
        window.show();
        window.openDocument(path);
        QApplication::setActiveWindow(&window);
        QTest::qWaitForWindowActive(&window);
    }
    int pitch() { return window.model().pageHeight() + 12; }
    int slider() const { return window.verticalScrollBar()->value(); }
    // The page index at the top of the view.
    int topPage() { return slider() / pitch(); }
    QColor searchColour() const
    {
        return window.searchField()->palette().brush(QPalette::Active, QPalette::Text).color();
    }
    void clickToolButton(QAction* action)
    {
        QWidget* button = window.toolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// Ten pages: "needle" twice on page index 2 and once, in capitals, on page index 7; the word
// Search on page index 5.
QString haystack()
{
    fixture::PdfContent content;
    content.pages = 10;
    for (int i = 0; i < 10; ++i)
        content.lines.append(QStringList{"Page " + QString::number(i + 1), "hay hay hay"});
    content.lines[2] = QStringList{"a needle here", "hay", "hay", "hay", "another needle"};
    content.lines[5] = QStringList{"Search me"};
    content.lines[7] = QStringList{"NEEDLE at the end"};
    content.outline = {{"Start", true, {0, 0.0}, {}}, {"Middle", true, {3, 0.0}, {}}, {"Late", true, {6, 0.0}, {}}};
    return fixture::writePdf(scratchPath("user.pdf"), content);
}

// Runs act on the first window of type T that becomes the active modal or popup widget.
template <class T>
void whenShown(const std::function<void(T*)>& act)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* w =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (auto* t = qobject_cast<T*>(w)) {
            poll->stop();
            poll->deleteLater();
            act(t);
        }
    });
    poll->start();
}

}  // namespace

TEST(AsAUser, SearchFieldFindsEachMatchOnceAndUndoReturns)
{
    UserWindow w(haystack());
    FocusLineEdit* field = w.window.searchField();
    EXPECT_EQ(field->text(), "Search");
    EXPECT_EQ(w.searchColour(), QColor(120, 120, 120));

    // A click into the field clears the placeholder and writes in black.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(w.searchColour(), QColor(0, 0, 0));

    QTest::keyClicks(field, "needle");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !w.window.model().isSearching(); }));
    ASSERT_TRUE(waitFor([&] { return w.topPage() == 2; }));
    const int first = w.slider();
    EXPECT_EQ(w.window.backHistory(), QList<double>{0.0});

    // Each further Return shows the next match once: the second needle of page 2, then page 7;
    // then nothing more.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(w.topPage(), 2);
    EXPECT_GT(w.slider(), first);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(w.topPage(), 7);
    const int last = w.slider();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(w.slider(), last);
    EXPECT_EQ(w.window.backHistory().size(), 3);

    // Undo on the tool bar goes back one result.
    w.clickToolButton(w.window.undoAction());
    EXPECT_EQ(w.topPage(), 2);
    EXPECT_TRUE(w.window.redoAction()->isEnabled());

    // Emptied and left, the field shows the grey placeholder again; F3 in the window then searches
    // for the placeholder's word.
    QApplication::setActiveWindow(&w.window);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "needle");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Return);  // an empty search clears the highlights only
    EXPECT_EQ(w.topPage(), 2);
    QTest::mouseClick(w.window.view(), Qt::LeftButton, {}, QPoint(3, 3));  // in the gap beside the pages
    ASSERT_TRUE(w.window.view()->hasFocus());
    EXPECT_EQ(field->text(), "Search");
    EXPECT_EQ(w.searchColour(), QColor(120, 120, 120));
    QTest::keyClick(&w.window, Qt::Key_F3);
    ASSERT_TRUE(waitFor([&] { return w.topPage() == 5; }));
}

TEST(AsAUser, ContentsDoubleClickJumpsAndItsPrintPresetsTheSectionsPages)
{
    UserWindow w(haystack());
    QTreeWidget* tree = w.window.contents();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* middle = tree->topLevelItem(1);
    const QPoint at = tree->visualItemRect(middle).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);  // a double click: the first press, then the second
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.slider(), 3 * w.pitch());
    EXPECT_EQ(w.window.backHistory(), QList<double>{0.0});

    // The context menu's Print opens the print dialog on pages 4 to 6, the section "Middle".
    int from = -1, to = -1, minimum = -1, maximum = -1;
    whenShown<QMenu>([&](QMenu* menu) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Print");
        whenShown<QPrintDialog>([&](QPrintDialog* dialog) {
            from = dialog->fromPage();
            to = dialog->toPage();
            minimum = dialog->minPage();
            maximum = dialog->maxPage();
            dialog->reject();
        });
        menu->actions()[0]->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    ASSERT_TRUE(waitFor([&] { return from != -1; }));
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 6);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 10);
    EXPECT_TRUE(w.window.printAction()->isEnabled());  // a rejected dialog prints nothing
}

// Print on the tool bar: the dialog offers the whole document; the user narrows it to pages 3 to 5
// and confirms; the tool bar shows the progress with Cancel while the job runs, and the three
// pages reach the printer (here a PDF file).
TEST(AsAUser, PrintFromTheToolBarPrintsTheRangeChosenInTheDialog)
{
    UserWindow w(haystack());
    const QString output = scratchPath("user-printed.pdf");
    QFile::remove(output);
    w.window.printer()->setOutputFormat(QPrinter::PdfFormat);
    w.window.printer()->setOutputFileName(output);
    const int idle = w.window.toolBar()->actions().size();

    int from = -1, to = -1;
    whenShown<QPrintDialog>([&](QPrintDialog* dialog) {
        from = dialog->fromPage();
        to = dialog->toPage();
        // The dialog's own range fields, as the user fills them, then its Print button.
        auto* range = dialog->findChild<QRadioButton*>("printRange");
        auto* first = dialog->findChild<QSpinBox*>("from");
        auto* last = dialog->findChild<QSpinBox*>("to");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!range || !first || !last || !buttons) {
            ADD_FAILURE() << "the print dialog's range fields are not there";
            dialog->reject();
            return;
        }
        range->click();
        last->setValue(5);
        first->setValue(3);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    QSignalSpy started(&w.window.model(), &PopplerDocument::PrintingStartedEvent);
    QSignalSpy done(&w.window.model(), &PopplerDocument::PrintingCompletedEvent);
    bool progressShown = false;
    QString progressRange;
    QObject::connect(&w.window.model(), &PopplerDocument::PrintingStartedEvent, [&] {
        progressShown = w.window.toolBar()->actions().size() == idle + 3 && !w.window.printAction()->isEnabled();
        progressRange = w.window.printingRangeLabel()->text();
    });
    w.clickToolButton(w.window.printAction());
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 10);
    ASSERT_TRUE(waitFor([&] { return done.size() == 1 && !w.window.model().printer()->isRunning(); }, 60000));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toInt(), 3);
    EXPECT_EQ(started[0][1].toInt(), 5);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(progressRange, " / 5  ");
    EXPECT_EQ(w.window.toolBar()->actions().size(), idle);
    EXPECT_TRUE(w.window.printAction()->isEnabled());
    std::unique_ptr<Poppler::Document> printed(Poppler::Document::load(output));
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->numPages(), 3);
}
