// Text search: page order around the end, each match shown once, highlights and their removal.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "PdfFixture.h"
#include "PopplerDocument.h"
#include "PopplerPage.h"
#include "ViewerTestSupport.h"

using viewertest::scratchPath;
using viewertest::waitFor;

namespace {

// Ten pages; "needle" on page index 2 (twice) and on page index 9 (once, in capitals).
QString tenPageDocument()
{
    fixture::PdfContent content;
    content.pages = 10;
    for (int i = 0; i < 10; ++i)
        content.lines.append(QStringList{"Page " + QString::number(i + 1), "hay hay hay"});
    content.lines[2] = QStringList{"a needle here", "hay", "another needle"};
    content.lines[9] = QStringList{"NEEDLE at the end"};
    return fixture::writePdf(scratchPath("search.pdf"), content);
}

int matchesOn(PopplerPage* page)
{
    QMutexLocker lock(&page->matchLock());
    return page->matchList().size();
}

}  // namespace

TEST(TextSearch, RunsFromTheTopPageAroundTheEndAndShowsEachMatchOnce)
{
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, tenPageDocument()), 10);
    const int pitch = model.pageHeight() + 12;
    model.SetScrollPosition(8 * pitch);

    QSignalSpy order(&model, &PopplerDocument::SearchPageDone);
    QSignalSpy results(&model, &PopplerDocument::TextSearchResult);
    model.StartTextSearch("needle");
    ASSERT_TRUE(waitFor([&] { return !model.isSearching(); }));
    QList<int> pages;
    for (const auto& args : order)
        pages << args[0].toInt();
    EXPECT_EQ(pages, (QList<int>{8, 9, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(model.matchCount(), 3);
    EXPECT_EQ(matchesOn(model.pages()[2]), 2);  // highlighted where found
    EXPECT_EQ(matchesOn(model.pages()[9]), 1);  // case does not matter

    // The first result is the match on page 9, as soon as that page was searched.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(int(results[0][0].toDouble()), 9);
    model.StartTextSearch("needle");
    model.StartTextSearch("needle");
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(int(results[1][0].toDouble()), 2);  // on from the end of the list to its start
    EXPECT_EQ(int(results[2][0].toDouble()), 2);
    EXPECT_LT(results[1][0].toDouble(), results[2][0].toDouble());
    model.StartTextSearch("needle");  // every match has been shown once
    EXPECT_EQ(results.size(), 3);
}

TEST(TextSearch, ClearingOrClickingRemovesHighlightsAndTheSameTextSearchesAnew)
{
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, tenPageDocument()), 10);
    model.SetScrollPosition(0);
    QSignalSpy results(&model, &PopplerDocument::TextSearchResult);
    model.StartTextSearch("needle");
    ASSERT_TRUE(waitFor([&] { return !model.isSearching(); }));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(int(results[0][0].toDouble()), 2);

    QTest::mouseClick(model.pages()[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(matchesOn(model.pages()[2]), 0);
    EXPECT_EQ(matchesOn(model.pages()[9]), 0);
    model.StartTextSearch("needle");  // a new search, not a step
    ASSERT_TRUE(waitFor([&] { return !model.isSearching(); }));
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(matchesOn(model.pages()[2]), 2);

    model.StartTextSearch("");
    EXPECT_EQ(matchesOn(model.pages()[2]), 0);
    EXPECT_EQ(results.size(), 2);
}

TEST(TextSearch, TextFoundNowhereShowsNothing)
{
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, tenPageDocument()), 10);
    QSignalSpy results(&model, &PopplerDocument::TextSearchResult);
    QSignalSpy order(&model, &PopplerDocument::SearchPageDone);
    model.StartTextSearch("haystack");
    ASSERT_TRUE(waitFor([&] { return !model.isSearching(); }));
    EXPECT_EQ(order.size(), 10);
    EXPECT_EQ(results.size(), 0);
}

TEST(TextSearch, ReportsOfAReplacedSearchAreDropped)
{
    PopplerDocument model;
    ASSERT_EQ(model.LoadDocument(12, 600, 1.0, tenPageDocument()), 10);
    QSignalSpy order(&model, &PopplerDocument::SearchPageDone);
    model.StartTextSearch("needle");
    emit model.pages()[5]->NewMatchList();  // a late report from a page this search has not reached
    ASSERT_TRUE(waitFor([&] { return !model.isSearching(); }));
    QList<int> pages;
    for (const auto& args : order)
        pages << args[0].toInt();
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(model.matchCount(), 3);
}
