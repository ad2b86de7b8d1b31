// The document model: loading, page size, the window of rendered pages, the index file,
// outline destinations and the links of a page.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "PdfFixture.h"
#include "PopplerDocument.h"
#include "PopplerPage.h"
#include "ViewerTestSupport.h"

using viewertest::scratchPath;
using viewertest::waitFor;

namespace {

// Drives the document model and its page widgets through generated PDF files and checks what they
// report through signals. A test writes its fixture, and an index file where needed, into the
// shared scratch folder, loads it and then scrolls, zooms, looks up sections or clicks. Rendering
// finishes later than the call that asks for it, so tests that need images wait with the event
// loop running. Signal spies are created just before the step they watch, so that their counts
// cover only that step and what follows.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

TEST(DocumentModel, LoadTakesThePageSizeFromTheSecondPage)
{
    fixture::PdfContent content;
    content.pages = 3;
    const QString path = fixture::writePdf(scratchPath("size.pdf"), content);
    PopplerDocument model;
    QSignalSpy sizes(&model, &PopplerDocument::PageSizeChanged);
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, path), 3);
    ASSERT_EQ(sizes.size(), 1);
    // 612 pt x 96 / 72 = 816 and 792 pt x 96 / 72 = 1056; the scale factor of 0.5 below halves
    // both.
    EXPECT_EQ(model.GetPageSize(), QSize(816, 1056));  // US letter at 96 dpi
    model.SetScaleFactor(0.5);
    EXPECT_EQ(model.GetPageSize(), QSize(408, 528));
}

TEST(DocumentModel, FileThatIsNotAPdfIsReportedWithItsPath)
{
    const QString path = scratchPath("not-a.pdf");
    writeText(path, "plain text, not a document\n");
    PopplerDocument model;
    QSignalSpy errors(&model, &PopplerDocument::ErrorMessage);
    // A failed load returns -1 in place of the page count and sends one message.
    EXPECT_EQ(model.LoadDocument(12, 600, 1.0, path), -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), "Could not load the pdf document: " + path);
    EXPECT_FALSE(model.hasDocument());
    model.SetScrollPosition(100);  // harmless before a load
    EXPECT_EQ(model.scrollPosition(), 0);
}

TEST(DocumentModel, OnlyPagesWithinOneViewHeightHoldImages)
{
    fixture::PdfContent content;
    content.pages = 8;
    const QString path = fixture::writePdf(scratchPath("window.pdf"), content);
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, path), 8);
    // Distance from the top of one page to the next: 1056 + 12 = 1068. The 12 must match the first
    // argument of LoadDocument.
    const int pitch = model.pageHeight() + 12;
    QSignalSpy reports(&model, &PopplerDocument::ScrollPositionChanged);
    model.SetVisibleHeight(2 * pitch);
    model.SetVisibleHeight(2 * pitch);  // unchanged: no second report
    EXPECT_EQ(reports.size(), 1);
    // At the top with two pitches visible: first 0, last 2, span 2 → pages 0 to 4.
    model.SetScrollPosition(0);
    // Counts pages whose image is ready or still being made, so the window can be checked straight
    // after a scroll without waiting.
    const auto rendered = [&] {
        QList<int> pages;
        for (int i = 0; i < model.pages().size(); ++i)
            if (model.pages()[i]->hasImage() || model.pages()[i]->renderPending())
                pages << i;
        return pages;
    };
    EXPECT_EQ(rendered(), (QList<int>{0, 1, 2, 3, 4}));
    // Pending is not enough here: the wait ends when all five images have really arrived.
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i <= 4; ++i)
            if (!model.pages()[i]->hasImage())
                return false;
        return true;
    }));
    EXPECT_EQ(model.pages()[0]->pixmap(Qt::ReturnByValue).size(), QSize(816, 1056));

    // Scrolled to page 6: its window is 4 to 7, and the images of pages 0 to 3 are released.
    QSignalSpy changes(&model, &PopplerDocument::PageChanged);
    // Same arithmetic as at the top: first 6, span 2, so the window starts at page 4; its far end
    // is cut off at the last page, 7.
    model.SetScrollPosition(6 * pitch);
    EXPECT_EQ(rendered(), (QList<int>{4, 5, 6, 7}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 6);
    model.SetScrollPosition(6 * pitch + 10);  // same top page: no report
    EXPECT_EQ(changes.size(), 1);
}

TEST(DocumentModel, ZoomKeepsTheTopPageAndItsFraction)
{
    fixture::PdfContent content;
    content.pages = 4;
    const QString path = fixture::writePdf(scratchPath("zoom.pdf"), content);
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, path), 4);
    const int oldPitch = model.pageHeight() + 12;
    // 1000 lies within the first page's pitch of 1068, about 0.936 of the way down.
    model.SetScrollPosition(1000);
    QSignalSpy positions(&model, &PopplerDocument::ScrollPositionChanged);
    model.SetScaleFactor(0.5);
    ASSERT_EQ(positions.size(), 1);
    // The gap of 12 is not scaled, so the new pitch is 528 + 12 = 540 and the position 540 x 1000
    // / 1068 = 505.6, cut to 505. Scaling the old position by 0.5 would give 500.
    EXPECT_EQ(positions[0][0].toInt(), int((model.pageHeight() + 12) * (1000.0 / oldPitch)));
    EXPECT_EQ(model.scrollPosition(), positions[0][0].toInt());
}

TEST(DocumentModel, ZoomDiscardsARenderStartedAtTheOldScale)
{
    fixture::PdfContent content;
    content.pages = 2;
    const QString path = fixture::writePdf(scratchPath("stale.pdf"), content);
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, path), 2);
    model.SetScrollPosition(0);  // renders at 100 % are now pending
    // There must be no event processing between the two calls, or the first render could finish
    // before the zoom and the test would no longer cover the overlap.
    model.SetScaleFactor(0.5);   // and new ones at 50 % are asked for
    ASSERT_TRUE(waitFor([&] { return model.pages()[0]->hasImage(); }));
    // One more round of events gives a late image at the old scale the chance to arrive; the size
    // check then shows that it did not replace the new one.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.pages()[0]->pixmap(Qt::ReturnByValue).size(), QSize(408, 528));
}

// ---- index file --------------------------------------------------------------------------------

struct IndexCase {
    const char* name;
    const char* index;   // file content
    // May carry blanks and a line end around the name, which the lookup ignores.
    const char* lookup;  // section request as received
    double position;     // expected, −1 = not found
};

// Page labels of the three-page fixture equal the page numbers, so label n is position n − 1.
const IndexCase kIndexCases[] = {
    {"escaped underscore", "\\indexentry{Horn profile (horn\\_profile)|hyperpage}{3}\n", "horn_profile\n", 2.0},
    {"surrounding blanks", "\\indexentry{Frequency (frequency)|hyperpage}{2}\n", "  frequency \n", 1.0},
    {"case matters", "\\indexentry{Horn profile (horn\\_profile)|hyperpage}{3}\n", "Horn_Profile\n", -1},
    {"later line wins", "\\indexentry{A (dup)|hyperpage}{1}\n\\indexentry{B (dup)|hyperpage}{3}\n", "dup", 2.0},
    {"blank line ends the file", "\\indexentry{A (a)|hyperpage}{1}\n\n\\indexentry{B (b)|hyperpage}{2}\n", "b", -1},
    {"no opening parenthesis", "\\indexentry{Plain) text|hyperpage}{2}\n", "Plain", -1},
    {"page not a number", "\\indexentry{X (x)|hyperpage}{iv}\n", "x", -1},
    {"other lines are skipped", "% comment\n\\indexentry{C (c)|hyperpage}{2}\n", "c", 1.0},
    {"no hyperpage marker", "\\indexentry{D (d)}{3}\n", "d", 2.0},
};

TEST(SectionIndex, EntriesResolveToDocumentPositions)
{
    fixture::PdfContent content;
    content.pages = 3;
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE(c.name);
        const QString pdf = fixture::writePdf(scratchPath("index.pdf"), content);
        // The index has the PDF's base name and lies beside it, and must be written before the
        // load. Both files are replaced for each case, and a new model keeps entries of the
        // previous case out.
        writeText(scratchPath("index.idx"), c.index);
        PopplerDocument model;
        ASSERT_EQ(model.LoadDocument(12, 600, 1.0, pdf), 3);
        // In the first case horn\_profile in the file matches the request horn_profile, and page 3
        // gives position 2.
        EXPECT_DOUBLE_EQ(model.FindSection(c.lookup), c.position);
    }
}

TEST(SectionIndex, PrintedLabelsAreShiftedByTheLastPagesLabel)
{
    // 300 pages: ten roman front pages, then 1 ... 290; the last label is 290, so label 45 is
    // the page with index 54.
    fixture::PdfContent content;
    content.pages = 300;
    // The shift is 300 pages minus the last label, 290, which is 10. Label 45 then stands for page
    // 55 counted from 1, hence index 54.
    content.decimalLabelsFrom = 10;
    const QString pdf = fixture::writePdf(scratchPath("labels.pdf"), content);
    writeText(scratchPath("labels.idx"), "\\indexentry{Horn profile (horn\\_profile)|hyperpage}{45}\n");
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, pdf), 300);
    EXPECT_DOUBLE_EQ(model.FindSection("horn_profile"), 54.0);
}

TEST(SectionIndex, MissingIndexFileLeavesNoSections)
{
    fixture::PdfContent content;
    const QString pdf = fixture::writePdf(scratchPath("noindex.pdf"), content);
    // The scratch folder is shared by all tests, so a file left under this name is removed first.
    // The load itself still succeeds without an index.
    QFile::remove(scratchPath("noindex.idx"));
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, pdf), 3);
    EXPECT_TRUE(model.sections().isEmpty());
    EXPECT_FALSE(model.ReadIndexFile(scratchPath("noindex.idx")));
}

// ---- destinations and links --------------------------------------------------------------------

TEST(OutlineDestination, PageNumberPlusTop)
{
    // The second field is the page and the sixth the fraction from the top: 12 and 0.5 give 12.5.
    // A field that is absent or not a number counts as 0, so "1;x;0;0;0;0.25" gives 0.25.
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"1;12;0;0;0;0.5;0;1;0;1", 12.5}, {"1;12;0;0;0;0.5", 12.5}, {"1;7", 7.0}, {"1;x;0;0;0;0.25", 0.25}, {"", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(PopplerDocument::ParseDestination(c.text), c.value);
    }
}

TEST(PageLinks, InternalLinksLeadToTheirPositionAndAnyButtonFollowsThem)
{
    fixture::PdfContent content;
    content.pages = 6;
    // The areas span 0.1 to 0.4 and 0.25 to 0.55 of the width, at the same height. A click at 0.3
    // hits both, one at 0.15 only the first.
    content.links = {{
        {0.1, 0.1, 0.3, 0.05, {4, 0.25}},  // overlaps the next one at (0.3, 0.12)
        {0.25, 0.1, 0.3, 0.05, {2, 0.0}},
    }};
    const QString path = fixture::writePdf(scratchPath("links.pdf"), content);
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, path), 6);
    PopplerPage* page = model.pages()[0];
    ASSERT_EQ(page->linkTargets().size(), 2);
    // Page index 4 plus a quarter of its height. The tolerance allows for coordinates written to
    // the PDF with three decimals.
    EXPECT_NEAR(*page->linkTargets()[0], 4.25, 1e-3);
    EXPECT_NEAR(*page->linkTargets()[1], 2.0, 1e-3);

    QSignalSpy links(page, &PopplerPage::LinkActivated);
    QSignalSpy clicks(page, &PopplerPage::LeftClickOnPage);
    // Turns page fractions into widget pixels, so the clicks use the same units as the link areas
    // above.
    const auto at = [&](double fx, double fy) { return QPoint(int(fx * page->width()), int(fy * page->height())); };
    QTest::mouseClick(page, Qt::LeftButton, {}, at(0.3, 0.12));
    ASSERT_EQ(links.size(), 2);  // both areas, in list order
    EXPECT_NEAR(links[0][0].toDouble(), 4.25, 1e-3);
    EXPECT_NEAR(links[1][0].toDouble(), 2.0, 1e-3);
    // Following a link does not swallow the click: the page still reports it, and once only
    // although two links were hit.
    EXPECT_EQ(clicks.size(), 1);

    QTest::mouseClick(page, Qt::RightButton, {}, at(0.15, 0.12));
    EXPECT_EQ(links.size(), 3);   // a right click follows the link too
    EXPECT_EQ(clicks.size(), 1);  // but only the left button ends a search
    // A point outside both areas: the click activates no link, so the count stays at 3.
    QTest::mouseClick(page, Qt::LeftButton, {}, at(0.9, 0.9));
    EXPECT_EQ(links.size(), 3);
}
