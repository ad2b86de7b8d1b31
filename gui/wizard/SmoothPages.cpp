// SmoothPages.cpp — the smooth-walled section page (smooth horn or transition) and the dual-depth
// corrugated page.
#include "FieldGuard.h"
#include "MirrorAccess.h"
#include "Pages.h"
#include "SubPages.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "Wizard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;
using namespace zoral::geometry;

namespace zoral::wizard {

namespace {
constexpr double kPi = 3.141592653589793;
// Reads a field in the base unit whatever unit it displays, so the results can be compared with
// and divided by the value() of other lengths.
double metres(TUnitLineEdit* f) { return f->unit().value(); }
}  // namespace

// ---- Page_Smooth -----------------------------------------------------------------------------------

Page_Smooth::Page_Smooth(QWidget* wizard) : TSectionPage(wizard)
{
    setObjectName("Page_SmoothClass");
    resize(400, 300);
    setWindowTitle(tr("Set-up of Smooth Horn Profile"));
    setWhatsThis(tr("Wizard page assisting in setting up a smooth horn section."));
    m_sectionType = "smooth_walled_section";
    descriptionFile = ":/html/Resources/page_smooth.html";
    // Gives the page a length with a unit before the fields are built, since length().unit() is
    // read below to set the unit of both fields.
    setLength(kavro::Unit(defaultLengthUnit(), 0));

    auto* grid = new QGridLayout(this);
    int row = 0;
    value_Smooth_Radius_Start = valueLabel(grid, row++, tr("Section start radius"));
    Section_Exit_Radius = lengthField(grid, row++, tr("Section exit radius"));
    Section_Exit_Radius->setObjectName("Section_Exit_Radius");
    frame_Angle = new QFrame(this);
    frame_Angle->setObjectName("frame_Angle");
    auto* angleRow = new QHBoxLayout(frame_Angle);
    angleRow->setContentsMargins(0, 0, 0, 0);
    angleRow->addWidget(new QLabel(tr("Flare angle"), frame_Angle));
    doubleSpinBox_Angle = new zoral::widgets::WholeEntryDoubleSpinBox(frame_Angle);
    doubleSpinBox_Angle->setObjectName("doubleSpinBox_Angle");
    doubleSpinBox_Angle->setRange(0.01, 90);
    doubleSpinBox_Angle->setSingleStep(0.1);
    doubleSpinBox_Angle->setSuffix(QString(QChar(0xB0)));
    doubleSpinBox_Angle->setValue(12.5);
    angleRow->addWidget(doubleSpinBox_Angle);
    grid->addWidget(frame_Angle, row++, 1, 1, 2);
    Section_Length = lengthField(grid, row++, tr("Section length"));
    Section_Length->setObjectName("Section_Length");
    createSubPages(grid, row);

    // Connected only after the fields and sub-pages exist. The values set above therefore do not
    // run the slots, while those set at the end of this constructor do.
    connect(Section_Exit_Radius, &TUnitLineEdit::valueChanged, this, &Page_Smooth::_update_Exit_Radius);
    connect(Section_Length, &TUnitLineEdit::valueChanged, this, &Page_Smooth::_update_Section_Length);
    connect(doubleSpinBox_Angle, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Page_Smooth::_update_Flare_Angle);
    for (TUnitLineEdit* f : {Section_Length, Section_Exit_Radius}) {
        // Changing the unit also sets the field to 0. Unblocked, that could run the update slots
        // in the middle of the set-up.
        const QSignalBlocker block(f);
        f->setUnit(kavro::Unit(length().unit(), 0));
    }
    // The section's profile takes radii and lengths above 0.
    guardField(Section_Exit_Radius, tr("Section exit radius"), kavro::OpenEnds::Minimum);
    guardField(Section_Length, tr("Section length"), kavro::OpenEnds::Minimum);
    new FieldGuard(doubleSpinBox_Angle, tr("Flare angle"));
    setLength(Section_Length->unit());
    Section_Length->setDisplayValueInBaseUnit(0.001);
    // A combo box signals only when its index changes. Going to 7 first makes the step to 0 a real
    // change, so whatever listens for it runs once with the first profile even if 0 was already
    // current.
    comboBox_Profile->setCurrentIndex(7);
    comboBox_Profile->setCurrentIndex(0);
    // Differs from the 12.5 set before the connection, so this change does reach
    // _update_Flare_Angle.
    doubleSpinBox_Angle->setValue(10);
}

void Page_Smooth::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the fields already hold the new proposals
    // when the page appears.
    enterPage();
    QWidget::showEvent(event);
}

TPageBase* Page_Smooth::nextPage()
{
    // Horn types 1 and 2 choose the candidate of the same number and any other type chooses
    // candidate 0. The type itself is handed on unchanged, so type 3 leads to candidate 0 with
    // hornType 3.
    TPageBase* next = candidate(hornType == 1 || hornType == 2 ? hornType : 0);
    if (next)
        next->hornType = hornType;
    return next;
}

// Takes the tangent of the flare angle, not the angle. Works for horn type 2 only; written as !(t
// > 0), the test also turns away a NaN. It does not notify the sub-pages, which is left to the
// callers.
void Page_Smooth::lengthFromAngle(double t)
{
    if (hornType != 2 || !(t > 0))
        return;
    kavro::Unit L = length();
    // With radii of 5 mm and 20 mm and an angle of 10 degrees this gives 15 / 0.1763, about 85.1
    // mm.
    L.setValue((outputRadius().value() - inputRadius().value()) / t);
    setLength(L);
    // Without the block, writing the length would run _update_Section_Length, which would work the
    // angle out again from the length just derived from it.
    const QSignalBlocker block(Section_Length);
    Section_Length->setDisplayValueInBaseUnit(L.value());
}

// Takes the radius in the base unit. A value of 0 means no new radius: the stored one is only
// checked again against the input radius, which is how enterPage uses it after a manual edit.
void Page_Smooth::_update_Exit_Radius(double v)
{
    kavro::Unit r = outputRadius();
    if (v != 0 && v != outputRadius().value() && v != inputRadius().value()) {
        r.setUnit(Section_Exit_Radius->currentUnit());
        r.setValue(v);
    }
    // Keeps the section from narrowing: with an input radius of 5 mm, an entry of 3 mm becomes 5
    // mm.
    setOutputRadius(r.value() < inputRadius().value() ? inputRadius() : r);
    if (outputRadius().value() == 0)
        setOutputRadius(inputRadius());
    {
        // The accepted radius can differ from the typed one, so it is written back. The block
        // keeps this from calling the slot again.
        const QSignalBlocker block(Section_Exit_Radius);
        Section_Exit_Radius->setDisplayValueInBaseUnit(outputRadius().value());
    }
    // Comes after the radius is settled, because lengthFromAngle uses the difference of the two
    // radii. For a horn the angle is thus held and the length follows.
    const double t = std::tan(doubleSpinBox_Angle->value() / 180 * kPi);
    if (t > 0)
        lengthFromAngle(t);
    emit notify_SubPages();
}

void Page_Smooth::_update_Section_Length(double L)
{
    setLength(Section_Length->unit());
    // The value is read from the field again, so the length used here and the one stored just
    // above have the same source.
    L = metres(Section_Length);
    // The reverse of lengthFromAngle: here the length is held and the angle follows. Radii 15 mm
    // apart over 85.1 mm give atan(0.1763), or 10 degrees. A length of 0 is kept out of the
    // division.
    if (L > 0 && hornType == 2) {
        // Were the angle's signal let through, its slot would compute a new length from the
        // displayed angle and overwrite the user's entry.
        const QSignalBlocker block(doubleSpinBox_Angle);
        doubleSpinBox_Angle->setValue(std::atan((outputRadius().value() - inputRadius().value()) / L) * 180 / kPi);
    }
    emit notify_SubPages();
}

void Page_Smooth::_update_Flare_Angle(double a)
{
    const double t = std::tan(a / 180 * kPi);
    if (t > 0) {
        lengthFromAngle(t);
        emit notify_SubPages();
    }
}

void Page_Smooth::enterPage()
{
    Wizard* w = wizard();
    if (!w)
        return;
    // Must come first: the exit radius is checked against this radius, and the length and angle
    // are derived from the difference.
    setInputRadius(w->previousOutputRadius(this));
    value_Smooth_Radius_Start->setText(unitText(inputRadius()));
    QString shownTitle = title();
    // Only horn type 2 links angle and length, so for the other types the angle field has no
    // effect and is taken away.
    if (hornType != 2) {
        shownTitle = tr("Setup of Smooth Transition");
        frame_Angle->hide();
        frame_Angle->setEnabled(false);
    }
    emit titleHasChanged(shownTitle);
    // A radius the user typed is kept and only checked against the new input radius. Otherwise a
    // horn is offered the aperture radius and a transition a radius that falls with the design
    // frequency. A design frequency of 0 passes 0, which leaves the stored radius to the check.
    if (Section_Exit_Radius->manuallyEdited())
        _update_Exit_Radius(0);
    else if (hornType == 2)
        _update_Exit_Radius(w->apertureRadius().value());
    else
        _update_Exit_Radius(
            w->designFrequency().value() > 0 ? 899377374 / w->designFrequency().value() / 6.283185307179586 : 0);
    if (!Section_Length->manuallyEdited()) {
        if (hornType != 2) {
            {
                // The proposal is shown with the signal blocked and the slot is then called
                // directly, so it runs exactly once, also when the displayed value happens not to
                // change.
                const QSignalBlocker block(Section_Length);
                Section_Length->setDisplayValueInBaseUnit(wavelength(w->designFrequency()) * 0.25);
            }
            _update_Section_Length(metres(Section_Length));
        } else {
            // The constant is 10 degrees in radians, the same angle the constructor puts into the
            // spin box.
            lengthFromAngle(std::tan(0.17453292519943295));
        }
    }
    switchProfile();
}

QString Page_Smooth::wiringDescription()
{
    // The line break comes before the sub-page's text even when the page has no description of its
    // own. Without a current sub-page that text is empty.
    ProfileSubPage* sub = currentSubPage();
    const QString own = description(), subText = sub ? sub->description() : QString();
    return own.isEmpty() ? "<br>" + subText : own + "<br>" + subText;
}

void Page_Smooth::appendSections(const zoral::link::ClassBasePtr& hornSections)
{
    appendTo(hornSections, createSection("smooth_walled_section", "smooth_horn_section"));
}

// ---- Page_Corrugated_Dual --------------------------------------------------------------------------

Page_Corrugated_Dual::Page_Corrugated_Dual(QWidget* wizard) : TCorrugatedPage(wizard)
{
    setObjectName("Page_Corrugated_DualClass");
    setWindowTitle(tr("Set-up of Dual Depth Corrugated Horn Profile"));
    setWhatsThis(tr("Wizard page assisting in setting up a dual depth corrugated horn section."));
    m_sectionType = "dual_depth_corrugated_section";
    setLength(kavro::Unit(defaultLengthUnit(), 0));
    auto* grid = new QGridLayout(this);
    int row = 0;
    addCorrugationRows(grid, row);
    addLengthSumAndRatioRows(grid, row);
    value_Shallow_Start = lengthField(grid, row++, tr("Shallow start depth"));
    value_Shallow_End = lengthField(grid, row++, tr("Shallow end depth"));
    value_Deep_Start = lengthField(grid, row++, tr("Deep start depth"));
    value_Deep_End = lengthField(grid, row++, tr("Deep end depth"));
    createSubPages(grid, row);

    connect(Section_Exit_Radius, &TUnitLineEdit::valueChanged, this, &Page_Corrugated_Dual::_update_Exit_Radius);
    connect(Section_Length, &TUnitLineEdit::valueChanged, this, &Page_Corrugated_Dual::_update_Section_Length);
    connect(Corrugation_Pitch, &TUnitLineEdit::valueChanged, this, &Page_Corrugated_Dual::_update_Pitch);
    connect(spinBox_Corrugations, qOverload<int>(&QSpinBox::valueChanged), this,
            &Page_Corrugated_Dual::_update_Corrugations);
    for (TUnitLineEdit* f : {Section_Length, Section_Exit_Radius, Corrugation_Pitch, value_Shallow_Start,
                             value_Shallow_End, value_Deep_Start, value_Deep_End}) {
        // Setting the unit also sets the value to 0, which must not reach the four slots connected
        // just above.
        const QSignalBlocker block(f);
        f->setUnit(kavro::Unit(length().unit(), 0));
    }
    guardCorrugationRows();
    // zoral-analysis takes start depths above 0 and end depths from 0.
    guardField(value_Shallow_Start, tr("Shallow start depth"), kavro::OpenEnds::Minimum);
    guardField(value_Shallow_End, tr("Shallow end depth"), kavro::OpenEnds::None);
    guardField(value_Deep_Start, tr("Deep start depth"), kavro::OpenEnds::Minimum);
    guardField(value_Deep_End, tr("Deep end depth"), kavro::OpenEnds::None);
    setLength(Section_Length->unit());
    Section_Length->setDisplayValueInBaseUnit(0.001);
    // The detour over 7 guarantees a change of index, and with it the signal, when 0 is selected.
    comboBox_Profile->setCurrentIndex(7);
    comboBox_Profile->setCurrentIndex(0);
}

// Derives the number of corrugations from length and pitch as the fields show them, so both fields
// must be up to date first.
void Page_Corrugated_Dual::numberFromLength()
{
    const double p = metres(Corrugation_Pitch);
    // Adding 0.5 makes the later cut to an integer round to the nearest: 50 mm at a pitch of 3 mm
    // gives 17.17 and so 17. The clamp is done in double because 1e300 does not fit an int, and
    // converting it directly would be undefined.
    const double n = p > 0 ? metres(Section_Length) / p + 0.5 : 1e300;
    // The number follows the length here; a signal from it would start _update_Corrugations and
    // its own adjustments in return.
    const QSignalBlocker block(spinBox_Corrugations);
    // Out of range the number stops at its bounds (a zero pitch: the most corrugations).
    spinBox_Corrugations->setValue(static_cast<int>(
        std::clamp(n, double(spinBox_Corrugations->minimum()), double(spinBox_Corrugations->maximum()))));
}

// A value of 0 leaves the stored radius as it is and runs only the check below, which showEvent
// relies on after the input radius has changed.
void Page_Corrugated_Dual::_update_Exit_Radius(double value)
{
    if (value != 0) {
        kavro::Unit r = outputRadius();
        r.setUnit(Section_Exit_Radius->currentUnit());
        r.setValue(value);
        setOutputRadius(r);
    }
    // Both the displayed and the stored radius are tested, because they can differ. If either is
    // below the input radius, both fall back to it and the section becomes cylindrical.
    if (metres(Section_Exit_Radius) <= 0 || metres(Section_Exit_Radius) < inputRadius().value() ||
        outputRadius().value() < inputRadius().value()) {
        setOutputRadius(inputRadius());
        const QSignalBlocker block(Section_Exit_Radius);
        Section_Exit_Radius->setDisplayValueInBaseUnit(inputRadius().value());
    }
    emit notify_SubPages();
}

void Page_Corrugated_Dual::_update_Section_Length(double)
{
    // Lasts until the slot returns, so a change made to the length field by followLength or by the
    // sub-pages cannot enter this slot again.
    const QSignalBlocker block(Section_Length);
    setLength(Section_Length->unit());
    followLength();
    emit notify_SubPages();
}

void Page_Corrugated_Dual::_update_Pitch(double)
{
    // Held while followPitch runs, so that an adjustment of the pitch field does not call this
    // slot a second time.
    const QSignalBlocker block(Corrugation_Pitch);
    followPitch();
}

void Page_Corrugated_Dual::_update_Corrugations(int) { followNumber(); }

void Page_Corrugated_Dual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Wizard* w = wizard();
    if (!w)
        return;
    // Set before any of the steps below, since the radius check and the length proposal both use
    // it.
    setInputRadius(w->previousOutputRadius(this));
    value_Corrugated_Radius_Start->setText(unitText(inputRadius()));
    value_Design_Aperture_Radius->setText(unitText(w->apertureRadius()));
    emit titleHasChanged(title());
    kavro::Unit out = outputRadius();
    out.setUnit(Section_Exit_Radius->currentUnit());
    setOutputRadius(out);
    if (!Section_Exit_Radius->manuallyEdited()) {
        {
            const QSignalBlocker block(Section_Exit_Radius);
            Section_Exit_Radius->setDisplayValueInBaseUnit(w->apertureRadius().value());
        }
        _update_Exit_Radius(w->apertureRadius().value());
    }
    // Also needed for a radius the user typed: the preceding section may have grown since, and the
    // stored radius must not end up below the new input radius.
    _update_Exit_Radius(0);
    _update_Section_Length(0);
    // Length and pitch are proposed together and only while neither has been edited, so a typed
    // value is never combined with a proposed one. The flare constant is 15 degrees in radians and
    // the pitch is an eighth of the wavelength. For radii 15 mm apart and a 10 mm wavelength:
    // length 56.0 mm, pitch 1.25 mm, and 45 corrugations if the spin box range allows it.
    if (!Corrugation_Pitch->manuallyEdited() && !Section_Length->manuallyEdited()) {
        const double lambda = wavelength(w->designFrequency());
        {
            const QSignalBlocker block(Section_Length);
            Section_Length->setDisplayValueInBaseUnit((outputRadius().value() - inputRadius().value()) /
                                                      std::tan(0.2617993877991494));
            // Done by hand because the blocked field does not run the slot that normally stores
            // the length.
            setLength(Section_Length->unit());
        }
        {
            const QSignalBlocker block(Corrugation_Pitch);
            Corrugation_Pitch->setDisplayValueInBaseUnit(lambda * 0.125);
        }
        numberFromLength();
        // The proposal is made with the fields' signals blocked, so the combined length shown by the
        // length step above still holds the section's earlier length.
        showCombinedLength(this, Section_Length, value_Sum_of_Lengths);
    }
    // The slots start at a quarter of the design wavelength and end at a quarter of the output
    // wavelength, the same for shallow and deep slots.
    const double atDesign = wavelength(w->designFrequency()) * 0.25, atOutput = wavelength(w->outputFrequency()) * 0.25;
    // Start and end count as a pair: editing one of them keeps both from being replaced the next
    // time the page is shown. The deep pair is judged separately.
    if (!value_Shallow_Start->manuallyEdited() && !value_Shallow_End->manuallyEdited()) {
        value_Shallow_Start->setDisplayValueInBaseUnit(atDesign);
        value_Shallow_End->setDisplayValueInBaseUnit(atOutput);
    }
    if (!value_Deep_Start->manuallyEdited() && !value_Deep_End->manuallyEdited()) {
        value_Deep_Start->setDisplayValueInBaseUnit(atDesign);
        value_Deep_End->setDisplayValueInBaseUnit(atOutput);
    }
    // The proposals above are made with the fields' signals blocked; the profile gives the section
    // its radii and length, so it must follow them before it is drawn or collected.
    emit notify_SubPages();
    switchProfile();
}

void Page_Corrugated_Dual::appendSections(const zoral::link::ClassBasePtr& hornSections)
{
    // A failed creation gives null and adds nothing to the horn. Otherwise the section gets its
    // members first and joins the horn's sections last.
    const zoral::link::ClassBasePtr s = createSection("dual_depth_corrugated_section", "dual_dc_horn_section");
    if (!s)
        return;
    zoral::geometry::members::realOf(s, "width_to_pitch_ratio").setValue(value_WidthToPitch->value());
    zoral::geometry::members::integerOf(s, "number_of_slot_pairs").setValue(spinBox_Corrugations->value());
    zoral::geometry::members::unitOf(s, "shallow_start_depth") = value_Shallow_Start->unit();
    zoral::geometry::members::unitOf(s, "shallow_end_depth") = value_Shallow_End->unit();
    zoral::geometry::members::unitOf(s, "deep_start_depth") = value_Deep_Start->unit();
    zoral::geometry::members::unitOf(s, "deep_end_depth") = value_Deep_End->unit();
    appendTo(hornSections, s);
}

}  // namespace zoral::wizard
