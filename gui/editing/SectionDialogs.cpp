// SectionDialogs.cpp — the five section creation dialogs: forms, defaults and Create.
#include "SectionDialogs.h"

#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "TError.h"
#include "UserMessage.h"
#include "WholeEntrySpinBoxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {

// In metres per second, so dividing it by a frequency in Hz gives metres, the unit that setLength
// and the radius and length sums below work in.
constexpr double kSpeedOfLight = 299792458.0;        // m/s
constexpr double kTwoPi = 6.283185307179586;         // the circle's 2 pi, as the sizes were designed
constexpr double kFlareAngle = 0.17453292519943295;  // 10 degrees
constexpr double kConductivity = 33000000.0;         // S/m, the walls of a new section
// Slot depth shared by the single depth, dual depth and axial sections, a little over a quarter
// wavelength. At 10 GHz, with a wavelength of 29.98 mm, it comes to 8.39 mm.
constexpr double kDepthInWavelengths = 0.28;

// The first string serves as the dialog's object name and as its translation context, so changing
// it detaches the form's translations. The number is the section length in wavelengths, here 2, or
// 59.96 mm at 10 GHz. The closing flag selects the converter form in build() and the converter's
// output radius in accept().
const ProfiledKind kSmooth{"CreateSmoothDialog",
                           "Create smooth section",
                           "Create a smooth section",
                           "smooth_horn_sections",
                           "smooth_horn_section",
                           "smooth_horn_section_profile",
                           2.0,
                           false};
// The length is the slot count times an eighth of a wavelength, 1.25 wavelengths in all. The 10
// repeats the count set in CreateSingleDepthSection::setAttributes; changing one without the other
// alters the length available per slot.
const ProfiledKind kSingleDepth{"CreateSingleDepthDialog",
                                "Create single depth section",
                                "Create a single depth section",
                                "single_depth_horn_sections",
                                "single_depth_horn_section",
                                "single_depth_horn_section_profile",
                                10 * 0.125,
                                false};
// The 10 stands for the 5 slot pairs that CreateDualDepthSection::setAttributes sets, again at an
// eighth of a wavelength per slot.
const ProfiledKind kDualDepth{"CreateDualDepthDialog",
                              "Create dual depth section",
                              "Create a dual depth section",
                              "dual_depth_horn_sections",
                              "dual_depth_horn_section",
                              "dual_depth_horn_section_profile",
                              10 * 0.125,
                              false};
const ProfiledKind kModeConverter{"CreateSingleDepthModeConverterDialog",
                                  "Create Single Depth Section with Mode Converter",
                                  "Create a single depth mode converter",
                                  "single_depth_mode_converter_horn_sections",
                                  "single_depth_mode_converter_horn_section",
                                  "single_depth_mode_converter_horn_section_profile",
                                  87 * 0.125,
                                  true};

// A length in metres kept in the attribute, shown in unit.
void setLength(const ClassBasePtr& object, const char* name, double metres, const QString& unit)
{
    // Bound by reference so that the two setters change the object's own attribute; with a copy
    // the object would keep its old length.
    kavro::Unit& u = geometry::members::unitOf(object, name);
    u.setValue(metres);
    u.setUnit(unit);
}

// Slots at a width-to-pitch ratio of 0.8, count of them.
void setSlots(const ClassBasePtr& s, const char* countName, int count)
{
    geometry::members::realOf(s, "width_to_pitch_ratio").setValue(0.8);
    // The attribute's name comes from the caller because dual depth sections count pairs: 5 there
    // means 10 slots.
    geometry::members::integerOf(s, countName).setValue(count);
}

// Slots as deep at the end as at the start.
void setDepths(const ClassBasePtr& s, const char* start, const char* end, double metres, const QString& unit)
{
    setLength(s, start, metres, unit);
    setLength(s, end, metres, unit);
}

// A new section object of a type with its conductivity; null for an empty name.
ClassBasePtr newSection(const char* type, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // The result may be null, so the conductivity is set only on a real object and callers have to
    // test what they get.
    const ClassBasePtr s = GeometryFactory::createAnalysisObject(type, name);
    if (s) {
        kavro::Unit& sigma = geometry::members::unitOf(s, "conductivity");
        // Assigns a whole Unit, so the attribute's unit becomes S/m together with the value.
        sigma = kavro::Unit("S/m", kConductivity);
    }
    return s;
}

// The caller must hand the spacer to a layout with addItem, which takes ownership; nothing else
// deletes it.
QSpacerItem* horizontalSpacer(int w = 40, int h = 20)
{
    return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
QSpacerItem* verticalSpacer() { return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding); }

// The heading row and the button row every dialog shares; returns the frame for the kind's fields.
QFrame* buildScaffold(QDialog* dialog, const QString& heading, const char* buttonLayout)
{
    // Giving the dialog as parent installs this as its top layout. The rows below are made without
    // a parent and get theirs through addLayout.
    auto* top = new QVBoxLayout(dialog);
    top->setObjectName("vboxLayout");
    top->setContentsMargins(9, 9, 9, 9);
    top->setSpacing(6);
    auto* headingRow = new QHBoxLayout;
    headingRow->setObjectName("hboxLayout");
    headingRow->setSpacing(6);
    auto* label = new QLabel(heading, dialog);
    label->setObjectName("label");
    headingRow->addWidget(label);
    headingRow->addItem(horizontalSpacer());
    top->addLayout(headingRow);
    auto* frame = new QFrame(dialog);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    top->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(buttonLayout);
    buttons->setSpacing(6);
    auto* cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    cancel->setObjectName("cancelButton");
    // Push buttons in a dialog are auto-default unless told otherwise. With Cancel taken out,
    // Enter in a field goes to Create.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addItem(horizontalSpacer(111, 31));
    auto* create = new QPushButton(QDialog::tr("C&reate"), dialog);
    // The dialogs find this button and cancelButton again by object name to set the tab order, so
    // a rename here has to be repeated in those findChild calls, which would otherwise return
    // null.
    create->setObjectName("okButton_2");
    buttons->addWidget(create);
    top->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // accept is virtual, so connecting to QDialog::accept still runs the override of the actual
    // dialog, which builds the section before closing. Cancel goes to reject and builds nothing.
    QObject::connect(create, &QPushButton::clicked, dialog, &QDialog::accept);
    // The frame is returned without a layout; the caller installs one with the frame as its
    // parent.
    return frame;
}

QComboBox* profileChoices(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName("profileComboBox");
    // These texts are more than labels: accept() passes the chosen one to
    // GeometryFactory::createProfileObject as the profile type. The linear profile has to stay
    // first for the dialog to open with it and the spline fields hidden.
    box->addItems({"linear_profile", "sinusoidal_profile", "asymmetric_sine_squared_profile", "tangential_profile",
                   "simple_polynomial_profile", "exponential_profile", "hyperbolic_profile", "polynomial_profile",
                   "spline_profile"});
    return box;
}

}  // namespace

// Gives metres when the frequency's value is in Hz: 10 GHz gives 0.02998 m. The frequency is the
// divisor, so it has to be above zero for a usable size.
double wavelength(const kavro::Unit& frequency) { return kSpeedOfLight / frequency.value(); }

// Solves 2 pi r / lambda = 3 for the radius, which is about 0.477 wavelengths, or 14.31 mm at 10
// GHz.
double newSectionInputRadius(double lambda) { return 3 * lambda / (2 * (kTwoPi / 2)); }

// Read from the settings on every call, so a changed preference applies to the next section
// created. Without a stored value the unit is mm.
QString defaultLengthUnit() { return QSettings().value("Model/defaultlengthunit", "mm").toString(); }

// ---- the profiled dialogs -------------------------------------------------------------------------

ProfiledSectionDialog::ProfiledSectionDialog(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project,
                                             const ProfiledKind& kind)
    : QDialog(parent, flags), m_project(std::move(project)), m_kind(kind)
{
    // The widgets have to exist before the lines below touch them. The section object is left to
    // accept(), because the overrides of a derived dialog cannot be reached from this constructor.
    build();
    // Matches the linear profile the dialog opens with; from the connect on, profileChanged keeps
    // the spline fields in step with the choice.
    m_splineLabel->hide();
    m_spline->hide();
    m_profile->setCurrentIndex(0);
    connect(m_profile, &QComboBox::currentTextChanged, this, &ProfiledSectionDialog::profileChanged);
}

// tr() would look in the context of the class, which several dialogs share. A text without a
// translation comes back unchanged.
QString ProfiledSectionDialog::translated(const char* text) const
{
    // Each form translates in its own context, its object name.
    return QCoreApplication::translate(m_kind.formName, text);
}

void ProfiledSectionDialog::build()
{
    setObjectName(m_kind.formName);
    resize(400, 300);
    setWindowTitle(translated(m_kind.windowTitle));
    // The button row's name depends on the kind because the forms without a converter already use
    // hboxLayout1 for the row inside the frame.
    QFrame* frame =
        buildScaffold(this, translated(m_kind.heading), m_kind.modeConverter ? "hboxLayout1" : "hboxLayout2");
    m_profile = profileChoices(frame);
    m_splineLabel = new QLabel(translated("Spline points"), frame);
    m_splineLabel->setObjectName("labelSpline");
    m_spline = new zoral::widgets::WholeEntrySpinBox(frame);
    m_spline->setObjectName("spinBoxSpline");
    // A spline profile gets at least 4 points; accept() relies on this bound and does not check
    // the number again.
    m_spline->setMinimum(4);
    m_spline->setValue(4);
    m_splineLabel->setBuddy(m_spline);  // names the box in a refusal too
    auto* profileLabel = new QLabel(translated("Section profile"), frame);
    profileLabel->setObjectName("label_2");
    // The spacer pushes the box to the right. A layout has no visibility of its own, so label and
    // box are hidden one by one.
    auto* splineRow = new QHBoxLayout;
    splineRow->setObjectName("horizontalLayout");
    splineRow->addItem(horizontalSpacer());
    splineRow->addWidget(m_spline);
    QWidget* firstField = m_profile;
    // The converter form has one more row, for the converter type, and lays its fields out in a
    // grid. m_type is created in this branch alone, so code for the other kinds must not use it.
    if (m_kind.modeConverter) {
        auto* grid = new QGridLayout(frame);
        grid->setObjectName("gridLayout");
        grid->setContentsMargins(9, 9, 9, 9);
        grid->setSpacing(6);
        auto* typeLabel = new QLabel(translated("Converter type"), frame);
        typeLabel->setObjectName("label_3");
        m_type = new QComboBox(frame);
        m_type->setObjectName("comboBoxType");
        // The item texts are handed to the mode_converter_type attribute as they stand, which is
        // why they come from the shared name functions and are not translated.
        m_type->addItems({CreateSingleDepthModeConverter::variableDepthSlotsName(),
                          CreateSingleDepthModeConverter::ringLoadedSlotsName(),
                          CreateSingleDepthModeConverter::variableWidthToPitchSlotName()});
        grid->addWidget(typeLabel, 0, 0);
        grid->addWidget(m_type, 0, 1);
        grid->addItem(horizontalSpacer(), 0, 2);
        grid->addWidget(profileLabel, 1, 0);
        grid->addWidget(m_profile, 1, 1);
        grid->addItem(horizontalSpacer(), 1, 2);
        grid->addWidget(m_splineLabel, 2, 0);
        grid->addLayout(splineRow, 2, 1);
        grid->addItem(verticalSpacer(), 3, 1);
        firstField = m_type;
        setTabOrder(m_type, m_profile);
    } else {
        auto* column = new QVBoxLayout(frame);
        column->setObjectName("vboxLayout1");
        column->setContentsMargins(9, 9, 9, 9);
        column->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setObjectName("hboxLayout1");
        row->setSpacing(6);
        auto* form = new QFormLayout;
        // Wrapping the name in a QString compares the text; two plain char pointers would compare
        // addresses.
        form->setObjectName(QString(m_kind.formName) == "CreateSmoothDialog" ? "formLayout_2" : "formLayout");
        form->setSpacing(6);
        if (QString(m_kind.formName) == "CreateDualDepthDialog")
            splineRow->setObjectName("horizontalLayout_2");
        form->addRow(profileLabel, m_profile);
        form->addRow(m_splineLabel, splineRow);
        row->addLayout(form);
        row->addItem(horizontalSpacer());
        column->addLayout(row);
        column->addItem(verticalSpacer());
    }
    auto* create = findChild<QPushButton*>("okButton_2");
    auto* cancel = findChild<QPushButton*>("cancelButton");
    // The scaffold creates its buttons before the fields, and Cancel before Create, so the natural
    // tab order would start with the buttons. These calls lead from the profile to Create and then
    // to Cancel.
    setTabOrder(m_profile, create);
    setTabOrder(create, cancel);
    firstField->setFocus();
}

void ProfiledSectionDialog::profileChanged(const QString& text)
{
    const bool spline = text == translated("spline_profile");
    // Hiding does not change the number entered, so it is still there when the user returns to the
    // spline profile.
    m_splineLabel->setVisible(spline);
    m_spline->setVisible(spline);
}

// Runs when Create is pressed. The section is put into a combined section, given its attributes,
// then its profile, and is published in m_section as the last step, so that a failure on the way
// leaves no half-built result there.
void ProfiledSectionDialog::accept()
{
    const QString unit = defaultLengthUnit();
    try {
        const ClassBasePtr combined =
            GeometryFactory::createAnalysisObject("combined_horn_section", m_kind.combinedName);
        const ClassBasePtr section = createSection(m_kind.sectionName);
        // Returning here calls neither accept nor reject, so the dialog stays open with the user's
        // entries.
        if (!combined || !section)
            return;
        // The list holds a pointer to the same object, so the attributes and profile set further
        // down also show through the combined section.
        geometry::members::member(combined, "horn_sections").references->push_back(section);
        const double lambda = wavelength(m_project ? m_project->designFrequency() : kavro::Unit("Hz", 0));
        setAttributes(section, lambda, unit);
        const double length = m_kind.lengthInWavelengths * lambda;
        const double input = newSectionInputRadius(lambda);
        // The converter opens to 2 pi r / lambda = 15, about 2.387 wavelengths, whatever its
        // length. The other kinds flare at 10 degrees: a smooth section at 10 GHz starts at 14.31
        // mm and, over 59.96 mm, gains 10.57 mm to end at 24.89 mm.
        const double output = m_kind.modeConverter ? 15 * lambda / kTwoPi : input + length * std::tan(kFlareAngle);
        GeometryFactory::ProfileParameters parameters;
        // The point count is passed for the spline profile alone, under key 4; for the other
        // profiles the parameters stay empty and the hidden box is ignored.
        if (m_profile->currentText() == translated("spline_profile"))
            parameters.insert(4, m_spline->value());
        // Input radius, output radius and length go in this order. All three are computed in
        // metres, and lengthIn pairs them with the user's length unit.
        const ClassBasePtr profile = GeometryFactory::createProfileObject(
            m_kind.profileName, m_profile->currentText(), parameters, geometry::members::lengthIn(unit, input),
            geometry::members::lengthIn(unit, output), geometry::members::lengthIn(unit, length));
        geometry::members::referenceOf(section, "profile") = profile;
        m_section = combined;
    } catch (const TError& e) {
        // The analysis program refused an object: what was made so far goes with this dialog.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
        m_section.reset();
        QDialog::reject();
        return;
    }
    // The qualified call closes the dialog with the accepted result; a plain accept() would call
    // this method again without end.
    QDialog::accept();
}

CreateSmoothSection::CreateSmoothSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project)
    : ProfiledSectionDialog(parent, flags, std::move(project), kSmooth)
{
}

ClassBasePtr CreateSmoothSection::createSectionObject(const QString& name)
{
    return newSection("smooth_walled_section", name);
}

CreateSingleDepthSection::CreateSingleDepthSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project)
    : ProfiledSectionDialog(parent, flags, std::move(project), kSingleDepth)
{
}

ClassBasePtr CreateSingleDepthSection::createSectionObject(const QString& name)
{
    return newSection("single_depth_corrugated_section", name);
}

// Sets slots and depths but no length or radii, which accept() works out for the profile. At 10
// GHz both ends get a depth of 8.39 mm.
void CreateSingleDepthSection::setAttributes(const ClassBasePtr& s, double lambda, const QString& unit) const
{
    setSlots(s, "number_of_slots", 10);
    setDepths(s, "start_depth", "end_depth", kDepthInWavelengths * lambda, unit);
}

CreateDualDepthSection::CreateDualDepthSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project)
    : ProfiledSectionDialog(parent, flags, std::move(project), kDualDepth)
{
}

ClassBasePtr CreateDualDepthSection::createSectionObject(const QString& name)
{
    return newSection("dual_depth_corrugated_section", name);
}

void CreateDualDepthSection::setAttributes(const ClassBasePtr& s, double lambda, const QString& unit) const
{
    setSlots(s, "number_of_slot_pairs", 5);
    setDepths(s, "deep_start_depth", "deep_end_depth", kDepthInWavelengths * lambda, unit);
    setDepths(s, "shallow_start_depth", "shallow_end_depth", kDepthInWavelengths * lambda / 1.5, unit);
}

CreateSingleDepthModeConverter::CreateSingleDepthModeConverter(QWidget* parent, Qt::WindowFlags flags,
                                                               EditingProjectPtr project)
    : ProfiledSectionDialog(parent, flags, std::move(project), kModeConverter)
{
    // m_type exists by now because the base constructor ran build() with a kind whose converter
    // flag is set.
    m_type->setCurrentIndex(0);
}

// This name and the two after it fill the type box and are what setAttributes passes to the
// analysis object, so they must match the choices of mode_converter_type exactly.
QString CreateSingleDepthModeConverter::variableDepthSlotsName() { return QStringLiteral("variable_depth_slots"); }
QString CreateSingleDepthModeConverter::ringLoadedSlotsName() { return QStringLiteral("ring_loaded_slots"); }
QString CreateSingleDepthModeConverter::variableWidthToPitchSlotName()
{
    return QStringLiteral("variable_width_to_pitch_slot");
}

ClassBasePtr CreateSingleDepthModeConverter::createSectionObject(const QString& name)
{
    const ClassBasePtr s = newSection("single_depth_mode_converter", name);
    // The null is passed on before any attribute is touched; the limits below need a real object.
    if (!s)
        return s;
    // Limits only: the values stay, taken into the new limits.
    geometry::members::realOf(s, "width_to_pitch_ratio").setLimits(0, 1);
    geometry::members::unitOf(s, "design_frequency").setMinimum(0);
    geometry::members::unitOf(s, "output_frequency").setMinimum(0);
    // The converter may have no slots of its own; the section has at least one, as zoral-analysis
    // takes no section without.
    for (const auto& [name, least] :
         {std::pair{"number_of_slots", 1}, std::pair{"number_of_slots_mode_converter", 0}}) {
        kavro::Integer& n = geometry::members::integerOf(s, name);
        // setLimits takes both ends, so the present maximum is handed back and only the lower
        // bound changes.
        n.setLimits(least, n.maximum());
    }
    geometry::members::realOf(s, "percentage_factor").setLimits(40, 50);
    geometry::members::realOf(s, "min_ratio").setLimits(0.125, 1);
    geometry::members::realOf(s, "max_ratio").setLimits(0.5, 1);
    return s;
}

// Wavelength and unit are left unnamed because a converter gets no depths here; it is described by
// slot counts, two frequencies and its type.
void CreateSingleDepthModeConverter::setAttributes(const ClassBasePtr& s, double, const QString&) const
{
    setSlots(s, "number_of_slots", 87);
    geometry::members::integerOf(s, "number_of_slots_mode_converter").setValue(6);
    const kavro::Unit f = project() ? project()->designFrequency() : kavro::Unit("Hz", 0);
    geometry::members::unitOf(s, "design_frequency") = f;
    // The output frequency lies 2.5 percent above the design frequency: 10 GHz gives 10.25 GHz.
    geometry::members::unitOf(s, "output_frequency") = f * 1.025;
    geometry::members::member(s, "mode_converter_type").item.setCurrent(m_type->currentText());
}

// ---- axial corrugations ---------------------------------------------------------------------------

CreateAxialCorrugations::CreateAxialCorrugations(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project)
    : QDialog(parent, flags), m_project(std::move(project))
{
    setObjectName("CreateAxialCorrugations");
    resize(443, 282);
    setWindowTitle(tr("Create Axial Corrugations"));
    QFrame* frame = buildScaffold(this, tr("Create axial corrugation section"), "hboxLayout1");
    auto* grid = new QGridLayout(frame);
    grid->setObjectName("gridLayout");
    auto* label = new QLabel(tr("Number of slots"), frame);
    label->setObjectName("label_2");
    m_slots = new zoral::widgets::WholeEntrySpinBox(frame);
    m_slots->setObjectName("spinBox_numberOfSlots");
    // The lower bound also guards accept(), which writes the number into the section unchecked.
    m_slots->setMinimum(1);  // zoral-analysis takes no axial section without a slot
    label->setBuddy(m_slots);
    grid->addItem(horizontalSpacer(), 0, 0);
    grid->addWidget(label, 0, 1);
    grid->addWidget(m_slots, 0, 2);
    grid->addItem(horizontalSpacer(), 0, 3);
    grid->addItem(verticalSpacer(), 1, 1);
    setTabOrder(m_slots, findChild<QPushButton*>("okButton_2"));
    setTabOrder(findChild<QPushButton*>("okButton_2"), findChild<QPushButton*>("cancelButton"));
    m_slots->setValue(3);
}

ClassBasePtr CreateAxialCorrugations::createSectionObject(const QString& name)
{
    return newSection("simple_axial_corrugated_section", name);
}

// Follows the same course as the profiled dialogs but makes no profile: the radius, slot sizes and
// axial distance are attributes of the section itself.
void CreateAxialCorrugations::accept()
{
    try {
        const ClassBasePtr combined = GeometryFactory::createAnalysisObject("combined_horn_section", "axial_sections");
        const ClassBasePtr s = createSectionObject("axial_section");
        if (!combined || !s)
            return;
        geometry::members::member(combined, "horn_sections").references->push_back(s);
        const QString unit = defaultLengthUnit();
        const double lambda = wavelength(m_project ? m_project->designFrequency() : kavro::Unit("Hz", 0));
        // All sizes scale with the wavelength. At 10 GHz the radius is 14.99 mm, the slots are
        // 6.00 mm wide and 8.39 mm deep, the ridges 0.45 mm thick, and the axial distance is 7.49
        // mm.
        setLength(s, "input_radius", 0.5 * lambda, unit);
        setLength(s, "slot_width", 0.2 * lambda, unit);
        setLength(s, "slot_depth", kDepthInWavelengths * lambda, unit);
        setLength(s, "ridge_thickness", 0.015 * lambda, unit);
        setLength(s, "axial_distance", 0.25 * lambda, unit);
        geometry::members::integerOf(s, "number_of_axial_slots").setValue(m_slots->value());
        // Set after the last attribute, so m_section receives the combined section complete.
        m_section = combined;
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
        // Clears any earlier result before the dialog closes as rejected; the return then keeps
        // the accept at the end from running as well.
        m_section.reset();
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

}  // namespace zoral::editing
