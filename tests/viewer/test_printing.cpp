// Printing: the page range that reaches the printer, fitting the page image, tool bar progress.
#include <gtest/gtest.h>

#include <poppler-qt5.h>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>

#include <memory>

#include "PDFPrinter.h"
#include "Pagescope.h"
#include "PdfFixture.h"
#include "PopplerDocument.h"
#include "ViewerTestSupport.h"

using viewertest::scratchPath;
using viewertest::waitFor;

namespace {

// Counts by opening the file again with Poppler, so the result rests on what was written. A file
// that cannot be loaded gives -1, which matches no expected count.
int pagesIn(const QString& path)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    return document ? document->numPages() : -1;
}

// Prints the range through a print dialog that is set up but not shown.
int printRange(PopplerDocument& model, int from, int to, const QString& output)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, model.pageCount());
    dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    dialog.setFromTo(from, to);
    // The spy has to be listening before PrintPages starts the job, or an early completion would
    // be missed and the wait would run to its limit.
    QSignalSpy done(&model, &PopplerDocument::PrintingCompletedEvent);
    if (!model.PrintPages(&dialog, &printer))
        return -1;
    // Both conditions matter: the job holds a pointer to the local printer, and the output is read
    // only once the job no longer runs. -2 tells a timeout from the -1 of a refused start.
    if (!waitFor([&] { return done.size() == 1 && !model.printer()->isRunning(); }, 60000))
        return -2;
    return pagesIn(output);
}

}  // namespace

TEST(Printing, PrintsTheChosenRangeLimitedToTheDocument)
{
    fixture::PdfContent content;
    content.pages = 10;
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, fixture::writePdf(scratchPath("print.pdf"), content)), 10);
    struct {
        int from, to, pages;
    } cases[] = {
        {3, 5, 3},
        {8, 500, 3},  // the end beyond the document stops at its last page
        {0, 0, 10},   // "all pages"
        {7, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        // Both ends count: 8..500 is cut to 8..10, which is 10 - 8 + 1 = 3 pages.
        EXPECT_EQ(printRange(model, c.from, c.to, scratchPath("printed.pdf")), c.pages);
    }
}

TEST(Printing, ProgressShowsInTheToolBarUntilTheJobEnds)
{
    // No document is opened and no job runs; the test calls the window's handlers directly with
    // page numbers.
    Pagescope window;
    QToolBar* bar = window.toolBar();
    // Taken before the start, as the baseline for the three added actions and for their removal. A
    // hidden action would still be counted.
    const int idle = bar->actions().size();
    window.onPrintingStarted(3, 7);
    EXPECT_EQ(window.printingLabel()->text(), "Printing 3");
    EXPECT_EQ(window.printingRangeLabel()->text(), " / 7  ");
    EXPECT_EQ(bar->actions().size(), idle + 3);
    EXPECT_EQ(bar->widgetForAction(bar->actions().last()), window.cancelButton());
    EXPECT_FALSE(window.printAction()->isEnabled());
    window.onPrintingPageSend(4);
    EXPECT_EQ(window.printingLabel()->text(), "Printing 4");
    window.onPrintingAbordet(5);
    EXPECT_EQ(bar->actions().size(), idle);
    EXPECT_TRUE(window.printAction()->isEnabled());
}

TEST(Printing, FitImageToPageCutsLargeImagesToTheirMiddleAndCentresSmallOnes)
{
    struct Case {
        const char* name;
        // Along each axis, half the surplus moves the source when the image is larger: (100 - 80)
        // / 2 = 10. When it is smaller, half the gap moves the target: (100 - 60) / 2 = 20. An odd
        // surplus of 3 gives 1.
        QRect page, image, source;
        QPoint target;
    } cases[] = {
        {"same size", {0, 0, 100, 200}, {0, 0, 100, 200}, {0, 0, 100, 200}, {0, 0}},
        {"image wider and taller", {0, 0, 80, 150}, {0, 0, 100, 200}, {10, 25, 80, 150}, {0, 0}},
        {"image smaller", {0, 0, 100, 200}, {0, 0, 60, 100}, {0, 0, 60, 100}, {20, 50}},
        {"odd difference truncates", {0, 0, 97, 200}, {0, 0, 100, 200}, {1, 0, 97, 200}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes in as the whole image and is narrowed in place, so each case needs a fresh copy.
        QRect source = c.image;
        QPoint target(0, 0);
        FitImageToPage(c.page, source, target);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(target, c.target);
    }
}
