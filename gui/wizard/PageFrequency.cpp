// PageFrequency.cpp — the frequency band page, the horn type page and the summary page.
#include "FieldGuard.h"
#include "Pages.h"
#include "ValueLimits.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "WizardMath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::widgets;

namespace zoral::wizard {

namespace {
// The parent owns the label, so callers keep a plain pointer and delete nothing.
QLabel* boxedLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(96);
    return l;
}

QFrame* separator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

TUnitLineEdit* frequencyField(QWidget* parent, const char* name)
{
    auto* f = new TUnitLineEdit(parent);
    f->setObjectName(name);
    return f;
}

// Reads the field in the base unit, whatever unit it displays, so values from different fields can
// be compared, multiplied and divided directly.
double hz(TUnitLineEdit* f) { return f->unit().value(); }
}  // namespace

// Builds the widgets, fills them with the proposal of band 5, and connects the handlers last.
// While the constructor runs, no handler of this page reacts to a change, so the steps a handler
// would take are called by hand, in the order in which the values depend on each other.
Page_Frequency::Page_Frequency(QWidget* wizard) : TPageGeometry(wizard)
{
    setObjectName("Page_FrequencyClass");
    setWindowTitle(tr("Frequency Set-up"));
    setWhatsThis(tr("Wizard page for setting up the operating and design frequencies for the horn."));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Captures row by reference and advances it after placing the field, so label and field share
    // a row. Widgets placed without this helper must advance row themselves, or the next call
    // lands on top of them.
    auto addRow = [&](const QString& text, QWidget* w) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    comboBox_FrequencyBand = new QComboBox(this);
    comboBox_FrequencyBand->setObjectName("comboBox_FrequencyBand");
    addRow(tr("Approximate frequency band"), comboBox_FrequencyBand);
    label_LowerLimitValue = boxedLabel(this, "label_LowerLimitValue");
    addRow(tr("Lower limit of frequency band"), label_LowerLimitValue);
    label_UpperLimitValue = boxedLabel(this, "label_UpperLimitValue");
    addRow(tr("Upper limit of frequency band"), label_UpperLimitValue);
    grid->addWidget(separator(this, "line"), row++, 0, 1, 2);
    frequency_minimum = frequencyField(this, "frequency_minimum");
    addRow(tr("Lower frequency"), frequency_minimum);
    frequency_maximum = frequencyField(this, "frequency_maximum");
    addRow(tr("Upper frequency"), frequency_maximum);
    frequency_center = frequencyField(this, "frequency_center");
    addRow(tr("Design frequency"), frequency_center);
    auto* multiplier = new QHBoxLayout;
    checkBox_c_naught = new QCheckBox(tr("Automatic"), this);
    checkBox_c_naught->setObjectName("checkBox_c_naught");
    // Checked from the start, so the first outputUpdate chooses the multiplier from the frequency
    // ratio and not from the 1 set below.
    checkBox_c_naught->setChecked(true);
    checkBox_c_naught->setLayoutDirection(Qt::RightToLeft);
    doubleSpinBox_c_naught = new zoral::widgets::WholeEntryDoubleSpinBox(this);
    doubleSpinBox_c_naught->setObjectName("doubleSpinBox_c_naught");
    doubleSpinBox_c_naught->setDecimals(3);
    // The output frequency is the design frequency times this value. With a lower end of 1, a
    // computed output does not fall below the design frequency.
    doubleSpinBox_c_naught->setRange(1, 100);
    doubleSpinBox_c_naught->setSingleStep(0.025);
    doubleSpinBox_c_naught->setValue(1);
    multiplier->addWidget(checkBox_c_naught);
    multiplier->addWidget(doubleSpinBox_c_naught);
    grid->addWidget(new QLabel(tr("Multiplier"), this), row, 0);
    grid->addLayout(multiplier, row++, 1);
    frequency_output = frequencyField(this, "frequency_output");
    addRow(tr("Output frequency"), frequency_output);
    grid->addWidget(separator(this, "line_7"), row++, 0, 1, 2);
    label_Bandwidth_Value = boxedLabel(this, "label_Bandwidth_Value");
    addRow(tr("Bandwidth (middle)"), label_Bandwidth_Value);
    label_Frequency_Ratio_Value = boxedLabel(this, "label_Frequency_Ratio_Value");
    addRow(tr("Frequency ratio"), label_Frequency_Ratio_Value);
    label_FrequencyNote = new QLabel(this);
    label_FrequencyNote->setObjectName("label_FrequencyNote");
    label_FrequencyNote->setWordWrap(true);
    label_FrequencyNote->hide();
    grid->addWidget(label_FrequencyNote, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    // The limits are looked up by combo box index, so they must have the same order as the names
    // added below.
    m_bands = Service_Units::frequencyBandLimits();
    illustrationFile = ":/wizard/Resources/frequency.svg";
    descriptionFile = ":/html/Resources/page_frequency.html";

    comboBox_FrequencyBand->addItems(Service_Units::frequencyBandNames());
    comboBox_FrequencyBand->setCurrentIndex(5);
    // Every frequency the horn is built for lies above 0: the sections, the project's design
    // frequency and its first analysis take no other.
    const std::pair<TUnitLineEdit*, QString> named[] = {{frequency_minimum, tr("Lower frequency")},
                                                        {frequency_maximum, tr("Upper frequency")},
                                                        {frequency_center, tr("Design frequency")},
                                                        {frequency_output, tr("Output frequency")}};
    for (const auto& [field, name] : named) {
        // The unit is set before any value, since the band proposal below is written in the base
        // unit and shown in this one.
        field->setUnit(kavro::Unit(defaultFrequencyUnit(), 0));
        // The design frequency's one limit, as the toolbar and the project file take it.
        guardField(field, name, kavro::OpenEnds::Minimum, kDesignFrequencyMaximumHz);
    }
    new FieldGuard(doubleSpinBox_c_naught, tr("Multiplier"));
    // Index 5 was selected before the signal was connected, so the proposal has to be made by
    // hand. The two labels need the band ends it writes, the design frequency follows from the
    // ends, and the output comes last because it is a product of the design frequency.
    frequency_Band_Changed(5);
    bandwidthLabel();
    ratioLabel();
    automaticDesignFrequency();
    outputUpdate();

    // From here on a band picked in the box replaces both band ends. showBand blocks this signal
    // when the box merely follows the typed frequencies.
    connect(comboBox_FrequencyBand, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Page_Frequency::frequency_Band_Changed);
    // A band's proposal is the page's own; what is typed after it is the user's.
    for (TUnitLineEdit* field : {frequency_minimum, frequency_maximum})
        connect(field->lineEdit(), &QLineEdit::textEdited, this, [this, field] { m_typed.insert(field); });
    // The handlers ignore the number they receive and read the fields again through hz, so they
    // can also be called directly with any argument, as followUp does.
    connect(frequency_minimum, &TUnitLineEdit::valueChanged, this, &Page_Frequency::frequency_Minimum_Changed);
    connect(frequency_maximum, &TUnitLineEdit::valueChanged, this, &Page_Frequency::frequency_Maximum_Changed);
    connect(frequency_center, &TUnitLineEdit::valueChanged, this, &Page_Frequency::frequency_Center_Changed);
    connect(checkBox_c_naught, &QCheckBox::stateChanged, this, &Page_Frequency::frequency_Multiplier_Automatic);
    connect(doubleSpinBox_c_naught, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Page_Frequency::frequency_Multiplier_Changed);
    connect(frequency_output, &TUnitLineEdit::valueChanged, this, &Page_Frequency::frequency_Output_Changed);
}

void Page_Frequency::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reportPage();
}

void Page_Frequency::setField(TUnitLineEdit* field, double value) { field->setDisplayValueInBaseUnit(value); }

// Proposes a range around the middle of the band, a tenth of the centre to each side. A band from
// 10 to 20 GHz has its centre at 15 GHz and d at 1.5 GHz, which gives 13.5 and 16.5 GHz. An index
// outside the band list, such as -1 for no selection, changes nothing.
void Page_Frequency::frequency_Band_Changed(int index)
{
    if (index < 0 || index >= static_cast<int>(m_bands.size()))
        return;
    showBandLimits(index);
    // Both ends count as proposed again, so the handlers may move either of them. This comes
    // before the writes because the handlers look at m_typed.
    m_typed.clear();
    const auto [l, u] = m_bands[static_cast<std::size_t>(index)];
    const double c = (l + u) * 0.5, d = c * 0.2 * 0.5;
    const double m1 = c - d, m2 = c + d;
    // Encloses all writes below in one change, so notes from the handlers they trigger are
    // collected and shown once.
    beginChange();
    // When the new band lies above the old range, the upper end goes up first. Otherwise the lower
    // end would pass it for a moment and the handler would treat the pair as crossed. For a lower
    // band, writing the minimum first is already in order.
    if (m1 >= hz(frequency_maximum))
        setField(frequency_maximum, m1);
    setField(frequency_minimum, m1);
    setField(frequency_maximum, m2);
    endChange();
}

// Writes both limits in the default frequency unit, whatever units the fields use. The index is
// used unchecked, so callers must pass a valid one.
void Page_Frequency::showBandLimits(int index)
{
    const auto [l, u] = m_bands[static_cast<std::size_t>(index)];
    kavro::Unit shown(defaultFrequencyUnit(), 0);
    shown.setValue(l);
    label_LowerLimitValue->setText(unitText(shown));
    shown.setValue(u);
    label_UpperLimitValue->setText(unitText(shown));
}

// Sets a field to a bound and records a note if the user had edited it. The note is shown by the
// outermost endChange, so calls belong between beginChange and endChange.
void Page_Frequency::moveInto(TUnitLineEdit* field, const QString& name, const QString& where, double hz)
{
    // Must be read before the write, as the note quotes the value that was asked for. Comparing
    // the two as displayed text ignores differences too small to be seen.
    const QString asked = unitText(field->unit());
    setField(field, hz);
    const QString given = unitText(field->unit());
    // A proposal of the page moves silently; a value the user typed is never changed without a word.
    // (A typed value is read back from its shown digits, which may lie a rounding below the bound.)
    if (field->manuallyEdited() && asked != given)
        m_notes << tr("The %1 %2 lies %3: it is set to %4.").arg(name, asked, where, given);
}

// Opens a change that may nest: a write to a field can run another handler, which opens its own.
// The outermost call alone clears the notes, so an inner handler cannot wipe what an outer one has
// collected. Each call needs its endChange on every path, or the depth never returns to 0 and no
// note is shown.
void Page_Frequency::beginChange()
{
    if (m_changeDepth++ == 0)
        m_notes.clear();
}

void Page_Frequency::endChange()
{
    // Inner changes end here. With a band change at depth 1 and a minimum handler at depth 2, the
    // label is written when the depth falls from 1 to 0.
    if (--m_changeDepth > 0)
        return;
    // Several handlers within one change can report the same move, for instance when the design
    // frequency is clamped twice.
    m_notes.removeDuplicates();
    label_FrequencyNote->setText(m_notes.join("\n"));
    label_FrequencyNote->setVisible(!m_notes.isEmpty());
    // The flag stays set until the event loop runs the zero timer, so code running in the same
    // event can tell that a note has just appeared. With the page as context, the timer does
    // nothing once the page is destroyed.
    if (!m_notes.isEmpty() && !m_noteJustRaised) {
        m_noteJustRaised = true;
        QTimer::singleShot(0, this, [this] { m_noteJustRaised = false; });
    }
}

// Brings the design frequency back to the nearer band end; a value equal to an end stays. The ends
// must already be in order, which is why both end handlers sort them out first.
void Page_Frequency::clampCentre()
{
    if (hz(frequency_maximum) < hz(frequency_center))
        moveInto(frequency_center, tr("design frequency"), tr("above the upper frequency"), hz(frequency_maximum));
    else if (hz(frequency_center) < hz(frequency_minimum))
        moveInto(frequency_center, tr("design frequency"), tr("below the lower frequency"), hz(frequency_minimum));
}

// Recomputes what depends on the band ends. The output is updated twice: first with the present
// design frequency, then again because automaticDesignFrequency may have moved it.
void Page_Frequency::followUp()
{
    outputUpdate();
    // Lifts the output to the lower band end if it lies below, and refreshes the multiplier for a
    // typed output. The argument is unused.
    frequency_Output_Changed(0);
    bandwidthLabel();
    ratioLabel();
    automaticDesignFrequency();
    outputUpdate();
}

// The band's proposal spans a tenth of its centre to each side: the end that is only proposed moves
// with the typed one by that ratio, so that what the user typed stays.
constexpr double kProposedRatio = 1.1 / 0.9;

// Restores the order of the ends after the lower one changed. If the upper end was typed, the
// lower one gives way and is set to it. If it was just proposed, it moves up: a lower frequency of
// 18 GHz above a proposed 16.5 GHz gives 18 * 1.1 / 0.9 = 22 GHz, capped at the largest design
// frequency.
void Page_Frequency::frequency_Minimum_Changed(double)
{
    beginChange();
    if (hz(frequency_maximum) < hz(frequency_minimum)) {
        if (m_typed.contains(frequency_maximum))
            moveInto(frequency_minimum, tr("lower frequency"), tr("above the upper frequency"), hz(frequency_maximum));
        else
            setField(frequency_maximum, std::min(hz(frequency_minimum) * kProposedRatio, kDesignFrequencyMaximumHz));
    }
    clampCentre();
    followUp();
    showBand();
    endChange();
}

// Mirrors the handler of the lower end. A typed lower end holds and the upper one is raised to it;
// a proposed one moves down, so an upper frequency of 11 GHz puts it at 9 GHz. No cap is needed
// here, as dividing a positive value keeps it above 0.
void Page_Frequency::frequency_Maximum_Changed(double)
{
    beginChange();
    if (hz(frequency_maximum) < hz(frequency_minimum)) {
        if (m_typed.contains(frequency_minimum))
            moveInto(frequency_maximum, tr("upper frequency"), tr("below the lower frequency"), hz(frequency_minimum));
        else
            setField(frequency_minimum, hz(frequency_maximum) / kProposedRatio);
    }
    clampCentre();
    followUp();
    showBand();
    endChange();
}

void Page_Frequency::showBand()
{
    // The band shown while it holds the frequencies, else the first that does ("Not Specified", the
    // last, holds every band).
    const double low = hz(frequency_minimum), high = hz(frequency_maximum);
    // Both limits are inclusive, so a range that ends exactly on a band edge still belongs to that
    // band.
    const auto holds = [&](std::size_t i) { return m_bands[i].first <= low && high <= m_bands[i].second; };
    // Keeping a current band that still fits stops the box from jumping between overlapping bands.
    // The last entry is left out of this test, so a specific band replaces it as soon as one fits.
    const int current = comboBox_FrequencyBand->currentIndex();
    if (current >= 0 && current + 1 < static_cast<int>(m_bands.size()) && holds(static_cast<std::size_t>(current)))
        return;
    // The last entry is the fallback when the loop finds no match. The loop tests i + 1 < size, as
    // size - 1 would wrap around for an empty list.
    int index = static_cast<int>(m_bands.size()) - 1;
    for (std::size_t i = 0; i + 1 < m_bands.size(); ++i)
        if (holds(i)) {
            index = static_cast<int>(i);
            break;
        }
    if (index == current)
        return;
    {
        // The band box follows the frequencies: its own proposal is not made again.
        const QSignalBlocker block(comboBox_FrequencyBand);
        comboBox_FrequencyBand->setCurrentIndex(index);
    }
    // The blocked signal did not reach frequency_Band_Changed, so the limit labels are refreshed
    // here.
    showBandLimits(index);
}

// Keeps the design frequency inside the band and lets the output follow it. Bandwidth and ratio
// depend on the band ends alone and need no update.
void Page_Frequency::frequency_Center_Changed(double)
{
    beginChange();
    clampCentre();
    outputUpdate();
    endChange();
}

// Proposes the design frequency unless the field is marked as edited. Up to a ratio of 1.44 it is
// the geometric mean, above that 1.2 times the lower end. The two meet at the limit, since the
// root of 1.44 is 1.2. Ends of 10 and 12.1 GHz give 11 GHz, ends of 10 and 20 GHz give 12 GHz. A
// lower end of 0 skips the division and gives 0.
void Page_Frequency::automaticDesignFrequency()
{
    if (frequency_center->manuallyEdited())
        return;
    const double min = hz(frequency_minimum), max = hz(frequency_maximum);
    if (min > 0 && max / min > 1.44)
        setField(frequency_center, 1.2 * min);
    else
        setField(frequency_center, std::sqrt(max * min));
}

void Page_Frequency::frequency_Multiplier_Automatic(int state)
{
    double k = doubleSpinBox_c_naught->value();
    if (state == Qt::Checked) {
        const double min = hz(frequency_minimum), max = hz(frequency_maximum);
        k = min > 0 && max / min > 1.44 ? 1.1 : 1.025;
    }
    if (frequency_output->manuallyEdited() && hz(frequency_center) > 0)
        k = hz(frequency_output) / hz(frequency_center);
    // A changed value emits valueChanged, which leads through outputUpdate back here. The second
    // pass finds the same value, no signal follows, and the loop ends.
    doubleSpinBox_c_naught->setValue(k);
}

// Settles the multiplier first, then computes the output from the value the box really holds,
// after its rounding. An edited output is left alone, and the multiplier follows it instead.
void Page_Frequency::outputUpdate()
{
    frequency_Multiplier_Automatic(checkBox_c_naught->checkState());
    if (!frequency_output->manuallyEdited())
        setField(frequency_output, hz(frequency_center) * doubleSpinBox_c_naught->value());
}

// While the box is on automatic, this also sets a multiplier entered by hand back to the automatic
// one.
void Page_Frequency::frequency_Multiplier_Changed(double) { outputUpdate(); }

// Holds the output at or above the lower band end; there is no upper bound here. For an edited
// output the multiplier is then recomputed from the clamped value, so the clamp must come first.
void Page_Frequency::frequency_Output_Changed(double)
{
    beginChange();
    if (hz(frequency_minimum) > hz(frequency_output))
        moveInto(frequency_output, tr("output frequency"), tr("below the lower frequency"), hz(frequency_minimum));
    if (frequency_output->manuallyEdited())
        frequency_Multiplier_Automatic(checkBox_c_naught->checkState());
    endChange();
}

void Page_Frequency::bandwidthLabel()
{
    const double min = hz(frequency_minimum), max = hz(frequency_maximum);
    // Width relative to the middle of the band, in percent: 13.5 and 16.5 GHz give 3 * 200 / 30 =
    // 20.00 %. Two ends of 0 give 0 instead of a division by zero.
    const double b = max + min == 0 ? 0 : (max - min) * 200 / (max + min);
    label_Bandwidth_Value->setText(QLocale::system().toString(b, 'f', 2) + " %");
}

void Page_Frequency::ratioLabel()
{
    const double min = hz(frequency_minimum), max = hz(frequency_maximum);
    // Ends of 13.5 and 16.5 GHz show as 1.22:1.
    label_Frequency_Ratio_Value->setText(min > 0 ? QLocale::system().toString(max / min, 'f', 2) + ":1"
                                                 : QStringLiteral("inf."));
}

Page_HornType::Page_HornType(QWidget* wizard) : TPageBase(wizard)
{
    setObjectName("Page_HornTypeClass");
    setWindowTitle(tr("Horn Type Set-up"));
    setWhatsThis(tr("Wizard page for selecting the basic horn type."));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    radioButton_Corrugated = new QRadioButton(tr("Single depth corrugated horn"), this);
    radioButton_Corrugated->setObjectName("radioButton_Corrugated");
    // One button is checked from the start, and buttons with the same parent exclude each other,
    // so nextPage finds a choice.
    radioButton_Corrugated->setChecked(true);
    radioButton_Smooth = new QRadioButton(tr("Smooth horn"), this);
    radioButton_Smooth->setObjectName("radioButton_Smooth");
    radioButton_Corrugated_Dual = new QRadioButton(tr("Dual depth corrugated horn"), this);
    radioButton_Corrugated_Dual->setObjectName("radioButton_Corrugated_Dual");
    layout->addWidget(radioButton_Corrugated);
    layout->addWidget(radioButton_Smooth);
    layout->addWidget(radioButton_Corrugated_Dual);
    layout->addStretch(1);
    layout->addWidget(separator(this, "line"));
    layout->addStretch(1);
    descriptionFile = ":/html/Resources/page_horntype.html";
}

void Page_HornType::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reportPage();
}

// Hands the choice to the following page as a number: 0 for single depth, 1 for dual depth, 2 for
// smooth. Page_Taper branches on these values and passes them on, so both must change together.
// Without a candidate page the result is null and nothing is written.
TPageBase* Page_HornType::nextPage()
{
    TPageBase* next = firstCandidate();
    if (!next)
        return nullptr;
    if (radioButton_Corrugated->isChecked())
        next->hornType = 0;
    else if (radioButton_Corrugated_Dual->isChecked())
        next->hornType = 1;
    else if (radioButton_Smooth->isChecked())
        next->hornType = 2;
    return next;
}

Page_Summary::Page_Summary(QWidget* wizard) : TPageBase(wizard)
{
    setObjectName("Page_SummaryClass");
    resize(400, 300);
    setWindowTitle(tr("Wizard Summary"));
    setWhatsThis(tr("Wizard page containing a summary of the current wizard design."));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);
    summaryView = new QTreeWidget(this);
    summaryView->setObjectName("summaryView");
    summaryView->setColumnCount(2);
    summaryView->setHeaderLabels({tr("Parameter"), tr("Value")});
    grid->addWidget(summaryView, 0, 0);
}

// Emits the three signals itself instead of calling reportPage, because this page sends an empty
// description.
void Page_Summary::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit titleHasChanged(title());
    emit illustrationHasChanged(illustration());
    emit descriptionHasChanged(QString());
}

}  // namespace zoral::wizard
