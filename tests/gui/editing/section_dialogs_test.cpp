// section_dialogs_test.cpp — the five section dialogs against the real zoral-analysis (offscreen):
// their forms, the spline row, the sizes from the design frequency, the names of the new objects,
// the length unit of the settings, and Cancel leaving the analysis program as it was.
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "SectionDialogs.h"
#include "ZoralProxy.h"
#include "editing/editing_session.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

using namespace zoral::values;

using namespace zoral::editing;

using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

using zoral::link::ClassBasePtr;

namespace {

// Gives each test its own editing session and a 10 GHz design frequency, from which the dialogs
// derive their sizes. A test starts the session, builds dialogs on the session's project without
// showing them, calls accept() directly, and then reads the result through section() or through
// the list of objects in the analysis program. The length unit lives in QSettings, which outlasts
// a test, so it is cleared on both sides of each one.
struct Dialogs : ::testing::Test {
    // Runs before the test body calls session.start(). Clearing the unit here makes the millimetre
    // texts expected below independent of what an earlier run left in the settings.
    Dialogs()
    {
        QSettings().remove("Model/defaultlengthunit");
        session.project->frequency = kavro::Unit("GHz", 10);
    }
    // Also runs when an ASSERT ends a test early, so the inches set by the last fixture test do
    // not reach later tests.
    ~Dialogs() override { QSettings().remove("Model/defaultlengthunit"); }
    editing_test::EditingSession session;
    // Returns each object as "name type". The proxy's list is refreshed first so that objects
    // created since the last call are included; being a set, the result says nothing about
    // creation order.
    std::set<std::string> objects()
    {
        std::set<std::string> names;
        zoral::link::ZoralProxy::instance()->refreshObjects();
        for (const auto& [name, type] : zoral::link::ZoralProxy::instance()->listedObjects())
            names.insert(name + " " + type);
        return names;
    }
};

// The one section of a combined section.
ClassBasePtr onlySection(const ClassBasePtr& combined)
{
    // Gives null unless the list exists and holds exactly one entry, so an ASSERT_TRUE on the
    // result also checks that the dialog made no second section.
    const auto& list = members::member(combined, "horn_sections").references;
    return list && list->size() == 1 ? list->front() : nullptr;
}

// Returns the value in the base unit, whatever unit is displayed. It also serves for properties
// that are not lengths: conductivity comes back in S/m, and a frequency held in GHz comes back in
// Hz.
double metres(const ClassBasePtr& o, const char* name) { return members::unitOf(o, name).value(); }

}  // namespace

TEST_F(Dialogs, FormsShowTheirTitlesAndTheSplineRowOnlyForSplines)
{
    ASSERT_TRUE(session.start());
    const auto p = session.project;
    // The order matters: the loop pairs each dialog with the row of forms at the same index, and
    // the cast after the loop relies on the mode converter being at index 3.
    std::vector<std::unique_ptr<ProfiledSectionDialog>> profiled;
    profiled.push_back(std::make_unique<CreateSmoothSection>(nullptr, Qt::WindowFlags(), p));
    profiled.push_back(std::make_unique<CreateSingleDepthSection>(nullptr, Qt::WindowFlags(), p));
    profiled.push_back(std::make_unique<CreateDualDepthSection>(nullptr, Qt::WindowFlags(), p));
    profiled.push_back(std::make_unique<CreateSingleDepthModeConverter>(nullptr, Qt::WindowFlags(), p));
    const std::vector<std::array<const char*, 3>> forms = {
        {"CreateSmoothDialog", "Create smooth section", "Create a smooth section"},
        {"CreateSingleDepthDialog", "Create single depth section", "Create a single depth section"},
        {"CreateDualDepthDialog", "Create dual depth section", "Create a dual depth section"},
        {"CreateSingleDepthModeConverterDialog", "Create Single Depth Section with Mode Converter",
         "Create a single depth mode converter"}};
    for (std::size_t i = 0; i < profiled.size(); ++i) {
        ProfiledSectionDialog& d = *profiled[i];
        SCOPED_TRACE(forms[i][0]);
        EXPECT_EQ(d.objectName(), forms[i][0]);
        EXPECT_EQ(d.windowTitle(), forms[i][1]);
        EXPECT_EQ(d.findChild<QLabel*>("label")->text(), forms[i][2]);
        EXPECT_EQ(d.size(), QSize(400, 300));
        EXPECT_EQ(d.findChild<QPushButton*>("okButton_2")->text(), "C&reate");
        EXPECT_EQ(d.findChild<QPushButton*>("cancelButton")->text(), "&Cancel");
        QComboBox* profile = d.findChild<QComboBox*>("profileComboBox");
        // The child found by name must be the very widget the accessor returns. This is an ASSERT
        // because the lines below dereference the pointer.
        ASSERT_EQ(profile, d.profileComboBox());
        ASSERT_EQ(profile->count(), 9);
        EXPECT_EQ(profile->itemText(0), "linear_profile");
        EXPECT_EQ(profile->itemText(8), "spline_profile");
        EXPECT_EQ(profile->currentText(), "linear_profile");
        // isHidden() is used because the dialog is never shown: isVisible() would be false for
        // every child, while isHidden() tells whether the row itself was hidden.
        EXPECT_TRUE(d.splineSpinBox()->isHidden());
        EXPECT_TRUE(d.splineLabel()->isHidden());
        profile->setCurrentText("spline_profile");
        EXPECT_FALSE(d.splineSpinBox()->isHidden());
        EXPECT_EQ(d.splineLabel()->text(), "Spline points");
        EXPECT_EQ(d.splineSpinBox()->value(), 4);
        EXPECT_EQ(d.splineSpinBox()->minimum(), 4);
        // Goes back to a profile other than the spline, so the row is checked in both directions
        // and not just on its first appearance.
        profile->setCurrentText("exponential_profile");
        EXPECT_TRUE(d.splineSpinBox()->isHidden());
    }
    auto* converter = static_cast<CreateSingleDepthModeConverter*>(profiled[3].get());
    ASSERT_EQ(converter->typeComboBox()->count(), 3);
    EXPECT_EQ(converter->typeComboBox()->currentText(), "variable_depth_slots");
    EXPECT_EQ(converter->typeComboBox()->itemText(1), "ring_loaded_slots");
    EXPECT_EQ(converter->typeComboBox()->itemText(2), "variable_width_to_pitch_slot");

    CreateAxialCorrugations axial(nullptr, Qt::WindowFlags(), p);
    EXPECT_EQ(axial.objectName(), "CreateAxialCorrugations");
    EXPECT_EQ(axial.windowTitle(), "Create Axial Corrugations");
    EXPECT_EQ(axial.size(), QSize(443, 282));
    EXPECT_EQ(axial.slotsSpinBox()->value(), 3);
    EXPECT_EQ(axial.slotsSpinBox()->maximum(), 99);
}

// At 10 GHz the wavelength is 29.9792458 mm: the smooth section's profile is 2 wavelengths long,
// starts at 3 wavelengths over 2 pi and flares at 10 degrees.
TEST_F(Dialogs, SmoothSectionAt10GHz)
{
    ASSERT_TRUE(session.start());
    const std::set<std::string> before = objects();
    CreateSmoothSection dialog(nullptr, Qt::WindowFlags(), session.project);
    // Before accept() there is no section; building the dialog alone creates nothing to return.
    EXPECT_FALSE(dialog.section());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const ClassBasePtr combined = dialog.section();
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->name(), "smooth_horn_sections");
    const ClassBasePtr section = onlySection(combined);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->name(), "smooth_horn_section");
    EXPECT_EQ(section->type(), "smooth_walled_section");
    EXPECT_EQ(metres(section, "conductivity"), 33000000.0);
    EXPECT_EQ(members::unitOf(section, "conductivity").unit(), "S/m");
    const ClassBasePtr profile = members::referenceOf(section, "profile");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name(), "smooth_horn_section_profile");
    EXPECT_EQ(profile->type(), "linear_profile");
    // Wavelength in metres, 299792458 / 10e9, and the slope of the 10 degree flare, about 0.17633.
    // Over 2 wavelengths the radius grows by 0.0599585 * 0.17633 = 0.0105723 m, from 0.0143140 to
    // 0.0248863.
    const double lambda = 0.0299792458, t = std::tan(10 * M_PI / 180);
    // Sizes are checked twice. The formula must agree to 1e-15, which leaves room only for
    // floating-point rounding; the literals written to seven decimals get 5e-8, half a unit of
    // their last digit.
    EXPECT_NEAR(metres(profile, "length"), 2 * lambda, 1e-15);
    EXPECT_NEAR(metres(profile, "length"), 0.0599584916, 1e-12);
    EXPECT_NEAR(metres(profile, "input_radius"), 3 * lambda / (2 * M_PI), 1e-15);
    EXPECT_NEAR(metres(profile, "input_radius"), 0.0143140, 5e-8);
    EXPECT_NEAR(metres(profile, "output_radius"), 0.0248863, 5e-8);
    EXPECT_NEAR(metres(profile, "output_radius"), 3 * lambda / (2 * M_PI) + 2 * lambda * t, 1e-15);
    // The text is rounded for display, 59.9584916 mm becoming 59.958 mm, while the stored value
    // keeps its full precision as checked above.
    EXPECT_EQ(members::unitOf(profile, "length").toString(), "59.958 mm");
    EXPECT_EQ(members::unitOf(profile, "input_radius").toString(), "14.314 mm");
    EXPECT_EQ(members::unitOf(profile, "output_radius").toString(), "24.886 mm");
    // The three objects were created in the analysis program.
    std::set<std::string> made = objects();
    // Removes what existed before the dialog, so the comparison below also fails if accept()
    // created a fourth object.
    for (const std::string& o : before)
        made.erase(o);
    EXPECT_EQ(made, (std::set<std::string>{"smooth_horn_sections combined_horn_section",
                                           "smooth_horn_section smooth_walled_section",
                                           "smooth_horn_section_profile linear_profile"}));

    // A second and a third dialog count the names up.
    CreateSmoothSection second(nullptr, Qt::WindowFlags(), session.project), third(nullptr, {}, session.project);
    // Both dialogs were built before either is accepted. Names fixed at construction from the
    // existing objects would give both the suffix _0001; the expected _0002 needs the third dialog
    // to take account of what the second has just created.
    second.accept();
    third.accept();
    ASSERT_TRUE(second.section() && third.section());
    EXPECT_EQ(second.section()->name(), "smooth_horn_sections_0001");
    EXPECT_EQ(onlySection(second.section())->name(), "smooth_horn_section_0001");
    // The suffix is added to each of the three base names, so the profile counts up along with its
    // section.
    EXPECT_EQ(members::referenceOf(onlySection(second.section()), "profile")->name(),
              "smooth_horn_section_profile_0001");
    EXPECT_EQ(onlySection(third.section())->name(), "smooth_horn_section_0002");
}

TEST_F(Dialogs, CorrugatedKindsAt10GHz)
{
    ASSERT_TRUE(session.start());
    const double lambda = 0.0299792458, t = std::tan(10 * M_PI / 180), r0 = 3 * lambda / (2 * M_PI);

    CreateSingleDepthSection single(nullptr, {}, session.project);
    single.accept();
    const ClassBasePtr s = onlySection(single.section());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type(), "single_depth_corrugated_section");
    const ClassBasePtr sp = members::referenceOf(s, "profile");
    EXPECT_NEAR(metres(sp, "length"), 0.0374741, 5e-8);
    EXPECT_NEAR(metres(sp, "output_radius"), 0.0209217, 5e-8);
    EXPECT_NEAR(metres(sp, "output_radius"), r0 + 1.25 * lambda * t, 1e-15);
    EXPECT_NEAR(metres(s, "start_depth"), 0.0083942, 5e-8);
    // Exact equality is intended: the slots start and end at the same depth, 0.28 wavelengths or
    // 8.3942 mm.
    EXPECT_EQ(metres(s, "start_depth"), metres(s, "end_depth"));
    // Ten slots over 1.25 wavelengths make a pitch of one eighth of a wavelength, about 3.747 mm.
    // The dual depth section below has the same length with 5 pairs, which is again 10 slots.
    EXPECT_EQ(members::integerOf(s, "number_of_slots").value(), 10);
    EXPECT_EQ(members::realOf(s, "width_to_pitch_ratio").value(), 0.8);
    EXPECT_EQ(metres(s, "conductivity"), 33000000.0);

    CreateDualDepthSection dual(nullptr, {}, session.project);
    dual.accept();
    const ClassBasePtr d = onlySection(dual.section());
    ASSERT_TRUE(d);
    EXPECT_EQ(members::integerOf(d, "number_of_slot_pairs").value(), 5);
    EXPECT_NEAR(metres(d, "deep_end_depth"), 0.28 * lambda, 1e-15);
    // The shallow slots start at the deep depth divided by 1.5: 8.3942 mm / 1.5 = 5.5961 mm.
    EXPECT_NEAR(metres(d, "shallow_start_depth"), 0.28 * lambda / 1.5, 1e-15);
    EXPECT_NEAR(metres(members::referenceOf(d, "profile"), "length"), 1.25 * lambda, 1e-15);

    CreateSingleDepthModeConverter converter(nullptr, {}, session.project);
    // Picks a type other than the preselected variable_depth_slots, so the check of
    // mode_converter_type below shows that the choice reaches the object.
    converter.typeComboBox()->setCurrentText("ring_loaded_slots");
    converter.accept();
    const ClassBasePtr m = onlySection(converter.section());
    ASSERT_TRUE(m);
    EXPECT_EQ(converter.section()->name(), "single_depth_mode_converter_horn_sections");
    const ClassBasePtr mp = members::referenceOf(m, "profile");
    // The length is 10.875 wavelengths, which is 87 pitches of an eighth of a wavelength and
    // matches the slot count below. The output radius is 15 wavelengths over 2 pi, so here it is
    // not the input radius plus length times the 10 degree slope, which would give 0.0718009.
    EXPECT_NEAR(metres(mp, "length"), 0.3260243, 5e-8);
    EXPECT_NEAR(metres(mp, "output_radius"), 0.0715702, 5e-8);
    // 1.025 times the design frequency. The value is in Hz, hence the wide-looking tolerance of
    // 1e-3, although the property is displayed in GHz.
    EXPECT_NEAR(metres(m, "output_frequency"), 10.25e9, 1e-3);
    EXPECT_EQ(members::unitOf(m, "output_frequency").unit(), "GHz");
    EXPECT_EQ(members::integerOf(m, "number_of_slots").value(), 87);
    EXPECT_EQ(members::integerOf(m, "number_of_slots_mode_converter").value(), 6);
    EXPECT_EQ(members::itemText(m, "mode_converter_type"), "ring_loaded_slots");
    // These two lines check the lower limits the properties carry, not their current values.
    EXPECT_EQ(members::realOf(m, "percentage_factor").minimum(), 40);
    EXPECT_EQ(members::realOf(m, "max_ratio").minimum(), 0.5);

    CreateAxialCorrugations axial(nullptr, {}, session.project);
    // Seven differs from the preset 3, so the count read back must come from the spin box.
    axial.slotsSpinBox()->setValue(7);
    axial.accept();
    const ClassBasePtr a = onlySection(axial.section());
    ASSERT_TRUE(a);
    EXPECT_EQ(axial.section()->name(), "axial_sections");
    EXPECT_EQ(a->name(), "axial_section");
    EXPECT_EQ(members::integerOf(a, "number_of_axial_slots").value(), 7);
    // Each size is a plain multiple of the wavelength: the input radius is 0.5 * 29.9792 = 14.9896
    // mm and the ridge 0.015 * 29.9792 = 0.4497 mm.
    const std::pair<const char*, double> sizes[] = {{"input_radius", 0.5},
                                                    {"slot_width", 0.2},
                                                    {"slot_depth", 0.28},
                                                    {"ridge_thickness", 0.015},
                                                    {"axial_distance", 0.25}};
    for (const auto& [name, factor] : sizes)
        EXPECT_NEAR(metres(a, name), factor * lambda, 1e-15) << name;
}

TEST_F(Dialogs, SplinePointsUnitsAndCancel)
{
    ASSERT_TRUE(session.start());
    // A spline with 7 points; another profile ignores a changed spline count.
    CreateSmoothSection spline(nullptr, {}, session.project);
    spline.profileComboBox()->setCurrentText("spline_profile");
    spline.splineSpinBox()->setValue(7);
    spline.accept();
    const ClassBasePtr sp = members::referenceOf(onlySection(spline.section()), "profile");
    ASSERT_EQ(sp->type(), "spline_profile");
    // One row of data points is expected for each spline point asked for.
    EXPECT_EQ(members::rows2Of(sp, "data_points").size(), 7u);

    CreateSmoothSection linear(nullptr, {}, session.project);
    linear.profileComboBox()->setCurrentText("spline_profile");
    linear.splineSpinBox()->setValue(9);
    // The 9 stays behind in the hidden spin box; the profile selected at the time of accept()
    // decides what is made.
    linear.profileComboBox()->setCurrentText("polynomial_profile");
    linear.accept();
    const ClassBasePtr pp = members::referenceOf(onlySection(linear.section()), "profile");
    EXPECT_EQ(pp->type(), "polynomial_profile");
    EXPECT_EQ(members::realOf(pp, "exponent").value(), 2);

    // Lengths shown in the unit of the settings, the same metres kept.
    QSettings().setValue("Model/defaultlengthunit", "in");
    CreateSingleDepthSection inches(nullptr, {}, session.project);
    inches.accept();
    const ClassBasePtr s = onlySection(inches.section());
    EXPECT_EQ(members::unitOf(s, "start_depth").unit(), "in");
    // The depth is about 0.33048 in, yet value() still gives 0.0083942 m: the setting changes the
    // displayed unit and not the size.
    EXPECT_NEAR(metres(s, "start_depth"), 0.28 * 0.0299792458, 1e-15);
    EXPECT_EQ(members::unitOf(members::referenceOf(s, "profile"), "length").unit(), "in");

    // Cancel after changing fields: nothing made, nothing sent.
    const std::set<std::string> before = objects();
    CreateSingleDepthModeConverter cancelled(nullptr, {}, session.project);
    cancelled.profileComboBox()->setCurrentText("spline_profile");
    // Clicks the real button instead of calling reject(), so its connection is tested too. The
    // click is handled before the next line runs.
    cancelled.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.section());
    EXPECT_EQ(objects(), before);
}

// The commands the smooth dialog sends, as a scripted analysis program receives them: the three
// objects are created in the order combined section, section, profile.
TEST(DialogCommands, SmoothDialogCreatesItsThreeObjects)
{
    // Takes the place of the fixture's session, so this test sets up and tears down the proxy
    // itself.
    gui_test::FakeAnalysis fake;
    zoral::mirrors::installMirrorFactory();
    zoral::link::ZoralProxy::create(fake.channel());
    auto project = std::make_shared<editing_test::TestProject>();
    project->frequency = kavro::Unit("GHz", 10);
    {
        // The inner scope destroys the dialog, and the section reference it holds, before the
        // proxy is destroyed.
        CreateSmoothSection dialog(nullptr, {}, project);
        dialog.accept();
        ASSERT_TRUE(dialog.section());
        EXPECT_EQ(dialog.section()->name(), "smooth_horn_sections");
    }
    zoral::link::ZoralProxy::destroy();
    fake.endSession();
    std::vector<std::string> creates;
    // Keeps just the messages with the word create between spaces, so other traffic does not
    // affect the comparison. A vector is used because, unlike in objects(), the order is part of
    // what is checked.
    for (const std::string& m : fake.messages())
        if (m.find(" create ") != std::string::npos)
            creates.push_back(m);
    EXPECT_EQ(creates, (std::vector<std::string>{"command object smooth_horn_sections create combined_horn_section",
                                                 "command object smooth_horn_section create smooth_walled_section",
                                                 "command object smooth_horn_section_profile create linear_profile"}));
}
