// Pagescope.cpp — main window: form, opening the manual, scroll geometry, zoom, keys and wheel.
#include "Pagescope.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "CustomTreeWidget.h"
#include "FocusLineEdit.h"
#include "PDFInput.h"
#include "PDFPrinter.h"
#include "PagescopeLog.h"
#include "PopplerPage.h"

// Builds the viewer's window and turns user input into scroll positions, zoom factors and searches
// for the model m_document. The constructor creates the widgets; openDocument() then loads the
// file and, if that succeeds, connects the scroll bars, the view and the printing signals to the
// model. From there the vertical bar drives the model's scroll position, and updateDocumentView()
// places the page widgets that are in view. A page size reported by the model goes through
// adjustScrollBars(), which fits both bars to the new document size.
static void initResources() { Q_INIT_RESOURCE(pagescope); }

namespace {
constexpr int zoomSideWidth = 10;         // index of "Side width" in the zoom list
constexpr double pageWidthAt100 = 816.0;  // an A4/letter page at 96 dpi, the reference of "Side width"
constexpr double smallestScale = 0.05;    // below this a page is a few pixels wide

QIcon threeStateIcon(const QString& name)
{
    QIcon icon;
    icon.addFile(":/resources/" + name + " 24 n p.png", QSize(24, 24), QIcon::Normal, QIcon::Off);
    icon.addFile(":/resources/" + name + " 24 d p.png", QSize(24, 24), QIcon::Disabled, QIcon::Off);
    icon.addFile(":/resources/" + name + " 24 h p.png", QSize(24, 24), QIcon::Selected, QIcon::Off);
    return icon;
}
}  // namespace

// Scale at which a page fills the view with 12 pixels left free on each side. A view 840 wide
// gives (840 - 24) / 816 = 1.0; one 60 wide would give 0.044 and is raised to 0.05.
double sideWidthScale(int viewWidth)
{
    // A view narrower than the side gaps would ask Poppler for a page at zero or negative dpi.
    return std::max((viewWidth - 2 * 12) / pageWidthAt100, smallestScale);
}

// Takes the three digits of the percentage one at a time, cutting off the rest without rounding:
// 1.25 gives "125%" and 0.999 gives " 99%". Three digits hold scales below 10.
QString zoomText(double scale)
{
    const auto digit = [](double v) { return QChar('0' + int(std::fmod(std::trunc(v), 10.0))); };
    QString text;
    text += digit(scale);
    text += digit(scale * 10.0);
    text += digit(scale * 100.0);
    text += '%';
    // One leading zero becomes a blank, so 0.5 reads " 50%", as wide as the entries of the zoom
    // list.
    if (text.startsWith('0'))
        text[0] = ' ';
    return text;
}

// Returns the path itself if it exists, otherwise a PDF from the same folder. When there is none,
// the absolute form of the missing path comes back, so that openDocument() can name it in its
// message.
QString chooseDocument(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.absoluteFilePath();
    const QDir folder = file.absoluteDir();
    if (!folder.exists())
        return file.absoluteFilePath();
    // The list is unsorted, so with several PDFs in the folder the one taken depends on the order
    // the file system reports.
    const QFileInfoList pdfs = folder.entryInfoList({"*.pdf"}, QDir::Files, QDir::Unsorted);
    return pdfs.isEmpty() ? file.absoluteFilePath() : pdfs.first().absoluteFilePath();
}

PDFPage::PDFPage(QWidget* parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
}

// setUpForm() must run first: the rest of the constructor fills the tool bar, status bar, tree and
// grid that it creates.
Pagescope::Pagescope() : QMainWindow(nullptr)
{
    // The function called here stands outside the namespace because Q_INIT_RESOURCE cannot be used
    // inside one.
    initResources();
    setUpForm();

    m_view = new PDFPage(this);
    // The cast relies on setUpForm() giving the scroll bar's parent a QGridLayout; the view takes
    // the cell that was left free at row 0, column 0.
    auto* grid = static_cast<QGridLayout*>(m_verticalScrollBar->parentWidget()->layout());
    grid->addWidget(m_view, 0, 0);
    grid->setColumnStretch(0, 1);

    m_statusLabel = new QLabel(" ", this);
    m_statusLabel->setAlignment(Qt::AlignLeft);
    m_statusLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_statusBar->addWidget(m_statusLabel, 1);

    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setFullPage(false);
    m_printer->setResolution(300);

    // Two columns are shown, but an item can hold text in further ones; customTreeWidget::print()
    // reads column 3.
    m_treeWidget->setColumnCount(2);
    m_treeWidget->setHeaderLabels({tr("Bookmarks"), tr("#")});

    m_pageList = new QComboBox(this);
    m_pageList->setEditable(false);
    m_pageList->setFixedWidth(48);
    m_pageList->setInsertPolicy(QComboBox::NoInsert);
    connect(m_pageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Pagescope::onComboBoxPageNumberIndexChanged);
    m_toolBar->addWidget(m_pageList);
    m_pageCountLabel = new QLabel(" / -", this);
    m_toolBar->addWidget(m_pageCountLabel);
    m_toolBar->addSeparator();

    m_zoomList = new QComboBox(this);
    m_zoomList->setEditable(false);
    m_zoomList->setFixedWidth(60);
    m_zoomList->setInsertPolicy(QComboBox::NoInsert);
    connect(m_zoomList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Pagescope::onComboBoxZoomIndexChanged);
    m_toolBar->addWidget(m_zoomList);
    m_toolBar->addSeparator();

    m_searchField = new FocusLineEdit(this);
    // The grey word is real text in the field, not a placeholder of the line edit, so the focus
    // handlers have to remove it and put it back.
    m_searchField->setText("Search");
    setSearchColour(QColor(120, 120, 120));
    m_searchField->setFixedWidth(150);
    connect(m_searchField, &QLineEdit::returnPressed, this, &Pagescope::onSearchReturnPressed);
    connect(m_searchField, &FocusLineEdit::gotFocus, this, &Pagescope::onSearchGotFocus);
    connect(m_searchField, &FocusLineEdit::lostFocus, this, &Pagescope::onSearchLostFocus);
    m_toolBar->addWidget(m_searchField);
    m_toolBar->addSeparator();

    m_redoAction = new QAction(threeStateIcon("Redo"), tr("Redo"), this);
    m_redoAction->setEnabled(false);
    connect(m_redoAction, &QAction::triggered, this, &Pagescope::redo);
    m_toolBar->addAction(m_redoAction);
    m_undoAction = new QAction(threeStateIcon("Undo"), tr("Undo"), this);
    m_undoAction->setEnabled(false);
    connect(m_undoAction, &QAction::triggered, this, &Pagescope::undo);
    m_toolBar->addAction(m_undoAction);
    m_toolBar->addSeparator();
    m_actionPrint->setIcon(printerIcon());
    m_toolBar->addAction(m_actionPrint);

    menuBar()->hide();

    // Printing progress: shown in the tool bar only while a job runs.
    m_printingLabel = new QLabel(this);
    m_printingRangeLabel = new QLabel(this);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setFixedWidth(45);
    // A widget in a tool bar is shown and hidden through the action that addWidget() returns. The
    // actions are kept in members so that they can be added again after being removed below.
    m_printingLabelAction = m_toolBar->addWidget(m_printingLabel);
    m_printingRangeAction = m_toolBar->addWidget(m_printingRangeLabel);
    m_cancelAction = m_toolBar->addWidget(m_cancelButton);
    m_toolBar->removeAction(m_printingLabelAction);
    m_toolBar->removeAction(m_printingRangeAction);
    m_toolBar->removeAction(m_cancelAction);

    {
        // The change signal is already connected, so filling the list unblocked would call the
        // zoom handler.
        const QSignalBlocker block(m_zoomList);
        m_zoomList->addItems(
            {"", " 25%", " 50%", " 75%", "100%", "125%", "150%", "200%", "300%", "400%", "Side width"});
        // Index 4 is "100%". Entry 0 starts empty and later shows the zoom in use.
        m_zoomList->setCurrentIndex(4);
    }
}

void Pagescope::setUpForm()
{
    setObjectName("MainWindow");
    resize(1082, 643);
    setFocusPolicy(Qt::StrongFocus);
    setWindowIcon(QIcon("://resources/pagescope-icon.png"));
    setDocumentMode(true);
    setWindowTitle(tr("Pagescope"));

    m_actionPrint = new QAction(tr("Print"), this);
    m_actionPrint->setObjectName("actionPrint");
    m_actionClose = new QAction(tr("Close"), this);
    m_actionClose->setObjectName("actionClose");
    // The slot names fit the pattern of QMetaObject::connectSlotsByName(). Calling that as well
    // would connect them a second time, and one click would print twice.
    connect(m_actionPrint, &QAction::triggered, this, &Pagescope::on_actionPrint_triggered);
    connect(m_actionClose, &QAction::triggered, this, &Pagescope::on_actionClose_triggered);

    auto* central = new QWidget(this);
    central->setObjectName("centralwidget");
    auto* horizontal = new QHBoxLayout(central);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName("splitter");
    horizontal->addWidget(splitter);

    m_treeWidget = new customTreeWidget(splitter);
    m_treeWidget->setObjectName("treeWidget");
    m_treeWidget->setMinimumSize(150, 0);
    m_treeWidget->setMaximumWidth(300);
    m_treeWidget->setSizeIncrement(5, 0);
    m_treeWidget->setAlternatingRowColors(true);
    m_treeWidget->setIndentation(10);
    m_treeWidget->setAnimated(true);
    // A double click already goes to the slot connected below and must not also open or close the
    // branch.
    m_treeWidget->setExpandsOnDoubleClick(false);
    m_treeWidget->setColumnCount(2);
    m_treeWidget->header()->setCascadingSectionResizes(false);
    m_treeWidget->header()->setDefaultSectionSize(100);
    m_treeWidget->header()->setMinimumSectionSize(10);
    m_treeWidget->header()->setSortIndicatorShown(false);
    m_treeWidget->header()->setStretchLastSection(false);
    connect(m_treeWidget, &QTreeWidget::itemDoubleClicked, this, &Pagescope::on_treeWidget_itemDoubleClicked);

    auto* layoutWidget = new QWidget(splitter);
    layoutWidget->setObjectName("layoutWidget");
    auto* grid = new QGridLayout(layoutWidget);
    grid->setSpacing(0);
    grid->setContentsMargins(6, 0, 0, 0);
    m_verticalScrollBar = new QScrollBar(Qt::Vertical, layoutWidget);
    m_verticalScrollBar->setObjectName("verticalScrollBar");
    m_verticalScrollBar->setFocusPolicy(Qt::WheelFocus);
    grid->addWidget(m_verticalScrollBar, 0, 1);
    m_horizontalScrollBar = new QScrollBar(Qt::Horizontal, layoutWidget);
    m_horizontalScrollBar->setObjectName("horizontalScrollBar");
    // updateDocumentView() reads the enabled state as a flag: disabled means that the page fits
    // the width and is centred.
    m_horizontalScrollBar->setEnabled(false);
    grid->addWidget(m_horizontalScrollBar, 1, 0);
    setCentralWidget(central);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName("statusbar");
    QFont statusFont("Times New Roman", 12);
    statusFont.setStyleHint(QFont::Serif);
    m_statusBar->setFont(statusFont);
    m_statusBar->setStatusTip(QString());
    setStatusBar(m_statusBar);

    m_toolBar = new QToolBar(tr("toolBar"), this);
    m_toolBar->setObjectName("toolBar");
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto* menu = new QMenuBar(this);
    menu->setObjectName("menuBar");
    menu->setGeometry(0, 0, 1081, 20);
    QMenu* menuFile = menu->addMenu(tr("File"));
    menuFile->setObjectName("menuFile");
    menuFile->addAction(m_actionPrint);
    menuFile->addSeparator();
    menuFile->addAction(m_actionClose);
    setMenuBar(menu);
}

Pagescope::~Pagescope()
{
    // The tree's header resizes its sections while the base class deletes the children; by then this
    // object is no longer a Pagescope, so it must not hear of it.
    if (m_treeWidget)
        disconnect(m_treeWidget->header(), nullptr, this, nullptr);
    // The page widgets hold Poppler pages and the document's lock: they go before the model.
    delete m_view;
    m_view = nullptr;
    delete m_printer;
    // Deleting a running reader stops it and waits for its loop to end. One that has already
    // finished is a child of this window and is deleted with the other children.
    if (m_input && m_input->isRunning())
        delete m_input;
    m_input = nullptr;
}

// Call this once per window: the connections are added without a check for existing ones, so after
// a second call the slots would run twice for one signal.
void Pagescope::openDocument(const QString& path)
{
    // Connected before loading, because the model reports its page size while it loads and the
    // scroll geometry needs it.
    connect(&m_document, &PopplerDocument::PageSizeChanged, this, &Pagescope::onPageSizeChanged);
    connect(&m_document, &PopplerDocument::PageChanged, this, &Pagescope::onPageChanged);

    const QFileInfo info(path);
    QString message;
    if (!info.exists()) {
        m_pageCount = 0;
        message = tr("Kavro Documentation file not found: %1").arg(path);
    } else if (!info.isReadable()) {
        m_pageCount = 0;
        message = tr("Kavro Documentation file not readable: %1").arg(path);
    } else {
        m_pageCount = m_document.LoadDocument(m_gap, m_view->height(), 1.0, path);
        // Prepared in advance; it is shown only if LoadDocument() returned no pages.
        message = tr("Error reading PDF document: %1").arg(path);
    }

    if (m_pageCount <= 0) {
        m_pageList->clear();
        m_pageList->setEditText(QString());
        m_pageList->setEnabled(false);
        m_zoomList->setEnabled(false);
        m_actionPrint->setEnabled(false);
        m_treeWidget->setPrintDisabled(true);
        m_pageCountLabel->setEnabled(false);
        m_treeWidget->setEnabled(false);
        m_verticalScrollBar->setEnabled(false);
        qCDebug(logPagescope) << "Failed to load document!";
        m_statusLabel->setText(message);
        // Leaving here skips the connections below, so scrolling and resizing do not reach a model
        // that has no document.
        return;
    }

    setWindowTitle(tr("Pagescope: %1").arg(path));
    // Calls made during loading still used the earlier m_pageCount, which is assigned when
    // LoadDocument() returns. The document height has to be worked out again.
    adjustScrollBars();
    {
        // Adding the first item moves the index from -1 to 0, which would otherwise count as a
        // page choice.
        const QSignalBlocker block(m_pageList);
        m_pageList->clear();
        for (int i = 1; i <= m_pageCount; ++i)
            m_pageList->addItem(QString::number(i));
        m_pageList->setCurrentIndex(0);
        m_pageList->setEnabled(true);
    }
    m_zoomList->setItemText(0, "100%");
    m_zoomList->setEnabled(true);
    m_actionPrint->setEnabled(true);
    m_treeWidget->setPrintDisabled(false);
    for (PopplerPage* page : m_document.pages()) {
        // As children of the view the pages are placed in its coordinates and deleted with it.
        // They stay hidden until updateDocumentView() finds them in view.
        page->setParent(m_view);
        page->hide();
        connect(page, &PopplerPage::LinkActivated, this, qOverload<double>(&Pagescope::goToPage));
    }
    m_pageCountLabel->setText(" / " + QString::number(m_pageCount));

    m_document.BuildContents(m_treeWidget);
    m_treeWidget->collapseAll();
    connect(m_treeWidget->header(), &QHeaderView::sectionResized, this, &Pagescope::onTOCResize);
    m_treeWidget->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_treeWidget->setMinimumWidth(200);

    connect(m_treeWidget, &customTreeWidget::printEvent, this, &Pagescope::onPrintEvent);
    connect(&m_document, &PopplerDocument::PrintingStartedEvent, this, &Pagescope::onPrintingStarted);
    connect(&m_document, &PopplerDocument::PrintingPageSendEvent, this, &Pagescope::onPrintingPageSend);
    connect(&m_document, &PopplerDocument::PrintingCompletedEvent, this, &Pagescope::onPrintingCompleted);
    connect(&m_document, &PopplerDocument::PrintingAbordetEvent, this, &Pagescope::onPrintingAbordet);
    connect(m_cancelButton, &QPushButton::pressed, &m_document, &PopplerDocument::StopPrinting);

    // Qt calls slots in the order they were connected. The model must get the new position before
    // onScrollBarValueChanged() places the pages, since that reads the position back from the
    // model.
    connect(m_verticalScrollBar, &QScrollBar::valueChanged, &m_document, &PopplerDocument::SetScrollPosition);
    connect(m_verticalScrollBar, &QScrollBar::valueChanged, this, &Pagescope::onScrollBarValueChanged);
    connect(m_horizontalScrollBar, &QScrollBar::valueChanged, this, &Pagescope::onScrollBarValueChanged);
    // This closes a circle with the connection to SetScrollPosition. It comes to rest because
    // setValue() emits nothing when the value is unchanged.
    connect(&m_document, &PopplerDocument::ScrollPositionChanged, m_verticalScrollBar, &QScrollBar::setValue);
    connect(&m_document, &PopplerDocument::TextSearchResult, this, qOverload<double>(&Pagescope::goToPage));

    connect(m_view, &PDFPage::mouseWheelEvent, this, &Pagescope::onMouseWheelEvent);
    connect(m_view, &PDFPage::documentResizeEvent, this, &Pagescope::onDocumentSizeChanged);

    m_document.SetScrollPosition(0);
}

void Pagescope::onPageSizeChanged(QSize size)
{
    m_pageWidth = size.width();
    m_pageHeight = size.height();
    adjustScrollBars();
}

void Pagescope::adjustScrollBars()
{
    m_documentWidth = m_pageWidth + 2 * m_gap;
    // One gap lies above each page and one below the last. With a gap of 12 and three pages 1056
    // high this is 12 + 1068 * 3 = 3216.
    m_documentHeight = m_gap + (m_gap + m_pageHeight) * std::max(m_pageCount, 0);
    {
        // A new range can move the slider. Blocking the signal keeps the pages from being placed
        // halfway through; the call at the end places them once.
        const QSignalBlocker block(m_verticalScrollBar);
        m_verticalScrollBar->setMinimum(0);
        // At the maximum the end of the document meets the lower edge of the view. A document that
        // fits gives 0, which leaves nothing to scroll.
        m_verticalScrollBar->setMaximum(std::max(m_documentHeight - m_view->height(), 0));
        m_verticalScrollBar->setSingleStep((m_gap + m_pageHeight) / 10);
        m_verticalScrollBar->setPageStep(m_gap + m_pageHeight);
        m_verticalScrollBar->setTracking(true);
    }
    // Read before the range changes, so that zooming keeps the same part of the page in view: 100
    // of 400 is 0.25 and becomes 200 of 800. A bar that was disabled starts in the middle.
    const double ratio = m_horizontalScrollBar->isEnabled() && m_horizontalScrollBar->maximum() > 0
                             ? double(m_horizontalScrollBar->value()) / m_horizontalScrollBar->maximum()
                             : 0.5;
    {
        const QSignalBlocker block(m_horizontalScrollBar);
        const int excess = m_documentWidth - m_view->width();
        m_horizontalScrollBar->setEnabled(excess > 0);
        m_horizontalScrollBar->setMinimum(0);
        m_horizontalScrollBar->setMaximum(std::max(excess, 0));
        m_horizontalScrollBar->setPageStep(m_pageWidth + 2 * m_gap);
        m_horizontalScrollBar->setValue(int(ratio * m_horizontalScrollBar->maximum()));
        m_horizontalScrollBar->setTracking(excess > 0);
    }
    updateDocumentView();
}

void Pagescope::onScrollBarValueChanged(int) { updateDocumentView(); }

void Pagescope::updateDocumentView()
{
    if (!m_document.hasDocument())
        return;
    const int pageHeight = m_document.pageHeight();
    const double pitch = pageHeight + m_document.gap();
    // Guards the divisions below while no page size is known.
    if (pitch <= 0)
        return;
    // Positions are measured in pages, gap included. With a gap of 12, pages 1056 high, position
    // 1602 and a view 800 high, first is 1.5 and last is about 2.25, so the pages with index 1 and
    // 2 are shown.
    const double first = m_document.scrollPosition() / pitch;
    const double last = (m_document.scrollPosition() + m_document.visibleHeight()) / pitch;
    // A page wider than the view is shifted left by the slider value; a narrower one is centred.
    const int x = m_horizontalScrollBar->isEnabled() ? m_gap - m_horizontalScrollBar->value()
                                                     : (m_view->width() - m_pageWidth) / 2;
    // The model reports its page size while it is still creating the page widgets: only the
    // widgets that exist can be placed.
    const QList<PopplerPage*>& pages = m_document.pages();
    QList<int> visible;
    for (int k = std::max(int(first), 0); k <= last && k < pages.size(); ++k)
        visible.append(k);
    // Pages that stay in view are not hidden and shown again. The index is checked because the
    // list can be shorter than when m_visiblePages was filled.
    for (int k : qAsConst(m_visiblePages))
        if (!visible.contains(k) && k < pages.size())
            pages[k]->hide();
    m_visiblePages = visible;
    for (int k : qAsConst(m_visiblePages)) {
        // A page that starts above the view gets a negative position. In the example above, page 1
        // lies at 12 - 0.5 * 1068 = -522 and page 2 at 12 + 0.5 * 1068 = 546.
        pages[k]->move(x, int(m_gap - (first - k) * (m_gap + pageHeight)));
        pages[k]->show();
    }
}

void Pagescope::onPageChanged(int pageIndex)
{
    {
        // The list merely follows the scrolling here. Unblocked, the change would be handled as if
        // the user had picked that page.
        const QSignalBlocker block(m_pageList);
        m_pageList->setCurrentIndex(pageIndex);
    }
    updateDocumentView();
}

void Pagescope::onDocumentSizeChanged(QResizeEvent*)
{
    if (!m_document.hasDocument())
        return;
    // The model needs the new height first, since updateDocumentView() uses it to find the last
    // visible page.
    m_document.SetVisibleHeight(m_view->height());
    if (m_firstResize) {
        m_firstResize = false;
        // The first resize after loading selects "Side width", and the change signal runs
        // onComboBoxZoomIndexChanged() with the view's current width. Later resizes keep the scale
        // and adjust only the scroll bars.
        m_zoomList->setCurrentIndex(zoomSideWidth);
    } else {
        adjustScrollBars();
    }
}

void Pagescope::onComboBoxZoomIndexChanged(int index)
{
    // Entry 0 displays the current zoom and is not a choice; -1 means that nothing is selected.
    if (index <= 0 || !m_document.hasDocument())
        return;
    // The first three characters hold the number: " 75%" gives 75 and a scale of 0.75.
    const double scale = index == zoomSideWidth ? sideWidthScale(m_view->width())
                                                : m_zoomList->itemText(index).left(3).trimmed().toDouble() / 100.0;
    {
        const QSignalBlocker block(m_zoomList);
        m_zoomList->setItemText(0, zoomText(scale));
        // Going back to entry 0 lets the same entry be chosen again, for instance "Side width"
        // after the window was resized, because the list signals only a change of index.
        m_zoomList->setCurrentIndex(0);
    }
    m_document.SetScaleFactor(scale);
}

void Pagescope::scrollTo(QScrollBar* bar, double position)
{
    // Clamp before converting: a position far outside the document (or not a number) must not
    // overflow the conversion to a slider value.
    if (std::isnan(position))
        return;
    bar->setValue(int(std::clamp(position, double(bar->minimum()), double(bar->maximum()))));
}

void Pagescope::onMouseWheelEvent(QWheelEvent* event)
{
    // Turning the wheel away from the user gives a positive delta and moves towards the start. A
    // usual notch reports 120, which scrolls 120 pixels.
    scrollTo(m_verticalScrollBar, double(m_verticalScrollBar->value()) - event->angleDelta().y());
}

// The keys move the same scroll bars as the mouse, so the pages follow through valueChanged.
// scrollTo() keeps a step at either end within the bar's range.
void Pagescope::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* v = m_verticalScrollBar;
    QScrollBar* h = m_horizontalScrollBar;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (event->modifiers() & Qt::ShiftModifier)
            redo();
        else
            undo();
        break;
    case Qt::Key_Up:
        scrollTo(v, v->value() - 20.0);
        break;
    case Qt::Key_Down:
        scrollTo(v, v->value() + 20.0);
        break;
    case Qt::Key_Left:
        scrollTo(h, h->value() - 20.0);
        break;
    case Qt::Key_Right:
        scrollTo(h, h->value() + 20.0);
        break;
    case Qt::Key_PageUp:
        scrollTo(v, double(v->value()) - (m_pageHeight - m_gap));
        break;
    case Qt::Key_PageDown:
        scrollTo(v, double(v->value()) + (m_pageHeight + m_gap));
        break;
    case Qt::Key_F3:
        // Repeats the search with the text now in the field, just as Return does there.
        onSearchReturnPressed();
        break;
    default:
        break;
    }
}

void Pagescope::on_actionClose_triggered() { close(); }

// The caller keeps ownership of the file. The signals are connected before the thread starts, so
// that its first request is not lost.
void Pagescope::startInput(QFile* input)
{
    m_stdin = input;
    m_input = new PDFInput(this, input);
    // The reader emits from its own thread, so Qt queues these calls and the slots run in the
    // window's thread, where widgets may be touched.
    connect(m_input, &PDFInput::GoToPageEvent, this, qOverload<double>(&Pagescope::goToPage));
    connect(m_input, &PDFInput::ShowApplicationEvent, this, &Pagescope::onShowApp);
    connect(m_input, &PDFInput::GoToSectionEvent, this, qOverload<QString>(&Pagescope::goToPage));
    connect(m_input, &PDFInput::DebugText, this, &Pagescope::onDebugText);
    m_input->start(QThread::LowPriority);
}

// Minimises and restores the window as well as activating it, since a window manager may refuse a
// plain request for focus. The state is replaced on the way, so a maximised window comes back at
// its normal size.
void Pagescope::onShowApp()
{
    activateWindow();
    showMinimized();
    setWindowState(Qt::WindowActive);
    showNormal();
    raise();
}

void Pagescope::onDebugText(QString text) { m_statusLabel->setText(text); }

// Search field -----------------------------------------------------------------------------

void Pagescope::setSearchColour(const QColor& colour)
{
    QPalette palette = m_searchField->palette();
    // Only the active colour group changes; the text colours for the inactive and disabled states
    // stay as they were.
    palette.setBrush(QPalette::Active, QPalette::Text, QBrush(colour));
    m_searchField->setPalette(palette);
}

void Pagescope::onSearchGotFocus()
{
    // The text itself marks the idle state, so a search for exactly "Search" is also cleared when
    // the field gets focus again.
    if (m_searchField->text() == "Search") {
        setSearchColour(QColor(0, 0, 0));
        m_searchField->clear();
    }
}

void Pagescope::onSearchLostFocus()
{
    // An empty field returns to the idle state; other text stays for the next search or F3.
    if (m_searchField->text() == "Search" || m_searchField->text().isEmpty()) {
        setSearchColour(QColor(120, 120, 120));
        m_searchField->setText("Search");
    }
}

// The hit does not come back as a return value: the model sends TextSearchResult, which
// openDocument() connected to goToPage().
void Pagescope::onSearchReturnPressed() { m_document.StartTextSearch(m_searchField->text()); }
