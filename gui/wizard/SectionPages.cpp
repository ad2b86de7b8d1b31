// SectionPages.cpp — the profile chooser shared by the section pages, and the single-depth
// corrugated page (also the framed mode converter variant).
#include "FieldGuard.h"
#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "Pages.h"
#include "SectionDialogs.h"
#include "SubPages.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "Wizard.h"

#include <algorithm>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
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
// Speed of light in vacuum in m/s. Frequencies divided into it must therefore be in Hz, and the
// wavelengths that result are in metres.
constexpr double kLight = 299792458.0;
// Radians in one degree: the pages keep flare angles in degrees, while std::tan takes radians.
constexpr double kDegree = 0.017453292519943295;

// Reads the field in its base unit whatever unit it displays, so the arithmetic below can mix
// fields showing mm, cm or inches.
double metres(TUnitLineEdit* f) { return f->unit().value(); }

// A fresh value in the field's current unit, within the field's own limits.
void setFresh(TUnitLineEdit* field, double metres)
{
    // The unit is fixed first, with a value of 0, and the base-unit number goes in afterwards. The
    // field thus keeps the unit the user chose instead of falling back to a default one.
    kavro::Unit v(field->currentUnit(), 0);
    v.setValue(metres);
    field->setUnit(v);
}

}  // namespace

void guardField(TUnitLineEdit* field, const QString& name, kavro::OpenEnds open, double maximum)
{
    // The lower limit is 0 for every field guarded here; the open argument alone decides whether 0
    // itself is accepted, as it is for slot depths but not for radii, lengths or pitches.
    field->setLimits(0, maximum, open);
    new FieldGuard(field, name);
}

// Frequency in Hz, result in metres: 10 GHz gives 0.02998 m. A zero or negative frequency yields 0
// instead of a division by zero, and callers carry that on: the suggested pitch becomes 0 and
// numberFromLength() then leaves the number of corrugations alone.
double wavelength(const kavro::Unit& frequency) { return frequency.value() > 0 ? kLight / frequency.value() : 0; }

// A plain QSpinBox reports editingFinished on Return or loss of focus, not on an arrow click.
// Emitting it here lets each step recalculate the length or pitch at once.
void TSpinBox::stepBy(int steps)
{
    WholeEntrySpinBox::stepBy(steps);
    emit editingFinished();
}

// Hides QSpinBox::setValue, which is not virtual, so a call through a QSpinBox pointer bypasses
// this version and emits no editingFinished.
void TSpinBox::setValue(int value)
{
    // Out-of-range values are ignored, not clamped as QSpinBox would do. The test for an equal
    // value also ends a loop: numberFromLength() calls this, editingFinished runs followNumber(),
    // and that calls numberFromLength() again, which arrives with the same number and stops here.
    if (value < minimum() || value > maximum() || value == this->value())
        return;
    WholeEntrySpinBox::setValue(value);
    emit editingFinished();
}

// ---- TSectionPage ----------------------------------------------------------------------------------

TSectionPage::TSectionPage(QWidget* wizard) : TPageGeometry(wizard) {}

// Null until createSubPages() has run, so callers have to test the result.
ProfileSubPage* TSectionPage::currentSubPage() const
{
    return stackedWidget_Profile ? qobject_cast<ProfileSubPage*>(stackedWidget_Profile->currentWidget()) : nullptr;
}

// Puts a caption in column 1 and an editable field in column 2; column 0 stays free for a radio
// button. The caption is handed out when the caller needs to grey it together with the field.
TUnitLineEdit* TSectionPage::lengthField(QGridLayout* layout, int row, const QString& label, QLabel** caption)
{
    auto* l = new QLabel(label, this);
    auto* f = new TUnitLineEdit(this);
    layout->addWidget(l, row, 1);
    layout->addWidget(f, row, 2);
    if (caption)
        *caption = l;
    return f;
}

// Read-only counterpart of lengthField(): the same columns, but a boxed label that the page fills
// with text.
QLabel* TSectionPage::valueLabel(QGridLayout* layout, int row, const QString& label)
{
    auto* v = new QLabel(this);
    v->setFrameShape(QFrame::Box);
    v->setMinimumWidth(96);
    layout->addWidget(new QLabel(label, this), row, 1);
    layout->addWidget(v, row, 2);
    return v;
}

// Uses two grid rows, row for the chooser and row + 1 for the stack. The position of a profile is
// the same in the combo box, the stack and m_subPages, from Linear at 0 to Polynomial at 7, and
// the switching code relies on that, so a new profile has to be added to all three together.
void TSectionPage::createSubPages(QGridLayout* layout, int row)
{
    comboBox_Profile = new QComboBox(this);
    comboBox_Profile->setObjectName("comboBox_Profile");
    stackedWidget_Profile = new QStackedWidget(this);
    stackedWidget_Profile->setObjectName("stackedWidget_Profile");
    layout->addWidget(new QLabel(tr("Profile"), this), row, 1);
    layout->addWidget(comboBox_Profile, row, 2);
    layout->addWidget(stackedWidget_Profile, row + 1, 0, 1, 3);
    // Made in the order of their object names, shown in the order users pick them.
    QMap<ProfileSubPage::Kind, ProfileSubPage*> made;
    for (ProfileSubPage::Kind k :
         {ProfileSubPage::ASineSquare, ProfileSubPage::Exponential, ProfileSubPage::Hyperbolic, ProfileSubPage::Linear,
          ProfileSubPage::Polynomial, ProfileSubPage::Sinusoid, ProfileSubPage::Tangential, ProfileSubPage::XP})
        made[k] = new ProfileSubPage(k, this);
    for (ProfileSubPage::Kind k :
         {ProfileSubPage::Linear, ProfileSubPage::Sinusoid, ProfileSubPage::Hyperbolic, ProfileSubPage::Exponential,
          ProfileSubPage::ASineSquare, ProfileSubPage::Tangential, ProfileSubPage::XP, ProfileSubPage::Polynomial}) {
        m_subPages.append(made[k]);
        comboBox_Profile->addItem(made[k]->title());
        stackedWidget_Profile->addWidget(made[k]);
    }
    // Connected after the loop on purpose: adding the first item already moves the combo box from
    // index -1 to 0, and the slots would otherwise run while the list is still being filled.
    connect(comboBox_Profile, qOverload<int>(&QComboBox::currentIndexChanged), this, &TSectionPage::_change_Page_Index);
    connect(stackedWidget_Profile, &QStackedWidget::currentChanged, this, &TSectionPage::_change_Subpage_Connection);
    reserveSubPageSpace();
}

void TSectionPage::reserveSubPageSpace()
{
    // The sub-page area is as tall as the tallest profile's rows from the start: choosing another
    // profile then neither grows the page (and the wizard with it) nor pushes its buttons out.
    int tallest = 0;
    for (ProfileSubPage* sub : m_subPages)
        if (QLayout* rows = sub->layout()) {
            // Brings the layout up to date before its size is read, as sub-pages that have not
            // been shown may not have been laid out yet.
            rows->activate();
            tallest = std::max({tallest, rows->sizeHint().height(), rows->totalMinimumSize().height()});
        }
    // The minimum height can grow here but never shrink, so calling this again keeps space
    // reserved earlier.
    stackedWidget_Profile->setMinimumHeight(std::max(stackedWidget_Profile->minimumHeight(), tallest));
}

// First half of a profile switch. It moves the profileHasChanged connection to the chosen
// sub-page, so that a hidden one no longer triggers a redraw, then turns the stack. If the stack's
// index really changes, its currentChanged signal runs _change_Subpage_Connection() as the second
// half.
void TSectionPage::_change_Page_Index(int index)
{
    if (m_connected)
        disconnect(m_connected, &TPageGeometry::profileHasChanged, this, &TSectionPage::acknowledgeChangedProfile);
    // An index outside the list, such as the -1 of an empty combo box, leaves no sub-page
    // connected.
    m_connected = index >= 0 && index < m_subPages.size() ? m_subPages[index] : nullptr;
    if (m_connected)
        connect(m_connected, &TPageGeometry::profileHasChanged, this, &TSectionPage::acknowledgeChangedProfile);
    stackedWidget_Profile->setCurrentIndex(index);
}

// Second half of a profile switch: edits of this page are now passed to the shown sub-page, and
// the wizard gets that sub-page's curve and text.
void TSectionPage::_change_Subpage_Connection(int index)
{
    ProfileSubPage* sub = index >= 0 ? qobject_cast<ProfileSubPage*>(stackedWidget_Profile->widget(index)) : nullptr;
    if (!sub)
        return;
    // Null receiver and slot drop every connection to this page's notify_SubPages signal,
    // including one made elsewhere. Without it, a repeated call for the same sub-page would make
    // update_Page run twice for one edit.
    disconnect(this, &TPageBase::notify_SubPages, nullptr, nullptr);
    connect(this, &TPageBase::notify_SubPages, sub, &ProfileSubPage::update_Page);
    // With no points there are no arrays to hand over; a count of 0 with null pointers stands for
    // an empty illustration.
    if (sub->pointCount() < 1)
        emit illustrationHasChanged(nullptr, nullptr, 0);
    else
        emit illustrationHasChanged(sub->zValues(), sub->radiusValues(), sub->pointCount());
    emit descriptionHasChanged(wiringDescription());
}

// Repeats both halves for the sub-page already shown. The second call is needed because setting a
// QStackedWidget to its current index emits no currentChanged, so the first call alone would renew
// neither the curve nor the description.
void TSectionPage::switchProfile()
{
    const int index = stackedWidget_Profile->currentIndex();
    _change_Page_Index(index);
    _change_Subpage_Connection(index);
}

// The text sent out on a profile switch; a page overrides this when that text should differ from
// description().
QString TSectionPage::wiringDescription() { return description(); }

// Reached when the connected sub-page reports a new profile. The wizard redraws its illustrations;
// a page without a wizard does nothing.
void TSectionPage::acknowledgeChangedProfile()
{
    if (Wizard* w = wizard())
        w->on_Update_Illustrations();
}

// Returns null when no sub-page is shown, when the sub-page has no profile, or when type is none
// of the four names tested below. Callers must check before setting members.
zoral::link::ClassBasePtr TSectionPage::createSection(const QString& type, const QString& base)
{
    ProfileSubPage* sub = currentSubPage();
    const zoral::link::ClassBasePtr profile = sub ? sub->profile() : nullptr;
    if (!profile)
        return nullptr;
    // The section dialogs' own creators: the same conductivity and, for the mode converter, the
    // same limits as a section made by hand.
    using namespace zoral::editing;
    zoral::link::ClassBasePtr section;
    if (type == "smooth_walled_section")
        section = CreateSmoothSection::createSectionObject(base);
    else if (type == "single_depth_corrugated_section")
        section = CreateSingleDepthSection::createSectionObject(base);
    else if (type == "dual_depth_corrugated_section")
        section = CreateDualDepthSection::createSectionObject(base);
    else if (type == "single_depth_mode_converter")
        section = CreateSingleDepthModeConverter::createSectionObject(base);
    if (!section)
        return nullptr;
    // The section refers to its profile through this member, which is why a missing profile was
    // turned away before any section was made.
    zoral::geometry::members::referenceOf(section, "profile") = profile;
    return section;
}

// A null list or a null section is skipped silently, so a page whose section could not be created
// adds nothing to the horn.
void appendTo(const zoral::link::ClassBasePtr& hornSections, const zoral::link::ClassBasePtr& section)
{
    if (hornSections && section)
        zoral::geometry::members::member(hornSections, "horn_sections").references->push_back(section);
}

// ---- TCorrugatedPage -------------------------------------------------------------------------------

void TCorrugatedPage::addCorrugationRows(QGridLayout* grid, int& row)
{
    // row is advanced by the call that fills column 2, so a radio button placed just before it
    // lands in the same row. On return, row is the first free one.
    value_Corrugated_Radius_Start = valueLabel(grid, row++, tr("Section start radius"));
    Section_Exit_Radius = lengthField(grid, row++, tr("Section exit radius"));
    value_Design_Aperture_Radius = valueLabel(grid, row++, tr("Suggested aperture radius"));
    radioButton_Length = new QRadioButton(this);
    grid->addWidget(radioButton_Length, row, 0);
    Section_Length = lengthField(grid, row++, tr("Section length"), &m_lengthLabel);
    radioButton_Pitch = new QRadioButton(this);
    // Checked before the toggled signals are connected, so _state_changed_Pitch() does not run for
    // it; that is why the pitch field and its label are disabled by hand below. The three buttons
    // share a parent, which makes Qt keep them exclusive: checking one releases the other.
    radioButton_Pitch->setChecked(true);
    grid->addWidget(radioButton_Pitch, row, 0);
    Corrugation_Pitch = lengthField(grid, row++, tr("Corrugation pitch"), &m_pitchLabel);
    Corrugation_Pitch->setEnabled(false);
    m_pitchLabel->setEnabled(false);
    radioButton_Corrugations = new QRadioButton(this);
    grid->addWidget(radioButton_Corrugations, row, 0);
    spinBox_Corrugations = new TSpinBox(this);
    // The minimum of 1 protects the division in pitchFromLength(), and it raises the box's initial
    // 0 to 1. The maximum must match the upper bound tested in numberFromLength().
    spinBox_Corrugations->setRange(1, 1000000);
    m_corrugationsLabel = new QLabel(tr("Number of corrugations"), this);
    grid->addWidget(m_corrugationsLabel, row, 1);
    grid->addWidget(spinBox_Corrugations, row++, 2);
    connect(radioButton_Length, &QRadioButton::toggled, this, &TCorrugatedPage::_state_changed_Length);
    connect(radioButton_Pitch, &QRadioButton::toggled, this, &TCorrugatedPage::_state_changed_Pitch);
    connect(radioButton_Corrugations, &QRadioButton::toggled, this, &TCorrugatedPage::_state_changed_Corrugations);
}

// Call this after both addCorrugationRows() and addLengthSumAndRatioRows(): it uses the
// width-to-pitch box, which the latter creates.
void TCorrugatedPage::guardCorrugationRows()
{
    // The section's profile takes radii and lengths above 0, and a pitch of 0 would make no slot.
    guardField(Section_Exit_Radius, tr("Section exit radius"), kavro::OpenEnds::Minimum);
    guardField(Section_Length, tr("Section length"), kavro::OpenEnds::Minimum);
    guardField(Corrugation_Pitch, tr("Corrugation pitch"), kavro::OpenEnds::Minimum);
    new FieldGuard(spinBox_Corrugations, tr("Number of corrugations"));
    new FieldGuard(value_WidthToPitch, tr("Width to pitch ratio"));
}

void TCorrugatedPage::addLengthSumAndRatioRows(QGridLayout* grid, int& row)
{
    value_Sum_of_Lengths = valueLabel(grid, row++, tr("Combined horn length"));
    value_WidthToPitch = new zoral::widgets::WholeEntryDoubleSpinBox(this);
    value_WidthToPitch->setRange(0, 1);
    value_WidthToPitch->setSingleStep(0.05);
    value_WidthToPitch->setDecimals(2);
    value_WidthToPitch->setValue(0.8);
    grid->addWidget(new QLabel(tr("Width to pitch ratio"), this), row, 1);
    grid->addWidget(value_WidthToPitch, row++, 2);
}

// The three slots just enable or disable a field and its label; no number is recalculated when the
// held quantity changes. The follow methods later read the choice back from isEnabled().
void TCorrugatedPage::_state_changed_Length(bool checked) { holdField(Section_Length, m_lengthLabel, checked); }
void TCorrugatedPage::_state_changed_Pitch(bool checked) { holdField(Corrugation_Pitch, m_pitchLabel, checked); }
void TCorrugatedPage::_state_changed_Corrugations(bool checked)
{
    holdField(spinBox_Corrugations, m_corrugationsLabel, checked);
}

void TCorrugatedPage::lengthFromPitch()
{
    zoral::wizard::lengthFromPitch(this, Section_Length, Corrugation_Pitch, spinBox_Corrugations->value(),
                                   value_Sum_of_Lengths);
}

void TCorrugatedPage::pitchFromLength()
{
    zoral::wizard::pitchFromLength(Section_Length, Corrugation_Pitch, spinBox_Corrugations->value());
}

// Runs after an edit of the length. With the pitch held at 3 mm, a length of 100 mm gives 100 / 3
// + 0.5 = 33.8, hence 33 corrugations, and the length becomes 33 x 3 = 99 mm. With the number
// held, the pitch takes up the change instead.
void TCorrugatedPage::followLength()
{
    // A disabled field is the held one and does not drive the others. isEnabled() is also false
    // while a parent widget is disabled, so inside a disabled frame none of the follow methods
    // changes anything.
    if (!Section_Length->isEnabled())
        return;
    if (Corrugation_Pitch->isEnabled())
        pitchFromLength();
    else
        numberFromLength();
    // Needed even if the number did not change: otherwise a length that rounds to the same number
    // would stay at 100 mm instead of snapping to 99. It also stores the page's length and renews
    // the combined length.
    lengthFromPitch();
}

// With the length held at 100 mm, a typed pitch of 3 mm gives 33 corrugations, and the pitch is
// then corrected to 100 / 33 = 3.03 mm so that a whole number fits. With the number held, the
// length follows instead.
void TCorrugatedPage::followPitch()
{
    if (!Corrugation_Pitch->isEnabled())
        return;
    if (Section_Length->isEnabled())
        lengthFromPitch();
    else
        numberFromLength();
    pitchFromLength();
}

// With the pitch held at 3 mm, going from 33 to 34 corrugations lengthens the section to 102 mm.
// With the length held, the pitch shrinks instead.
void TCorrugatedPage::followNumber()
{
    if (!spinBox_Corrugations->isEnabled())
        return;
    if (Section_Length->isEnabled())
        lengthFromPitch();
    else
        pitchFromLength();
    // Works out the same number again, which TSpinBox::setValue() ignores, and brings the limit of
    // the mode converter's corrugations up to date.
    numberFromLength();
}

// ---- Page_Corrugated -------------------------------------------------------------------------------

Page_Corrugated::Page_Corrugated(QWidget* wizard, bool modeConverter)
    : TCorrugatedPage(wizard), m_modeConverter(modeConverter)
{
    setObjectName(modeConverter ? "Page_CorrugatedClass_ModeConverter" : "Page_CorrugatedClass");
    resize(400, 430);
    setWindowTitle(tr("Set-up of Corrugated Horn Profile"));
    setWhatsThis(tr("Wizard page assisting in setting up a single depth corrugated horn section."));
    m_sectionType = modeConverter ? "single_depth_mode_converter" : "single_depth_corrugated_section";
    descriptionFile = ":/html/Resources/page_corrugated.html";
    setLength(kavro::Unit(defaultLengthUnit(), 0));

    auto* grid = new QGridLayout(this);
    int row = 0;
    addCorrugationRows(grid, row);
    // Puts caption and field into one frame, so that a whole row can be hidden or disabled through
    // a single widget. The fields are created without a parent and belong to the frame from here
    // on.
    auto frameRow = [&](QFrame** frame, const QString& label, QWidget* field) {
        *frame = new QFrame(this);
        auto* l = new QHBoxLayout(*frame);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(label, *frame));
        field->setParent(*frame);
        l->addWidget(field);
        grid->addWidget(*frame, row++, 1, 1, 2);
    };
    spinBox_Modeconverter = new zoral::widgets::WholeEntrySpinBox;
    spinBox_Modeconverter->setRange(1, 1000000);
    spinBox_Modeconverter->setValue(1);
    frameRow(&m_frameMcCorrugations, tr("Number of mode converter corrugations"), spinBox_Modeconverter);
    addLengthSumAndRatioRows(grid, row);
    value_PercentageFactor_MC = new zoral::widgets::WholeEntryDoubleSpinBox;
    value_PercentageFactor_MC->setRange(40, 50);
    value_PercentageFactor_MC->setValue(50);
    frameRow(&m_frameMcFactor, tr("Mode converter percentage factor"), value_PercentageFactor_MC);
    value_Start_Depth = new TUnitLineEdit;
    frameRow(&m_frameStart, tr("Start Depth"), value_Start_Depth);
    value_End_Depth = new TUnitLineEdit;
    frameRow(&m_frameEnd, tr("End Depth"), value_End_Depth);
    comboBox_ModeConverter_Type = new QComboBox;
    frameRow(&m_frameMcType, tr("Mode converter slot  type"), comboBox_ModeConverter_Type);
    createSubPages(grid, row);

    Section_Exit_Radius->setObjectName("Section_Exit_Radius");
    Section_Length->setObjectName("Section_Length");
    Corrugation_Pitch->setObjectName("Corrugation_Pitch");
    value_Start_Depth->setObjectName("value_Start_Depth");
    value_End_Depth->setObjectName("value_End_Depth");
    spinBox_Corrugations->setObjectName("spinBox_Corrugations");
    spinBox_Modeconverter->setObjectName("spinBox_Modeconverter");

    connect(Section_Exit_Radius, &TUnitLineEdit::valueChanged, this, &Page_Corrugated::_update_Exit_Radius);
    connect(Section_Length, &TUnitLineEdit::valueChanged, this, &Page_Corrugated::_update_Section_Length);
    connect(Corrugation_Pitch, &TUnitLineEdit::valueChanged, this, &Page_Corrugated::_update_Pitch);
    // Bound to editingFinished so that half-typed numbers do not recalculate the page; TSpinBox
    // emits it for arrow steps and setValue() too.
    connect(spinBox_Corrugations, &QSpinBox::editingFinished, this, &Page_Corrugated::_editing_Complete_Corrugations);
    connect(comboBox_ModeConverter_Type, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Page_Corrugated::_mc_slottype_changed);

    // The change slots are already connected, so signals are blocked while the fields get their
    // starting 0; otherwise the recalculation would run on a page that is still being built.
    for (TUnitLineEdit* f :
         {Section_Length, Section_Exit_Radius, Corrugation_Pitch, value_Start_Depth, value_End_Depth}) {
        const QSignalBlocker block(f);
        f->setUnit(kavro::Unit(defaultLengthUnit(), 0));
    }
    guardCorrugationRows();
    new FieldGuard(spinBox_Modeconverter, tr("Number of mode converter corrugations"));
    new FieldGuard(value_PercentageFactor_MC, tr("Mode converter percentage factor"));
    // The mode converter's corrugations are some of the section's: zoral-analysis takes no more.
    spinBox_Modeconverter->setMaximum(spinBox_Corrugations->value());
    connect(spinBox_Corrugations, qOverload<int>(&QSpinBox::valueChanged), spinBox_Modeconverter,
            &QSpinBox::setMaximum);
    // A slot of depth 0 is a smooth wall there, which zoral-analysis takes; a negative one it refuses.
    guardField(value_Start_Depth, tr("Start depth"), kavro::OpenEnds::None);
    guardField(value_End_Depth, tr("End depth"), kavro::OpenEnds::None);
    setLength(Section_Length->unit());
    // Both variants create all the widgets and hide the rows they do not use, so the other methods
    // can access each field without testing for null.
    if (!modeConverter) {
        for (QFrame* f : {m_frameMcFactor, m_frameMcCorrugations, m_frameMcType}) {
            f->setEnabled(false);
            f->hide();
        }
    } else {
        m_frameStart->hide();
        m_frameEnd->hide();
    }
    using zoral::editing::CreateSingleDepthModeConverter;
    // The visible text is translated, while the item data holds the untranslated name that
    // appendSections() writes into the section. Adding the first item already triggers
    // _mc_slottype_changed(), which returns at once because the page is not visible yet.
    comboBox_ModeConverter_Type->addItem(tr("Variable depth slots"),
                                         CreateSingleDepthModeConverter::variableDepthSlotsName());
    comboBox_ModeConverter_Type->addItem(tr("Ring loaded slots"),
                                         CreateSingleDepthModeConverter::ringLoadedSlotsName());
    comboBox_ModeConverter_Type->addItem(tr("Width to pitch slots"),
                                         CreateSingleDepthModeConverter::variableWidthToPitchSlotName());
    Section_Length->setDisplayValueInBaseUnit(0.001);
    // The combo box is already at index 0, and setting 0 again would emit nothing. Going to the
    // last profile and back forces two real changes, so that the Linear sub-page ends up
    // connected.
    comboBox_Profile->setCurrentIndex(7);
    comboBox_Profile->setCurrentIndex(0);
}

void Page_Corrugated::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends the show event, so the suggestions in
    // enterPage(), which require isVisible(), take effect here.
    enterPage();
    QWidget::showEvent(event);
}

// Picks the help file before the base class builds the text. The mode converter page has one file
// for when it is visible and one for when it is not; the profile's own text is appended only while
// the page is visible.
QString Page_Corrugated::description()
{
    if (!m_modeConverter)
        descriptionFile = ":/html/Resources/page_corrugated.html";
    else
        descriptionFile =
            isVisible() ? ":/html/Resources/page_modeconverter.html" : ":/html/Resources/page_no_modeconverter.html";
    const QString own = TPageBase::description();
    if (!isVisible())
        return own;
    ProfileSubPage* sub = currentSubPage();
    return own + "<br>" + (sub ? sub->description() : QString());
}

// Refreshes the page from the earlier ones each time it is entered. The order matters: the input
// radius limits the exit radius, both radii determine the suggested length, and the sub-page is
// rewired last so that it shows the final values. Fields the user edited keep their values.
void Page_Corrugated::enterPage()
{
    Wizard* w = wizard();
    if (!w)
        return;
    setInputRadius(w->previousOutputRadius(this));
    value_Corrugated_Radius_Start->setText(unitText(inputRadius()));
    value_Design_Aperture_Radius->setText(unitText(w->apertureRadius()));
    emit titleHasChanged(title());
    if (!Section_Exit_Radius->manuallyEdited()) {
        {
            const QSignalBlocker block(Section_Exit_Radius);
            Section_Exit_Radius->setDisplayValueInBaseUnit(w->apertureRadius().value());
        }
        // Called directly because the signal that would have called it was blocked just above.
        _update_Exit_Radius(w->apertureRadius().value());
    } else {
        // A value of 0 means that there is no new radius: the field's own is merely checked
        // against the input radius, which may have grown on an earlier page.
        _update_Exit_Radius(0);
    }
    _update_Section_Length(0);
    _suggest_LengthAndPitch(true);
    // An edit of either depth keeps both. The suggestions are a quarter wavelength, at the design
    // frequency for the start and at the output frequency for the end: 10 GHz gives 7.49 mm, 12
    // GHz gives 6.25 mm.
    if (!value_Start_Depth->manuallyEdited() && !value_End_Depth->manuallyEdited()) {
        kavro::Unit depth(Section_Length->currentUnit(), 0);
        depth.setValue(wavelength(w->designFrequency()) / 4);
        value_Start_Depth->setUnit(depth);
        depth.setValue(wavelength(w->outputFrequency()) / 4);
        value_End_Depth->setUnit(depth);
    }
    switchProfile();
}

// Takes the radius in metres, or 0 to recheck the present one. It stores the radius in the unit
// the field displays, corrects it if it is too small, then renews the suggestions and informs the
// shown sub-page.
void Page_Corrugated::_update_Exit_Radius(double value)
{
    if (value != 0) {
        kavro::Unit r = outputRadius();
        r.setUnit(Section_Exit_Radius->currentUnit());
        r.setValue(value);
        setOutputRadius(r);
        const QSignalBlocker block(Section_Exit_Radius);
        Section_Exit_Radius->setDisplayValueInBaseUnit(r.value());
    }
    const double shown = metres(Section_Exit_Radius);
    // With an input radius of 12 mm, an exit radius of 10 mm becomes 12 mm; an equal radius is
    // allowed. The field is corrected with its signals blocked, as its valueChanged would call
    // this method again.
    if (shown <= 0 || shown < inputRadius().value()) {
        // The section never narrows.
        setOutputRadius(inputRadius());
        const QSignalBlocker block(Section_Exit_Radius);
        Section_Exit_Radius->setDisplayValueInBaseUnit(inputRadius().value());
    }
    _suggest_LengthAndPitch(false);
    emit notify_SubPages();
}

// Works in metres: 33 corrugations of 3 mm give 0.099. The page first takes over the field's unit,
// then the new value, so its stored length and the field agree on the unit.
void lengthFromPitch(TPageGeometry* page, TUnitLineEdit* length, TUnitLineEdit* pitch, int number, QLabel* sum)
{
    page->setLength(length->unit());
    kavro::Unit L = page->length();
    L.setValue(metres(pitch) * number);
    page->setLength(L);
    {
        // An unblocked change would run _update_Section_Length(), which leads back here through
        // followLength().
        const QSignalBlocker block(length);
        length->setDisplayValueInBaseUnit(L.value());
    }
    showCombinedLength(page, length, sum);
}

void showCombinedLength(TPageGeometry* page, TUnitLineEdit* length, QLabel* sum)
{
    if (Wizard* w = page->wizard()) {
        kavro::Unit total(length->currentUnit(), 0);
        // Uses the length stored in the page, not the one in the field, so setLength() has to come
        // first. Without a wizard the label keeps its text.
        total.setValue(w->accumulatedLength(page).value() + page->length().value());
        sum->setText(unitText(total));
    }
}

void pitchFromLength(TUnitLineEdit* length, TUnitLineEdit* pitch, int number)
{
    const QSignalBlocker block(pitch);
    // number must not be 0; the spin box that supplies it starts at 1. Signals are blocked because
    // valueChanged would start followPitch() in the middle of the calculation.
    pitch->setDisplayValueInBaseUnit(metres(length) / number);
}

// Held means disabled: the user cannot edit the quantity, and the follow methods see it as the one
// to keep.
void holdField(QWidget* field, QLabel* label, bool held)
{
    field->setEnabled(!held);
    label->setEnabled(!held);
}

// Rounds length / pitch to the nearest whole number by adding 0.5 and cutting off: 104 / 3 + 0.5 =
// 35.2 gives 35.
void Page_Corrugated::numberFromLength()
{
    const double p = metres(Corrugation_Pitch);
    // A pitch of 0 gives -1, which fails the test below, so the present number stays. So does a
    // section shorter than half a pitch, where the result is under 1.
    const double n = p > 0 ? metres(Section_Length) / p + 0.5 : -1;
    // The range is tested while n is still a double, because converting one that does not fit an
    // int is undefined. The upper bound lets through 1000000, the spin box's maximum.
    if (n >= 1 && n < 1000001)
        spinBox_Corrugations->setValue(static_cast<int>(n));
    spinBox_Modeconverter->setMaximum(spinBox_Corrugations->value());
}

void Page_Corrugated::_update_Section_Length(double value)
{
    // Held through a pointer so that the block lasts to the end of the method and not just to the
    // end of the if. A value of 0 marks a call from enterPage(), which refreshes without a real
    // edit.
    std::unique_ptr<QSignalBlocker> block;
    if (value == 0)
        block = std::make_unique<QSignalBlocker>(Section_Length);
    // Stored before followLength(), which returns early when the length is the held quantity and
    // would then leave the page with an old length.
    setLength(Section_Length->unit());
    followLength();
    emit notify_SubPages();
}

void Page_Corrugated::_update_Pitch(double) { followPitch(); }

void Page_Corrugated::_editing_Complete_Corrugations() { followNumber(); }

void Page_Corrugated::_update_Corrugations(int) { _editing_Complete_Corrugations(); }

// Proposes length, pitch and number from the flare angle and the design frequency. One manual edit
// of length or pitch ends the proposals for both, and a hidden page gets none. With force, the
// length is renewed even while it is held.
void Page_Corrugated::_suggest_LengthAndPitch(bool force)
{
    Wizard* w = wizard();
    if (!w || Corrugation_Pitch->manuallyEdited() || Section_Length->manuallyEdited() || !isVisible())
        return;
    const double lambda = wavelength(w->designFrequency());
    if (force || Section_Length->isEnabled()) {
        // A flare angle of 0 or less gives no length to suggest.
        const double t = std::tan(w->previousAngle(this).value() * kDegree);
        if (t > 0) {
            const QSignalBlocker block(Section_Length);
            // Length over which the radius grows at the previous angle: from 12 to 62 mm at 15
            // degrees gives 50 / 0.268 = 186.6 mm. Signals are blocked so that followLength() does
            // not combine it with the old pitch.
            setFresh(Section_Length, (outputRadius().value() - inputRadius().value()) / t);
            setLength(Section_Length->unit());
        }
    }
    {
        const QSignalBlocker block(Corrugation_Pitch);
        // One eighth of the design wavelength: 3.75 mm at 10 GHz. For the 186.6 mm above,
        // numberFromLength() then arrives at 50 corrugations, and with the pitch held, that change
        // moves the length to 50 x 3.75 = 187.4 mm.
        setFresh(Corrugation_Pitch, lambda * 0.125);
    }
    numberFromLength();
    if (m_modeConverter)
        _mc_slottype_changed(comboBox_ModeConverter_Type->currentIndex());
}

// Proposes 9 corrugations for width-to-pitch slots and 16 for the other types. Like the other
// proposals, it stops once length or pitch was edited by hand.
void Page_Corrugated::_mc_slottype_changed(int index)
{
    if (Corrugation_Pitch->manuallyEdited() || Section_Length->manuallyEdited() || !isVisible())
        return;
    // The limit is lifted first, as one left from a smaller section would cut the proposal.
    // Lowering it again afterwards trims the proposal to the section: with 12 corrugations in all,
    // 16 becomes 12 while 9 stays.
    spinBox_Modeconverter->setMaximum(1000000);
    spinBox_Modeconverter->setValue(
        comboBox_ModeConverter_Type->itemData(index).toString() ==
                zoral::editing::CreateSingleDepthModeConverter::variableWidthToPitchSlotName()
            ? 9
            : 16);
    spinBox_Modeconverter->setMaximum(spinBox_Corrugations->value());
}

// Turns the page into one section of the horn. The section gets its members first and joins the
// list last; if it cannot be created or there is no wizard, the list stays as it was.
void Page_Corrugated::appendSections(const zoral::link::ClassBasePtr& hornSections)
{
    Wizard* w = wizard();
    const zoral::link::ClassBasePtr s =
        m_modeConverter ? createSection("single_depth_mode_converter", "single_dc_mc_horn_section")
                        : createSection("single_depth_corrugated_section", "single_dc_horn_section");
    if (!s || !w)
        return;
    zoral::geometry::members::realOf(s, "width_to_pitch_ratio").setValue(value_WidthToPitch->value());
    zoral::geometry::members::integerOf(s, "number_of_slots").setValue(spinBox_Corrugations->value());
    if (m_modeConverter) {
        zoral::geometry::members::integerOf(s, "number_of_slots_mode_converter")
            .setValue(spinBox_Modeconverter->value());
        // The mode converter takes the two frequencies where the plain section takes start and end
        // depths, which matches the rows each variant shows.
        zoral::geometry::members::unitOf(s, "design_frequency") = w->designFrequency();
        zoral::geometry::members::unitOf(s, "output_frequency") = w->outputFrequency();
        zoral::geometry::members::realOf(s, "percentage_factor").setValue(value_PercentageFactor_MC->value());
        zoral::geometry::members::member(s, "mode_converter_type")
            .item.setCurrent(comboBox_ModeConverter_Type->currentData().toString());
    } else {
        zoral::geometry::members::unitOf(s, "start_depth") = value_Start_Depth->unit();
        zoral::geometry::members::unitOf(s, "end_depth") = value_End_Depth->unit();
    }
    appendTo(hornSections, s);
}

}  // namespace zoral::wizard
