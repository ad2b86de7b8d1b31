// AnalysisTab.cpp — the analysis set-up page: its form, its refresh from the objects and its edits.
#include "AnalysisTab.h"

#include "AnalysisListModel.h"
#include "AnalysisNames.h"
#include "AnalysisProject.h"
#include "AnalysisSetupCommands.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "FieldGuard.h"
#include "FilterInputDialog.h"
#include "MirrorFactory.h"
#include "PropertyEditor.h"
#include "SegmentationPreview.h"
#include "TError.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "ZoralProxy.h"
#include "class/horn_section/segmentation_accuracy.h"
#include "class/wavelength/frequency_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;
using namespace zoral::plot;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::analysis {

namespace {

// Shows one analysis of the project in a form and turns edits into undoable commands. The current
// table row decides the analysis; refresh() copies its objects into the fields with their signals
// blocked. An edit runs the other way: a field's slot builds a value and push() puts a command on
// the project's undo stack. The changed object then announces itself and refresh() runs again, so
// undo and redo update the form by the same path. The project is held weakly and locked at each
// use, and buttons add, delete and preview analyses.
QString richTip(const QString& html)
{
    return "<html><body><p style=\"font-family:'Helvetica'; font-size:9pt;\">" + html + "</p></body></html>";
}

// The default for m_addQuestion. On cancel it returns false and leaves name and excitation as the
// caller set them.
bool askAddAnalysis(QWidget* parent, const QStringList& proposals, QString& name, QString& excitation)
{
    FilterInputDialog dialog(parent, QObject::tr("Add analysis"), QObject::tr("Enter name for the analysis:"),
                             proposals, {trFundamentalMode(), trackingModeText()});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.enteredText();
    excitation = dialog.selectedOption();
    return true;
}

// Returns the widget it was given, with its own type, so that creating, naming and storing it fit
// in one expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// A segmentation accuracy's field, the interior's or the exterior's: the analysis program's one
// bound of both as its limits, above 0 and no upper one (a box that stopped at 99.99 put 99.99 in
// place of a stored 150 when passed through), at the width of an ordinary accuracy.
WholeEntryDoubleSpinBox* accuracyBox(QWidget* parent, const char* name)
{
    auto* box = named(new WholeEntryDoubleSpinBox(parent), name);
    box->setRange(segmentation_accuracy::kMinimum, kavro::kRealMax);
    box->setMinimumExcluded(true);
    // A Qt spin box sizes itself for the text of its limits; with kRealMax as the upper one it
    // would ask for far more room than an accuracy needs.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance("000000.00") + 40);
    return box;
}

}  // namespace

// The two functions given here are the interactive defaults: one asks for a new analysis, the
// other runs the preview dialog modally.
AnalysisTab::AnalysisTab(QWidget* parent)
    : QWidget(parent),
      m_addQuestion(askAddAnalysis),
      m_previewShow([](SegmentationPreviewDialog& dialog, const SegmentationOutline&) { dialog.exec(); })
{
    buildForm();
    // There is no project yet, so the settings stay disabled until refresh() finds a current
    // analysis.
    m_settings->setEnabled(false);
    m_settings->setTitle(tr("Settings for analysis") + " <>");
    // buildForm() has already connected the box, and adding the first entry moves its index from
    // -1 to 0, which would call the rotation slot.
    const QSignalBlocker block(m_rotation);
    // The entry's data is the angle in degrees. refresh() looks an entry up by it, and the
    // rotation slot writes it to the analysis.
    m_rotation->addItem(QString::fromUtf8("0°"), 0.0);
    m_rotation->addItem(QString::fromUtf8("45°"), 45.0);
}

AnalysisTab::~AnalysisTab()
{
    // These connections start at the project's objects, which may live longer than the page.
    for (const QMetaObject::Connection& c : m_watched)
        disconnect(c);
}

void AnalysisTab::buildForm()
{
    setObjectName("AnalysisSetup");
    setWindowTitle(tr("Analysis Setup"));
    resize(944, 657);
    auto* top = new QVBoxLayout(this);
    top->addWidget(buildAnalysisList());

    m_settings = named(new QGroupBox(tr("Settings for Analysis Tx"), this), "groupBoxSettings");
    auto* grid = new QGridLayout(m_settings);
    top->addWidget(m_settings);
    grid->addWidget(buildFrequencyGroup(), 0, 0);
    grid->addWidget(buildAdditionalGroup(), 0, 1);
    grid->addWidget(buildExcitationGroup(), 1, 0);
    grid->addWidget(buildAccuracyGroup(), 1, 1);
    // These two calls come last, as they use the widgets that the build methods above have stored
    // in the members.
    setFormTabOrder();
    connectForm();
}

QGroupBox* AnalysisTab::buildAnalysisList()
{
    auto* listBox = named(new QGroupBox(tr("Analysis"), this), "groupBox_4");
    auto* listLayout = new QHBoxLayout(listBox);
    m_table = named(new QTableView(listBox), "tableViewAnalysis");
    // Deleting relies on this: it acts when exactly one row is selected.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* buttons = new QVBoxLayout;
    m_add = named(new QPushButton(tr("&Add..."), listBox), "pushButtonAddAnalysis");
    m_delete = named(new QPushButton(tr("&Delete"), listBox), "pushButtonDeleteAnalysis");
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    listLayout->addWidget(m_table);
    listLayout->addLayout(buttons);
    return listBox;
}

QGroupBox* AnalysisTab::buildFrequencyGroup()
{
    m_frequency = named(new QGroupBox(tr("Frequency"), m_settings), "groupBoxFrequency");
    auto* frequencyForm = new QFormLayout(m_frequency);
    m_start = named(new TUnitLineEdit(m_frequency), "tUnitLineEditStartFreq");
    m_start->setToolTip(tr("Start of frequency range"));
    m_end = named(new TUnitLineEdit(m_frequency), "tUnitLineEditEndFreq");
    m_end->setToolTip(tr("End of frequency range"));
    m_count = named(new zoral::widgets::WholeEntrySpinBox(m_frequency), "spinBoxNoFreqs");
    // The same bound as in the launcher, so a count entered here is not refused there.
    m_count->setRange(1, AnalysisStartModel::kMaxFrequencySteps);  // the steps a run takes
    m_count->setToolTip(
        tr("Number of frequencies to calculate horn caracteristics for. More frequencies results "
           "in longer computing time."));
    m_step = named(new QLabel("-", m_frequency), "frequency_step");
    m_step->setAlignment(Qt::AlignCenter);
    m_step->setToolTip(richTip(tr("The frequency step size.")));
    // A refused entry is told under the field's name, with what the field takes.
    new FieldGuard(m_start, tr("Start frequency"));
    new FieldGuard(m_end, tr("End frequency"));
    // This guard is kept in a member because setProject() still has to give it the project's undo
    // stack.
    m_countGuard = new FieldGuard(m_count, tr("Number of frequencies"));
    frequencyForm->addRow(tr("Start frequency"), m_start);
    frequencyForm->addRow(tr("End frequency"), m_end);
    frequencyForm->addRow(tr("Number of frequencies"), m_count);
    frequencyForm->addRow(tr("Frequency step"), m_step);
    return m_frequency;
}

QGroupBox* AnalysisTab::buildAdditionalGroup()
{
    auto* additional = named(new QGroupBox(tr("Additional Analysis"), m_settings), "groupBox_2");
    auto* additionalLayout = new QVBoxLayout(additional);
    m_detailed = named(new QCheckBox(tr("Detailed analysis data"), additional), "checkBoxDetailedAnalysis");
    // Set before connectForm() runs, so the initial check mark is not taken for an edit.
    m_detailed->setChecked(true);
    additionalLayout->addWidget(m_detailed);
    additionalLayout->addStretch();
    return additional;
}

QGroupBox* AnalysisTab::buildExcitationGroup()
{
    m_excitation = named(new QGroupBox(tr("Excitation"), m_settings), "groupBoxExcitation");
    auto* excitationLayout = new QVBoxLayout(m_excitation);
    m_pages = named(new QStackedWidget(m_excitation), "stackedWidget");
    m_fundamentalPage = named(new QWidget(m_pages), "pageFundamental");
    auto* fundamentalForm = new QFormLayout(m_fundamentalPage);
    m_polarisation = named(new TItemLineEdit(m_fundamentalPage), "comboBoxPolarisation");
    auto* ratio = new QHBoxLayout;
    m_ratioReal =
        named(new zoral::widgets::WholeEntryDoubleSpinBox(m_fundamentalPage), "doubleSpinBoxPolarisationRatioReal");
    m_ratioImag = named(new zoral::widgets::WholeEntryDoubleSpinBox(m_fundamentalPage),
                        "doubleSpinBoxPolarisationRatioImaginary");
    // Both parts of the ratio are limited to -1 to 1, with two decimals and steps of 0.1.
    for (QDoubleSpinBox* box : {m_ratioReal, m_ratioImag}) {
        box->setRange(-1, 1);
        box->setSingleStep(0.1);
        box->setDecimals(2);
        ratio->addWidget(box);
    }
    // The two boxes share one label: a refusal says which part it was.
    new FieldGuard(m_ratioReal, tr("Complex polarisation ratio (real part)"));
    new FieldGuard(m_ratioImag, tr("Complex polarisation ratio (imaginary part)"));
    fundamentalForm->addRow(tr("Polarisation"), m_polarisation);
    fundamentalForm->addRow(tr("Complex polarisation ratio"), new QLabel(tr("Real and imaginary"), m_fundamentalPage));
    fundamentalForm->addRow(QString(), ratio);
    m_trackingPage = named(new QWidget(m_pages), "pageTracking");
    auto* trackingForm = new QFormLayout(m_trackingPage);
    m_modes = named(new TItemLineEdit(m_trackingPage), "comboBoxModes");
    m_rotation = named(new QComboBox(m_trackingPage), "comboBoxRotation");
    trackingForm->addRow(tr("Mode"), m_modes);
    trackingForm->addRow(tr("Rotation"), m_rotation);
    m_pages->addWidget(m_fundamentalPage);
    m_pages->addWidget(m_trackingPage);
    // Shows the tracking page at first; refresh() turns to the page that fits the analysis's
    // excitation.
    m_pages->setCurrentIndex(1);
    excitationLayout->addWidget(m_pages);
    return m_excitation;
}

QGroupBox* AnalysisTab::buildAccuracyGroup()
{
    m_accuracy = named(new QGroupBox(tr("Analysis Accuracy"), m_settings), "groupBoxAccuracy");
    auto* accuracy = new QFormLayout(m_accuracy);
    m_additionalModes = named(new zoral::widgets::WholeEntrySpinBox(m_accuracy), "spinBoxAdditionalModes");
    m_interior = accuracyBox(m_accuracy, "doubleSpinBoxInteriorSegmentation");
    m_interiorLabel = named(new QLabel(tr("Interior segmentation"), m_accuracy), "label_5");
    const QString interiorTip = richTip(
        tr("Interior segmentation is the appoximate number of cylindrical modules pr. wavelength used to model the ") +
        "<b>" + tr("smooth") + "</b>" +
        tr(" (non-corrugated) profiles of the horn. Increasing the value of the interior segmentation will lead to "
           "longer computations."));
    m_interior->setToolTip(interiorTip);
    m_interiorLabel->setToolTip(interiorTip);
    m_useExterior = named(new QCheckBox(tr("Include horn exterior in calculation"), m_accuracy), "checkBoxUseExterior");
    m_useExterior->setToolTip(
        richTip(tr("Use the horn exterior in the calculation. Only possible if the horn has an "
                   "exterior and only for the fundamental mode!")));
    m_sub = named(new QCheckBox(tr("Include sub reflector in calculation"), m_accuracy), "checkBoxSub");
    m_sub->setToolTip(
        richTip(tr("Use the subreflector in the calculations. Only possible if a subreflector has been defined ") +
                "<b>" + tr("and") + "</b>" + tr(" if a horn exterior has been defined.")));
    m_exterior = accuracyBox(m_accuracy, "doubleSpinBoxExteriorSegmentation");
    m_exteriorLabel = named(new QLabel(tr("Exterior segmentation"), m_accuracy), "labelExteriorSegmentation");
    const QString exteriorTip =
        tr("The accuracy used for segmenting the exterior of the horn. Better accuracy leads "
           "to increased computing time!");
    m_exterior->setToolTip(exteriorTip);
    m_exteriorLabel->setToolTip(exteriorTip);
    // The exterior's field starts disabled. refresh() enables it when the horn has an exterior,
    // the excitation is the fundamental mode and the exterior is included.
    m_exterior->setEnabled(false);
    m_exteriorLabel->setEnabled(false);
    accuracy->addRow(tr("Additional number of modes"), m_additionalModes);
    accuracy->addRow(m_interiorLabel, m_interior);
    accuracy->addRow(m_useExterior);
    accuracy->addRow(m_sub);
    accuracy->addRow(m_exteriorLabel, m_exterior);
    m_preview = named(new QPushButton(tr("&Preview Segmentation"), m_accuracy), "pushButtonPreviewSegmentation");
    accuracy->addRow(m_preview);
    return m_accuracy;
}

// Each call puts its second widget directly after its first, so the calls have to follow the chain
// from front to back. A new field goes in by splitting one pair into two.
void AnalysisTab::setFormTabOrder()
{
    setTabOrder(m_table, m_add);
    setTabOrder(m_add, m_delete);
    setTabOrder(m_delete, m_count);
    setTabOrder(m_count, m_detailed);
    setTabOrder(m_detailed, m_modes);
    setTabOrder(m_modes, m_rotation);
    setTabOrder(m_rotation, m_additionalModes);
    setTabOrder(m_additionalModes, m_interior);
    setTabOrder(m_interior, m_useExterior);
    setTabOrder(m_useExterior, m_sub);
    setTabOrder(m_sub, m_exterior);
    setTabOrder(m_exterior, m_preview);
    setTabOrder(m_preview, m_ratioReal);
    setTabOrder(m_ratioReal, m_ratioImag);
    setTabOrder(m_ratioImag, m_polarisation);
}

// The choice of signal decides how many undo steps an edit makes. The number of frequencies
// reports each change of value, while the real fields and the additional modes report when editing
// ends. Several of these signals also come when code sets a value, which is why refresh() blocks
// them.
void AnalysisTab::connectForm()
{
    connect(m_add, &QPushButton::clicked, this, &AnalysisTab::on_pushButtonAddAnalysis_clicked);
    connect(m_delete, &QPushButton::clicked, this, &AnalysisTab::on_pushButtonDeleteAnalysis_clicked);
    connect(m_count, qOverload<int>(&QSpinBox::valueChanged), this, &AnalysisTab::on_spinBoxNoFreqs_valueChanged);
    connect(m_end, &TUnitLineEdit::valueChanged, this, &AnalysisTab::on_tUnitLineEditEndFreq_valueChanged);
    connect(m_start, &TUnitLineEdit::valueChanged, this, &AnalysisTab::on_tUnitLineEditStartFreq_valueChanged);
    connect(m_polarisation, &TItemLineEdit::valueChanged, this, &AnalysisTab::on_comboBoxPolarisation_valueChanged);
    connect(m_ratioReal, &QDoubleSpinBox::editingFinished, this,
            &AnalysisTab::on_doubleSpinBoxPolarisationRatioReal_editingFinished);
    connect(m_ratioImag, &QDoubleSpinBox::editingFinished, this,
            &AnalysisTab::on_doubleSpinBoxPolarisationRatioImaginary_editingFinished);
    connect(m_modes, &TItemLineEdit::valueChanged, this, &AnalysisTab::on_comboBoxModes_valueChanged);
    connect(m_rotation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AnalysisTab::on_comboBoxRotation_currentIndexChanged);
    connect(m_detailed, &QCheckBox::stateChanged, this, &AnalysisTab::on_checkBoxDetailedAnalysis_stateChanged);
    connect(m_additionalModes, &QSpinBox::editingFinished, this,
            &AnalysisTab::on_spinBoxAdditionalModes_editingFinished);
    connect(m_interior, &QDoubleSpinBox::editingFinished, this,
            &AnalysisTab::on_doubleSpinBoxInteriorSegmentation_editingFinished);
    connect(m_useExterior, &QCheckBox::stateChanged, this, &AnalysisTab::on_checkBoxUseExterior_stateChanged);
    connect(m_sub, &QCheckBox::stateChanged, this, &AnalysisTab::on_checkBoxSub_stateChanged);
    connect(m_exterior, &QDoubleSpinBox::editingFinished, this,
            &AnalysisTab::on_doubleSpinBoxExteriorSegmentation_editingFinished);
    connect(m_preview, &QPushButton::clicked, this, &AnalysisTab::on_pushButtonPreviewSegmentation_clicked);
}

void AnalysisTab::setProject(const std::weak_ptr<AnalysisProject>& project)
{
    // Stored before the test, so a project that is gone also replaces the former one, and the
    // other methods then find none.
    m_project = project;
    const std::shared_ptr<AnalysisProject> p = project.lock();
    if (!p)
        return;
    // The count is a step per key: a refused entry takes back the steps it made on the way.
    m_countGuard->takesBackStepsOfRefusedEntries(p->undoStack());
    AnalysisListModel* model = p->analysisList();
    // setModel() gives the view a new selection model, so currentChanged has to be connected after
    // it. The unique connection matters for layoutChanged: when the table returns to a model it
    // had before, that connection still exists and must not be made twice.
    if (m_table->model() != model) {
        m_table->setModel(model);
        connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &AnalysisTab::currentChanged,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &AnalysisTab::analysisModelChanged,
                Qt::UniqueConnection);
    }
    const QModelIndex first = model->index(0, 0);
    m_table->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Called directly, because setCurrentIndex() emits nothing when the current cell does not
    // change.
    refresh();
}

// Gives null when the project is gone, when the table has no model yet or when no analysis is
// current; the slots that edit rely on that to do nothing.
ClassBasePtr AnalysisTab::currentAnalysis() const
{
    const std::shared_ptr<AnalysisProject> p = m_project.lock();
    if (!p || !m_table->selectionModel())
        return nullptr;
    return p->analysisList()->objectAt(m_table->selectionModel()->currentIndex());
}

void AnalysisTab::fitColumns()
{
    m_table->resizeColumnsToContents();
    // The last column takes the width the others leave, so the table shows no empty strip at its
    // right.
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void AnalysisTab::analysisModelChanged()
{
    const std::shared_ptr<AnalysisProject> p = m_project.lock();
    if (!p)
        return;
    // The table still shows another project's list, or none: setProject() makes the connections
    // and refreshes, so nothing remains to do here.
    if (m_table->model() != p->analysisList()) {
        setProject(m_project);
        return;
    }
    QModelIndex index = m_table->currentIndex();
    if (!index.isValid())
        index = p->analysisList()->index(0, 0);
    if (index.isValid())
        m_table->selectRow(0);
    // Called by hand, since the view stays silent when the current cell is the same one, although
    // another analysis may stand in it after the layout change.
    currentChanged(m_table->currentIndex(), QModelIndex());
    fitColumns();
}

// Moves the watch to the objects of the current analysis. The indexes passed in are not used;
// currentAnalysis() reads the selection itself.
void AnalysisTab::currentChanged(const QModelIndex&, const QModelIndex&)
{
    // Without this, changes of the analysis shown before would go on refreshing the form, and
    // returning to it would connect it a second time.
    for (const QMetaObject::Connection& c : m_watched)
        disconnect(c);
    m_watched.clear();
    if (const ClassBasePtr analysis = currentAnalysis()) {
        m_watched.push_back(
            connect(analysis.get(), &PropertyObject::propertyChanged, this, &AnalysisTab::analysisObjectChanged));
        // The frequency object is watched separately because it announces its changes itself, not
        // through the analysis that refers to it.
        if (const ClassBasePtr frequency = referenceAt(analysis, "frequency"))
            m_watched.push_back(
                connect(frequency.get(), &PropertyObject::propertyChanged, this, &AnalysisTab::freqObjectChanged));
    }
    refresh();
}

// These slots share the full refresh: one property can decide whether several other fields are
// enabled, so updating a single field would not do.
void AnalysisTab::projectChanged() { refresh(); }
void AnalysisTab::freqObjectChanged() { refresh(); }
void AnalysisTab::analysisObjectChanged() { refresh(); }

void AnalysisTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings the table, the watched objects and the fields up to date each time the page is shown.
    analysisModelChanged();
}

// Copies the current analysis into the fields, then derives which of them can be used. It changes
// no object, so it may run as often as a signal asks for it.
void AnalysisTab::refresh()
{
    const ClassBasePtr analysis = currentAnalysis();
    // The fields keep their last values here; they are disabled, not cleared.
    if (!analysis) {
        m_settings->setEnabled(false);
        return;
    }
    const QList<QWidget*> fields = m_settings->findChildren<QWidget*>();
    // Setting a field emits the same signals as a user's edit. Unblocked, merely showing an
    // analysis would push commands on the undo stack, and their changes would call refresh()
    // again. The blockers last to the end of the method.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* w : fields)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));

    m_settings->setEnabled(true);
    m_settings->setTitle(tr("Settings for analysis") + " <" + QString::fromStdString(analysis->name()) + ">");
    if (const ClassBasePtr range = frequencyRangeOf(analysis)) {
        m_frequency->setEnabled(true);
        // What zoral-analysis takes of a range: every frequency above 0. A start above the end is
        // a decreasing set of frequencies, which a run takes as well (the step shown is negative).
        const kavro::Unit start = startFrequency(range), end = endFrequency(range);
        for (widgets::TUnitLineEdit* field : {m_start, m_end})
            field->setLimits(kSpectrumValueAbove, kavro::kRealMax, kavro::OpenEnds::Minimum);
        // The limits are set first, so that the values arrive in fields that already have the
        // right bounds.
        m_start->setUnit(start);
        m_end->setUnit(end);
        m_count->setValue(numberOfFrequencies(range));
        // Reads the three fields just filled, so it has to follow them. A new count also gets its
        // step shown through here, after the range has announced the change.
        updateFrequencyStep();
    } else {
        m_frequency->setEnabled(false);
    }
    // pushRealIfChanged() later compares the box's held value with the stored one, so the stored
    // value is handed over here as the held one.
    m_interior->setHeldValue(realAt(analysis, "segmentation_accuracy"));
    m_exterior->setHeldValue(realAt(analysis, "exterior_segmentation_accuracy"));
    m_additionalModes->setValue(qvariant_cast<kavro::Integer>(analysis->valueByPath("additional_modes")).value());

    const ClassBasePtr horn = referenceAt(analysis, "horn");
    const bool hasExterior = static_cast<bool>(referenceAt(horn, "horn_exterior"));
    const bool hasSub = static_cast<bool>(referenceAt(horn, "reflector"));
    const QString exteriorAnalysis = itemAt(analysis, "exterior_analysis");
    // One property carries both check boxes. For "on" the exterior is checked, and the sub
    // reflector too if the horn has one; for "exclude_sub_reflector" only the exterior is checked;
    // with another value neither is.
    m_useExterior->setChecked(exteriorAnalysis == "on" || exteriorAnalysis == "exclude_sub_reflector");
    m_sub->setChecked(hasSub && exteriorAnalysis == "on");
    m_polarisation->setItem(qvariant_cast<kavro::Item>(analysis->valueByPath("fundamental_mode:polarisation")));
    kavro::Item modes = qvariant_cast<kavro::Item>(analysis->valueByPath("tracking_mode:mode"));
    // The list is shown in reverse order, so the current choice is remembered by its text: the
    // first of three choices becomes the third, and its old position would point at another mode.
    const QString mode = modes.currentQString();
    QStringList reversed = modes.choices();
    std::reverse(reversed.begin(), reversed.end());
    modes.setItems(reversed);
    modes.setCurrent(mode);
    m_modes->setItem(modes);

    const QString excitation = itemAt(analysis, "excitation");
    const bool fundamental = excitation == "fundamental_mode";
    // Besides the visible page, the fields of the other excitation are disabled. With an
    // excitation that is neither of the two, page, title and fields stay as they were.
    if (fundamental) {
        m_pages->setCurrentWidget(m_fundamentalPage);
        m_polarisation->setEnabled(true);
        m_modes->setEnabled(false);
        m_rotation->setEnabled(false);
        m_excitation->setTitle(tr("Excitation <Fundamental Mode, TE11>"));
    } else if (excitation == "tracking_mode") {
        m_pages->setCurrentWidget(m_trackingPage);
        m_polarisation->setEnabled(false);
        m_modes->setEnabled(true);
        m_rotation->setEnabled(true);
        m_excitation->setTitle(tr("Excitation <Tracking Mode>"));
    }
    m_ratioReal->setHeldValue(realAt(analysis, "fundamental_mode:polarisation_ratio_real"));
    m_ratioImag->setHeldValue(realAt(analysis, "fundamental_mode:polarisation_ratio_imag"));
    const double rotation = realAt(analysis, "tracking_mode:rotation");
    // An angle that is not in the list, such as 30, shows the first entry. The analysis keeps its
    // 30, because the signals are blocked.
    int entry = 0;
    for (int i = 0; i < m_rotation->count(); ++i)
        if (m_rotation->itemData(i).toDouble() == rotation)
            entry = i;
    m_rotation->setCurrentIndex(entry);

    // The conditions build on each other: the exterior needs a horn exterior and the fundamental
    // mode, its accuracy also needs the exterior checked, and the sub reflector needs a reflector
    // on top of that. In tracking mode all of them are disabled, though their check marks still
    // show the stored value.
    const bool e = hasExterior && fundamental;
    m_useExterior->setEnabled(e);
    m_exteriorLabel->setEnabled(e && m_useExterior->isChecked());
    m_exterior->setEnabled(e && m_useExterior->isChecked());
    m_sub->setEnabled(e && hasSub && m_useExterior->isChecked());
    // One smooth-walled section is enough to make the interior segmentation editable; on a horn
    // without any it has nothing to act on.
    bool smooth = false;
    for (const ClassBasePtr& section : referencesAt(horn, "horn_sections"))
        smooth = smooth || isOfType(section, "smooth_walled_section");
    m_interiorLabel->setEnabled(smooth);
    m_interior->setEnabled(smooth);
    m_detailed->setChecked(itemAt(analysis, "detailed_analysis_data") == "on");
}

void AnalysisTab::updateFrequencyStep()
{
    m_step->setText(frequencyStepText(m_start->unit(), m_end->unit(), m_count->value()));
}

// The way by which the field slots change an object. It does nothing when the project or the
// object is missing, so callers may pass on what they found.
void AnalysisTab::push(const ClassBasePtr& object, const QString& path, const QString& text, const QVariant& value)
{
    const std::shared_ptr<AnalysisProject> p = m_project.lock();
    if (!p || !object)
        return;
    // The stack takes ownership of the command and executes it at once, so the object has its new
    // value before the project is told of the change.
    p->undoStack()->push(new CommandPropertyPath(path, text, nullptr, object, value));
    p->notifyChanged();
}

// Takes a copy of the stored item and changes its current choice, so the list of choices goes back
// with it. There is no comparison with the stored choice, unlike in pushRealIfChanged().
void AnalysisTab::pushItem(const QString& path, const QString& choice, const QString& text)
{
    const ClassBasePtr analysis = currentAnalysis();
    if (!analysis)
        return;
    kavro::Item item = qvariant_cast<kavro::Item>(analysis->valueByPath(path));
    item.setCurrent(choice);
    push(analysis, path, text, QVariant::fromValue(item));
}

// editingFinished also comes when a field is left without an edit. Comparing with the stored value
// keeps a mere pass through the form from adding an undo step.
void AnalysisTab::pushRealIfChanged(const QString& path, const WholeEntryDoubleSpinBox* box, const QString& text)
{
    const ClassBasePtr analysis = currentAnalysis();
    if (!analysis)
        return;
    const double value = box->heldValue();
    // Changing a copy of the stored value keeps whatever else it carries besides the number.
    kavro::Real real = qvariant_cast<kavro::Real>(analysis->valueByPath(path));
    if (real.value() == value)
        return;
    real.setValue(value);
    push(analysis, path, text, QVariant::fromValue(real));
}

// Runs for each value the box takes while typing: entering 12 in place of 5 can give 1 and then
// 12, which makes two undo steps.
void AnalysisTab::on_spinBoxNoFreqs_valueChanged(int value)
{
    const ClassBasePtr range = frequencyRangeOf(currentAnalysis());
    // Qt's box says its value again as Return ends the entry that set it: no second step for it.
    if (!range || numberOfFrequencies(range) == value)
        return;
    const kavro::Integer count(value, -2147483647, 2147483647);
    push(range, "frequency_range:number_of_frequencies", tr("number of frequencies"), QVariant::fromValue(count));
}

void AnalysisTab::on_tUnitLineEditEndFreq_valueChanged(double)
{
    // The signal's number is ignored. The field's whole value is pushed, so the unit goes into the
    // range along with the number.
    if (const ClassBasePtr range = frequencyRangeOf(currentAnalysis()))
        push(range, "frequency_range:end_frequency", tr("end frequency"), QVariant::fromValue(m_end->unit()));
}

void AnalysisTab::on_tUnitLineEditStartFreq_valueChanged(double)
{
    if (const ClassBasePtr range = frequencyRangeOf(currentAnalysis()))
        push(range, "frequency_range:start_frequency", tr("start frequency"), QVariant::fromValue(m_start->unit()));
}

void AnalysisTab::on_comboBoxPolarisation_valueChanged(const QString& text)
{
    pushItem("fundamental_mode:polarisation", text, tr("polarisation"));
}

void AnalysisTab::on_doubleSpinBoxPolarisationRatioReal_editingFinished()
{
    pushRealIfChanged("fundamental_mode:polarisation_ratio_real", m_ratioReal, tr("complex polarisation ratio, real"));
}

void AnalysisTab::on_doubleSpinBoxPolarisationRatioImaginary_editingFinished()
{
    pushRealIfChanged("fundamental_mode:polarisation_ratio_imag", m_ratioImag,
                      tr("complex polarisation ratio, imaginary"));
}

void AnalysisTab::on_comboBoxModes_valueChanged(const QString& text)
{
    pushItem("tracking_mode:mode", text, tr("mode"));
}

void AnalysisTab::on_comboBoxRotation_currentIndexChanged(int index)
{
    const ClassBasePtr analysis = currentAnalysis();
    // An index of -1 means that no entry is selected, and there is no angle to write.
    if (!analysis || index < 0)
        return;
    kavro::Real rotation = qvariant_cast<kavro::Real>(analysis->valueByPath("tracking_mode:rotation"));
    rotation.setValue(m_rotation->itemData(index).toDouble());
    push(analysis, "tracking_mode:rotation", tr("rotation"), QVariant::fromValue(rotation));
}

void AnalysisTab::on_checkBoxDetailedAnalysis_stateChanged(int state)
{
    // Any state but unchecked counts as on.
    pushItem("detailed_analysis_data", state ? "on" : "off",
             state ? tr("enable detailed analysis") : tr("disable detailed analysis"));
}

void AnalysisTab::on_spinBoxAdditionalModes_editingFinished()
{
    const ClassBasePtr analysis = currentAnalysis();
    if (!analysis)
        return;
    kavro::Integer modes = qvariant_cast<kavro::Integer>(analysis->valueByPath("additional_modes"));
    // The same test as in pushRealIfChanged(), here for a whole number: leaving the field
    // unchanged adds no undo step.
    if (modes.value() == m_additionalModes->value())
        return;
    modes.setValue(m_additionalModes->value());
    push(analysis, "additional_modes", tr("set additional modes"), QVariant::fromValue(modes));
}

void AnalysisTab::on_doubleSpinBoxInteriorSegmentation_editingFinished()
{
    pushRealIfChanged("segmentation_accuracy", m_interior, tr("set interior segmentation"));
}

// Checking the box writes "on", which includes the sub reflector. If the horn has a reflector, the
// refresh that follows therefore checks the sub reflector's box as well.
void AnalysisTab::on_checkBoxUseExterior_stateChanged(int state)
{
    pushItem("exterior_analysis", state ? "on" : "off",
             state ? tr("enable exterior analysis") : tr("disabled exterior analysis"));
}

void AnalysisTab::on_checkBoxSub_stateChanged(int state)
{
    // Unchecking writes "exclude_sub_reflector" and not "off", since both boxes share the property
    // and the exterior is to stay included.
    const bool on = state == Qt::Checked;
    pushItem("exterior_analysis", on ? "on" : "exclude_sub_reflector",
             on ? tr("subreflector analysis on") : tr("subreflector analysis off"));
}

void AnalysisTab::on_doubleSpinBoxExteriorSegmentation_editingFinished()
{
    pushRealIfChanged("exterior_segmentation_accuracy", m_exterior, tr("exterior segmentation"));
}

// Asks the analysis program for the segmentation of the current analysis and shows it as curves.
// Two temporary plot objects carry the request, so the project's undo stack is not touched.
void AnalysisTab::on_pushButtonPreviewSegmentation_clicked()
{
    const ClassBasePtr analysis = currentAnalysis();
    if (!analysis || !ZoralProxy::exists())
        return;
    try {
        const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
        // Temporary objects: their twins go when the last reference does, at the end of this slot.
        const ClassBasePtr plotSet = createMirror("plot_settings", "plotset", 0);
        const ClassBasePtr hornPlot = createMirror("corrugated_horn_mode_matching_plot", "horn_plot1", 0);
        if (!plotSet || !hornPlot)
            throw TError(tr("The plot objects could not be created. "));
        setItemAt(hornPlot, "upper_lower", "upper_and_lower");
        setReferencesAt(hornPlot, "source_names", {analysis});
        // The objects have to be in the analysis program before the request, which refers to them
        // by name.
        proxy->writeObjects({plotSet, hornPlot});
        // Named as created: a project object or a leftover of an earlier preview may hold the
        // proposed names.
        const std::vector<char> reply =
            proxy->channel()->request(segmentationRequest(plotSet->name(), hornPlot->name()));
        // A buffer of 200 bytes holds 199 of text. An empty buffer is tested first, since
        // subtracting from zero would wrap round to a huge size.
        const std::size_t size = reply.empty() ? 0 : reply.size() - 1;  // the reader's closing zero
        // An "ok" reply of up to 132 bytes gives an empty outline; one of 133, or a reply of
        // another kind, is parsed.
        const SegmentationOutline outline = ChannelCom::kind(reply) == "ok" && size <= 132
                                                ? SegmentationOutline{}
                                                : segmentationOutline(reply.data(), size);
        const auto curves = segmentationCurves(outline);
        // Borrowed pointers: the curves belong to the list above, which is declared before the
        // dialog and so outlives it.
        QList<PlotCurve*> parts;
        for (const auto& curve : curves)
            parts << curve.get();
        SegmentationPreviewDialog dialog(outline.path, parts, this);
        m_previewShow(dialog, outline);
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", e.message + "AnalysisWizard::previewSegmentation()");
    }
}

// Checks the geometry, asks for a name, refuses unusable ones and then adds the analysis by an
// undoable command. Errors thrown on the way are told as a failure to create it.
void AnalysisTab::on_pushButtonAddAnalysis_clicked()
{
    std::shared_ptr<AnalysisProject> p = m_project.lock();
    if (!p)
        return;
    if (!p->hasValidGeometry()) {
        showUserMessage(MessageKind::Information, "ZORAL",
                        tr("No valid geometry was found in the project.\nPlease create the desired horn geometry "
                           "prior\nto specifying analyses."));
        return;
    }
    // The fundamental mode applies unless the question sets another excitation.
    QString name, excitation = trFundamentalMode();
    try {
        QStringList proposals;
        // Without the analysis program the question still comes, but with no names proposed.
        if (ZoralProxy::exists()) {
            const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
            for (const char* base : {"Tx", "Rx", "Tracking"})
                proposals << proxy->uniqueName(QString(base), QString());
        }
        // A cancelled question is turned into an empty name, which passes the checks below without
        // a message and ends at the test for an empty one.
        if (!m_addQuestion(this, proposals, name, excitation))
            name.clear();
        // The comparison ignores letter case, so "All" and "ALL" are refused as well.
        if (name.compare("all", Qt::CaseInsensitive) == 0) {
            showUserMessage(MessageKind::Information, "ZORAL",
                            tr("Failed to create analysis.. \n") + name + tr(" is a reserved name!"));
            return;
        }
        // Every name and file name a run will make of the name must fit, or the run would lose its
        // results under names cut short: refused now, with nothing added.
        if (const QString refusal = analysisNameRefusal(name); !name.isEmpty() && !refusal.isEmpty()) {
            showUserMessage(MessageKind::Information, "ZORAL", tr("Failed to create analysis.. \n") + refusal);
            return;
        }
        // Locked again because the question ran an event loop, during which setProject() may have
        // given the page another project.
        p = m_project.lock();
        if (name.isEmpty() || !p)
            return;
        auto* command = new CommandAddRemoveAnalysis(true, name, excitation, -1, nullptr, p, p->designFrequency());
        // Read before the push: from then on the stack owns the command and may delete it.
        const int row = command->row();
        p->undoStack()->push(command);
        p->notifyChanged();
        // Makes the new analysis the current one, so the form below shows it.
        m_table->setCurrentIndex(p->analysisList()->index(row, 0));
        fitColumns();
    } catch (const TError& e) {
        showUserMessage(MessageKind::Information, "ZORAL", tr("Failed to create analysis.. \n") + e.message);
    }
}

// Removes the selected analysis by an undoable command, unless the optimisation still refers to
// it.
void AnalysisTab::on_pushButtonDeleteAnalysis_clicked()
{
    const std::shared_ptr<AnalysisProject> p = m_project.lock();
    if (!p || !p->hasValidGeometry() || p->analysisList()->rowCount() < 1 || !m_table->selectionModel())
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows(0);
    if (rows.size() != 1)
        return;
    // The table's first column shows the analysis's name, and the command finds the analysis by
    // that name.
    const QString name = rows.first().data().toString();
    try {
        // The references are looked up in the analysis program, so the check takes place when
        // there is both an optimisation manager and a running proxy.
        if (const ClassBasePtr manager = p->optimisationManager(); manager && ZoralProxy::exists()) {
            const QSet<QString> used =
                ZoralProxy::instance()->referencesFromRecursive(QString::fromStdString(manager->name()));
            // The lookup is recursive, so an analysis that the manager reaches through other
            // objects, such as its goals, is found as well.
            if (used.contains(name)) {
                showUserMessage(MessageKind::Warning, "ZORAL",
                                tr("This analysis can not be deleted,\nit is referenced by one or more goals"));
                return;
            }
        }
        p->pushCommand(
            new CommandAddRemoveAnalysis(false, name, trFundamentalMode(), -1, nullptr, p, p->designFrequency()));
    } catch (const TError& e) {
        // A removal that throws is told, and the page stays usable; the columns are fitted in
        // either case.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
    fitColumns();
}

}  // namespace zoral::analysis
