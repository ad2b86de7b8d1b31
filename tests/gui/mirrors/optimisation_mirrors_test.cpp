// optimisation_mirrors_test.cpp — the mirrors of the optimisation manager, its variables, the
// tolerance study, the pattern template and the goal classes: defaults, limits, descriptors, cells
// reached by attribute path, the bytes they travel as, and a round trip through the real
// zoral-analysis with rows in every table.
#include "MirrorFactory.h"
#include "TError.h"
#include "ZoralProxy.h"
#include "class/optimisation/goal_limits.h"
#include "gui_peer.h"
#include "gui_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using zoral::mirrors::GeneratedObject;
using zoral_test::dbl;
namespace goal_limits = zoral::goal_limits;

namespace {

// The tests need encodeMember, decodeMember and rowMember, so the factory's object is cast down to
// GeneratedObject. A type the factory builds as something else gives a null pointer, and callers
// use the result at once without a check.
std::shared_ptr<GeneratedObject> make(const std::string& type, const std::string& name = "x")
{
    return std::dynamic_pointer_cast<GeneratedObject>(zoral::mirrors::createMirror(type, name, 2));
}

// A string travels as its byte count in a double, then the bytes with no terminator: text("off")
// is dbl(3) plus three characters, 11 bytes. text("") is therefore the same bytes as dbl(0), so an
// unset reference and a zero number look alike in the expectations below.
std::string text(const std::string& s) { return dbl(static_cast<double>(s.size())) + s; }

// Encodes one member into a fresh buffer. The result is a std::string built from a range, so zero
// bytes inside the doubles are kept and two encodings compare with a plain ==.
std::string bytes(const GeneratedObject& o, const std::string& member)
{
    zoral::values::Buffer b;
    o.encodeMember(o.memberIndex(member), b);
    return std::string(b.begin(), b.end());
}

// The default limits are the widest there are, so when a stored value comes out clamped the limit
// was the member's own. Tests pass narrow limits to show whether the receiving member adopts them.
QVariant real(double v, double minimum = -kavro::kRealMax, double maximum = kavro::kRealMax)
{
    return QVariant::fromValue(kavro::Real(v, minimum, maximum));
}

// A path that leads to no value gives an invalid QVariant, and value() then turns it into a
// default-constructed Real. This helper can't tell a missing cell from a real one; tests for
// missing cells look at isValid() instead.
double realAt(const zoral::link::ClassBasePtr& o, const char* path)
{
    return o->valueByPath(path).value<kavro::Real>().value();
}

// Names come in property order, which is not member order one to one: a structure member gives one
// property per field, while references and row tables give none.
QStringList propertyNames(zoral::link::ClassBase& o)
{
    QStringList names;
    for (int i = 0; i < o.propertyCount(); ++i)
        names << o.propertyItem(i).name;
    return names;
}

// Feeds one member a reply held in memory. Names of referenced objects found in it are put into
// pending; the member doesn't point to them until the caller sets a target and calls
// resolveReference.
void decode(GeneratedObject& o, const std::string& member, const std::string& reply,
            zoral::link::PendingReferences& pending)
{
    o.decodeMember(o.memberIndex(member), reply.data(), reply.data() + reply.size(), pending, {});
}

}  // namespace

// Fifteen members give fourteen properties: the variables reference and the goals list have none,
// and summary has two, status and summary_file. The order of the checks matters, since the later
// ones work on values the earlier ones set.
TEST(OptimisationMirrors, ManagerDefaultsLimitsAndBytes)
{
    auto m = make("optimisation_manager");
    EXPECT_EQ(m->title(), "Optimisation Manager");
    EXPECT_EQ(m->memberCount(), 15);
    EXPECT_EQ(propertyNames(*m), QStringList({"accuracy", "deriv_approx_delta", "max_iterations", "objective_measure",
                                              "optimisation_algorithm", "autoscaling", "ga_population_size",
                                              "ga_generations", "ga_mutation_probability", "ga_number_bits", "ga_seed",
                                              "summary_.status", "summary_.summary_file", "iteration_log"}));
    QStringList shown;
    for (int i = 0; i < m->propertyCount(); ++i)
        shown << m->itemValueText(m->propertyItem(i));
    // The three small reals are compared with the mirror's own text, which leaves their number
    // format open here; their values are checked as doubles just below.
    EXPECT_EQ(shown, QStringList({m->valueText(zoral::link::parseAttributePath("accuracy")),
                                  m->valueText(zoral::link::parseAttributePath("deriv_approx_delta")), "200", "minmax",
                                  "minmax", "off", "50", "10",
                                  m->valueText(zoral::link::parseAttributePath("ga_mutation_probability")), "24", "0",
                                  "on", "optim_summary.osm", "off"}));
    EXPECT_DOUBLE_EQ(realAt(m, "accuracy"), 1e-06);
    EXPECT_DOUBLE_EQ(realAt(m, "deriv_approx_delta"), 1e-07);
    EXPECT_DOUBLE_EQ(realAt(m, "ga_mutation_probability"), 0.05);
    EXPECT_EQ(m->valueByPath("optimisation_algorithm").value<kavro::Item>().choices(),
              QStringList({"minmax", "least_squares", "nm_simplex", "genetic_algorithm"}));
    // Index 13 counts the variables and goals members, which the property list leaves out. Lookup
    // is case-sensitive and gives -1 for an unknown name.
    EXPECT_EQ(m->memberIndex("summary"), 13);
    EXPECT_EQ(m->memberIndex("Summary"), -1);
    // Indices run from 0 to 14, so 15 is the first one past the end and has an empty name.
    EXPECT_EQ(m->memberName(15), "");
    // A list of references is not a value, so its path gives an invalid variant; a structure as a
    // whole, next, gives an empty text.
    EXPECT_FALSE(m->valueByPath("goals").isValid());
    EXPECT_EQ(m->valueText(zoral::link::parseAttributePath("summary")), "");
    // Property names join a structure and its field with "_.", whereas attribute paths use a
    // colon, as in total_length:status further down.
    EXPECT_EQ(m->propertyItemByName("summary_.summary_file").toolTip, "The name of the summary file.");

    // The mirror clamps into 0 to 1, both ends included; the analysis program judges the value.
    m->setValueByPath("ga_mutation_probability", real(1.5));
    EXPECT_EQ(realAt(m, "ga_mutation_probability"), 1);
    m->setValueByPath("ga_mutation_probability", real(-0.2));
    EXPECT_EQ(realAt(m, "ga_mutation_probability"), 0);
    // A locked member takes the value, never the limits of what it is given.
    m->setValueByPath("accuracy", real(1e-9, 0, 1e-9));
    EXPECT_EQ(realAt(m, "accuracy"), 1e-9);
    // This second assignment is the real check: had accuracy adopted the maximum of 1e-9 that came
    // with the value before, 5 would now be cut down to it.
    m->setValueByPath("accuracy", real(5));
    EXPECT_EQ(realAt(m, "accuracy"), 5);

    EXPECT_EQ(bytes(*m, "summary"), text("on") + text("optim_summary.osm"));
    // 8 + 2 bytes for "on" and 8 + 17 for the file name make 35. The fields follow one another
    // with no count in front, unlike the cells of a table.
    EXPECT_EQ(bytes(*m, "summary").size(), 35u);
    EXPECT_EQ(bytes(*m, "iteration_log"), text("off"));
    zoral::values::Buffer none;
    // An index past the last member writes nothing at all, not even a zero count.
    m->encodeMember(15, none);
    EXPECT_TRUE(none.empty());

    // Variables unset and three goals: four references, the empty one first.
    for (const char* g : {"g1", "g2", "g3"})
        m->member("goals")->references->push_back(make("goals_beam_xpd_min", g));
    // An unset single reference keeps its place as a null entry, so the goals start at index 1 and
    // g3 is at 3. Callers must test the entries before using them.
    const auto refs = m->references();
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_FALSE(refs[0]);
    EXPECT_EQ(refs[3]->name(), "g3");
    // The spy is set up after the assignments above so that it counts the signal of the decode
    // alone.
    QSignalSpy changed(m.get(), &zoral::link::PropertyObject::objectChanged);
    zoral::link::PendingReferences pending;
    const char nothing[1] = {0};
    // Member 20 doesn't exist: the read position comes back unmoved and objectChanged is still
    // sent once. Begin and end are the same pointer, so there is no byte to read.
    EXPECT_EQ(m->decodeMember(20, nothing, nothing, pending, {}), nothing);
    EXPECT_EQ(changed.count(), 1);
}

// Follows one object through its whole life: empty tables, rows inserted, cells set by path,
// references attached, encoding, decoding into a second object, resolving and removing rows. Later
// expectations depend on the rows and values left by earlier steps.
TEST(OptimisationMirrors, VariableRowsByPathAndAsTables)
{
    auto v = make("optimisation_variables");
    EXPECT_EQ(v->title(), "Optimisation Variables");
    QStringList columns;
    // A row of explicit_variables has five cells but four properties: target_object is a reference
    // and is left out. A property index within a row is thus not the cell's index.
    for (const zoral::link::PropertyDescriptor& d : v->rowProperties("explicit_variables"))
        columns << d.name;
    EXPECT_EQ(columns, QStringList({"id", "parameter", "min", "max"}));
    EXPECT_EQ(v->rowProperties("independent_variables").value(1).toolTip,
              "The initial value of the independent optimisation variable, i.e. the value used as the start value "
              "in the optimisation.");
    EXPECT_EQ(v->memberCount(), 3);
    // All three members are tables. Their columns are reported by rowProperties, so the object
    // itself has no properties.
    EXPECT_EQ(v->propertyCount(), 0);
    EXPECT_TRUE(v->references().empty());
    // An empty table is still written, as a cell count of zero.
    EXPECT_EQ(bytes(*v, "independent_variables"), dbl(0));

    // Row numbers start at 1, and inserting one past the last row appends. With two rows in the
    // table, 4 would leave a gap and is refused without changing the row count.
    ASSERT_TRUE(v->insertRow("explicit_variables", 1));
    ASSERT_TRUE(v->insertRow("explicit_variables", 2));
    EXPECT_FALSE(v->insertRow("explicit_variables", 4));
    EXPECT_FALSE(v->insertRow("no_such_list", 1));
    EXPECT_EQ(v->rowCount("explicit_variables"), 2);
    // An unknown table gives -1, which keeps it apart from an existing table with 0 rows.
    EXPECT_EQ(v->rowCount("no_such_list"), -1);
    EXPECT_EQ(v->valueText(zoral::link::parseAttributePath("explicit_variables(1):id")), "");
    EXPECT_DOUBLE_EQ(realAt(v, "explicit_variables(1):min"), -1e+99);
    EXPECT_DOUBLE_EQ(realAt(v, "explicit_variables(1):max"), 1e+99);
    // Row 2 is changed and row 1 is read again afterwards, to show that the rows don't share their
    // cells although both come from the same defaults.
    v->setValueByPath("explicit_variables(2):max", real(7));
    EXPECT_EQ(realAt(v, "explicit_variables(2):max"), 7);
    EXPECT_DOUBLE_EQ(realAt(v, "explicit_variables(1):max"), 1e+99);
    v->setValueByPath("explicit_variables(2):id", QVariant::fromValue(zoral::values::String("radius")));
    EXPECT_EQ(v->valueText(zoral::link::parseAttributePath("explicit_variables(2):id")), "radius");
    // The target is a reference, not a value; rows outside the table answer nothing and take nothing.
    EXPECT_EQ(v->valueText(zoral::link::parseAttributePath("explicit_variables(1):target_object")), "");
    // Four ways to miss a cell: a row past the end, row 0 in a count that starts at 1, no row at
    // all, and a slice in place of a single row.
    for (const char* outside : {"explicit_variables(3):max", "explicit_variables(0):max", "explicit_variables:max",
                                "explicit_variables(:,1):max"}) {
        EXPECT_FALSE(v->valueByPath(outside).isValid()) << outside;
        v->setValueByPath(outside, real(1));
    }
    // Assigning outside the table must not make it grow, so there are still the two rows inserted
    // above.
    EXPECT_EQ(v->rowCount("explicit_variables"), 2);

    ASSERT_TRUE(v->insertRow("independent_variables", 1));
    EXPECT_EQ(realAt(v, "independent_variables(1):initial_value"), 0);
    // The value comes with the limits -6 to -4. The cell takes -5 and keeps its own maximum, so
    // limits are locked in table cells as they are in plain members.
    v->setValueByPath("independent_variables(1):min", real(-5, -6, -4));
    EXPECT_EQ(realAt(v, "independent_variables(1):min"), -5);
    EXPECT_EQ(v->valueByPath("independent_variables(1):min").value<kavro::Real>().maximum(), kavro::kRealMax);
    ASSERT_TRUE(v->insertRow("dependent_parameters", 1));
    v->setValueByPath("dependent_parameters(1):transform", QVariant::fromValue(zoral::values::String("2*radius")));

    auto a = make("linear_profile", "a"), b = make("linear_profile", "b");
    // References can't be reached through value paths, so the target is put straight into the cell
    // that rowMember returns.
    v->rowMember("explicit_variables", 1, "target_object")->reference = a;
    v->rowMember("explicit_variables", 2, "target_object")->reference = b;
    v->rowMember("explicit_variables", 1, "parameter")->text.setText("length");
    const auto refs = v->references();
    // The entries follow the tables in member order, then the rows: two targets of
    // explicit_variables, then the unset one of dependent_parameters. The independent_variables
    // row has no reference cell and adds no entry.
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0], a);
    EXPECT_EQ(refs[1], b);
    EXPECT_FALSE(refs[2]);

    // A table travels as its number of cells, then the cells row by row.
    const std::string explicitRows = dbl(10) + text("") + text("a") + text("length") + dbl(-1e+99) + dbl(1e+99) +
                                     text("radius") + text("b") + text("") + dbl(-1e+99) + dbl(7);
    // The leading 10 is 2 rows of 5 cells: id, target, parameter, min and max. It counts cells,
    // not bytes, so a string is one cell whatever its length, and a reference travels as the name
    // of its object.
    EXPECT_EQ(bytes(*v, "explicit_variables"), explicitRows);
    // One row of three cells, with no id: target, parameter and transform. The first two are still
    // empty here.
    EXPECT_EQ(bytes(*v, "dependent_parameters"), dbl(3) + text("") + text("") + text("2*radius"));

    // Read back: the targets wait under their row until the reader resolves them.
    auto copy = make("optimisation_variables");
    zoral::link::PendingReferences pending;
    decode(*copy, "explicit_variables", explicitRows, pending);
    // Until then the rows name no target.
    EXPECT_EQ(bytes(*copy, "explicit_variables"), dbl(10) + text("") + text("") + text("length") + dbl(-1e+99) +
                                                      dbl(1e+99) + text("radius") + text("") + text("") + dbl(-1e+99) +
                                                      dbl(7));
    // Both rows name a target, so two keys wait, in row order. Index 1 belongs to row 2.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].referencedName, "b");
    // The second key is resolved alone to show that it finds its own row and leaves the target of
    // row 1 empty.
    pending[1].target = b;
    copy->resolveReference(pending[1]);
    EXPECT_EQ(copy->references()[1], b);
    EXPECT_FALSE(copy->references()[0]);
    const std::string firstUnresolved = dbl(10) + text("") + text("") + text("length") + dbl(-1e+99) + dbl(1e+99) +
                                        text("radius") + text("b") + text("") + dbl(-1e+99) + dbl(7);
    // An unresolved target is written as an empty name, not as the name that was read. The bytes
    // equal the original reply again only after every key has been resolved.
    EXPECT_EQ(bytes(*copy, "explicit_variables"), firstUnresolved);

    // Removing row 1 moves row 2 up into its place. That is why row 2 can't be removed next, and
    // why "radius", which was set in row 2, is now found in row 1.
    EXPECT_TRUE(v->removeRow("explicit_variables", 1));
    EXPECT_FALSE(v->removeRow("explicit_variables", 2));
    EXPECT_EQ(v->valueText(zoral::link::parseAttributePath("explicit_variables(1):id")), "radius");
}

// The source is a reference and has no property, so six members give five properties, and
// statistics_file is member 5 but property 4.
TEST(OptimisationMirrors, ToleranceStudyDefaultsAndBytes)
{
    auto t = make("horn_tolerance");
    EXPECT_EQ(t->title(), "Horn Tolerance");
    EXPECT_EQ(propertyNames(*t), QStringList({"longitudinal_tolerance", "radial_tolerance", "no_of_samples",
                                              "random_seed", "statistics_file"}));
    QStringList shown;
    for (int i = 0; i < t->propertyCount(); ++i)
        shown << t->itemValueText(t->propertyItem(i));
    EXPECT_EQ(shown, QStringList({"0.0 m", "0.0 m", "10", "0", "tolerance_stats.txt"}));
    // The unset source still counts as one entry, a null one.
    ASSERT_EQ(t->references().size(), 1u);
    EXPECT_FALSE(t->references()[0]);
    EXPECT_EQ(t->valueText(zoral::link::parseAttributePath("source")), "");
    EXPECT_EQ(t->memberIndex("statistics_file"), 5);
    // A Unit brings its unit along: the member held metres before and holds mm afterwards. Only
    // its limits would stay its own.
    t->setValueByPath("longitudinal_tolerance", QVariant::fromValue(kavro::Unit("mm", 0.1)));
    EXPECT_EQ(t->valueByPath("longitudinal_tolerance").value<kavro::Unit>().unit(), "mm");
    // The number is written in the member's current unit, 0.1 with "mm" and not 0.0001 with "m",
    // so number and unit text must be read together.
    EXPECT_EQ(bytes(*t, "longitudinal_tolerance"), dbl(0.1) + text("mm"));
    QSignalSpy changed(t.get(), &zoral::link::PropertyObject::objectChanged);
    zoral::link::PendingReferences pending;
    const char nothing[1] = {0};
    // Index 6 is one past the last member. As with the manager, nothing is read but objectChanged
    // is sent once.
    t->decodeMember(6, nothing, nothing, pending, {});
    EXPECT_EQ(changed.count(), 1);
}

// A new row of each goal table: its bytes (as the only row of its table) and its action's choices.
TEST(OptimisationMirrors, NewGoalRowsHoldTheirInitialValues)
{
    // One entry describes one table of one type, so a type with several tables comes up several
    // times in the list below.
    struct Case {
        const char* type;
        const char* list;
        std::string cells;  // the row's cells after the cell count
        QStringList choices;
    };
    // The order of the choices is checked as well as the starting choice, because the two are
    // independent: goals_beam_efficiency lists maximise first and still starts at minimise.
    const QStringList maxFirst = {"maximise", "target", "minimise"};
    const QStringList minFirst = {"minimise", "target", "maximise"};
    const QStringList targetFirst = {"target", "minimise", "maximise"};
    const std::string unset = text("");
    // The cells must stand in the order of the table's columns, since the comparison is byte by
    // byte. A wrong default, a missing column and two swapped columns all show up as a difference.
    const Case cases[] = {
        {"goals_beam_cx_max", "goal_spec", dbl(-1) + dbl(90) + dbl(-30) + dbl(0) + text("minimise"), minFirst},
        {"goals_beam_xpd_min", "goal_spec", dbl(-1) + dbl(90) + dbl(20) + dbl(0) + text("maximise"), maxFirst},
        {"goals_beam_efficiency",
         "goal_spec",
         dbl(-1) + dbl(70) + dbl(0) + text("minimise"),
         {"maximise", "minimise", "target"}},
        {"goals_beam_phase_centre", "goal_spec", dbl(-1) + dbl(90) + dbl(0) + dbl(0) + text("target"), targetFirst},
        {"goals_beam_tracking_lobe_dir", "goal_spec", dbl(-1) + dbl(90) + dbl(30) + dbl(0) + text("target"),
         targetFirst},
        {"goals_beam_tracking_lobe_max", "goal_spec", dbl(-1) + dbl(90) + dbl(-10) + dbl(0) + text("minimise"),
         minFirst},
        {"goals_beam_dir_on_axis",
         "goal_spec",
         dbl(-1) + dbl(20) + dbl(0) + text("target"),
         {"target", "maximise", "minimise"}},
        {"goals_beam_directivity",
         "goal_spec",
         dbl(-1) + dbl(30) + dbl(45) + text("co") + dbl(-12) + dbl(0) + text("target"),
         {"target", "maximise", "minimise"}},
        {"goals_beam_phase_centre_var", "goal_spec", dbl(-12) + dbl(0) + dbl(0) + text("target"), targetFirst},
        {"goals_source_return_loss", "goal_spec", dbl(-1) + dbl(30) + dbl(0) + text("maximise"), maxFirst},
        {"optimisation_goals_reflection_coefficient",
         "goals",
         dbl(-1) + dbl(-30) + dbl(0) + text("minimise"),
         {"minimise", "maximise", "target"}},
        {"optimisation_goals_radiation_pattern", "goals_on_axis_directivity",
         dbl(-1) + dbl(20) + dbl(0) + text("maximise"), maxFirst},
        {"optimisation_goals_radiation_pattern", "goals_aperture_efficiency",
         dbl(-1) + dbl(70) + dbl(0) + text("maximise"), maxFirst},
        {"optimisation_goals_radiation_pattern",
         "goals_directivity",
         dbl(-1) + dbl(30) + dbl(45) + text("co") + dbl(-12) + dbl(0) + text("target"),
         {"target", "maximise", "minimise"}},
        {"optimisation_goals_radiation_pattern", "goals_cross_polar",
         dbl(-1) + dbl(0) + dbl(90) + dbl(-30) + dbl(0) + text("minimise"), minFirst},
        {"optimisation_goals_radiation_pattern", "co_polar_template", dbl(-1) + unset + dbl(0) + text("maximise"),
         maxFirst},
        {"optimisation_goals_radiation_pattern", "cx_polar_template", dbl(-1) + unset + dbl(0) + text("minimise"),
         minFirst},
        {"optimisation_goals_radiation_pattern", "goals_xpd",
         dbl(-1) + dbl(0) + dbl(90) + dbl(20) + dbl(0) + text("maximise"), maxFirst},
        {"optimisation_goals_radiation_pattern", "goals_phase_centre",
         dbl(-1) + dbl(90) + dbl(0) + dbl(0) + text("target"), targetFirst},
        {"optimisation_goals_radiation_pattern", "goals_ripple", dbl(-1) + dbl(30) + dbl(0) + dbl(0) + text("target"),
         targetFirst},
        {"optimisation_goals_radiation_pattern", "frequency_weights", dbl(-1) + dbl(0), {}},
        {"optimisation_goals_tracking_pattern", "lobe_level", dbl(-1) + dbl(90) + dbl(-10) + dbl(0) + text("minimise"),
         minFirst},
        {"optimisation_goals_tracking_pattern", "lobe_template", dbl(-1) + unset + dbl(0) + text("maximise"), maxFirst},
        {"optimisation_goals_tracking_pattern", "lobe_direction", dbl(-1) + dbl(90) + dbl(30) + dbl(0) + text("target"),
         targetFirst},
        {"optimisation_goals_tracking_pattern", "goals_phase_centre",
         dbl(-1) + dbl(90) + dbl(0) + dbl(0) + text("target"), targetFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.list);
        // A new object for each case, so the table holds exactly the one row inserted here.
        auto o = make(c.type);
        ASSERT_TRUE(o->insertRow(c.list, 1));
        // The column count comes from the table's own description and includes reference columns,
        // as the cell count on the wire does. For goals_beam_cx_max it is 5, so its single row
        // travels as dbl(5) and the cells.
        const std::size_t columns = o->member(c.list)->spec->structure->members.size();
        EXPECT_EQ(bytes(*o, c.list), dbl(static_cast<double>(columns)) + c.cells);
        const std::string action = std::string(c.list) + "(1):action";
        // The frequency_weights table has no action column, and its empty choice list skips this
        // check.
        if (!c.choices.isEmpty())
            EXPECT_EQ(o->valueByPath(action.c_str()).value<kavro::Item>().choices(), c.choices);
        // Every row travels back into a fresh row unchanged.
        auto copy = make(c.type);
        zoral::link::PendingReferences pending;
        // The bytes are taken from the row just checked, so this half tests that decoding and
        // encoding undo each other, whatever the defaults are.
        const std::string reply = bytes(*o, c.list);
        decode(*copy, c.list, reply, pending);
        EXPECT_EQ(bytes(*copy, c.list), reply);
    }
    // The one-row bytes the analysis program's examples give for a row.
    EXPECT_EQ((dbl(-1) + dbl(90) + dbl(-30) + dbl(0) + text("minimise")).size(), 48u);
    // Four numbers of 8 bytes plus a string of 8 + 6 bytes make 46; with "minimise", two
    // characters longer, the row above comes to 48.
    EXPECT_EQ((dbl(-1) + dbl(90) + dbl(0) + dbl(0) + text("target")).size(), 46u);
}

// A goal cell holds what it is given, also beyond what zoral-analysis takes (which refuses that
// with its own message when the object is written): only the fields that edit the cell take its
// limits, and those are the analysis program's own. No cell changes a value without a word.
TEST(OptimisationMirrors, GoalCellsHoldWhatTheyAreGivenAndTheirFieldsTakeTheAnalysisLimits)
{
    // Each entry pairs a value outside the allowed range with that range, so a single value can
    // show both that the cell holds it and that the entry field refuses it.
    struct Row {
        const char* type;
        const char* list;
        const char* member;
        double given;
        goal_limits::Range takes;
    };
    constexpr const char* kPattern = "optimisation_goals_radiation_pattern";
    constexpr const char* kTracking = "optimisation_goals_tracking_pattern";
    // Some of the values test the ends of a range and not only what lies far beyond: 0 for the
    // upper angle of goals_xpd and 180 for its lower one. The efficiency is tried on both sides,
    // with 30 and 120.
    const Row rows[] = {
        {kPattern, "goals_cross_polar", "theta_max", 200, goal_limits::kConeEdge},
        {kPattern, "goals_cross_polar", "theta_min", -3, goal_limits::kRangeStart},
        {kPattern, "goals_xpd", "theta_max", 0, goal_limits::kConeEdge},
        {kPattern, "goals_xpd", "theta_min", 180, goal_limits::kRangeStart},
        {kPattern, "goals_phase_centre", "theta_max", 200, goal_limits::kConeEdge},
        {kPattern, "goals_ripple", "theta", 181, goal_limits::kConeEdge},
        {kPattern, "goals_aperture_efficiency", "goal", 30, goal_limits::kEfficiency},
        {kPattern, "goals_aperture_efficiency", "goal", 120, goal_limits::kEfficiency},
        {kTracking, "lobe_level", "theta_max", 200, goal_limits::kConeEdge},
        {kTracking, "lobe_direction", "theta_max", 200, goal_limits::kConeEdge},
        {kTracking, "goals_phase_centre", "theta_max", -1, goal_limits::kConeEdge},
        {"goals_beam_cx_max", "goal_spec", "theta_max", 200, goal_limits::kConeEdge},
        {"goals_beam_xpd_min", "goal_spec", "theta_max", 200, goal_limits::kConeEdge},
        {"goals_beam_phase_centre", "goal_spec", "theta_max", 200, goal_limits::kConeEdge},
        {"goals_beam_tracking_lobe_dir", "goal_spec", "theta_max", 200, goal_limits::kConeEdge},
        {"goals_beam_tracking_lobe_max", "goal_spec", "theta_max", 200, goal_limits::kConeEdge},
        {"goals_source_return_loss", "goal_spec", "goal", -5, goal_limits::kReturnLoss},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.list + ":" + row.member + " = " + std::to_string(row.given));
        auto o = make(row.type);
        ASSERT_TRUE(o->insertRow(row.list, 1));
        const std::string path = std::string(row.list) + "(1):" + row.member;
        // A check of the table above, not of the mirror: if the range admitted the value, the
        // entry would say nothing about holding refused values.
        EXPECT_FALSE(row.takes.admits(row.given)) << "a row of values the analysis program takes";
        // The value is given with the widest limits, so if it were cut down, the cell would have
        // done it.
        o->setValueByPath(path.c_str(), real(row.given));
        EXPECT_EQ(realAt(o, path.c_str()), row.given);
        const MemberValue* cell = o->rowMember(row.list, 1, row.member);
        ASSERT_TRUE(cell);
        // The limits are worked out from the cell's description, not from its present value, so
        // the out-of-range number already stored has no influence on them.
        const kavro::Real field = entryLimits(*cell->spec);
        EXPECT_EQ(field.minimum(), row.takes.minimum);
        EXPECT_EQ(field.maximum(), row.takes.maximum);
        // The bounds alone don't say whether the end value itself is allowed, so the two excluded
        // flags are compared separately.
        EXPECT_EQ(field.minimumExcluded(), row.takes.minimum_excluded);
        EXPECT_EQ(field.maximumExcluded(), row.takes.maximum_excluded);
        // The same number the cell holds at this moment is refused by its field: holding and
        // entering follow different rules.
        EXPECT_FALSE(field.admits(row.given));
    }
    auto p = make("optimisation_goals_radiation_pattern");
    for (const char* list : {"goals_cross_polar", "goals_aperture_efficiency", "goals_directivity", "goals_xpd"})
        ASSERT_TRUE(p->insertRow(list, 1));
    // 85 lies between the 30 and 120 tried above; all three are stored unchanged, so the cell
    // treats them alike.
    p->setValueByPath("goals_aperture_efficiency(1):goal", real(85));
    EXPECT_EQ(realAt(p, "goals_aperture_efficiency(1):goal"), 85);
    EXPECT_EQ(p->valueText(zoral::link::parseAttributePath("goals_directivity(1):component")), "co");
    // The common weight, whatever the path's member; assigned values never bring their limits.
    EXPECT_EQ(realAt(p, "super_weight"), 1);
    // On a member that is neither a structure nor a table, whatever follows the colon is ignored.
    // On a structure the field counts, and a wrong one gives an invalid value.
    EXPECT_EQ(realAt(p, "super_weight:anything"), 1);
    p->setValueByPath("super_weight", real(2.5, 0, 10));
    const auto w = p->valueByPath("super_weight").value<kavro::Real>();
    EXPECT_EQ(w.value(), 2.5);
    EXPECT_EQ(w.maximum(), kavro::kRealMax);
    // An action cell takes the whole item given.
    kavro::Item other;
    // The new item lacks minimise, which the row offered before. Choices are therefore replaced
    // together with the value, unlike the limits of a real, which stay.
    other.setItems({"target", "maximise"});
    p->setValueByPath("goals_directivity(1):action", QVariant::fromValue(other));
    EXPECT_EQ(p->valueByPath("goals_directivity(1):action").value<kavro::Item>().choices(),
              QStringList({"target", "maximise"}));
    // There is no row in this table, and the cell would be a reference in any case. The template
    // test below tries the same kind of path on a row that exists.
    EXPECT_FALSE(p->valueByPath("co_polar_template(1):template").isValid());
}

TEST(OptimisationMirrors, GoalClassesMembersTitlesAndDescriptors)
{
    // Members and properties are both listed in full and in order, because encodeMember,
    // decodeMember and propertyItem work by index.
    struct Case {
        const char* type;
        const char* title;
        std::vector<std::string> members;
        QStringList properties;
        QString weightTip;
    };
    const QString common = "A common weight factor for all goal specifications in this object.";
    // The member list shared by the beam goal classes that have no members of their own kind. The
    // two listed apart differ: one has no frequency_weights and the other ends with
    // ref_beam_source.
    const std::vector<std::string> beam = {"source", "coor_sys", "goal_spec", "frequency_weights", "super_weight"};
    // Properties follow member order. In optimisation_goals_tracking_pattern the reference beam
    // comes before the weight, in goals_beam_tracking_lobe_max after it, and the two property
    // lists are turned round accordingly.
    const Case cases[] = {
        {"optimisation_goals_radiation_pattern",
         "Goals to the Beam Pattern",
         {"source", "coor_sys", "goals_on_axis_directivity", "goals_aperture_efficiency", "goals_directivity",
          "goals_cross_polar", "co_polar_template", "cx_polar_template", "goals_xpd", "goals_phase_centre",
          "goals_ripple", "frequency_weights", "super_weight"},
         {"super_weight"},
         common},
        {"optimisation_goals_tracking_pattern",
         "Tracking Pattern Goals",
         {"source", "ref_beam_source", "coor_sys", "lobe_level", "lobe_template", "lobe_direction",
          "goals_phase_centre", "frequency_weights", "super_weight"},
         {"ref_beam_source_.frequency_index", "super_weight"},
         common},
        {"optimisation_goals_reflection_coefficient",
         "Return loss",
         {"source", "goals", "frequency_weights", "super_weight"},
         {"super_weight"},
         ""},
        {"goals_source_return_loss",
         "Return Loss Goals",
         {"source", "goal_spec", "frequency_weights", "super_weight"},
         {"super_weight"},
         common},
        {"goals_beam_phase_centre_var",
         "Phase center location",
         {"source", "coor_sys", "goal_spec", "super_weight"},
         {"super_weight"},
         ""},
        {"goals_beam_tracking_lobe_max",
         "Level of lobe maximum",
         {"source", "coor_sys", "goal_spec", "frequency_weights", "super_weight", "ref_beam_source"},
         {"super_weight", "ref_beam_source_.frequency_index"},
         ""},
        {"goals_beam_directivity", "Directivity in specific direction", beam, {"super_weight"}, ""},
        {"goals_beam_dir_on_axis", "On-axis directivity", beam, {"super_weight"}, ""},
        {"goals_beam_efficiency", "Beam efficiency", beam, {"super_weight"}, ""},
        {"goals_beam_cx_max", "Maximum cx-polar level", beam, {"super_weight"}, ""},
        {"goals_beam_xpd_min", "Minimum XPD-level", beam, {"super_weight"}, ""},
        {"goals_beam_phase_centre", "", beam, {"super_weight"}, ""},
        {"goals_beam_tracking_lobe_dir", "Direction of lobe maximum", beam, {"super_weight"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto o = make(c.type);
        EXPECT_EQ(o->title(), c.title);
        std::vector<std::string> members;
        for (int i = 0; i < o->memberCount(); ++i)
            members.push_back(o->memberName(i));
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(propertyNames(*o), c.properties);
        EXPECT_EQ(o->propertyItemByName("super_weight").toolTip, c.weightTip);
        // An object's own property is grouped under the type name, while a table column is grouped
        // under the name of its table, as the template test shows.
        EXPECT_EQ(o->propertyItemByName("super_weight").group, c.type);
        EXPECT_EQ(realAt(o, "super_weight"), 1);
        // How many entries there are depends on the class; in a new object whatever is there must
        // be null.
        for (const zoral::link::ClassBasePtr& r : o->references())
            EXPECT_FALSE(r);
    }
    auto tracking = make("optimisation_goals_tracking_pattern");
    // One entry each for source, ref_beam_source and coor_sys. The tables are empty and add
    // nothing yet; their references come after these three once rows exist.
    EXPECT_EQ(tracking->references().size(), 3u);
    // The trailing underscore belongs to property names and is not part of the member's name.
    EXPECT_EQ(tracking->memberIndex("ref_beam_source_"), -1);
    EXPECT_EQ(tracking->itemValueText(tracking->propertyItem(0)), "1.0");
    // The structure's source is a reference and so has no value by path, while its frequency_index
    // does and is property 0 above.
    EXPECT_FALSE(tracking->valueByPath("ref_beam_source:source").isValid());
    auto lobeMax = make("goals_beam_tracking_lobe_max");
    // The structure travels as its fields in order: the name of the source, empty here, then the
    // frequency index 1.
    EXPECT_EQ(bytes(*lobeMax, "ref_beam_source"), text("") + dbl(1));
    // The references pointer is set for a member that holds a list of objects, so this class takes
    // several sources.
    EXPECT_TRUE(make("goals_beam_phase_centre_var")->member("source")->references);
    EXPECT_FALSE(make("goals_beam_phase_centre_var")->valueByPath("frequency_weights(1):weight").isValid());

    // The horn-parameter goals: four switched goals, each with its four properties.
    auto h = make("optimisation_goals_horn_parameters");
    EXPECT_EQ(h->title(), "");
    // Four goals with status, goal, weight and action make 16, and super_weight is the last, at
    // index 16. Goal n starts at index 4n: index 4 is the status of the second goal and 9 the goal
    // value of the third.
    EXPECT_EQ(h->propertyCount(), 17);
    EXPECT_EQ(h->propertyItem(4).name, "aperture_radius_.status");
    EXPECT_EQ(h->itemValueText(h->propertyItem(1)), "0.0 m");
    EXPECT_EQ(h->itemValueText(h->propertyItem(9)), "1.0");  // a ratio the analysis program takes
    EXPECT_EQ(h->itemValueText(h->propertyItem(16)), "1.0");
    // Index 17 is one past the last property, and a descriptor that carries it gets an invalid
    // value.
    EXPECT_FALSE(
        h->itemValue(zoral::link::PropertyDescriptor("optimisation_goals_horn_parameters", 17, "", "", "")).isValid());
    EXPECT_EQ(h->valueByPath("total_length:status").value<kavro::Item>().choices(), QStringList({"off", "on"}));
    EXPECT_EQ(h->valueByPath("total_length:action").value<kavro::Item>().choices(),
              QStringList({"minimise", "maximise", "target"}));
    // The property form of the name, with its underscore, is not accepted in an attribute path.
    EXPECT_FALSE(h->valueByPath("total_length_:goal").isValid());
    h->setValueByPath("aperture_radius:goal", QVariant::fromValue(kavro::Unit("mm", 12)));
    const auto goal = h->valueByPath("aperture_radius:goal").value<kavro::Unit>();
    // value() gives metres, 12 mm being 0.012, while the text keeps the unit as given. Code that
    // compares numbers and code that shows them see different figures.
    EXPECT_DOUBLE_EQ(goal.value(), 0.012);
    EXPECT_EQ(goal.toString(), "12.0 mm");
    EXPECT_EQ(goal.maximum(), kavro::kRealMax);
    EXPECT_EQ(bytes(*h, "total_length"), text("off") + dbl(0) + text("m") + dbl(1) + text("minimise"));
    // 11 bytes for "off", 8 for the goal, 9 for its unit "m", 8 for the weight and 16 for
    // "minimise" make 52.
    EXPECT_EQ(bytes(*h, "total_length").size(), 52u);
    ASSERT_EQ(h->references().size(), 1u);
}

TEST(OptimisationMirrors, TemplatesAreReferencedByRowAndTravelAsPointTables)
{
    auto p = make("optimisation_goals_radiation_pattern");
    // The cx row is inserted first on purpose of the check below: references() still lists co
    // before cx, because it follows member order and not the order of insertion.
    ASSERT_TRUE(p->insertRow("cx_polar_template", 1));
    ASSERT_TRUE(p->insertRow("co_polar_template", 1));
    auto co = make("pattern_template", "co"), cx = make("pattern_template", "cx");
    p->rowMember("co_polar_template", 1, "template")->reference = co;
    p->rowMember("cx_polar_template", 1, "template")->reference = cx;
    const auto refs = p->references();
    // The first two entries are the unset source and coor_sys, so the templates start at index 2.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[2], co);
    EXPECT_EQ(refs[3], cx);
    // Four cells in one row, with the template standing as its name between the leading -1 and the
    // weight.
    EXPECT_EQ(bytes(*p, "co_polar_template"), dbl(4) + dbl(-1) + text("co") + dbl(0) + text("maximise"));
    // A template row's reference has no property: weight is its property 1, its member 2.
    const QList<zoral::link::PropertyDescriptor> columns = p->rowProperties("co_polar_template");
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1].name, "weight");
    EXPECT_EQ(columns[1].group, "co_polar_template");
    // A member that is not a table has no row properties and gives an empty list.
    EXPECT_TRUE(p->rowProperties("super_weight").isEmpty());

    // Two lobe-template rows naming one template: it is listed twice, once per row.
    auto t = make("optimisation_goals_tracking_pattern");
    const std::string rows = dbl(8) + dbl(-1) + text(" tmpl ") + dbl(1) + text("target") + dbl(2) + text("tmpl") +
                             dbl(0.5) + text("maximise");
    zoral::link::PendingReferences pending;
    // Eight cells at four per row make two rows. The first name has blanks around it and the
    // second has none, to show that both give the same key.
    decode(*t, "lobe_template", rows, pending);
    ASSERT_EQ(t->rowCount("lobe_template"), 2);
    ASSERT_EQ(pending.size(), 2u);
    for (zoral::link::DecodeContext& key : pending) {
        EXPECT_EQ(key.referencedName, "tmpl");  // trimmed
        // The target is an object named "co" although the key asks for "tmpl": resolving takes the
        // target it is given and doesn't compare names.
        key.target = co;
        t->resolveReference(key);
    }
    // Indices 0 to 2 are the three references outside the tables, so the rows start at 3. Both
    // entries are the same object, so a caller that needs distinct objects has to filter them.
    EXPECT_EQ(t->references()[3], co);
    EXPECT_EQ(t->references()[4], co);
    EXPECT_EQ(t->valueText(zoral::link::parseAttributePath("lobe_template(2):action")), "maximise");
    EXPECT_EQ(realAt(t, "lobe_template(2):weight"), 0.5);
    EXPECT_FALSE(t->valueByPath("lobe_template(1):template").isValid());
    // A key naming a row that is not there changes nothing.
    zoral::link::DecodeContext stray = pending[0];
    stray.attributeName = "lobe_template(9):template";
    t->resolveReference(stray);
    stray.attributeName = "lobe_template(x):template";
    t->resolveReference(stray);

    // The pattern template: points (theta, level), as the value count and the values.
    auto tmpl = make("pattern_template");
    EXPECT_EQ(tmpl->title(), "");
    EXPECT_EQ(bytes(*tmpl, "template"), dbl(0));
    // Six values are three points of two columns. Cell (2,1) is the third value, 10, and (2,2) the
    // fourth, -3.
    const std::string three = dbl(6) + dbl(0) + dbl(0) + dbl(10) + dbl(-3) + dbl(20) + dbl(-12);
    decode(*tmpl, "template", three, pending);
    EXPECT_EQ(bytes(*tmpl, "template"), three);
    EXPECT_EQ(realAt(tmpl, "template(2,1)"), 10);
    EXPECT_EQ(realAt(tmpl, "template(2,2)"), -3);
    // Column 3 of two and row 4 of three give no value; the first would otherwise run on into the
    // next point.
    EXPECT_FALSE(tmpl->valueByPath("template(2,3)").isValid());
    EXPECT_FALSE(tmpl->valueByPath("template(4,1)").isValid());
    // Template cells are not locked: they take the limits of what they are given.
    tmpl->setValueByPath("template(1,2)", real(-40, -50, 0));
    EXPECT_EQ(tmpl->valueByPath("template(1,2)").value<kavro::Real>().minimum(), -50);
}

// Starts from a table with one row, so a decode that fails halfway would be seen either as lost or
// as changed cells.
TEST(OptimisationMirrors, BrokenTableRepliesAreRefusedBeforeAnythingIsAllocated)
{
    auto g = make("goals_beam_cx_max");
    ASSERT_TRUE(g->insertRow("goal_spec", 1));
    const std::string before = bytes(*g, "goal_spec");
    zoral::link::PendingReferences pending;
    // Connected after insertRow, so that the count covers the decodes alone.
    QSignalSpy changed(g.get(), &zoral::link::PropertyObject::objectChanged);
    // In order: a negative count; a count of 5e8 with a single value behind it; two of five cells;
    // and a last cell whose string announces 100 bytes that don't follow. The last one reads four
    // cells well before it fails.
    for (const std::string& reply : {dbl(-5), dbl(5e8) + dbl(1), dbl(5) + dbl(-1) + dbl(90),
                                     dbl(5) + dbl(-1) + dbl(90) + dbl(1) + dbl(0) + dbl(100)}) {
        EXPECT_THROW(decode(*g, "goal_spec", reply, pending), TError);
        EXPECT_EQ(bytes(*g, "goal_spec"), before);  // the table is replaced only when read whole
    }
    // A refused reply sends no objectChanged, so listeners don't refresh for a table that stayed
    // as it was.
    EXPECT_EQ(changed.count(), 0);
    // A cell count that is no whole number of rows reads the whole rows it holds.
    decode(*g, "goal_spec", dbl(6) + dbl(-1) + dbl(45) + dbl(-25) + dbl(1) + text("target") + dbl(9), pending);
    EXPECT_EQ(g->rowCount("goal_spec"), 1);
    EXPECT_EQ(realAt(g, "goal_spec(1):theta_max"), 45);
    EXPECT_EQ(changed.count(), 1);
}

// Every goal table with rows in it, through the analysis program and back.
TEST(OptimisationMirrorsWithAnalysis, RowsTravelThroughTheAnalysisProgram)
{
    // Needs the real analysis program. If the session doesn't start, the test ends here, since the
    // rest has nothing to talk to.
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    auto proxy = session.proxy;
    // Holds every object made by create until the end, so an object written in one round of the
    // loop outlives that round.
    std::vector<zoral::link::ClassBasePtr> keep;
    auto create = [&](const std::string& type) {
        // Objects are created with an empty name here, unlike in make. The code below asks for
        // name() wherever it needs one and expects no particular text.
        auto o = std::dynamic_pointer_cast<GeneratedObject>(zoral::mirrors::createMirror(type, "", 0));
        keep.push_back(o);
        return o;
    };
    auto tmpl = create("pattern_template");
    // Each point is pushed as a row of two reals, angle first. Only the first pair spells out its
    // type; the list takes its element type from that one.
    for (const auto& [theta, level] : {std::pair{0.0, 0.0}, {10.0, -3.0}, {30.0, -20.0}})
        tmpl->member("template")->rows2.push_back({kavro::Real(theta), kavro::Real(level)});
    // Runs over the registered classes and not over a list written here, so a class added there is
    // covered without a change to this test.
    for (const zoral::mirrors::ClassSpec* spec : zoral::mirrors::optimisationMirrorClasses()) {
        if (spec->type == "optimisation_variables" || spec->type == "pattern_template")
            continue;  // written below, and above
        SCOPED_TRACE(spec->type);
        auto o = create(spec->type);
        if (spec->type == "horn_tolerance")  // the analysis program wants tolerances above zero
            for (const char* tolerance : {"longitudinal_tolerance", "radial_tolerance"})
                o->setValueByPath(tolerance, QVariant::fromValue(kavro::Unit("mm", 0.2)));
        for (const zoral::mirrors::MemberSpec& m : spec->members) {
            if (m.kind != zoral::mirrors::MemberKind::Rows)
                continue;
            // Two rows per table, so that a mistake in stepping from one row to the next can't go
            // unnoticed.
            for (int row = 1; row <= 2; ++row) {
                ASSERT_TRUE(o->insertRow(m.name, row));
                // Frequency weights name each frequency once; goals weigh something.
                const QString cell = QString::fromStdString(m.name) + "(" + QString::number(row) + "):";
                if (m.name == "frequency_weights")
                    o->setValueByPath(cell + "frequency_index", real(row));
                // Row 1 gets 0.5 and row 2 gets 1, so the rows differ and a swap would show in the
                // bytes.
                o->setValueByPath(cell + "weight", real(row * 0.5));
                // rowMember gives null for a table that has no template column, which makes this a
                // test for the column as well as access to it.
                if (zoral::mirrors::MemberValue* t = o->rowMember(m.name, row, "template"))
                    t->reference = tmpl;
            }
        }
        // A new spy for each object, so its count starts at zero and an error belongs to the
        // object named in the trace.
        QSignalSpy errors(proxy.get(), &zoral::link::ZoralProxy::transmitError);
        proxy->writeObjects({o});
        // The message is evaluated only when the check fails, so errors[0] isn't touched while the
        // list is empty.
        ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
        // The copy has the same type and name but none of the values, so what it holds after the
        // read has come from the analysis program.
        auto copy = std::dynamic_pointer_cast<GeneratedObject>(zoral::mirrors::createMirror(spec->type, o->name(), 2));
        proxy->readObjectAttributes(copy, 2);
        for (int i = 0; i < o->memberCount(); ++i)
            EXPECT_EQ(bytes(*copy, o->memberName(i)), bytes(*o, o->memberName(i))) << o->memberName(i);
        // Null entries are passed over because the objects leave references such as the source
        // unset. A template that got lost would already have shown in the bytes, which contain its
        // name.
        const auto refs = copy->references();
        for (std::size_t r = 0; r < refs.size(); ++r)
            if (refs[r])
                EXPECT_EQ(refs[r]->name(), tmpl->name()) << "reference " << r;
    }

    // Variables name an attribute of a real object; a dependent one computes it from the others.
    auto profile = create("linear_profile");
    // 20 mm is 0.02 m, which puts output_radius between the limits 0.01 and 0.03 given to its
    // variable below.
    for (const char* dimension : {"input_radius", "output_radius", "length"})
        profile->setValueByPath(dimension, QVariant::fromValue(kavro::Unit("mm", 20)));
    auto v = create("optimisation_variables");
    for (const char* list : {"explicit_variables", "independent_variables", "dependent_parameters"})
        ASSERT_TRUE(v->insertRow(list, 1));
    // Hides the wire-format text() of this file for the rest of the test: from here on the name
    // makes a value for setValueByPath, not bytes.
    const auto text = [](const char* t) { return QVariant::fromValue(zoral::values::String(t)); };
    v->setValueByPath("explicit_variables(1):id", text("r_out"));
    v->rowMember("explicit_variables", 1, "target_object")->reference = profile;
    v->setValueByPath("explicit_variables(1):parameter", text("output_radius"));
    v->setValueByPath("explicit_variables(1):min", real(0.01));
    v->setValueByPath("explicit_variables(1):max", real(0.03));
    v->setValueByPath("independent_variables(1):id", text("x"));
    v->setValueByPath("independent_variables(1):initial_value", real(0.5));
    v->setValueByPath("independent_variables(1):min", real(0));
    v->setValueByPath("independent_variables(1):max", real(1));
    v->rowMember("dependent_parameters", 1, "target_object")->reference = profile;
    v->setValueByPath("dependent_parameters(1):parameter", text("length"));
    // The x in the expression is the id of the independent variable set above. At its initial
    // value of 0.5 the length becomes 0.1 * 0.5 + 0.05 = 0.1.
    v->setValueByPath("dependent_parameters(1):transform", text("0.1*x+0.05"));
    QSignalSpy errors(proxy.get(), &zoral::link::ZoralProxy::transmitError);
    proxy->writeObjects({v});
    ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
    auto copy = std::dynamic_pointer_cast<GeneratedObject>(zoral::mirrors::createMirror(v->type(), v->name(), 2));
    proxy->readObjectAttributes(copy, 2);
    for (int i = 0; i < v->memberCount(); ++i)
        EXPECT_EQ(bytes(*copy, v->memberName(i)), bytes(*v, v->memberName(i))) << v->memberName(i);
    const auto refs = copy->references();
    // Two references, as the independent variable has no target: first the explicit variable's,
    // then the dependent parameter's.
    ASSERT_EQ(refs.size(), 2u);
    // A null reference is compared as an empty name, so a lost target fails the check instead of
    // being dereferenced.
    EXPECT_EQ(refs[0] ? refs[0]->name() : "", profile->name());
    EXPECT_EQ(refs[1] ? refs[1]->name() : "", profile->name());

    // The mirror lets a mutation probability of 1 through; the analysis program refuses it, and
    // its reason reaches the writer with the object it was refused for.
    auto manager = create("optimisation_manager");
    manager->setValueByPath("ga_mutation_probability", real(1));
    // A spy of its own, although the one above is still connected, so that the count covers this
    // one write.
    QSignalSpy refused(proxy.get(), &zoral::link::ZoralProxy::transmitError);
    proxy->writeObjects({manager});
    ASSERT_EQ(refused.count(), 1);
    // The text is compared whole, double blanks and the one at the end included. The object's name
    // is put in at run time because it was not chosen here.
    EXPECT_EQ(
        refused[0][1].toString().toStdString(),
        "Error when writing objects to analysis module\n"
        "zoral-analysis refuses the ga_mutation_probability of " +
            manager->name() +
            " (optimisation_manager):\n"
            "ERROR: GA mutation probability must be in [0,1[ ga_mutation_probability 1 is not less than 1  ERROR: Not "
            "able to execute message.  ERROR: Not able to execute message.  ERROR: Could not send message  ");

    // The order is deliberate in effect: the objects held by keep are let go first, then this copy
    // of the session's proxy pointer, and the session is ended last.
    keep.clear();
    proxy.reset();
    session.end();
}
