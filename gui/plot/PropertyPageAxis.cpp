// PropertyPageAxis.cpp — the axis page and its undo command.
#include "PropertyPageAxis.h"

#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "FieldGuard.h"
#include "FixedScaleEngine.h"
#include "PlotChoosers.h"
#include "PlotWidget.h"
#include "SpectrogramWidget.h"
#include "UnitPlotPicker.h"
#include "UnitScaleDraw.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"

namespace zoral::plot {

using namespace zoral::values;
using namespace zoral::widgets;

namespace {
// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression. The names matter: the constructor and enableOkUnlessEqual() find buttons by them.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

// Null when the axis is drawn by some other kind of scale draw; callers take that as an axis
// without unit options.
UnitScaleDraw* unitDraw(QwtScaleWidget* widget) { return dynamic_cast<UnitScaleDraw*>(widget->scaleDraw()); }

// A limit that has run into the other one is moved a thousandth of the other's size (at least of
// one unit) to the side where it belongs, so that the interval keeps its order for negative
// values as well.
double below(double v) { return v - 0.001 * std::max(std::fabs(v), 1.0); }
// The floor of one unit keeps the step from vanishing near zero: above(0.2) is 0.201 and above(0)
// is 0.001, while above(-2000) is -1998.
double above(double v) { return v + 0.001 * std::max(std::fabs(v), 1.0); }
}  // namespace

// Copies the state of the axis into members and fields, picks unit or plain mode, and connects the
// page's handlers last, so that filling the fields does not run them. Nothing is written to the
// plot here; that waits for the command pushed by ButtonClicked_Ok().
PropertyPageAxis::PropertyPageAxis(PlotWidget* window, QwtScaleWidget* axisWidget, int axisId)
    : QDialog(window), m_window(window), m_axisWidget(axisWidget), m_axisId(axisId)
{
    // Must come first: all that follows writes into the widgets it creates.
    buildForm();
    setWindowIcon(QIcon(":/plotIcons/Resources/properties-axis.png"));
    // With an id outside the plot's axes the plot is not asked for a scale, font or engine: the
    // interval and numeral font keep their defaults and the engine is null.
    const bool validAxis = axisId >= 0 && axisId < QwtPlot::axisCnt;
    m_titleFont = axisWidget->title().font();
    m_titleText = axisWidget->title().text();
    if (validAxis) {
        m_scaleDiv = window->axisScaleDiv(axisId);
        m_numeralFont = window->axisFont(axisId);
    }
    m_label->setFont(m_titleFont);
    m_label->setText(m_titleText);
    m_numeral->setFont(m_numeralFont);
    m_numeral->setText(m_numeralFont.family());
    m_numeral->hide();

    const UnitScaleDraw* draw = unitDraw(axisWidget);
    // Read before the mode is decided, because ButtonClicked_Ok() hands m_unit to the command in
    // plain mode too.
    if (draw)
        m_unit = draw->unit();
    // A unit the unit fields cannot show (not one of the known series) is edited in plain mode.
    m_unitMode = draw && !m_unit.isEmpty() && draw->hasUnit() && draw->isApplicable();
    QwtScaleEngine* engine = validAxis ? window->axisScaleEngine(axisId) : nullptr;
    const auto* fixed = dynamic_cast<const FixedScaleEngine*>(engine);
    m_inverted->setChecked(engine && engine->testAttribute(QwtScaleEngine::Inverted));
    // The frame is enabled by hand here, since the check box is not yet connected to
    // CheckBox_FixedScale_Toggled(). An engine of another type leaves the box unticked and the
    // frame disabled.
    if (fixed) {
        m_fixedScale->setChecked(fixed->useFixedStep());
        m_fixedFrame->setEnabled(fixed->useFixedStep());
    }
    if (m_unitMode) {
        // The user edits the bare title; CommandAxisProperties::apply() adds the unit again when
        // that option is on. Without stripping, the suffix would be taken as part of the title and
        // appear twice.
        m_titleText = draw->stripUnit(m_titleText);
        m_label->setText(m_titleText);
        m_plainLower->hide();
        m_plainUpper->hide();
        m_appendUnit->setChecked(draw->appendUnit());
        m_tickers->setChecked(draw->tickUnit());
        kavro::Unit value(m_unit, 0.0);
        double minimum = m_scaleDiv.lowerBound(), maximum = m_scaleDiv.upperBound();
        // ButtonClicked_Ok() stores an inverted axis with its larger limit first, so the bounds
        // are swapped back to put the smaller one in the Minimum field.
        if (m_inverted->isChecked())
            std::swap(minimum, maximum);
        value.setValue(minimum);
        m_lower->setUnit(value);
        value.setValue(maximum);
        m_upper->setUnit(value);
        // Each field is bounded by the value of the other, which is why this waits until both have
        // been filled.
        m_lower->setMaximumValue(m_upper->unit().value());
        m_upper->setMinimumValue(m_lower->unit().value());
        if (fixed) {
            // Steps never chosen are offered as steps that number this axis as it is now (a
            // 14-16 GHz axis gets 0.5 GHz between its numbers), which the page's own rule takes
            // as soon as Use fixed scale is ticked.
            const FixedScaleEngine preset;
            // A default-built engine is the yardstick for "never chosen": fixed steps must be off
            // and all three numbers must equal its own. One differing number is enough to show the
            // stored steps instead.
            const bool offered = !fixed->useFixedStep() && fixed->stepMinor() == preset.stepMinor() &&
                                 fixed->stepMajor() == preset.stepMajor() && fixed->startAt() == preset.startAt();
            const FixedScaleEngine::Steps steps =
                offered ? FixedScaleEngine::offeredSteps(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound())
                        : FixedScaleEngine::Steps{fixed->stepMinor(), fixed->stepMajor(), fixed->startAt()};
            // The value object made for the limits is used again, so the step fields take the unit
            // of the axis together with their number.
            for (auto [field, step] : {std::pair{m_stepMinor, steps.minor}, std::pair{m_stepMajor, steps.major}}) {
                value.setValue(step);
                field->setUnit(value);
                // A step of 0 or below numbers no tick of the axis.
                field->setLimits(0, kavro::kRealMax, kavro::OpenEnds::Minimum);
            }
            value.setValue(steps.start);
            m_startAt->setUnit(value);
        }
    } else {
        m_lower->hide();
        m_upper->hide();
        m_appendUnit->hide();
        m_tickers->hide();
        // Sorted by size and not by the Inverted attribute, so the boxes come out in ascending
        // order however the interval runs.
        m_plainLower->setValue(std::min(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound()));
        m_plainUpper->setValue(std::max(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound()));
        // Called directly, as no signal is connected yet, to bound each box by the other. Two
        // limits of 0 are also parted here: the first call moves the lower one to -0.001, and the
        // second then finds the upper one greater and sets the lower box's maximum to 0.
        AxisIntervalMinimum_EditingFinished();
        AxisIntervalMaximum_EditingFinished();
    }

    plotchooser::showTextWhole(m_label);
    m_label->setCursorPosition(0);  // read from its start

    // The buttons are looked up by the names given in buildForm(). A name changed in one place
    // only would give null here, and the click would reach no handler.
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyPageAxis::ButtonClicked_Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyPageAxis::ButtonClicked_Cancel);
    connect(findChild<QPushButton*>("button_Font_Label"), &QPushButton::clicked, this,
            &PropertyPageAxis::AxisLabelFont_Clicked);
    connect(findChild<QPushButton*>("button_Font_Numeral"), &QPushButton::clicked, this,
            &PropertyPageAxis::AxisNumeralFont_Clicked);
    // textEdited reports typing only, not setText(), so the handlers can write to these two fields
    // without calling themselves.
    connect(m_label, &QLineEdit::textEdited, this, &PropertyPageAxis::AxisLabelTitle_Changed);
    connect(m_numeral, &QLineEdit::textEdited, this, &PropertyPageAxis::AxisNumeralFont_Changed);
    connect(m_plainLower, &QDoubleSpinBox::editingFinished, this,
            &PropertyPageAxis::AxisIntervalMinimum_EditingFinished);
    connect(m_plainUpper, &QDoubleSpinBox::editingFinished, this,
            &PropertyPageAxis::AxisIntervalMaximum_EditingFinished);
    connect(m_lower, &TUnitLineEdit::valueChanged, this, &PropertyPageAxis::UnitAxis_Minimum_ValueChanged);
    connect(m_upper, &TUnitLineEdit::valueChanged, this, &PropertyPageAxis::UnitAxis_Maximum_ValueChanged);
    connect(m_stepMinor, &TUnitLineEdit::valueChanged, this, &PropertyPageAxis::UnitMinorStep_ValueChanged);
    connect(m_stepMajor, &TUnitLineEdit::valueChanged, this, &PropertyPageAxis::UnitMajorStep_ValueChanged);
    connect(m_startAt, &TUnitLineEdit::valueChanged, this, &PropertyPageAxis::UnitStartAt_ValueChanged);
    connect(m_fixedScale, &QCheckBox::stateChanged, this, &PropertyPageAxis::CheckBox_FixedScale_Toggled);
}

// Creates the fields of both modes; the constructor then hides the set that does not apply.
// Widgets made without a parent get one when their layout belongs to a widget or is added to one,
// which is also what lets findChild() reach them.
void PropertyPageAxis::buildForm()
{
    setObjectName("PropertyPageAxisClass");
    setWindowTitle(tr("Axis Properties"));
    setModal(true);
    resize(385, 445);
    auto* top = new QVBoxLayout(this);

    auto* legend = named(new QGroupBox(tr("Axis Legend Properties")), "groupBox_Legend");
    auto* legendGrid = new QGridLayout(legend);
    // A label is never narrower than its text: the fields beside it give way first.
    const auto wholeLabel = [](QLabel* label) { label->setMinimumWidth(std::max(70, label->sizeHint().width())); };
    auto* titleLabel = named(new QLabel(tr("Title")), "label_Title");
    wholeLabel(titleLabel);
    m_label = named(new QLineEdit, "lineEdit_Label");
    auto* labelFont = named(new QPushButton(tr("Font")), "button_Font_Label");
    labelFont->setMinimumWidth(75);
    m_appendUnit = named(new QCheckBox(tr("Append unit to label")), "checkBox_label");
    legendGrid->addWidget(titleLabel, 0, 0);
    legendGrid->addWidget(m_label, 0, 1);
    legendGrid->addWidget(labelFont, 0, 2);
    legendGrid->addWidget(m_appendUnit, 1, 1);
    top->addWidget(legend);

    auto* interval = named(new QGroupBox(tr("Axis Interval Properties")), "groupBox_Interval");
    auto* grid = new QGridLayout(interval);
    auto* numeralLabel = named(new QLabel(tr("Numeral font")), "label_Numeral_Font");
    wholeLabel(numeralLabel);
    m_numeral = named(new QLineEdit, "lineEdit_Numeral_Font");
    m_numeral->setReadOnly(true);
    auto* numeralFont = named(new QPushButton(tr("Font")), "button_Font_Numeral");
    numeralFont->setMinimumWidth(75);
    const auto unitField = [](const char* name) {
        auto* f = named(new TUnitLineEdit, name);
        f->setProperty("MinimumValue", 0.0);
        f->setProperty("MaximumValue", 1.0);
        return f;
    };
    // Six decimals bound what plain mode can hold: a limit of 1.23456789 is shown, and handed on
    // by Ok, as 1.234568.
    const auto plainBox = [](const char* name) {
        auto* b = named(new zoral::widgets::WholeEntryDoubleSpinBox, name);
        b->setRange(-1e12, 1e12);
        b->setDecimals(6);
        b->setFixedWidth(128);
        return b;
    };
    auto* lowerLabel = named(new QLabel(tr("Minimum")), "label_Lower");
    wholeLabel(lowerLabel);
    m_lower = unitField("tUnitLineEdit_Lower");
    m_plainLower = plainBox("doubleSpinBox_Lower");
    auto* upperLabel = named(new QLabel(tr("Maximum")), "label_Upper");
    wholeLabel(upperLabel);
    m_upper = unitField("tUnitLineEdit_Upper");
    m_plainUpper = plainBox("doubleSpinBox_Upper");
    m_tickers = named(new QCheckBox(tr("Append unit to tickers")), "checkBox_tickers");
    m_inverted = named(new QCheckBox(tr("Invert the axis")), "checkBox_inverted");
    auto* line = named(new QFrame, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_fixedScale = named(new QCheckBox(tr("Use fixed scale")), "checkBox_FixedScale");
    m_fixedFrame = named(new QFrame, "frame_FixedScale");
    m_fixedFrame->setFrameShape(QFrame::NoFrame);
    m_fixedFrame->setEnabled(false);
    auto* frameGrid = new QGridLayout(m_fixedFrame);
    m_stepMinor = unitField("tUnitLineEdit_StepMinor");
    m_stepMajor = unitField("tUnitLineEdit_StepMajor");
    m_startAt = unitField("tUnitLineEdit_StartAt");
    frameGrid->addWidget(named(new QLabel(tr("Minor step")), "label_StepMinor"), 0, 0);
    frameGrid->addWidget(m_stepMinor, 0, 1);
    frameGrid->addWidget(named(new QLabel(tr("Major step")), "label_StepMajor"), 1, 0);
    frameGrid->addWidget(m_stepMajor, 1, 1);
    frameGrid->addWidget(named(new QLabel(tr("Start at")), "label_StartAt"), 2, 0);
    frameGrid->addWidget(m_startAt, 2, 1);

    grid->setColumnStretch(1, 1);
    grid->addWidget(numeralLabel, 0, 0);
    grid->addWidget(m_numeral, 0, 1);
    grid->addWidget(numeralFont, 0, 2);
    grid->addWidget(lowerLabel, 1, 0);
    // The unit field and the plain box for the same limit share a row. The hidden one takes no
    // space in the layout, so the other fills the cell in either mode.
    auto* lowerRow = new QHBoxLayout;
    lowerRow->addWidget(m_lower);
    lowerRow->addWidget(m_plainLower);
    grid->addLayout(lowerRow, 1, 1);
    grid->addWidget(upperLabel, 2, 0);
    auto* upperRow = new QHBoxLayout;
    upperRow->addWidget(m_upper);
    upperRow->addWidget(m_plainUpper);
    grid->addLayout(upperRow, 2, 1);
    grid->addWidget(m_tickers, 3, 1);
    grid->addWidget(m_inverted, 4, 1);
    grid->addWidget(line, 5, 0, 1, 3);
    grid->addWidget(m_fixedScale, 6, 0, 1, 2);
    grid->addWidget(m_fixedFrame, 7, 0, 1, 3);
    top->addWidget(interval);

    m_refusal = new RefusalLine;
    top->addWidget(m_refusal);
    // Only the two steps get a guard, and both report in the one refusal line. ButtonClicked_Ok()
    // asks all guards in m_stepGuards before it reads any field.
    for (auto [field, name] : {std::pair{m_stepMinor, tr("Minor step")}, std::pair{m_stepMajor, tr("Major step")}}) {
        auto* guard = new FieldGuard(field, name);
        guard->tellIn(m_refusal);
        m_stepGuards.push_back(guard);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    buttons->setObjectName("buttonBox");
    top->addWidget(buttons);
}

// Run after each accepted change of a limit, so Ok comes back as soon as the limits differ again.
void PropertyPageAxis::enableOkUnlessEqual(bool equal)
{
    findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->setEnabled(!equal);
}

void PropertyPageAxis::AxisLabelFont_Clicked()
{
    // The chooser works on a copy; when it returns false, the font in use has not been touched.
    QFont f = m_titleFont;
    if (!plotchooser::font()(f, this))
        return;
    m_titleFont = f;
    m_label->setFont(f);
    // Puts back the title that Ok would apply, which differs from the field if the user has
    // emptied it.
    m_label->setText(m_titleText);
    plotchooser::showTextWhole(m_label);
}

void PropertyPageAxis::AxisNumeralFont_Clicked()
{
    QFont f = m_numeralFont;
    if (!plotchooser::font()(f, this))
        return;
    m_numeralFont = f;
    m_numeral->setFont(f);
    m_numeral->setText(f.family());
}

// An empty field is not adopted: m_titleText keeps the last text that was not empty, and that is
// what Ok applies.
void PropertyPageAxis::AxisLabelTitle_Changed(const QString& text)
{
    if (!text.isEmpty())
        m_titleText = text;
}

// The family is for display only; whatever is typed is replaced at once, and the font changes only
// through AxisNumeralFont_Clicked().
void PropertyPageAxis::AxisNumeralFont_Changed(const QString&) { m_numeral->setText(m_numeralFont.family()); }

// With the limits in order, the lower one becomes the least value the upper box accepts. Otherwise
// the limit just edited gives way, not the other: a minimum of 3 against a maximum of 3 becomes
// 2.997. That setValue() sends no editingFinished, so the handler does not run again.
void PropertyPageAxis::AxisIntervalMinimum_EditingFinished()
{
    if (m_plainUpper->value() > m_plainLower->value()) {
        m_plainUpper->setMinimum(m_plainLower->value());
        enableOkUnlessEqual(m_plainUpper->value() == m_plainLower->value());
    } else {
        m_plainLower->setValue(below(m_plainUpper->value()));
    }
}

// The mirror of the minimum: here the upper box is the one that gives way, so a maximum of 3
// against a minimum of 3 becomes 3.003.
void PropertyPageAxis::AxisIntervalMaximum_EditingFinished()
{
    if (m_plainUpper->value() > m_plainLower->value()) {
        m_plainLower->setMaximum(m_plainUpper->value());
        enableOkUnlessEqual(m_plainUpper->value() == m_plainLower->value());
    } else {
        m_plainUpper->setValue(above(m_plainLower->value()));
    }
}

// Limits are compared by value(), which does not depend on the unit shown, so fields in different
// units can be compared before adoptUnit() has brought them together.
void PropertyPageAxis::UnitAxis_Minimum_ValueChanged(double v)
{
    const double upper = m_upper->unit().value();
    if (v < upper) {
        const double lower = m_lower->unit().value();
        // The upper field's minimum is moved only while it stays under that field's maximum, so
        // that its range cannot turn over.
        if (lower < m_upper->maximumValue())
            m_upper->setMinimumValue(lower);
        // Must precede the comparison below, which takes the numbers as shown: these can be
        // compared only once both fields use the same unit.
        adoptUnit(m_lower->currentUnit());
        enableOkUnlessEqual(m_lower->unit().valueInUnit() == m_upper->unit().valueInUnit());
    } else {
        // The correction is worked out on the number as displayed, so the floor of one unit in
        // below() means one unit of the field. In GHz, 15 becomes 14.985 and 0.2 becomes 0.199.
        kavro::Unit shown = m_lower->unit();
        shown.setValue(v);
        m_lower->setDisplayValue(below(shown.valueInUnit()));
    }
}

// Works like the minimum with the sides exchanged: an accepted maximum caps the lower field, and
// one at or under the minimum is moved up, 15 becoming 15.015 in the field's unit.
void PropertyPageAxis::UnitAxis_Maximum_ValueChanged(double v)
{
    const double lower = m_lower->unit().value();
    if (v > lower) {
        const double upper = m_upper->unit().value();
        if (upper > m_lower->minimumValue())
            m_lower->setMaximumValue(upper);
        adoptUnit(m_upper->currentUnit());
        enableOkUnlessEqual(m_lower->unit().valueInUnit() == m_upper->unit().valueInUnit());
    } else {
        kavro::Unit shown = m_upper->unit();
        shown.setValue(v);
        m_upper->setDisplayValue(above(shown.valueInUnit()));
    }
}

// The steps and the start bound no other field, so their handlers pass on nothing but the unit:
// choosing another one in any of the three switches the whole page.
void PropertyPageAxis::UnitMinorStep_ValueChanged(double) { adoptUnit(m_stepMinor->currentUnit()); }
void PropertyPageAxis::UnitMajorStep_ValueChanged(double) { adoptUnit(m_stepMajor->currentUnit()); }
void PropertyPageAxis::UnitStartAt_ValueChanged(double) { adoptUnit(m_startAt->currentUnit()); }

// Zero is Qt::Unchecked. The disabled fields keep their numbers, and Ok still stores them with the
// axis.
void PropertyPageAxis::CheckBox_FixedScale_Toggled(int state) { m_fixedFrame->setEnabled(state != 0); }

// Keeps one unit for the limits, the steps and the start, so that they can be read against each
// other.
void PropertyPageAxis::adoptUnit(const QString& unit)
{
    if (unit == m_unit)
        return;
    // Stored before the loop: a field that answers the change with its own valueChanged leads back
    // here, finds the unit already equal and returns. Stored afterwards, it would start the loop
    // again.
    m_unit = unit;
    for (TUnitLineEdit* f : {m_lower, m_upper, m_stepMinor, m_stepMajor, m_startAt})
        f->setCurrentUnit(unit);
}

QString PropertyPageAxis::fixedStepRefusal(double minimum, double maximum) const
{
    // Sorted here, so the answer does not depend on the order in which the limits are passed.
    const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    // Writes a number as the user sees it on the page. The unit is copied from the major step,
    // whose range starts above 0, so the copy's limits are lifted first: an axis limit may well be
    // negative.
    const auto shown = [this](double v) {
        if (!m_unitMode)
            return QLocale::system().toString(v, 'g', 6);
        kavro::Unit u = m_stepMajor->unit();
        u.setUnlimited();
        u.setValue(v);
        return u.toString();
    };
    // Both steps by the rule the axis is drawn by: a step that puts no tick on the axis, or more
    // than the axis draws of its kind, is told, never drawn as other ticks.
    struct Step {
        TUnitLineEdit* field;
        long cap;
        QString none, tooMany;
    };
    // The major step stands first, so when both steps fail it is the one the user is told about.
    const Step steps[] = {
        {m_stepMajor, FixedScaleEngine::kMaxMajorTicks,
         tr("A major step of %1 puts no number on the axis from %2 to %3."),
         tr("A major step of %1 puts more than %4 numbers on the axis from %2 to %3.")},
        {m_stepMinor, FixedScaleEngine::kMaxMinorTicks,
         tr("A minor step of %1 puts no tick on the axis from %2 to %3."),
         tr("A minor step of %1 puts more than %4 ticks on the axis from %2 to %3.")},
    };
    for (const Step& s : steps) {
        const double step = s.field->unit().value();
        // Both steps are counted from the same start value, each against the cap for its own kind
        // of tick.
        switch (FixedScaleEngine::stepFit(lo, hi, m_startAt->unit().value(), step, s.cap)) {
        case FixedScaleEngine::StepFit::Fits:
            break;
        case FixedScaleEngine::StepFit::NoTick:
            return s.none.arg(shown(step), shown(lo), shown(hi));
        case FixedScaleEngine::StepFit::TooMany:
            // The call with three strings fills %1 to %3 in one pass; %4 is then the lowest marker
            // left and takes the cap.
            return s.tooMany.arg(shown(step), shown(lo), shown(hi)).arg(s.cap);
        }
    }
    return {};
}

// Gathers the page into one AxisLook and pushes it as a single undoable command. Both early
// returns come before the push, so a refused page stays open with the plot unchanged.
void PropertyPageAxis::ButtonClicked_Ok()
{
    // A step refused as Ok was pressed keeps the page, so that the refusal is read.
    if (!FieldGuard::confirmAll(m_stepGuards))
        return;
    AxisLook after;
    const double minimum = m_unitMode ? m_lower->unit().value() : m_plainLower->value();
    const double maximum = m_unitMode ? m_upper->unit().value() : m_plainUpper->value();
    after.inverted = m_inverted->isChecked();
    // Inversion is stored in the order of the limits as well as in the flag: fields showing 14 and
    // 16 give minimum 16 and maximum 14 when the box is ticked.
    after.minimum = after.inverted ? maximum : minimum;
    after.maximum = after.inverted ? minimum : maximum;
    after.titleFont = m_titleFont;
    after.titleText = m_titleText;
    after.numeralFont = m_numeralFont;
    after.unit = m_unit;
    after.appendUnit = m_appendUnit->isChecked();
    after.tickUnit = m_tickers->isChecked();
    after.useFixedStep = m_fixedScale->isChecked();
    after.stepMinor = m_stepMinor->unit().value();
    after.stepMajor = m_stepMajor->unit().value();
    after.startAt = m_startAt->unit().value();
    // Steps are checked only when they are to be used; with the box unticked, unsuitable ones do
    // not keep the page open.
    if (after.useFixedStep) {
        if (const QString why = fixedStepRefusal(minimum, maximum); !why.isEmpty()) {
            m_refusal->tell(why);
            return;
        }
    }
    pushPlotCommand(m_window, new CommandAxisProperties(m_window, m_axisWidget, m_axisId, after));
    // A window may have no picker; one that exists is told only after the command has been pushed.
    if (m_window->picker())
        m_window->picker()->UpdateAxisProperties();
    done(1);
}

// The handlers change only the page and its members, so there is nothing to restore on the plot.
void PropertyPageAxis::ButtonClicked_Cancel() { done(0); }

// Only the wanted state is taken here; m_before stays at its defaults until redo() reads the axis.
CommandAxisProperties::CommandAxisProperties(PlotWidget* window, QwtScaleWidget* axisWidget, int axisId,
                                             const AxisLook& after)
    : PlotCommand(window, "change plot axis properties"), m_axisWidget(axisWidget), m_axisId(axisId), m_after(after)
{
}

// Reads the axis in the same form the page delivers, so apply() can take either state. Where the
// scale draw or engine is of another type, the fields concerned keep the defaults of AxisLook, and
// apply() skips them for the same reason.
AxisLook CommandAxisProperties::current() const
{
    AxisLook look;
    look.titleFont = m_axisWidget->title().font();
    look.titleText = m_axisWidget->title().text();
    look.numeralFont = m_window->axisFont(m_axisId);
    const QwtScaleDiv& div = m_window->axisScaleDiv(m_axisId);
    look.minimum = div.lowerBound();
    look.maximum = div.upperBound();
    QwtScaleEngine* engine = m_window->axisScaleEngine(m_axisId);
    look.inverted = engine && engine->testAttribute(QwtScaleEngine::Inverted);
    if (const UnitScaleDraw* draw = unitDraw(m_axisWidget)) {
        look.unit = draw->unit();
        look.appendUnit = draw->appendUnit();
        look.tickUnit = draw->tickUnit();
        // Stored without the suffix, because apply() adds it again if appendUnit is set; undo
        // would otherwise double it.
        look.titleText = draw->stripUnit(look.titleText);
    }
    if (const auto* fixed = dynamic_cast<const FixedScaleEngine*>(engine)) {
        look.useFixedStep = fixed->useFixedStep();
        look.stepMinor = fixed->stepMinor();
        look.stepMajor = fixed->stepMajor();
        look.startAt = fixed->startAt();
    }
    return look;
}

// Used for both directions, so whatever redo() changes must be set from the look here and also
// read in current(), or undo() would not bring it back.
void CommandAxisProperties::apply(const AxisLook& look)
{
    QwtText title = m_window->axisTitle(m_axisId);
    if (UnitScaleDraw* draw = unitDraw(m_axisWidget)) {
        // The unit goes in first, since titleWithUnit() below asks this same draw for the finished
        // title.
        draw->setUnit(look.unit);
        draw->setAppendUnit(look.appendUnit);
        draw->setTickUnit(look.tickUnit);
        // Marked as plain text so that a title containing tags is shown as typed and not rendered
        // as rich text.
        title.setText(look.appendUnit ? draw->titleWithUnit(look.titleText) : look.titleText, QwtText::PlainText);
    } else {
        title.setText(look.titleText, QwtText::PlainText);
    }
    title.setFont(look.titleFont);
    QwtScaleEngine* engine = m_window->axisScaleEngine(m_axisId);
    if (auto* fixed = dynamic_cast<FixedScaleEngine*>(engine)) {
        fixed->setUseFixedStep(look.useFixedStep);
        fixed->setSteps(look.stepMinor, look.stepMajor, look.startAt);
    }
    m_window->setAxisTitle(m_axisId, title);
    m_window->setAxisFont(m_axisId, look.numeralFont);
    // A step size of 0 leaves the step to the scale engine. The limits go in as ordered, so a
    // minimum of 16 with a maximum of 14 gives a reversed axis.
    m_window->setAxisScale(m_axisId, look.minimum, look.maximum, 0);
    // Must agree with the order of the limits: the page reads this attribute back to set its check
    // box and to decide whether to swap the bounds.
    if (engine)
        engine->setAttribute(QwtScaleEngine::Inverted, look.inverted);
    // In a spectrogram window the limits of the right axis also set the color range; on other axes
    // it is enough to repaint the axis widget.
    auto* spectrogram = qobject_cast<SpectrogramWidget*>(m_window.data());
    if (spectrogram && m_axisId == QwtPlot::yRight)
        spectrogram->setColorRange(QwtInterval(look.minimum, look.maximum));
    else
        m_axisWidget->update();
    m_window->replot();
}

// Does nothing once the window is closed or when the id names no axis, so the axis widget is not
// touched then. The old state is read anew on each run, and undo() thus returns to what stood just
// before the latest redo.
void CommandAxisProperties::redo()
{
    if (!windowOpen() || m_axisId < 0 || m_axisId >= QwtPlot::axisCnt)
        return;
    m_before = current();
    apply(m_after);
}

// Relies on redo() having run first, as it is what fills m_before; the same two conditions guard
// both, so a skipped redo is matched by a skipped undo.
void CommandAxisProperties::undo()
{
    if (!windowOpen() || m_axisId < 0 || m_axisId >= QwtPlot::axisCnt)
        return;
    apply(m_before);
}

}  // namespace zoral::plot
