// Pagescope.h — the viewer's main window: contents, page view with its scroll bars, tool bar.
#pragma once
#include <QFrame>
#include <QList>
#include <QMainWindow>

#include "PopplerDocument.h"

class FocusLineEdit;
class PDFInput;
class QAction;
class QComboBox;
class QFile;
class QLabel;
class QPrinter;
class QPushButton;
class QResizeEvent;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;
class QWheelEvent;
class customTreeWidget;

// The frame the page widgets live in; the window moves and shows them itself.
class PDFPage : public QFrame {
    Q_OBJECT
public:
    explicit PDFPage(QWidget* parent);

signals:
    void mouseWheelEvent(QWheelEvent* event);
    void documentResizeEvent(QResizeEvent* event);

protected:
    void wheelEvent(QWheelEvent* event) override { emit mouseWheelEvent(event); }
    void resizeEvent(QResizeEvent* event) override { emit documentResizeEvent(event); }
};

class Pagescope : public QMainWindow {
    Q_OBJECT
public:
    Pagescope();
    ~Pagescope() override;

    // Opens the manual at an absolute path; failures show in the status label.
    void openDocument(const QString& path);
    // Starts reading requests from the standard-input device (owned by the caller).
    void startInput(QFile* input);

    // Parts the tests and the entry point look at.
    PopplerDocument& model() { return m_document; }
    PDFPage* view() const { return m_view; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* pageCountLabel() const { return m_pageCountLabel; }
    QComboBox* pageList() const { return m_pageList; }
    QComboBox* zoomList() const { return m_zoomList; }
    FocusLineEdit* searchField() const { return m_searchField; }
    QScrollBar* verticalScrollBar() const { return m_verticalScrollBar; }
    QScrollBar* horizontalScrollBar() const { return m_horizontalScrollBar; }
    customTreeWidget* contents() const { return m_treeWidget; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    QAction* printAction() const { return m_actionPrint; }
    QToolBar* toolBar() const { return m_toolBar; }
    QLabel* printingLabel() const { return m_printingLabel; }
    QLabel* printingRangeLabel() const { return m_printingRangeLabel; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPrinter* printer() const { return m_printer; }
    const QList<int>& visiblePages() const { return m_visiblePages; }
    const QList<double>& backHistory() const { return m_backHistory; }
    const QList<double>& forwardHistory() const { return m_forwardHistory; }
    PDFInput* input() const { return m_input; }
    double currentPosition() const;  // document position at the top of the view

public slots:
    void onSearchReturnPressed();
    void onComboBoxPageNumberIndexChanged(int index);
    void onComboBoxZoomIndexChanged(int index);
    void onPrintEvent(int fromPage, int toPage);
    void on_actionPrint_triggered();
    void on_actionClose_triggered();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void onTOCResize(int logicalIndex, int oldSize, int newSize);
    void onScrollBarValueChanged(int value);
    void onPageSizeChanged(QSize size);
    void onPageChanged(int pageIndex);
    void onMouseWheelEvent(QWheelEvent* event);
    void goToPage(double pageNumber, bool addToUndo);
    void goToPage(double pageNumber) { goToPage(pageNumber, true); }
    void goToPage(QString className, bool addToUndo);
    void goToPage(QString className) { goToPage(className, true); }
    void undo();
    void redo();
    void adjustScrollBars();
    void updateDocumentView();
    void onShowApp();
    void onDocumentSizeChanged(QResizeEvent* event);
    void onSearchLostFocus();
    void onSearchGotFocus();
    void onPrintingStarted(int firstPage, int lastPage);
    void onPrintingPageSend(int pageNumber);
    void onPrintingCompleted();
    void onPrintingAbordet(int lastPrintedPage);
    void onDebugText(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpForm();
    void setSearchColour(const QColor& colour);
    void scrollTo(QScrollBar* bar, double position);  // clamped to the bar's range

    QLabel* m_statusLabel = nullptr;
    PDFPage* m_view = nullptr;
    PopplerDocument m_document;
    // form
    QAction* m_actionPrint = nullptr;
    QAction* m_actionClose = nullptr;
    customTreeWidget* m_treeWidget = nullptr;
    QScrollBar* m_verticalScrollBar = nullptr;
    QScrollBar* m_horizontalScrollBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QFile* m_stdin = nullptr;
    QPrinter* m_printer = nullptr;
    FocusLineEdit* m_searchField = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QComboBox* m_pageList = nullptr;
    QComboBox* m_zoomList = nullptr;
    QLabel* m_printingLabel = nullptr;
    QLabel* m_printingRangeLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QAction* m_printingLabelAction = nullptr;
    QAction* m_printingRangeAction = nullptr;
    QAction* m_cancelAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    int m_pageCount = -1;
    int m_pageWidth = -1;
    int m_pageHeight = -1;
    int m_documentWidth = 0;
    int m_documentHeight = 0;
    QList<int> m_visiblePages;
    QList<double> m_backHistory;
    QList<double> m_forwardHistory;
    const int m_gap = 12;
    PDFInput* m_input = nullptr;
    bool m_firstResize = true;  // the first resize after opening fits the page width
};

// Zoom factor for "Side width": the view width less the side gaps over the width of a page at
// 100 %, never below the smallest zoom a page can still be drawn at.
double sideWidthScale(int viewWidth);
// "trunc(s) trunc(10 s) trunc(100 s)" mod 10 each, then "%"; a leading "0" becomes a blank.
QString zoomText(double scale);
// The manual to show for a path: the file itself when it exists; else, when its folder exists,
// the first "*.pdf" of that folder as listed; else the path as given. Always absolute.
QString chooseDocument(const QString& path);
