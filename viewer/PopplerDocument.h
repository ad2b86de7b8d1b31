// PopplerDocument.h — the viewer's model of the open manual: pages, scroll geometry, render lock,
// section index, text search and printing.
#pragma once
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

namespace Poppler {
class Document;
}
class PDFPrinter;
class PopplerPage;
class QDomElement;
class QPrintDialog;
class QPrinter;
class QTreeWidget;
class QTreeWidgetItem;

// Vertical geometry is in pixels of the document as drawn: one gap, then each page and a gap
// below it. A document position is a double in pages from 0: the integer part is the page index,
// the fraction the part of the page pitch (page height + gap) below that page's top.
class PopplerDocument : public QObject {
    Q_OBJECT
public:
    PopplerDocument();
    ~PopplerDocument() override;

    // Page count, −1 when the file cannot be loaded, 0 for a document without pages.
    int LoadDocument(int gap, int visibleHeight, double scale, const QString& path);
    QSize GetPageSize();  // pixels at the current scale; −1 × −1 without a document

    // Index file beside the manual: name in parentheses → document position.
    bool ReadIndexFile(const QString& path);
    double FindSection(const QString& name) const;  // −1 when the name is not in the index

    // Table of contents into the tree; false (and the tree hidden) when there is no outline.
    bool BuildContents(QTreeWidget* tree);
    void AddContentsChildren(const QDomElement& element, QTreeWidgetItem* item);
    // "kind;page;left;bottom;right;top;..." → page + top; missing or bad fields count as 0.
    static double ParseDestination(const QString& destination);

    // Starts the printer thread on the dialog's range; false when nothing was started.
    bool PrintPages(QPrintDialog* dialog, QPrinter* printer);

    bool hasDocument() const { return m_document != nullptr; }
    Poppler::Document* document() const { return m_document; }
    const QList<PopplerPage*>& pages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }
    int scrollPosition() const { return m_scrollPosition; }
    int visibleHeight() const { return m_visibleHeight; }
    int gap() const { return m_gap; }
    int pageHeight() const { return m_pageHeight; }
    int pageWidth() const { return m_pageWidth; }
    double scale() const { return m_scale; }
    int currentPage() const { return m_currentPage; }
    const QMap<QString, double>& sections() const { return m_sections; }
    PDFPrinter* printer() const { return m_printer; }
    QMutex* renderLock() const { return m_renderLock; }
    bool isSearching() const { return m_searching; }
    int matchCount() const { return m_matchCount; }

signals:
    void ErrorMessage(QString message);
    void PageChanged(int pageIndex);
    void SearchResult(QRectF textLocation);
    void ScrollPositionChanged(int position);
    void TextSearchResult(double);
    void PageSizeChanged(QSize pageSize);
    void PrintingStartedEvent(int firstPage, int lastPage);
    void PrintingPageSendEvent(int pageNumber);
    void PrintingCompletedEvent();
    void PrintingAbordetEvent(int lastPrintedPage);
    void SearchPageDone(int pageIndex);  // after each page's matches are collected

public slots:
    void SetScrollPosition(int scrollPosition);
    void SetScaleFactor(double scaleFactor);
    void SetVisibleHeight(int visibleHeight);
    void StartTextSearch(QString text);
    void onNewMatchList();
    void onSearchResult(QRectF textLocation);
    void onLeftClickOnPage();
    void StopPrinting();
    void onPrintingStarted(int firstPage, int lastPage) { emit PrintingStartedEvent(firstPage, lastPage); }
    void onPrintingPageSend(int pageNumber) { emit PrintingPageSendEvent(pageNumber); }
    void onPrintingCompleted() { emit PrintingCompletedEvent(); }
    void onPrintingAbordet(int lastPrintedPage) { emit PrintingAbordetEvent(lastPrintedPage); }

private:
    void ClearSearch();  // model's match list and every page's highlights

    QList<PopplerPage*> m_pages;
    Poppler::Document* m_document = nullptr;
    PDFPrinter* m_printer = nullptr;
    QMutex* m_renderLock;
    QMap<QString, double> m_sections;
    int m_pageWidth = -1;
    int m_pageHeight = -1;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_gap = 12;
    int m_visibleHeight = 0;
    int m_scrollPosition = 0;
    double m_scale = 1.0;

    QString m_lastSearchText;
    QList<QRectF*> m_matchList;
    int m_searchPage = 0;
    int m_currentMatch = 0;
    int m_matchCount = 0;
    int m_shownCount = 0;
    double m_searchStart = 0.0;
    bool m_searching = false;
    bool m_found = false;
};
