// PlotDataExporter.cpp — the data export dialog and its text format.
#include "PlotDataExporter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "EdiStatusWindows.h"
#include "PlotCurve.h"
#include "PlotViewer.h"
#include "PlotWidget.h"
#include "UserMessage.h"
#include "WholeEntrySpinBoxes.h"
#include "base/platform/atomic_file.h"

namespace zoral::plot {

namespace {
// Turns the samples of chosen curves into text and puts that text in a file or a preview window.
// The constructor lays out the dialog and lists the curves; the View Data and Export buttons then
// read the same widgets and pass their values to exportText, so equal choices give equal data in
// both places. The export path asks for a name, writes through an AtomicFile and closes the dialog
// on success. Plot windows reach the dialog through a hook that installForPlotWindows sets.
// Numbers and the field separator both depend on m_locale, so a change to one has to consider the
// other.
QString tr(const char* text) { return QCoreApplication::translate("PlotDataExporterClass", text); }

QString commentLine(const QString& text) { return "# " + text; }

// Hands the same pointer back with its own type, so a widget can be created, named and assigned to
// a typed member in one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}
}  // namespace

PlotDataExporter::PlotDataExporter(const QList<PlotCurve*>& curves, const QString& name, QWidget* parent)
    : QDialog(parent), m_curves(curves), m_name(name), m_locale(QLocale())
{
    initPlotIcons();
    setObjectName("PlotDataExporterClass");
    setWindowModality(Qt::ApplicationModal);
    resize(455, 341);
    setWindowIcon(QIcon(":/plotIcons/Resources/plot-data-export.png"));
    setWindowTitle(tr("Export plot data"));

    auto* grid = new QGridLayout(this);
    auto* selection = named(new QGroupBox(tr("Export Selection"), this), "groupBox_Selection");
    m_list = named(new QListWidget(selection), "listWidget_Selection");
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    (new QVBoxLayout(selection))->addWidget(m_list);
    grid->addWidget(selection, 0, 0);

    auto* right = new QVBoxLayout;
    auto* dataFormat = named(new QGroupBox(tr("Data Selection"), this), "groupBox_DataFormat");
    auto* dataLayout = new QVBoxLayout(dataFormat);
    m_formatted = named(new QRadioButton(tr("Formatted (as is)"), dataFormat), "radioButton_Formatted");
    m_formatted->setChecked(true);
    m_raw = named(new QRadioButton(tr("Raw (from file)"), dataFormat), "radioButton_Raw");
    m_raw->setEnabled(false);
    dataLayout->addWidget(m_formatted);
    dataLayout->addWidget(m_raw);
    right->addWidget(dataFormat);

    // Radio buttons exclude each other among the children of one parent. The format pair therefore
    // sits in a group box of its own: with a shared parent, checking m_csv would uncheck
    // m_formatted.
    auto* format = named(new QGroupBox(tr("Export Format"), this), "groupBox_Format");
    auto* formatLayout = new QVBoxLayout(format);
    m_csv = named(new QRadioButton(tr("Comma separated"), format), "radioButton_CSV");
    m_csv->setChecked(true);
    m_tab = named(new QRadioButton(tr("Tab separated"), format), "radioButton_Tab");
    formatLayout->addWidget(m_csv);
    formatLayout->addWidget(m_tab);
    right->addWidget(format);

    auto* settings = named(new QGroupBox(tr("Export Settings"), this), "groupBox_Settings");
    auto* settingsLayout = new QVBoxLayout(settings);
    m_header = named(new QCheckBox(tr("Include header"), settings), "checkBox_Header");
    m_header->setChecked(true);
    m_label = named(new QCheckBox(tr("Include data label"), settings), "checkBox_Label");
    m_label->setChecked(true);
    auto* digitsRow = new QHBoxLayout;
    m_digits = named(new zoral::widgets::WholeEntrySpinBox(settings), "spinBox_Digits");
    m_digits->setRange(1, 15);
    m_digits->setValue(6);
    digitsRow->addWidget(m_digits);
    digitsRow->addWidget(named(new QLabel(tr("Significant digits"), settings), "label_Digits"));
    settingsLayout->addWidget(m_header);
    settingsLayout->addWidget(m_label);
    settingsLayout->addLayout(digitsRow);
    right->addWidget(settings);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = named(new QPushButton(QIcon(":/plotIcons/Resources/plot-cancel-export.png"), tr("Cancel"), this),
                         "pushButton_Cancel");
    auto* view = named(new QPushButton(QIcon(":/plotIcons/Resources/view-document-1.png"), tr("View Data"), this),
                       "pushButton_ViewData");
    auto* exportButton =
        named(new QPushButton(QIcon(":/plotIcons/Resources/plot-export-to-file.png"), tr("Export"), this),
              "pushButton_Export");
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(view);
    buttons->addWidget(exportButton);
    grid->addLayout(buttons, 1, 0, 1, 2);

    // The caption follows the same test on the decimal point as separator(). The two have to stay
    // in step, or the button would promise another separator than the text contains.
    if (m_locale.decimalPoint() == QLatin1Char(','))
        m_csv->setText(tr("Semicolon separated"));
    fillCurveList();
    connect(view, &QPushButton::clicked, this, &PlotDataExporter::ButtonClicked_ViewData);
    connect(exportButton, &QPushButton::clicked, this, &PlotDataExporter::ButtonClicked_Export);
    connect(cancel, &QPushButton::clicked, this, &PlotDataExporter::ButtonClicked_Cancel);
}

// One function object serves all dialogs. It comes back by reference, so assigning to the result
// replaces the question that ButtonClicked_Export asks from then on.
plotexport::SaveNameAsker& PlotDataExporter::saveNameAsker()
{
    static plotexport::SaveNameAsker asker = plotexport::fileDialogAsker();
    return asker;
}

void PlotDataExporter::installForPlotWindows()
{
    // The window may be null: the dialog then has an empty name and no parent. Nobody keeps the
    // pointer to the dialog, so WA_DeleteOnClose is what frees it on both branches.
    PlotWidget::dataExporter() = [](PlotWidget* window, const QList<PlotCurve*>& curves, bool preview) {
        auto* dialog = new PlotDataExporter(curves, window ? window->windowTitle() : QString(), window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // For a preview the dialog is never shown. It serves to supply the constructor's defaults
        // (all curves selected, formatted values, header and labels on), and close() then lets the
        // delete-on-close attribute remove it.
        if (preview) {
            dialog->ButtonClicked_ViewData();
            dialog->close();
        } else {
            dialog->show();
        }
    };
}

// Each item carries its index into m_curves under Qt::UserRole, because titles may repeat and
// can't lead back to a curve. All rows start selected, which the preview without a visible dialog
// relies on.
void PlotDataExporter::fillCurveList()
{
    for (int i = 0; i < m_curves.size(); ++i) {
        auto* item = new QListWidgetItem(m_curves[i]->title().text(), m_list);
        item->setData(Qt::UserRole, i);
    }
    m_list->selectAll();
}

QList<PlotCurve*> PlotDataExporter::selectedCurves() const
{
    // The list's selection comes in click order; the curves keep the window's order.
    QList<int> rows;
    for (const QListWidgetItem* item : m_list->selectedItems())
        rows << item->data(Qt::UserRole).toInt();
    std::sort(rows.begin(), rows.end());
    QList<PlotCurve*> chosen;
    // An index outside m_curves is passed over, so the result can be shorter than the selection
    // but holds no stray pointer. An empty selection gives an empty list.
    for (int i : rows)
        if (i >= 0 && i < m_curves.size())
            chosen << m_curves[i];
    return chosen;
}

QString PlotDataExporter::separator() const
{
    if (m_tab->isChecked())
        return "\t";
    // With a decimal comma, the pair 1,5 and 2,5 joined by a comma would read as four fields, so
    // such locales get a semicolon. The tab needs no such care and is tested first.
    return m_locale.decimalPoint() == QLatin1Char(',') ? "; " : ", ";
}

QString PlotDataExporter::numberText(double value, int digits) const { return m_locale.toString(value, 'E', digits); }

// The choices come in as arguments and are not read from the widgets, so callers can ask for any
// combination. Only the number format is taken from the dialog, through m_locale.
QString PlotDataExporter::exportText(const QList<PlotCurve*>& curves, bool formatted, bool header, bool label,
                                     const QString& separator, int digits)
{
    PlotExportProgress progress(this);
    progress.progressBar()->setRange(0, static_cast<int>(curves.size()));
    progress.show();
    QString text;
    if (header) {
        text += commentLine("KAVRO DATA EXPORT") + "\n";
        text += commentLine(QDateTime::currentDateTime().toString(Qt::ISODate)) + "\n\n";
    }
    for (int i = 0; i < curves.size(); ++i) {
        // The bar counts the curves finished before this one: with three curves it shows 0, 1 and
        // 2 while they are being written.
        progress.progressBar()->setValue(i);
        const PlotCurve* curve = curves[i];
        if (label) {
            text += commentLine("Curve: " + curve->title().text()) + "\n";
            text += commentLine("From : " + curve->fileName()) + "\n";
        }
        const std::size_t n = curve->dataSize();
        // The sample count stands on a line of its own before the samples, so a reader knows how
        // many lines belong to the curve. A curve with three samples gives "3", three lines of
        // pairs and a blank line; an empty one gives "0" and the blank line.
        text += QString::number(n) + "\n";
        if (formatted) {
            for (std::size_t s = 0; s < n; ++s) {
                const QPointF p = curve->sample(s);
                text += numberText(p.x(), digits) + separator + numberText(p.y(), digits) + "\n";
            }
            text += "\n";
        } else {
            text += commentLine("Raw data export has not yet been implemented.\n") + "\n";
        }
    }
    progress.hide();
    return text;
}

bool PlotDataExporter::writeFile(const QString& fileName, const QList<PlotCurve*>& curves, bool formatted, bool header,
                                 bool label, const QString& separator, int digits)
{
    // The whole text exists before the target is opened, so nothing that happens while it is being
    // built can disturb an earlier file.
    const QByteArray bytes = exportText(curves, formatted, header, label, separator, digits).toUtf8();
    zoral::AtomicFile file;
    std::string error;
    if (file.open(fileName.toStdString(), error) == 0) {
        file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        file.commit(error);
    }
    // The error text alone decides between success and failure here, whichever of open and commit
    // has set it. Both have to leave it empty when they succeed and fill it when they fail.
    if (!error.empty()) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, tr("Data export failed"),
                                       tr("Could not open the file for writing: \n\n") + QString::fromStdString(error));
        return false;
    }
    // The folder is remembered after a successful write, which also covers callers that come here
    // with a name of their own and have not been through chooseExportFileName.
    QSettings("KAVRO", "ZORAL").setValue("currentExportPath", QFileInfo(fileName).absolutePath());
    return true;
}

void PlotDataExporter::ButtonClicked_ViewData()
{
    auto* preview = new DataExportPreview;
    preview->setWindowTitle(tr("Data export preview"));
    preview->setWindowIcon(windowIcon());
    preview->setWindowModality(Qt::ApplicationModal);
    // The preview gets a finished text. Later changes to the dialog's choices don't reach a
    // preview that is already open; another click makes a new one.
    preview->setText(exportText(selectedCurves(), m_formatted->isChecked(), m_header->isChecked(), m_label->isChecked(),
                                separator(), m_digits->value()));
    preview->show();
}

void PlotDataExporter::ButtonClicked_Export()
{
    QSettings settings("KAVRO", "ZORAL");
    // The empty format key means that the suffix is neither looked up in the settings nor stored
    // there: every export starts from "dat". The folder is remembered all the same.
    const QString fileName = plotexport::chooseExportFileName(settings, {"dat"}, "dat", QString(), "kavro-export",
                                                              QString(), saveNameAsker());
    if (fileName.isEmpty())
        return;
    // The dialog closes only after a successful write. After a cancelled name or a failed write it
    // stays open with its choices, so the user can try again.
    if (writeFile(fileName, selectedCurves(), m_formatted->isChecked(), m_header->isChecked(), m_label->isChecked(),
                  separator(), m_digits->value()))
        accept();
}

}  // namespace zoral::plot
