// app_field_limits_test.cpp — what the property editor of the main window takes, with the example
// project and the real zoral-analysis, typed as a person types it: each field at its limit is
// taken, saved, opened again and run; past its limit it is refused and the user is told why, with
// the field's limits. An edit zoral-analysis refuses, or one after which no run could start, is
// undone with the reason.
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ImportSubreflector.h"
#include "MirrorAccess.h"
#include "ProfileModules.h"
#include "PropertyEditor.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_edit_fixture.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>

using namespace zoral;
using namespace zoral::values;
using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::geometry;
using namespace app_test;

namespace {

constexpr const char* kConverter = "Single Depth Horn with Mode Converter";

// One field: where it is, a value past its limit with what the user is told, and a value at its
// limit with how the row shows it once taken (and after the project is opened again).
struct FieldCase {
    const char* name;
    Start setup;
    const char* title;
    const char* row;
    const char* past;
    const char* told;
    const char* atLimit;
    const char* shownAtLimit;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

const FieldCase kFields[] = {
    // The feed: its radius is the converter's input, which keeps r_in >= r_out / 1000 and r_in <= r_out.
    {"FeedRadius", Start::Example, "Input Wave Guide", "radius", "0",
     "0 mm is outside the limits: radius takes a number from 0.0105 mm to 10.5 mm.", "10.5", "10.5 mm"},
    {"FeedRadiusAboveTheConverter", Start::Example, "Input Wave Guide", "radius", "10.6",
     "10.6 mm is outside the limits: radius takes a number from 0.0105 mm to 10.5 mm.", "9", "9.0 mm"},
    {"FeedLength", Start::Example, "Input Wave Guide", "length", "0",
     "0 mm is outside the limits: length takes a number above 0.0 mm.", "0.5", "0.5 mm"},
    // Any conductivity above 0 S/m is taken; the analysis's loss model holds from 100 omega eps0 at
    // its highest frequency (a feed below it runs with a warning: see
    // AFeedOfNoGoodConductorRunsAndTheUserIsShownTheAnalysisWarning).
    {"FeedConductivity", Start::Example, "Input Wave Guide", "conductivity", "0",
     "0 S/m is outside the limits: conductivity takes a number above 0.0 S/m.", "100", "100.0 S/m"},
    {"FeedDielectric", Start::Example, "Input Wave Guide", "dielectric_constant", "-2",
     "-2 is outside the limits: dielectric_constant takes a number not below 1.0.", "2.5", "2.5"},
    {"FeedNotANumber", Start::Example, "Input Wave Guide", "length", "abc",
     "\"abc\" is not a number: length takes a number above 0.0 mm.", "30", "30.0 mm"},
    {"FeedEmpty", Start::Example, "Input Wave Guide", "length", "",
     "An empty entry is not a number: length takes a number above 0.0 mm.", "30", "30.0 mm"},
    // The mode converter.
    {"ConverterOutputRadius", Start::Example, kConverter, "output_radius", "9.4",
     "9.4 mm is outside the limits: output_radius takes a number from 9.5 mm to 9,500.0 mm.", "9.5", "9.5 mm"},
    {"ConverterLength", Start::Example, kConverter, "length", "-20",
     "-20 mm is outside the limits: length takes a number above 0.0 mm.", "10", "10.0 mm"},
    {"ConverterWidthToPitch", Start::Example, kConverter, "width_to_pitch_ratio", "1.5",
     "1.5 is outside the limits: width_to_pitch_ratio takes a number from 0.0 to 1.0.", "0.5", "0.5"},
    {"ConverterSlots", Start::Example, kConverter, "number_of_slots", "5",
     "5 is outside the limits: number_of_slots takes a whole number not below 6.", "12", "12"},
    {"ConverterSlotsOfTheConverter", Start::Example, kConverter, "number_of_slots_mode_converter", "7",
     "7 is outside the limits: number_of_slots_mode_converter takes a whole number from 0 to 6.", "0", "0"},
    {"ConverterDesignFrequency", Start::Example, kConverter, "design_frequency", "0",
     "0 GHz is outside the limits: design_frequency takes a number above 0.0 GHz.", "14", "14.0 GHz"},
    {"ConverterDesignFrequencyTooLarge", Start::Example, kConverter, "design_frequency", "1e308",
     "1e308 GHz is too large a number: design_frequency takes a number above 0.0 GHz.", "16", "16.0 GHz"},
    {"ConverterOutputFrequency", Start::Example, kConverter, "output_frequency", "-3",
     "-3 GHz is outside the limits: output_frequency takes a number above 0.0 GHz.", "16", "16.0 GHz"},
    {"ConverterPercentage", Start::Example, kConverter, "percentage_factor", "51",
     "51 is outside the limits: percentage_factor takes a number from 40.0 to 50.0.", "50", "50.0"},
    {"ConverterMinimumRatio", Start::Example, kConverter, "min_ratio", "0.1",
     "0.1 is outside the limits: min_ratio takes a number from 0.125 to 1.0.", "0.125", "0.125"},
    {"ConverterMaximumRatio", Start::Example, kConverter, "max_ratio", "1.1",
     "1.1 is outside the limits: max_ratio takes a number from 0.5 to 1.0.", "0.5", "0.5"},
    {"ConverterConductivity", Start::Example, kConverter, "conductivity", "-1",
     "-1 S/m is outside the limits: conductivity takes a number above 0.0 S/m.", "1e8", "1.0E+08 S/m"},
    // The corrugated flare.
    {"FlareSlots", Start::Example, "Single Depth Section", "number_of_slots", "0",
     "0 is outside the limits: number_of_slots takes a whole number not below 1.", "1", "1"},
    {"FlareStartDepth", Start::Example, "Single Depth Section", "start_depth", "-1",
     "-1 mm is outside the limits: start_depth takes a number not below 0.0 mm.", "0", "0.0 mm"},
    {"FlareWidthToPitch", Start::Example, "Single Depth Section", "width_to_pitch_ratio", "-0.1",
     "-0.1 is outside the limits: width_to_pitch_ratio takes a number from 0.0 to 1.0.", "1", "1.0"},
    {"FlareOutputRadius", Start::Example, "Single Depth Section", "output_radius", "0",
     "0 mm is outside the limits: output_radius takes a number above 0.0 mm.", "27", "27.0 mm"},
    {"FlareEndDepthCrossingTheExterior", Start::Example, "Single Depth Section", "end_depth", "50",
     "The change is undone: every run of the horn would stop. The horn mesh crosses itself at (z,rho) = "
     "(-0.667E-03 m, 0.329E-01 m).",
     "4", "4.0 mm"},
    // A smooth section before the feed: its throat radius is its own, its other end the feed's.
    {"SmoothConductivity", Start::SmoothBeforeTheFeed, "Smooth Section", "conductivity", "0",
     "0 S/m is outside the limits: conductivity takes a number above 0.0 S/m.", "1e6", "1.0E+06 S/m"},
    {"SmoothDielectric", Start::SmoothBeforeTheFeed, "Smooth Section", "dielectric_constant", "0.5",
     "0.5 is outside the limits: dielectric_constant takes a number not below 1.0.", "1", "1.0"},
    {"SmoothLength", Start::SmoothBeforeTheFeed, "Smooth Section", "length", "0",
     "0 mm is outside the limits: length takes a number above 0.0 mm.", "10", "10.0 mm"},
    {"SmoothThroatRadius", Start::SmoothBeforeTheFeed, "Smooth Section", "input_radius", "0",
     "0 mm is outside the limits: input_radius takes a number above 0.0 mm.", "9", "9.0 mm"},
    // The exterior: a node's radius is never below the axis, and the wall ends behind the aperture.
    {"ExteriorRadius", Start::Example, "Exterior", "r(2)", "-5",
     "-5 is outside the limits: r(2) takes a number not below 0.0.", "30", "30.0 mm"},
    {"ExteriorEndAtTheAperture", Start::Example, "Exterior", "z(3)", "0",
     "The change is undone: every run of the horn would stop. The exterior horn structure must end behind the "
     "aperture.",
     "-140", "-140.0 mm"},
    // The flare as a spline: its first z is where it starts, every other z between its neighbours,
    // and its wall off the axis.
    {"SplineRadiusNegative", Start::SplineFlare, "Single Depth Section", "r(2)", "-5",
     "-5 is outside the limits: r(2) takes a number above 0.0.", "14", "14.0 mm"},
    {"SplineRadiusZero", Start::SplineFlare, "Single Depth Section", "r(3)", "0",
     "0 is outside the limits: r(3) takes a number above 0.0.", "18", "18.0 mm"},
    {"SplineFirstZ", Start::SplineFlare, "Single Depth Section", "z(1)", "1",
     "1 is outside the limits: z(1) takes a number from 0.0 to 0.0.", "0", "0.0 mm"},
    {"SplineZBelowItsNeighbour", Start::SplineFlare, "Single Depth Section", "z(3)", "10",
     "10 is outside the limits: z(3) takes a number above 20.0 and below 60.0.", "50", "50.0 mm"},
    // A subreflector: between its ends on the axis it stays off it, and its ends lie in front of
    // the aperture.
    {"ReflectorRadius", Start::Subreflector, "Subreflector", "r(2)", "0",
     "0 is outside the limits: r(2) takes a number above 0.0.", "0.01", "0.01 m"},
    // A node no run can mesh the subreflector to: 1e308 m was taken, and its run gave NaN dB.
    {"ReflectorFarNode", Start::Subreflector, "Subreflector", "z(2)", "1e308",
     "The change is undone: every run of the horn would stop. The reflector segment from (z,rho) = "
     "(0.12977225575051662 m, 0.025 m) to (1e+308 m, 0.0125 m) is too long to mesh: it would take more than "
     "10000000 segments of the minimum wavelength / accuracy.",
     "0.125", "0.125 m"},
};

class FieldLimitsTable : public FieldLimits, public ::testing::WithParamInterface<FieldCase> {};

}  // namespace

// A value past the field's limit changes nothing, leaves no step and is told with the limits; the
// value at the limit is one step, is saved, comes back when the project is opened again, and the
// horn then runs.
TEST_P(FieldLimitsTable, TakesItsLimitAndRefusesPastIt)
{
    const FieldCase& c = GetParam();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    ASSERT_NO_FATAL_FAILURE(prepare(gui, c.setup));
    PropertyEditor* editor = hornRows(gui);
    int row = rowOf(editor, c.title, c.row);
    ASSERT_GE(row, 0) << c.row;
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    const QString before = shown(editor, row);
    told(false);

    ASSERT_TRUE(typeIntoRow(editor, row, c.past));
    EXPECT_EQ(told(true), QStringList{c.told});
    row = rowOf(editor, c.title, c.row);
    EXPECT_EQ(shown(editor, row), before);
    EXPECT_EQ(stack->count(), steps);
    EXPECT_TRUE(stack->canUndo() == (steps > 0) && !stack->canRedo()) << "a refused value left a step behind";

    ASSERT_TRUE(typeIntoRow(editor, row, c.atLimit));
    EXPECT_EQ(told(false), QStringList());
    row = rowOf(editor, c.title, c.row);
    EXPECT_EQ(shown(editor, row), c.shownAtLimit);
    EXPECT_EQ(stack->count(), steps + (before == c.shownAtLimit ? 0 : 1));  // a value as it was is no step

    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    editor = hornRows(gui);
    row = rowOf(editor, c.title, c.row);
    ASSERT_GE(row, 0);
    EXPECT_EQ(shown(editor, row), c.shownAtLimit);
    bool failed = true;
    const QString log = analyseHorn(gui, failed);
    EXPECT_FALSE(failed) << log.toStdString();
    EXPECT_EQ(told(false), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldLimitsTable, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The feed's conductivity at the smallest values it takes, and 1 S/m, far below the 100 omega eps0
// at the run's highest frequency from which the analysis's loss model (the surface impedance of a
// good conductor) holds: each is taken as typed. The horn at 1 S/m is analysed: the run ends with
// its results, and the user is shown the analysis program's warning once, naming the feed's
// conductivity and what the figures are not.
TEST_F(FieldLimits, AFeedOfNoGoodConductorRunsAndTheUserIsShownTheAnalysisWarning)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    PropertyEditor* editor = hornRows(gui);
    QUndoStack* stack = gui.project()->undoStack();
    told(false);
    const struct {
        const char* typed;
        const char* shown;
    } taken[] = {{"1e-300", "1.0E-300 S/m"}, {"0.001", "0.001 S/m"}, {"1", "1.0 S/m"}};
    for (const auto& t : taken) {
        SCOPED_TRACE(t.typed);
        const int steps = stack->count();
        ASSERT_TRUE(typeIntoRow(editor, rowOf(editor, "Input Wave Guide", "conductivity"), t.typed));
        EXPECT_EQ(told(false), QStringList());
        EXPECT_EQ(shown(editor, rowOf(editor, "Input Wave Guide", "conductivity")), t.shown);
        EXPECT_EQ(stack->count(), steps + 1);
    }
    bool failed = true;
    QStringList warnings;
    QString window;
    const QString log = analyseHorn(gui, failed, &warnings, &window);
    EXPECT_FALSE(failed) << log.toStdString();
    EXPECT_EQ(told(false), QStringList());
    const QStringList walls = warnings.filter("The wall conductivity 1 S/m of feed is too low for the loss model at");
    ASSERT_EQ(walls.size(), 1) << warnings.join("\n").toStdString();
    EXPECT_TRUE(walls.front().contains("The figures are not those of such a wall.")) << walls.front().toStdString();
    EXPECT_TRUE(window.contains("The wall conductivity 1 S/m of feed")) << window.toStdString();
}

// A value within the field's limits that zoral-analysis refuses (a spline point so low that the
// spline between its neighbours dips below the axis) is undone with the program's reason: no step
// is left for Redo, the program holds the old value again, and the project saves, opens and runs.
TEST_F(FieldLimits, AnEditZoralAnalysisRefusesIsUndoneWithItsReason)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    ASSERT_NO_FATAL_FAILURE(prepare(gui, Start::SplineFlare));
    PropertyEditor* editor = hornRows(gui);
    int row = rowOf(editor, "Single Depth Section", "r(3)");
    ASSERT_GE(row, 0);
    const QString before = shown(editor, row);
    const auto flare = std::dynamic_pointer_cast<HornModuleProfiled>(moduleNamed(*gui.project()->horn(), "flare"));
    ASSERT_TRUE(flare && flare->profile());
    const link::ClassBasePtr profile = flare->profile()->object();
    const double stored = members::rows2Of(profile, "data_points").at(2)[1].value();
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    told(false);

    ASSERT_TRUE(typeIntoRow(editor, row, "0.0001"));
    const QStringList messages = told(true);
    EXPECT_EQ(messages, QStringList{"The change is undone. zoral-analysis refuses the data_points of " +
                                    QString::fromStdString(profile->name()) +
                                    " (spline_profile): The spline profile has zero or negative radius."})
        << messages.join("|").toStdString();
    row = rowOf(editor, "Single Depth Section", "r(3)");
    EXPECT_EQ(shown(editor, row), before);
    EXPECT_EQ(members::rows2Of(profile, "data_points").at(2)[1].value(), stored);
    EXPECT_EQ(stack->count(), steps);
    EXPECT_FALSE(stack->canRedo());
    // The program's object is the horn's again: read back, it holds the old point.
    members::rows2Of(profile, "data_points").at(2)[1].setValue(1);
    gui.proxy()->readObject({profile});
    EXPECT_EQ(members::rows2Of(profile, "data_points").at(2)[1].value(), stored);
    EXPECT_TRUE(gui.proxy()->browseIncomplete({}).isEmpty());

    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    bool failed = true;
    const QString log = analyseHorn(gui, failed);
    EXPECT_FALSE(failed) << log.toStdString();
    EXPECT_EQ(told(false), QStringList());
}

// A number typed into a row with a unit and left by a click on another row is taken, as it is in a
// row without a unit: one step each.
TEST_F(FieldLimits, ANumberTypedAndLeftByAClickOnAnotherRowIsTaken)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    PropertyEditor* editor = hornRows(gui);
    QTableView* table = editor->table();
    QUndoStack* stack = gui.project()->undoStack();
    struct Case {
        const char* title;
        const char* row;
        const char* typed;
        const char* shown;
        const char* object;  // the object the undo step names
    };
    const Case cases[] = {{"Input Wave Guide", "length", "25", "25.0 mm", "feed"},
                          {"Single Depth Section", "end_depth", "5", "5.0 mm", "flare"},
                          {"Single Depth Section", "width_to_pitch_ratio", "0.7", "0.7", "flare"},
                          {"Exterior", "r(2)", "22", "22.0 mm", "outside"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int row = rowOf(editor, c.title, c.row);
        ASSERT_GE(row, 0);
        const int steps = stack->count();
        table->setFocus();
        clickPropertyCell(editor, row, 0);
        clickPropertyCell(editor, row, 1);
        QWidget* typing = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(typing)) << "no editor took the focus";
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, c.typed);
        // No Return: a click on the name of the row below ends the edit.
        clickPropertyCell(editor, row + 1, 0);
        EXPECT_EQ(shown(editor, rowOf(editor, c.title, c.row)), c.shown);
        EXPECT_EQ(stack->count(), steps + 1);
        EXPECT_EQ(stack->text(stack->count() - 1).toStdString(),
                  QString("Changed %1 %2").arg(c.object, c.row).toStdString());
    }
    EXPECT_EQ(told(false), QStringList());
}

// Keys edit only the row the user chose: a click on a row that cannot be edited (a subreflector's
// end on the axis) and "0.01" with Return change no row and leave no step; the table stays on the
// row, as its keyboard search would move to another row whose text starts with what was typed and
// open its editor there.
TEST_F(FieldLimits, TypingIntoARowThatCannotBeEditedEditsNoOtherRow)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    ASSERT_NO_FATAL_FAILURE(prepare(gui, Start::Subreflector));
    PropertyEditor* editor = hornRows(gui);
    QTableView* table = editor->table();
    DataModel* model = editor->model();
    QStringList before;
    for (int r = 0; r < model->rowCount(); ++r)
        before << shown(editor, r);
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    for (const char* name : {"r(1)", "r(10)"}) {
        SCOPED_TRACE(name);
        const int row = rowOf(editor, "Subreflector", name);
        ASSERT_GE(row, 0);
        table->setFocus();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(row, 1)).center());
        settle();
        ASSERT_EQ(table->currentIndex().row(), row);
        ASSERT_EQ(QApplication::focusWidget(), table) << "a row that cannot be edited opened an editor";
        QTest::keyClicks(QApplication::focusWidget(), "0.01");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(table->currentIndex().row(), row);
        EXPECT_EQ(stack->count(), steps);
        QStringList after;
        for (int r = 0; r < model->rowCount(); ++r)
            after << shown(editor, r);
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(told(false), QStringList());
}

namespace {

// One section dialog of the Geometry menu: the spin box it offers with the count past its limit
// (which it does not take) and at its limit, the joint the new section goes to, and what the user
// is told when it is put in (nothing, or why every run would stop, as the run then says).
struct DialogCase {
    const char* name;
    ActionId action;
    bool spline;  // the spline profile chosen, which offers the number of points
    const char* past;
    int kept;             // the spin box's value after the past count is typed: the one it had
    const char* refused;  // what the user is told of the past count
    int atLimit;
    bool atAperture;       // else before the feed
    const char* kind;      // the class of the section put in
    const char* told;      // the start of the one text told when the section is put in; "" for none
    const char* runError;  // then the start of the run's refusal
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const char* const kJunction =
    "Every run of the horn will stop until its outline is mended: The input radius of a "
    "horn section must match the output radius of the previous section: ";
const char* const kJunctionRun =
    "ERROR: The input radius of a horn section must match the output radius of the previous";
const char* const kCrossing =
    "Every run of the horn will stop until its outline is mended: The horn mesh crosses itself "
    "at (z,rho) = (";
const char* const kCrossingRun = "ERROR: The horn mesh crosses itself at (z,rho) = (";

const DialogCase kDialogs[] = {
    {"SmoothSplineOfFewestPoints", ActionId::Smooth_section, true, "3", 4,
     "3 is outside the limits: Spline points takes a whole number from 4 to 99.", 4, false, "smooth_walled_section", "",
     ""},
    // A count past 99 is refused whole, not cut to its first two digits.
    {"SmoothSplineOfMostPoints", ActionId::Smooth_section, true, "100", 4,
     "100 is outside the limits: Spline points takes a whole number from 4 to 99.", 99, false, "smooth_walled_section",
     "", ""},
    {"SingleDepthSpline", ActionId::Single_depth_section, true, "3", 4,
     "3 is outside the limits: Spline points takes a whole number from 4 to 99.", 4, false,
     "single_depth_corrugated_section", "", ""},
    {"DualDepthSpline", ActionId::Dual_depth_section, true, "3", 4,
     "3 is outside the limits: Spline points takes a whole number from 4 to 99.", 4, false,
     "dual_depth_corrugated_section", "", ""},
    // The converter comes in as it was made, without fitting its ends to the feed's radius.
    {"ModeConverterSpline", ActionId::Mode_converter, true, "3", 4,
     "3 is outside the limits: Spline points takes a whole number from 4 to 99.", 4, false,
     "single_depth_mode_converter", kJunction, kJunctionRun},
    // Its slot's ridge at the aperture lies beyond the exterior wall, which stays where it was.
    {"AxialCorrugationsOfOneSlot", ActionId::Axial_Corrugations, false, "0", 3,
     "0 is outside the limits: Number of slots takes a whole number from 1 to 99.", 1, true,
     "simple_axial_corrugated_section", kCrossing, kCrossingRun},
};

class SectionDialogLimits : public FieldLimits, public ::testing::WithParamInterface<DialogCase> {};

// The count typed into a spin box, which takes it only within its limits, ended by Tab.
void typeCount(QSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

}  // namespace

// Each section dialog offers only counts zoral-analysis takes: past its limit the spin box keeps
// its count; at its limit the section is made and put in, saved and opened again, and the horn
// runs, or the user was told at once why no run would, in the words the run then uses.
TEST_P(SectionDialogLimits, OffersOnlyCountsTheAnalysisTakes)
{
    const DialogCase& c = GetParam();
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    told(false);
    bool answered = false;
    {
        ModalAnswers answers;
        answers.once<QDialog>([&](QDialog& dialog) {
            auto* box = dialog.findChild<QSpinBox*>(c.spline ? "spinBoxSpline" : "spinBox_numberOfSlots");
            if (c.spline) {
                auto* profile = dialog.findChild<QComboBox*>("profileComboBox");
                ASSERT_TRUE(profile);
                profile->setCurrentText("spline_profile");
            }
            ASSERT_TRUE(box && box->isVisible());
            typeCount(box, c.past);
            EXPECT_EQ(box->value(), c.kept);
            // Refused whole, with the box's limits, not cut to the digits the box would take.
            EXPECT_EQ(told(true).join("\n").toStdString(), c.refused);
            typeCount(box, QString::number(c.atLimit));
            EXPECT_EQ(box->value(), c.atLimit);
            answered = true;
            dialog.findChild<QPushButton*>("okButton_2")->click();
        });
        gui.form().action(c.action)->trigger();
        settle();
    }
    ASSERT_TRUE(answered);
    // The new section goes where a click on the joint puts it.
    HornWidgetGL* view = gui.geometry().hornView();
    const double z = c.atAperture ? horn->outputPoint().x().value() : horn->moduleAt(0)->absolutePosition().x().value();
    const QPoint joint = view->window().toPixel(z, 0).toPoint();
    sendMouse(view, QEvent::MouseMove, joint);
    sendClick(view, joint);
    settle();
    ASSERT_GT(horn->moduleCount(), modules);
    const int index = c.atAperture ? horn->moduleCount() - 1 : 0;
    EXPECT_EQ(horn->moduleAt(index)->object()->type(), c.kind);
    const QStringList atEntry = told(*c.told != 0);
    if (*c.told) {
        ASSERT_EQ(atEntry.size(), 1);
        EXPECT_TRUE(atEntry[0].startsWith(c.told)) << atEntry[0].toStdString();
    } else {
        EXPECT_EQ(atEntry, QStringList());
    }
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(gui));
    const std::shared_ptr<Horn> opened = gui.project()->horn();
    ASSERT_EQ(opened->moduleAt(c.atAperture ? opened->moduleCount() - 1 : 0)->object()->type(), c.kind);
    bool failed = !*c.told;
    const QString log = analyseHorn(gui, failed);
    EXPECT_EQ(failed, *c.told != 0) << log.toStdString();
    const QStringList byTheRun = told(*c.told != 0);
    if (*c.told) {
        // The run stops for the reason the user was told when the section came in.
        ASSERT_EQ(byTheRun.size(), 1);
        EXPECT_TRUE(byTheRun[0].startsWith(c.runError)) << byTheRun[0].toStdString();
    } else {
        EXPECT_EQ(byTheRun, QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SectionDialogLimits, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// A smooth section with a spline profile put in at the aperture makes the horn longer behind an
// exterior that stays where it was: the user is told at once that every run would stop, in the
// words zoral-analysis then uses, and the run indeed stops for it.
TEST_F(FieldLimits, ASectionAtTheApertureThatTheExteriorCrossesIsToldAtOnce)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    told(false);
    {
        ModalAnswers answers;
        answers.once<QDialog>([](QDialog& dialog) {
            dialog.findChild<QComboBox*>("profileComboBox")->setCurrentText("spline_profile");
            dialog.findChild<QPushButton*>("okButton_2")->click();
        });
        gui.form().action(ActionId::Smooth_section)->trigger();
        settle();
    }
    HornWidgetGL* view = gui.geometry().hornView();
    const QPoint aperture = view->window().toPixel(horn->outputPoint().x().value(), 0).toPoint();
    sendMouse(view, QEvent::MouseMove, aperture);
    sendClick(view, aperture);
    settle();
    ASSERT_EQ(horn->moduleCount(), modules + 1);
    const QStringList texts = told(true);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(
        texts[0].startsWith("Every run of the horn will stop until its outline is mended: The horn mesh "
                            "crosses itself at (z,rho) = ("))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(" Move the exterior's points, or change the sections, before the horn is analysed."))
        << texts[0].toStdString();
    // The run stops for that very crossing, at the point the user was told of.
    const QString at = texts[0].mid(texts[0].indexOf("at (z,rho) = ("));
    const QString point = at.left(at.indexOf(" m)") + 3);
    user.answers = {QMessageBox::Ok};  // Analyse Horn saves first
    bool failed = false;
    const QString log = analyseHorn(gui, failed);
    EXPECT_TRUE(failed) << log.toStdString();
    const QStringList byTheRun = told(true);
    ASSERT_EQ(byTheRun.size(), 1);
    EXPECT_TRUE(byTheRun[0].startsWith("ERROR: The horn mesh crosses itself " + point + "."))
        << byTheRun[0].toStdString() << " / " << point.toStdString();
}

// Every entry a row cannot hold is refused with the row's limits, whatever makes it one the row
// cannot hold (no number, nothing, a number no double holds, one a double holds only with lost
// digits, a whole number past 32 bits in a whole-number row, a decimal comma of another locale): the
// row keeps its value and no step is left; a good value is then taken.
TEST_F(FieldLimits, EveryEntryARowCannotHoldIsRefusedWithItsLimits)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    PropertyEditor* editor = hornRows(gui);
    QUndoStack* stack = gui.project()->undoStack();
    struct Row {
        const char *title, *row, *typed, *told;
    };
    const QString length = ": length takes a number above 0.0 mm.";
    const QString whole = ": number_of_slots takes a whole number not below 1.";
    const Row rows[] = {
        {"Single Depth Section", "length", "1e-320", "1e-320 mm is too small a number to be held"},
        {"Single Depth Section", "length", "1e-400", "1e-400 mm is too small a number to be held"},
        {"Single Depth Section", "length", "1e400", "1e400 mm is too large a number"},
        {"Single Depth Section", "length", "1,5", "\"1,5\" is not a number"},
        {"Single Depth Section", "length", "12abc",
         "\"12abc\" is not a number: type the number alone and choose its unit in the box beside the field. length "
         "takes a number above 0.0 mm."},
        {"Single Depth Section", "length", "", "An empty entry is not a number"},
        {"Single Depth Section", "length", "-0", "-0 mm is outside the limits"},
        {"Single Depth Section", "number_of_slots", "2147483648", "2147483648 is outside the limits"},
        {"Single Depth Section", "number_of_slots", "1,5", "\"1,5\" is not a number"},
        {"Single Depth Section", "number_of_slots", "1.5", "\"1.5\" is not a whole number"},
        {"Single Depth Section", "number_of_slots", "", "An empty entry is not a number"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.row) + " " + r.typed);
        int row = rowOf(editor, r.title, r.row);
        ASSERT_GE(row, 0);
        const QString before = shown(editor, row);
        const int steps = stack->count();
        told(false);
        ASSERT_TRUE(typeIntoRow(editor, row, r.typed));
        const QString limits = QString(r.told).endsWith('.') ? QString() : QString(r.row) == "length" ? length : whole;
        EXPECT_EQ(told(true).join("\n").toStdString(), (r.told + limits).toStdString());
        row = rowOf(editor, r.title, r.row);
        EXPECT_EQ(shown(editor, row), before);
        EXPECT_EQ(stack->count(), steps);
    }
    const int row = rowOf(editor, "Single Depth Section", "length");
    ASSERT_TRUE(typeIntoRow(editor, row, "90"));
    EXPECT_EQ(told(false), QStringList());
    EXPECT_EQ(shown(editor, rowOf(editor, "Single Depth Section", "length")), "90.0 mm");
}

// Geometry > Import Subreflector of a surface file, then its thickness row in the property editor:
// a thickness not above 0 is refused with the reflector's own warning (the row holds no lower limit
// of its own, so no limit text is shown), the reflector keeps its thickness and no step is left; a
// positive one is taken.
TEST_F(FieldLimits, ATabulatedSubreflectorsThicknessNotAboveZeroIsRefusedWithItsWarning)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(openSized(gui));
    const QString surface = dir.filePath("flat.rsf");
    {
        QFile file(surface);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("flat\n5 0 0\n0 40\n0\n0\n0\n0\n0\n");
    }
    {
        ModalAnswers answers;
        answers.once<editing::ImportSubreflector>([&](editing::ImportSubreflector& dialog) {
            dialog.fileNameEdit()->setText(surface);
            dialog.unitBox()->setCurrentText("mm");
            dialog.offsetBox()->setValue(60);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        gui.form().action(ActionId::Import_Subreflector)->trigger();
        settle();
    }
    ASSERT_TRUE(gui.project()->horn()->subreflector());
    told(false);
    PropertyEditor* editor = hornRows(gui);
    int row = rowOf(editor, "Sub Reflector", "thickness");
    ASSERT_GE(row, 0);
    QUndoStack* stack = gui.project()->undoStack();
    const QString before = shown(editor, row);
    for (const char* typed : {"0", "-0", "-1"}) {
        SCOPED_TRACE(typed);
        const int steps = stack->count();
        ASSERT_TRUE(typeIntoRow(editor, row, typed));
        EXPECT_EQ(told(true).join("\n").toStdString(), "The tickness must be > 0!");
        row = rowOf(editor, "Sub Reflector", "thickness");
        EXPECT_EQ(shown(editor, row), before);
        EXPECT_EQ(stack->count(), steps);
    }
    ASSERT_TRUE(typeIntoRow(editor, row, "3"));
    EXPECT_EQ(told(false).join("\n").toStdString(), "");
    EXPECT_EQ(shown(editor, rowOf(editor, "Sub Reflector", "thickness")), "3.0 mm");
}
