// app_mirror_tips_test.cpp — the help texts that the property editor of the main window shows beside
// the rows of the horn's sections and profiles, with the example project and the real
// zoral-analysis: every profile kind picked in the Profile Type row brings its own tool-tips, and
// the sections of the example horn show theirs word for word.
#include "Horn.h"
#include "HornProject.h"
#include "PropertyEditor.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace zoral;
using namespace zoral::values;
using namespace zoral::app;
using namespace zoral::views;
using namespace app_test;

namespace {

// Fixture for both tests. It adds only static helpers to ExampleOpen and holds no state of its
// own. The tests read the property editor through its DataModel: column 0 carries a row's name and
// tool-tip, column 1 its editable value, and header rows carry the section titles that split the
// flat list into sections.
struct MirrorTips : ExampleOpen {
    // Runs the event loop by hand, since a test body never returns to it. Work that an edit has
    // queued gets done here, before the rows are read.
    static void settle()
    {
        // Several passes, because handling one event may post further ones. A pass with nothing
        // pending returns at once, so this does not wait for work that a timer starts later.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }
    // Name and tool-tip of every row under the section title `title`, up to the next title.
    static std::vector<std::pair<std::string, std::string>> rowsUnder(DataModel* model, const QString& title)
    {
        // A vector of pairs rather than a map: the order of the rows and any duplicate names count
        // when the tests compare the result. A title that matches no header gives an empty vector,
        // which shows up as a failed comparison.
        std::vector<std::pair<std::string, std::string>> rows;
        // Rows that stand before the first header belong to no section and are skipped.
        bool inside = false;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString name = model->data(model->index(r, 0), Qt::DisplayRole).toString();
            // Each header decides anew whether the rows after it are collected, so the next title
            // ends the section. The scan goes on to the last row, which means that two sections
            // with the same title would have their rows joined. The header itself is never part of
            // the result.
            if (model->isHeaderRow(r)) {
                inside = name == title;
                continue;
            }
            // A row without a tool-tip is kept with an empty text, because an invalid QVariant
            // converts to an empty string. The second test relies on this for mode_converter_type.
            if (inside)
                rows.emplace_back(name.toStdString(),
                                  model->data(model->index(r, 0), Qt::ToolTipRole).toString().toStdString());
        }
        return rows;
    }
    static int rowOf(DataModel* model, const QString& title, const QString& name)
    {
        return app_test::propertyRowOf(model, title, name);
    }
};

// Section title that the first test looks up and reads back; rowsUnder compares it whole, so it
// has to match the header's text exactly.
const QString kFlare = "Single Depth Section";

// This text and the next are expected in every section checked here, by both tests.
const std::string kConductivity =
    "The conductivity of the metal forming the sides of the horn section. The conductivity is used to calculate the "
    "ohmic loss in the horn.";
const std::string kDielectric =
    "The relative dielectric constant of a homogeneous, lossless dielectric material filling the entire horn "
    "section. The dielectric constant must be larger than or equal to 1.";

}  // namespace

// The flare's Profile Type row set to each analytic kind in turn: the rows of the new profile come
// with that kind's own help texts (the hyperbolic radius keeps its "hyberbolic"), the exponent,
// weight and length ratio rows with theirs; the section's own rows follow unchanged.
TEST_F(MirrorTips, EveryProfileKindShowsItsOwnToolTips)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(gui.project()->horn());
    // The model is fetched once and used for all profile kinds; only row numbers are looked up
    // again after a change.
    DataModel* model = editor->model();

    // Shared by the four kinds that have an exponent row: sinusoidal, tangential, simple
    // polynomial and polynomial.
    const std::string exponent = "A real-valued exponent in the range from 0.5 to 5.";
    // One pass of the loop below: the value to choose in the Profile Type row, and the rows
    // expected between that row and the section's own rows, in display order.
    struct Kind {
        const char* type;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    // The texts are compared character by character, so their irregularities matter: the
    // sinusoidal weight ends without a full stop while the tangential one has it, and the
    // length_ratio text ends in a blank. Tidying a string here breaks the comparison.
    const std::vector<Kind> kinds = {
        {"linear_profile",
         {{"input_radius", "The input radius of the linear profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the linear profile. The radius must be a positive value."},
          {"length",
           "The length of the linear profile and thus the length of the horn section. The length must be a "
           "positive value."}}},
        {"exponential_profile",
         {{"input_radius", "The input radius of the exponential profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the exponential profile. The radius must be a positive value."},
          {"length",
           "The length of the exponential profile and thus the length of the horn section. The length must be a "
           "positive value."}}},
        {"hyperbolic_profile",
         {{"input_radius", "The input radius of the hyberbolic profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the hyberbolic profile. The radius must be a positive value."},
          {"length",
           "The length of the hyperbolic profile and thus the length of the horn section. The length must be a "
           "positive value."}}},
        {"sinusoidal_profile",
         {{"input_radius", "The input radius of the sinusoidal profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the sinusoidal profile. The radius must be a positive value."},
          {"length",
           "The length of the sinusoidal profile and thus the length of the horn section. The length must be a "
           "positive value."},
          {"exponent", exponent},
          {"weight", "The weighting between the linear, weight=0, and the sinusoidal, weight=1, variation"}}},
        {"tangential_profile",
         {{"input_radius", "The input radius of the tangential profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the tangential profile. The radius must be a positive value."},
          {"length",
           "The length of the tangential profile and thus the length of the horn section. The length must be a "
           "positive value."},
          {"exponent", exponent},
          {"weight", "The weighting between the linear, weight=0, and the tangential, weight=1, variation."}}},
        {"simple_polynomial_profile",
         {{"input_radius", "The input radius of the simple-polynomial profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the simple-polynomial profile. The radius must be a positive value."},
          {"length",
           "The length of the simple-polynomial profile and thus the length of the horn section. The length must be "
           "a positive value."},
          {"exponent", exponent},
          {"weight", "The weighting between the linear, weight=0, and the polynomial, weight=1, variation."}}},
        {"polynomial_profile",
         {{"input_radius", "The input radius of the polynomial profile. The radius must be a positive value."},
          {"output_radius", "The output radius of the polynomial profile. The radius must be a positive value."},
          {"length",
           "The length of the polynomial profile and thus the length of the horn section. The length must be a "
           "positive value."},
          {"exponent", exponent}}},
        {"asymmetric_sine_squared_profile",
         {{"input_radius",
           "The input radius of the asymmetric-sine-squared profile. The radius must be a positive value."},
          {"output_radius",
           "The output radius of the asymmetric-sine-squared profile. The radius must be a positive value."},
          {"length",
           "The length of the asymmetric-sine-squared profile and thus the length of the horn section. The length "
           "must be a positive value."},
          {"length_ratio",
           "The ratio between the length of the second interval and the length of the first interval. "}}},
    };
    // One blank after the first sentence. The mode converter's text for the same attribute has
    // two, which is why the second test spells out its own copy instead of sharing this one.
    const std::string t1 =
        "The ratio of the slot width relative to the pitch. The ratio must be in the closed interval from 0 to 1. "
        "The pitch is the sum of the slot width and the tooth width.";
    const std::string t3 =
        "The total number of slots throughout the horn section. The number must be positive. The number of "
        "corrugations equals the number of slots.";
    // Rows that belong to the section and not to its profile. They are expected after the
    // profile's rows for every kind, which shows that a change of profile leaves them in place.
    const std::vector<std::pair<std::string, std::string>> sectionRows = {
        {"width_to_pitch_ratio", t1},
        {"number_of_slots", t3},
        {"start_depth", "The depth of the first slot. The depth must be larger than or equal to zero."},
        {"end_depth", "The depth of the last slot. The depth must be larger than or equal to zero."},
        {"conductivity", kConductivity},
        {"dielectric_constant", kDielectric},
    };
    // All kinds are set in turn on the same open project, so each pass also checks that the rows
    // of the previous profile are gone: after tangential_profile, for example, linear-style
    // leftovers such as weight would spoil the polynomial_profile comparison.
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        // Looked up in every pass, because the previous one has changed the rows of the model.
        const int typeRow = rowOf(model, kFlare, "Profile Type");
        ASSERT_GE(typeRow, 0);
        // The value is an Item that is read, given another current choice and written back under
        // the same role, so the change goes through the model's setData and not directly into the
        // horn.
        kavro::Item type = model->data(model->index(typeRow, 1), Qt::EditRole).value<kavro::Item>();
        type.setCurrent(QString(kind.type));
        model->setData(model->index(typeRow, 1), QVariant::fromValue(type), Qt::EditRole);
        settle();
        // The change must not raise a question to the user. If one was asked, the test stops here
        // and prints it, which explains more than a mismatch of rows would.
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        std::vector<std::pair<std::string, std::string>> expected = {
            {"Profile Type", "Select the base profile for the section"}};
        // The full section is put together as type row, profile rows, section rows: 1 + 3 + 6 = 10
        // rows for linear_profile, 1 + 5 + 6 = 12 for sinusoidal_profile.
        expected.insert(expected.end(), kind.rows.begin(), kind.rows.end());
        expected.insert(expected.end(), sectionRows.begin(), sectionRows.end());
        // EXPECT and not ASSERT, so one kind with a wrong text does not hide the results of the
        // kinds after it.
        EXPECT_EQ(rowsUnder(model, kFlare), expected);
    }
}

// The example horn's waveguide and mode converter show the help texts of their classes word for
// word, the two blanks after the mode converter's first sentence and the frequencies' missing full
// stops included.
TEST_F(MirrorTips, TheExampleSectionsShowTheirClassesToolTips)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(gui.project()->horn());
    DataModel* model = editor->model();

    // This section has no Profile Type row, so its four rows are compared whole.
    const std::vector<std::pair<std::string, std::string>> waveguide = {
        {"radius", "The radius of the circular waveguide section. The radius must be a positive value."},
        {"length", "The length of the circular waveguide section. The length must be a positive value."},
        {"conductivity", kConductivity},
        {"dielectric_constant", kDielectric},
    };
    EXPECT_EQ(rowsUnder(model, "Input Wave Guide"), waveguide);

    std::vector<std::pair<std::string, std::string>> converter =
        rowsUnder(model, "Single Depth Horn with Mode Converter");
    // Guards the erase below: stepping four places past the start of a shorter vector is undefined
    // behaviour.
    ASSERT_GE(converter.size(), 4u);
    // Four fits a type row followed by three profile rows. With a profile of five rows, two would
    // remain at the front and the comparison would fail.
    converter.erase(converter.begin(), converter.begin() + 4);  // the profile's rows, shown above
    // The empty text of mode_converter_type is an expectation too: the test fails once that row
    // gets a tool-tip.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"width_to_pitch_ratio",
         "The ratio of the slot width relative to the pitch.  The ratio must be in the closed interval from 0 to 1. "
         "The pitch is the sum of the slot width and the tooth width."},
        {"number_of_slots",
         "The total number of slots throughout the horn section. The number must be positive. The number of "
         "corrugations equals the number of slots."},
        {"number_of_slots_mode_converter",
         "The total number of slots inside the mode converter part of the horn section. The number must be positive "
         "or zero. The number of corrugations inside the mode converter equals the number of slots inside the mode "
         "converter."},
        {"design_frequency", "Determines the slot depth at the input of the horn section"},
        {"output_frequency", "Determines the slot depth at the aperture of the horn"},
        {"mode_converter_type", ""},
        {"percentage_factor",
         "The ratio between the input and the output slot depth of the mode converter section. Only values between "
         "40 and 50% are valid. The attribute is not used for ring-loaded-slots."},
        {"min_ratio",
         "The ratio between the input width-to-pitch and the nominal width-to-pitch. Only used for "
         "variable-width-to-pitch slots."},
        {"max_ratio",
         "The ratio between the output width-to-pitch and nominal width-to-pitch. Only used for "
         "variable-width-to-pitch slots."},
        {"conductivity", kConductivity},
        {"dielectric_constant", kDielectric},
    };
    EXPECT_EQ(converter, expected);
}
