// EdiStatusWindows.cpp — the EDI read wait dialog, the export progress and the data preview.
#include "EdiStatusWindows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "PlotViewer.h"
#include "SummaryTextBrowser.h"

namespace zoral::plot {

using namespace zoral::widgets;

namespace {
// The wait dialog refuses to be hidden, finished or closed while it is visible, unless m_closing
// is set, which receiveCloseSignal does for the length of one hide. The export progress listens to
// its own bar and hides when the value reaches the maximum. The preview keeps its font in m_font,
// which the zoom keys change and apply again, and stores its geometry on closing for the next
// preview to restore. All three take their Close button from closeRow and decide themselves what,
// if anything, it does.
constexpr const char* kPreviewGeometryKey = "Plotting/DataPreviewGeometry";
constexpr int kSmallestPreviewFont = 5;

// The dialog's object name is used as the translation context of the button text, so it has to be
// set before this call. The returned button is not connected to anything here.
QPushButton* closeRow(QWidget* dialog, QLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setObjectName("hboxLayout");
    row->setSpacing(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* close = new QPushButton(QCoreApplication::translate(dialog->objectName().toLatin1(), "Close"), dialog);
    close->setObjectName("pushButtonClose");
    row->addWidget(close);
    // A box layout takes the row at its current end, so the content must be added first. A grid
    // takes it at row 1, column 0, which leaves row 0 for the content.
    if (auto* box = qobject_cast<QBoxLayout*>(into))
        box->addLayout(row);
    else if (auto* grid = qobject_cast<QGridLayout*>(into))
        grid->addLayout(row, 1, 0);
    return close;
}
}  // namespace

EDIIndexStatus::EDIIndexStatus(QWidget* parent) : QDialog(parent)
{
    initPlotIcons();
    setObjectName("EDIIndexStatusClass");
    resize(320, 103);
    setMinimumSize(320, 78);
    setMaximumSize(320, 200);
    setWindowIcon(QIcon(":/plotIcons/Resources/load-project-data.png"));
    setWindowTitle(QCoreApplication::translate("EDIIndexStatusClass", "Indexing status ..."));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* top = new QHBoxLayout;
    top->setObjectName("horizontalLayout");
    top->setSpacing(6);
    auto* hourglass = new QLabel(this);
    hourglass->setObjectName("label_Hourglass");
    hourglass->setFixedSize(65, 55);
    hourglass->setPixmap(QIcon(":/plotIcons/Resources/edi-data-import-wait.png").pixmap(48, 48));
    hourglass->setAlignment(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter);
    hourglass->setMargin(2);
    top->addWidget(hourglass);
    auto* column = new QVBoxLayout;
    column->setObjectName("verticalLayout");
    column->setSpacing(6);
    auto* text =
        new QLabel(QCoreApplication::translate("EDIIndexStatusClass", "Retrieving plot data from file ..."), this);
    text->setObjectName("label");
    text->setWordWrap(true);
    column->addWidget(text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("progressBar");
    // With minimum and maximum both 0 the bar shows a moving busy indicator, as no amount of work
    // is known.
    m_bar->setMaximum(0);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    column->addWidget(m_bar);
    top->addLayout(column);
    outer->addLayout(top);
    closeRow(this, outer);  // carries no action: the wait ends only with the worker's answer
    installEventFilter(this);
}

// The flag must be set around hide(), because hide() runs setVisible(false) and delivers the hide
// event before it returns, and both check m_closing. Resetting it afterwards lets the same dialog
// be shown and guarded again.
void EDIIndexStatus::receiveCloseSignal()
{
    m_closing = true;
    hide();
    m_closing = false;
}

// Showing passes through, and so does hiding a dialog that is not visible.
void EDIIndexStatus::setVisible(bool visible)
{
    // A swallowed hide event comes after the window is gone; the hide itself has to be refused,
    // or the modal loop ends before the answer and the caller reads a status nobody set.
    if (!visible && !m_closing && isVisible())
        return;
    QDialog::setVisible(visible);
}

// accept() and reject() both end up here, so this one check covers them too. While the dialog is
// visible the result is dropped, and a running exec() goes on waiting.
void EDIIndexStatus::done(int result)
{
    if (m_closing || !isVisible())
        QDialog::done(result);
}

// The dialog filters its own events, so this runs before QDialog's handlers. Escape would
// otherwise lead to reject(), and a close event left accepted would let the window close.
bool EDIIndexStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        const auto type = event->type();
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->ignore();
            return true;
        }
        if ((type == QEvent::Hide || type == QEvent::Close) && !m_closing) {
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PlotExportProgress::PlotExportProgress(QWidget* parent) : QDialog(parent)
{
    initPlotIcons();
    setObjectName("PlotExportProgressClass");
    setFixedSize(320, 78);
    setWindowIcon(QIcon(":/plotIcons/Resources/plot-data-export.png"));
    setWindowTitle(QCoreApplication::translate("PlotExportProgressClass", "Plot export progress ..."));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("progressBarExport");
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setMaximum(0);
    m_bar->setValue(0);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_bar, 0, 0);
    QPushButton* close = closeRow(this, grid);
    connect(close, &QPushButton::clicked, this, &PlotExportProgress::closeButtonClicked);
    // Connected only after the initial setValue(0): with the maximum still 0, that change would
    // already count as finished.
    connect(m_bar, &QProgressBar::valueChanged, this, &PlotExportProgress::barValueChanged);
}

// The maximum has to be set before the first progress value, since a maximum of 0 is reached at
// once. With a maximum of 20, values 1 to 19 keep the window open and 20 hides it.
void PlotExportProgress::barValueChanged(int value)
{
    if (value >= m_bar->maximum())
        hide();
}

DataExportPreview::DataExportPreview() : QWidget(nullptr)
{
    setObjectName("DataExportPreview");
    // The window must be created with new, and a pointer to it is no longer valid once it has been
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout = new QVBoxLayout(this);
    m_text = new SummaryTextBrowser(this);
    const QByteArray geometry = QSettings("KAVRO", "ZORAL").value(kPreviewGeometryKey).toByteArray();
    // The default size serves the first use as well as stored data that Qt cannot restore.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(640, 480);
    m_font = QFont("Courier", 8);
    m_font.setFixedPitch(true);
    m_font.setStyleHint(QFont::TypeWriter);  // fontconfig then picks a monospace face
    m_text->setFont(m_font);
    // Long lines scroll sideways instead of wrapping, which keeps the columns of fixed-pitch text
    // aligned.
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_layout->addWidget(m_text);
    // The filter sees key presses before the text view does, so the zoom keys work while the text
    // has the focus.
    m_text->installEventFilter(this);
    // The window is modal to the whole program: its button and Escape close it, whatever the
    // window system offers.
    QPushButton* close = closeRow(this, m_layout);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// An empty text leaves what is already shown in place.
void DataExportPreview::setText(const QString& text)
{
    if (!text.isEmpty())
        m_text->setPlainText(text);
}

// The button and the Escape shortcut both call close(), so they pass through here as well. The
// geometry is saved while the window still exists.
void DataExportPreview::closeEvent(QCloseEvent* event)
{
    QSettings("KAVRO", "ZORAL").setValue(kPreviewGeometryKey, saveGeometry());
    QWidget::closeEvent(event);
}

bool DataExportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_text || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::ZoomIn)) {
        m_font.setPointSize(m_font.pointSize() + 1);
        m_text->setFont(m_font);
        return true;
    }
    if (key->matches(QKeySequence::ZoomOut)) {
        // From the initial 8 points, three steps down reach 5, and further ones stay there.
        // Zooming in has no upper limit.
        m_font.setPointSize(std::max(kSmallestPreviewFont, m_font.pointSize() - 1));
        m_text->setFont(m_font);
        return true;
    }
    return QWidget::eventFilter(watched, event);  // arrows and page keys still move in the text
}

}  // namespace zoral::plot
