// PopplerDocumentSearch.cpp — text search over the pages, one page at a time, around the end.
#include "PopplerDocument.h"

#include <QDebug>

#include "PagescopeLog.h"
#include "PopplerPage.h"

void PopplerDocument::ClearSearch()
{
    qDeleteAll(m_matchList);
    m_matchList.clear();
    for (PopplerPage* page : qAsConst(m_pages))
        page->ClearMatches();
}

void PopplerDocument::StartTextSearch(QString text)
{
    if (!m_document) {
        qCDebug(logPagescope) << "StartTextSearch poppler not loaded";
        return;
    }
    if (text.isEmpty()) {
        ClearSearch();
        m_lastSearchText = text;
        return;
    }
    if (text != m_lastSearchText) {
        ClearSearch();
        m_lastSearchText = text;
        const int pitch = m_gap + m_pageHeight;
        m_searchStart = pitch > 0 ? double(m_scrollPosition) / pitch : 0.0;
        m_searchPage = qBound(0, int(m_searchStart), m_pageCount - 1);
        m_searching = true;
        m_found = false;
        m_matchCount = 0;
        m_shownCount = 0;
        m_currentMatch = 0;
        m_pages[m_searchPage]->StartSearch(text);
        return;
    }
    // The same text again: the next match, each match shown once per search.
    if (m_found && m_shownCount < m_matchCount && !m_matchList.isEmpty()) {
        m_currentMatch = (m_currentMatch + 1) % m_matchList.size();
        emit SearchResult(*m_matchList[m_currentMatch]);
        ++m_shownCount;
    }
}

void PopplerDocument::onNewMatchList()
{
    if (!m_document) {
        qCDebug(logPagescope) << "PageTextSearchResult poppler not loaded";
        return;
    }
    if (m_searchPage < 0 || m_searchPage >= m_pages.size())
        return;
    PopplerPage* page = m_pages[m_searchPage];
    // Only one page is searched at a time, so a report from another page belongs to a search
    // that has since been replaced: its matches are stale.
    auto* reporter = qobject_cast<PopplerPage*>(sender());
    if (reporter && reporter != page) {
        reporter->ClearMatches();
        return;
    }
    // A start that came while this page still searched for an earlier text was ignored; search
    // the page again for the current text instead of taking the old matches.
    if (m_searching && page->searcher()->lastSearched != m_lastSearchText) {
        page->ClearMatches();
        page->StartSearch(m_lastSearchText);
        return;
    }
    if (!m_searching) {  // the search ended or was cleared while this page was searched
        page->ClearMatches();
        return;
    }
    const int startPage = int(m_searchStart);
    const int firstNew = m_matchList.size();
    {
        QMutexLocker lock(&page->matchLock());
        m_matchCount += page->matchList().size();
        for (const QRectF* match : qAsConst(page->matchList())) {
            auto* copy = new QRectF(*match);
            copy->adjust(0, m_searchPage, 0, m_searchPage);
            m_matchList.append(copy);
        }
    }
    if (!m_found && !m_matchList.isEmpty()) {
        if (m_searchPage != startPage) {
            m_found = true;
            m_currentMatch = 0;
            emit SearchResult(*m_matchList.first());
            m_shownCount = 1;
        } else {
            // On the start page the first match at or below the top of the view comes first; when
            // all lie above it, the first match of the list is shown once the next page reports.
            for (int i = firstNew; i < m_matchList.size(); ++i) {
                if (m_matchList[i]->y() >= m_searchStart) {
                    m_found = true;
                    m_currentMatch = i;
                    emit SearchResult(*m_matchList[i]);
                    m_shownCount = 1;
                    break;
                }
            }
        }
    }
    const int searched = m_searchPage;
    m_searchPage = (m_searchPage + 1) % m_pageCount;
    emit SearchPageDone(searched);
    if (m_searchPage == startPage)
        m_searching = false;  // every page has been searched once
    else
        m_pages[m_searchPage]->StartSearch(m_lastSearchText);
}

void PopplerDocument::onSearchResult(QRectF textLocation) { emit TextSearchResult(textLocation.y()); }

void PopplerDocument::onLeftClickOnPage()
{
    m_searching = false;
    m_lastSearchText.clear();
    ClearSearch();
}
