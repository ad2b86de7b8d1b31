// section_commands_test.cpp — the section commands on horns of detached objects (offscreen, no
// analysis program): creating the horn, inserting with and without radius matching, removing, the
// mismatches at both junctions, exact undo, matching a radius at a mismatch, and the question about
// optimisation variables before an edit takes away what they point at.
#include "AdjustRadiusCommand.h"
#include "CreateHornCommand.h"
#include "HornExteriorLinear.h"
#include "SectionCommands.h"
#include "SimpleModules.h"
#include "VariableGuard.h"
#include "editing/editing_session.h"
#include "geometry/geometry_fixtures.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::editing;
using namespace zoral::geometry;
using zoral::link::ClassBasePtr;

namespace {

// A smooth section on a linear profile, named name (its profile name + "_p").
ClassBasePtr smooth(double rin, double rout, double length, const std::string& name)
{
    // Radii and length are in mm. The profile gets a name of its own because optimisation
    // variables are matched by object name, and the radii belong to the profile, not to the
    // section.
    return section("smooth_walled_section", profile("linear_profile", rin, rout, length, 2, name + "_p"), 2, name);
}

// A spline profile of n points on a straight line in mm.
ClassBasePtr spline(int n, double rin, double rout, double length)
{
    // Needs n of at least 2, since the steps divide by n - 1. The object name is fixed, so two
    // splines in one horn would share it.
    ClassBasePtr p = make("spline_profile", "sp");
    setItem(p, "z_unit", "mm");
    setItem(p, "rho_unit", "mm");
    auto& rows = members::rows2Of(p, "data_points");
    rows.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Column 0 is the position along the axis, column 1 the radius. spline(5, 5, 6, 40) gives
        // positions 0, 10, 20, 30, 40 and radii 5, 5.25, 5.5, 5.75, 6.
        rows[static_cast<std::size_t>(i)][0].setValue(length * i / (n - 1));
        rows[static_cast<std::size_t>(i)][1].setValue(rin + (rout - rin) * i / (n - 1));
    }
    return p;
}

struct Sections : ::testing::Test {
    std::shared_ptr<editing_test::TestProject> project = std::make_shared<editing_test::TestProject>();

    // Puts the horn in directly, not through a command: it cannot be undone, and commands already
    // on the stack stay there and still belong to the horn before.
    HornPtr hornOf(std::initializer_list<ClassBasePtr> list)
    {
        project->hornTree = Horn::create(nullptr, combined(list));
        return project->hornTree;
    }
    // The interior as names, "|" for a mismatch.
    std::vector<std::string> layout() const
    {
        // An empty list stands for a project without a horn.
        return project->hornTree ? editing_test::moduleNames(*project->hornTree) : std::vector<std::string>{};
    }
    // Plain addresses, taken to show that an undo brings back the very same modules and not equal
    // new ones. They keep nothing alive.
    std::vector<HornModule*> modules() const
    {
        std::vector<HornModule*> out;
        for (int i = 0; i < project->hornTree->moduleCount(); ++i)
            out.push_back(project->hornTree->moduleAt(i).get());
        return out;
    }
    // The names in the horn object's section list.
    std::vector<std::string> sectionList() const
    {
        // Read from the horn object, not from the module tree. Comparing it with layout() shows
        // that both sides of an edit agree; mismatches appear only in the layout.
        std::vector<std::string> out;
        for (const ClassBasePtr& s : *members::member(project->hornTree->object(), "horn_sections").references)
            out.push_back(s ? s->name() : "(null)");
        return out;
    }
    // Returns the first match, or null if the horn has no such module. inMm and outMm dereference
    // the result unchecked, so their name must be in the horn.
    HornModulePtr module(const std::string& name) const
    {
        for (int i = 0; i < project->hornTree->moduleCount(); ++i)
            if (project->hornTree->moduleAt(i)->object()->name() == name)
                return project->hornTree->moduleAt(i);
        return nullptr;
    }
    // Module points are in metres, the tests think in mm.
    double inMm(const std::string& name) const { return module(name)->inputPoint().y().value() * 1000; }
    double outMm(const std::string& name) const { return module(name)->outputPoint().y().value() * 1000; }
    void push(QUndoCommand* command)
    {
        // A factory that refuses gives null, which is caught here before it reaches the stack. The
        // ASSERT ends only this helper, not the test.
        ASSERT_TRUE(command);
        // The stack takes ownership and calls redo() at once, so the edit is done when push
        // returns.
        project->stack.push(command);
    }
};

using Layout = std::vector<std::string>;

}  // namespace

TEST_F(Sections, CreateHornBringsBackTheSameHorn)
{
    const ClassBasePtr object = combined({smooth(10, 20, 50, "a")});
    CommandCreateHorn* create = CommandCreateHorn::createCreate(project, object);
    EXPECT_EQ(create->text(), "Create horn");
    push(create);
    const HornPtr horn = project->horn();
    ASSERT_TRUE(horn);
    EXPECT_EQ(horn->object(), object);
    ASSERT_EQ(horn->moduleCount(), 1);
    const HornModule* first = horn->moduleAt(0).get();
    project->stack.undo();
    EXPECT_FALSE(project->horn());
    project->stack.redo();
    EXPECT_EQ(project->horn(), horn);  // not rebuilt: the very tree and its modules
    EXPECT_EQ(project->horn()->moduleAt(0).get(), first);
    // The aperture lies at 0 and the horn extends to negative positions, so a single 50 mm section
    // starts at -0.050 m.
    EXPECT_NEAR(horn->moduleAt(0)->position().x().value(), -0.050, 1e-15);  // laid out again
    // A horn already in the project is not added a second time.
    const int changes = project->changes;
    // Called on the command itself, because the stack would not redo what is already done. An
    // unchanged counter shows that the command did nothing.
    create->redo();
    EXPECT_EQ(project->changes, changes);
}

TEST_F(Sections, MatchedInsertionBetweenMismatchedNeighboursTakesTheMismatchOut)
{
    // a ends at 20 mm, b starts at 30 mm, a mismatch between them; a smooth section on a five point
    // spline goes in on either side of the mismatch.
    for (const int position : {1, 2}) {
        // Positions count modules, mismatches included: a is 0, the mismatch 1, b 2. So 1 inserts
        // before the mismatch and 2 behind it, and both have to give the same horn.
        SCOPED_TRACE(position);
        hornOf({smooth(10, 20, 50, "a"), smooth(30, 40, 50, "b")});
        ASSERT_EQ(layout(), (Layout{"a", "|", "b"}));
        const std::vector<HornModule*> before = modules();
        // The radii 5 and 6 fit neither neighbour; matching has to replace them by 20 and 30.
        const ClassBasePtr x = section("smooth_walled_section", spline(5, 5, 6, 40), 2, "x");
        // Sections are handed over inside a horn object. The test keeps its own pointer to x and
        // reads the matched radii from it later.
        QUndoCommand* command = CommandInsertRemoveSection::createInsert(position, true, project, combined({x}));
        ASSERT_TRUE(command);
        EXPECT_EQ(command->text(), "insert section(s)");
        ASSERT_EQ(command->childCount(), 1);
        EXPECT_EQ(command->child(0)->text(), "insert section(s)");
        push(command);
        EXPECT_EQ(layout(), (Layout{"a", "x", "b"}));
        EXPECT_EQ(sectionList(), (Layout{"a", "x", "b"}));
        EXPECT_NEAR(inMm("x"), 20, 1e-9);
        EXPECT_NEAR(outMm("x"), 30, 1e-9);
        const auto& nodes = members::rows2Of(members::referenceOf(x, "profile"), "data_points");
        ASSERT_EQ(nodes.size(), 5u);
        // The inner points are scaled with the ends: the second one lay at 5.25, a quarter of the
        // way from 5 to 6, and now lies a quarter of the way from 20 to 30, at 22.5.
        EXPECT_NEAR(nodes[1][1].value(), 22.5, 1e-12);
        EXPECT_NEAR(nodes[2][1].value(), 25, 1e-12);
        EXPECT_NEAR(nodes[3][1].value(), 27.5, 1e-12);
        project->stack.undo();
        EXPECT_EQ(modules(), before);  // the same mismatch back at its place
        EXPECT_EQ(sectionList(), (Layout{"a", "b"}));
        project->stack.redo();
        EXPECT_EQ(layout(), (Layout{"a", "x", "b"}));
        // Drops the commands of this round before hornOf replaces the horn they work on.
        project->stack.clear();
    }
}

TEST_F(Sections, UnmatchedInsertionAtTheStartAddsOneMismatch)
{
    hornOf({smooth(10, 20, 50, "a")});
    // Without matching, x keeps 5 to 8 mm. It ends at 8 where a starts at 10, hence one mismatch;
    // its open front end has no neighbour and gets none.
    push(CommandInsertRemoveSection::createInsert(0, false, project, combined({smooth(5, 8, 10, "x")})));
    EXPECT_EQ(layout(), (Layout{"x", "|", "a"}));
    EXPECT_EQ(sectionList(), (Layout{"x", "a"}));
    EXPECT_NEAR(outMm("x"), 8, 1e-9);  // its own radii
    // 10 mm and 50 mm of section; the mismatch adds no length.
    EXPECT_NEAR(project->hornTree->length().value(), 0.060, 1e-15);
    project->stack.undo();
    EXPECT_EQ(layout(), (Layout{"a"}));
    project->stack.redo();
    EXPECT_EQ(layout(), (Layout{"x", "|", "a"}));
}

TEST_F(Sections, RemovalKeepsMismatchesExactlyWhereRadiiDisagree)
{
    // The builder gets the fixture as its argument, so each horn is built only when its case runs.
    struct Case {
        const char* what;
        std::function<void(Sections&)> build;
        Layout before, after;
    };
    const std::vector<Case> cases = {
        {"between two mismatches, neighbours equal",
         [](Sections& t) {
             // Without x, a ends at 20 and b starts at 20: both mismatches have to go.
             t.hornOf({smooth(10, 20, 50, "a"), smooth(25, 30, 50, "x"), smooth(20, 40, 50, "b")});
         },
         {"a", "|", "x", "|", "b"},
         {"a", "b"}},
        {"between two mismatches, neighbours differ",
         [](Sections& t) {
             // Here 20 meets 22, so of two mismatches exactly one must be left.
             t.hornOf({smooth(10, 20, 50, "a"), smooth(25, 30, 50, "x"), smooth(22, 40, 50, "b")});
         },
         {"a", "|", "x", "|", "b"},
         {"a", "|", "b"}},
        {"neighbours differ, no mismatch",
         [](Sections& t) {
             // All junctions fit before the removal; taking x out brings 20 against 30 and a
             // mismatch has to appear.
             t.hornOf({smooth(10, 20, 50, "a"), smooth(20, 30, 50, "x"), smooth(30, 40, 50, "b")});
         },
         {"a", "x", "b"},
         {"a", "|", "b"}},
        {"mismatch before only, neighbours equal",
         [](Sections& t) {
             // The mismatch existed only because x starts at 25. Without x, 20 meets 20.
             t.hornOf({smooth(10, 20, 50, "a"), smooth(25, 20, 50, "x"), smooth(20, 40, 50, "b")});
         },
         {"a", "|", "x", "b"},
         {"a", "b"}},
        {"the last module after a mismatch",
         [](Sections& t) {
             // A mismatch needs a module on both sides, so the one before x goes with it and does
             // not stay at the end of the horn.
             t.hornOf({smooth(10, 20, 50, "a"), smooth(25, 30, 50, "x")});
         },
         {"a", "|", "x"},
         {"a"}},
        {"the first module before a mismatch",
         [](Sections& t) {
             // The same at the front: b becomes the first module and nothing is left before it.
             t.hornOf({smooth(10, 20, 50, "x"), smooth(25, 30, 50, "b")});
         },
         {"x", "|", "b"},
         {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.build(*this);
        ASSERT_EQ(layout(), c.before);
        const std::vector<HornModule*> before = modules();
        QUndoCommand* command = CommandInsertRemoveSection::createRemove(project, module("x"));
        ASSERT_TRUE(command);
        EXPECT_EQ(command->text(), "Delete section");
        // One child only: there are no variables to delete, and the horn survives because other
        // modules remain.
        ASSERT_EQ(command->childCount(), 1);
        EXPECT_EQ(command->child(0)->text(), "remove section");
        push(command);
        EXPECT_EQ(layout(), c.after);
        project->stack.undo();
        // Compares addresses, so a removed mismatch must return as the same object, at its old
        // place.
        EXPECT_EQ(modules(), before);
        EXPECT_EQ(layout(), c.before);
        project->stack.redo();
        EXPECT_EQ(layout(), c.after);
        project->stack.clear();
    }
}

TEST_F(Sections, RemovingTheOnlyModuleRemovesTheHorn)
{
    // This pointer keeps the horn alive after the project lets go of it, so it can be examined in
    // between.
    const HornPtr horn = hornOf({smooth(10, 20, 50, "x")});
    const HornModulePtr x = horn->moduleAt(0);
    QUndoCommand* command = CommandInsertRemoveSection::createRemove(project, x);
    ASSERT_TRUE(command);
    // The section's removal comes first, the horn's deletion second. Qt undoes child commands in
    // reverse order, so the horn is back in the project before its section is put into it.
    ASSERT_EQ(command->childCount(), 2);
    EXPECT_EQ(command->child(1)->text(), "Delete horn");
    push(command);
    EXPECT_FALSE(project->horn());
    EXPECT_EQ(horn->moduleCount(), 0);
    project->stack.undo();
    ASSERT_EQ(project->horn(), horn);
    ASSERT_EQ(horn->moduleCount(), 1);
    EXPECT_EQ(horn->moduleAt(0), x);
    EXPECT_EQ(sectionList(), (Layout{"x"}));
}

TEST_F(Sections, InsertedRadiiFollowTheNeighbours)
{
    // After the last module (nothing after): a 10 degree flare over the new section, unless the horn
    // has an exterior, which then takes over at the aperture.
    for (const bool exterior : {false, true}) {
        SCOPED_TRACE(exterior);
        const HornPtr horn = hornOf({smooth(10, 20, 50, "a")});
        if (exterior) {
            // A straight outer wall at a radius of 30 mm, its second node 50 mm behind the
            // aperture.
            const ClassBasePtr wall = make("piecewise_linear_exterior", "wall");
            setItem(wall, "length_unit", "mm");
            auto& nodes = members::rows2Of(wall, "nodes");
            nodes.resize(2);
            nodes[0][1].setValue(30);
            nodes[1][0].setValue(-50);
            nodes[1][1].setValue(30);
            horn->setExterior(HornExteriorLinear::create(horn, wall));
        }
        // Taken from the exterior itself before the edits, as the value that the undo has to
        // restore.
        const double wallStart = exterior ? horn->exterior()->pointPosition(0).y().value() : 0;
        push(CommandInsertRemoveSection::createInsert(1, true, project, combined({smooth(5, 6, 100, "x")})));
        EXPECT_NEAR(inMm("x"), 20, 1e-9);
        // Without an exterior, 100 mm at 10 degrees add 100 * tan(10 deg) = 17.63 mm to the 20 mm
        // at the joint. With one, the section stays cylindrical at 20 mm.
        EXPECT_NEAR(outMm("x"), exterior ? 20 : 20 + 100 * std::tan(10 * M_PI / 180), 1e-9);
        // A literal value beside the formula, so an error common to test and code would still
        // show.
        if (!exterior)
            EXPECT_NEAR(outMm("x"), 37.63, 0.005);
        project->stack.clear();
        if (!exterior)
            continue;
        // An insertion that moves the aperture takes the wall's first point along; undo puts it back.
        EXPECT_NEAR(horn->exterior()->pointPosition(0).y().value(), wallStart, 1e-15);
        // The position equal to the module count appends behind the last module. Unmatched, y
        // keeps its outer radius of 6 mm, and the wall's first point moves to 0.006 m with it.
        push(CommandInsertRemoveSection::createInsert(horn->moduleCount(), false, project,
                                                      combined({smooth(5, 6, 100, "y")})));
        EXPECT_NEAR(horn->exterior()->pointPosition(0).y().value(), 0.006, 1e-15);
        project->stack.undo();
        // Compared exactly: the undo has to give back the stored value, not one calculated again.
        EXPECT_EQ(horn->exterior()->pointPosition(0).y().value(), wallStart);
        project->stack.clear();
    }

    // A lone step before the first module starts at 0.9 of its radius.
    hornOf({smooth(10, 20, 50, "a")});
    // Its own radii of 50 and 60 mm are dropped. The output takes the 10 mm at which a starts, the
    // input becomes 0.9 * 10 = 9 mm.
    const ClassBasePtr step = make("section_step", "st");
    setMm(step, "input_radius", 50);
    setMm(step, "output_radius", 60);
    push(CommandInsertRemoveSection::createInsert(0, true, project, combined({step})));
    EXPECT_EQ(layout(), (Layout{"st", "a"}));
    EXPECT_NEAR(inMm("st"), 9, 1e-9);
    EXPECT_NEAR(outMm("st"), 10, 1e-9);

    // A step made with radii of its own (Section Step's 3 lambda / (2 pi) and 2 lambda tan 10 degrees
    // more), put into a joint of one radius, takes that radius at both ends.
    hornOf({smooth(10, 20, 50, "a"), smooth(20, 30, 50, "b")});
    // Both neighbours have 20 mm at the joint, so neither 14.31 nor 24.89 may survive; otherwise a
    // mismatch would show in the layout.
    const ClassBasePtr joined = make("section_step", "sj");
    setMm(joined, "input_radius", 14.31);
    setMm(joined, "output_radius", 24.89);
    push(CommandInsertRemoveSection::createInsert(1, true, project, combined({joined})));
    EXPECT_EQ(layout(), (Layout{"a", "sj", "b"}));
    EXPECT_NEAR(inMm("sj"), 20, 1e-9);
    EXPECT_NEAR(outMm("sj"), 20, 1e-9);
    project->stack.clear();

    // A lone axial section takes its input radius from the module before; its outer end stays.
    hornOf({smooth(10, 15, 50, "a")});
    const ClassBasePtr axial = axialCorrugations(2, "ax");
    push(CommandInsertRemoveSection::createInsert(1, true, project, combined({axial})));
    // Read from the object's attribute in metres; the next check reads the same radius from the
    // module, so both have to have been changed.
    EXPECT_NEAR(members::unitOf(axial, "input_radius").value(), 0.015, 1e-15);
    EXPECT_NEAR(inMm("ax"), 15, 1e-9);
    EXPECT_EQ(layout(), (Layout{"a", "ax"}));
}

TEST_F(Sections, MatchRadiusAtAMismatchInEitherDirection)
{
    // Direction 1 carries the 20 mm of a over to b's input, direction 2 the 25 mm of b back to a's
    // output. Either way the mismatch has no reason left.
    for (const int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        hornOf({smooth(10, 20, 50, "a"), smooth(25, 30, 50, "b")});
        ASSERT_EQ(layout(), (Layout{"a", "|", "b"}));
        // Held here so that the undo can be checked to return this very mismatch.
        const HornModulePtr mismatch = project->hornTree->moduleAt(1);
        CommandAdjustRadius* command = CommandAdjustRadius::create(project, mismatch, direction);
        EXPECT_EQ(command->text(), "match radius");
        // The index of the mismatch in the horn at the time the command was made.
        EXPECT_EQ(command->position(), 1);
        push(command);
        EXPECT_EQ(layout(), (Layout{"a", "b"}));
        EXPECT_NEAR(outMm("a"), direction == 1 ? 20 : 25, 1e-9);
        EXPECT_NEAR(inMm("b"), direction == 1 ? 20 : 25, 1e-9);
        EXPECT_EQ(sectionList(), (Layout{"a", "b"}));  // a mismatch is never a section of the horn
        // The undo reports the change it makes, in the editing commands' trace lines (turned on
        // here): the new point first, then the old one.
        static QStringList debugLines;
        // Qt takes a plain function pointer as message handler, so the lambda cannot capture and
        // the list has to be static. It therefore survives the first round and must be emptied for
        // the second.
        debugLines.clear();
        QLoggingCategory::setFilterRules("zoral.editing.debug=true");
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { debugLines << text; });
        project->stack.undo();
        // The handler and the filter rules are global to the process; both are put back before the
        // first check can leave the test.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
        ASSERT_FALSE(debugLines.isEmpty());
        EXPECT_EQ(debugLines[0], QString("Changing %1 radius from %2 to %3")
                                     .arg(direction == 1 ? "input" : "output", command->newPoint().toString(),
                                          command->oldPoint().toString()));
        // The command still knows its new point after the undo, in metres.
        EXPECT_NEAR(command->newPoint().y().value(), direction == 1 ? 0.020 : 0.025, 1e-15);
        EXPECT_EQ(layout(), (Layout{"a", "|", "b"}));
        EXPECT_EQ(project->hornTree->moduleAt(1), mismatch);
        EXPECT_NEAR(outMm("a"), 20, 1e-9);
        EXPECT_NEAR(inMm("b"), 25, 1e-9);
        // Both points of the mismatch have to be the old ones again, not just its place in the
        // horn.
        EXPECT_NEAR(mismatch->inputPoint().y().value(), 0.020, 1e-15);
        EXPECT_NEAR(mismatch->outputPoint().y().value(), 0.025, 1e-15);
        EXPECT_EQ(sectionList(), (Layout{"a", "b"}));
        project->stack.redo();  // the same drag once more
        EXPECT_EQ(layout(), (Layout{"a", "b"}));
        EXPECT_NEAR(inMm("b"), direction == 1 ? 20 : 25, 1e-9);
        project->stack.clear();
    }
}

// ---- the variable question ------------------------------------------------------------------------

namespace {

// Variables by target object name and parameter, with removals that put them back on undo.
class FakeVariables : public OptimisationVariables {
public:
    // The target is held by name, not by pointer, so it is still found after its section was
    // removed and brought back.
    struct Variable {
        std::string object;
        QString parameter, text;
    };
    std::vector<Variable> variables;
    // Logs the lookups made through hasVariable, which lets a test see which attribute a command
    // examined.
    std::vector<AttributeReference> asked;

    // Lists the texts object by object, the object itself before what it refers to; this fixes
    // their order in the question.
    QStringList variablesReferringTo(const ClassBasePtr& object) const override
    {
        QStringList out;
        for (const ClassBasePtr& o : walk(object))
            for (const Variable& v : variables)
                if (v.object == o->name())
                    out << v.text;
        return out;
    }
    void removeVariablesReferringTo(QUndoCommand* parent, const ClassBasePtr& object) override
    {
        for (const ClassBasePtr& o : walk(object))
            for (const Variable& v : variables)
                if (v.object == o->name())
                    new Removal(this, v, parent);
    }
    bool hasVariable(const AttributeReference& r) const override
    {
        // The interface makes this query const, while the log has to grow.
        const_cast<FakeVariables*>(this)->asked.push_back(r);
        return find(r) != variables.end();
    }
    QString variableText(const AttributeReference& r) const override
    {
        return find(r) == variables.end() ? QString() : find(r)->text;
    }
    void removeVariable(const QString& path, QUndoCommand* parent, const ClassBasePtr& object) override
    {
        const auto it = find({object, path});
        if (it != variables.end())
            new Removal(this, *it, parent);
    }

private:
    // Keeps a copy of the variable, because redo() erases the entry it was made from.
    struct Removal : QUndoCommand {
        Removal(FakeVariables* owner, Variable v, QUndoCommand* parent)
            : QUndoCommand("Delete explicit variable", parent), owner(owner), v(std::move(v))
        {
        }
        void redo() override
        {
            auto& list = owner->variables;
            // Matches by object and parameter; the text is not compared.
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [&](const Variable& x) { return x.object == v.object && x.parameter == v.parameter; }),
                list.end());
        }
        // Appends at the end, so after an undo the variables are all there but perhaps in another
        // order.
        void undo() override { owner->variables.push_back(v); }
        FakeVariables* owner;
        Variable v;
    };
    // Goes one level deep: the object and its direct references, null ones skipped. That reaches
    // the profile of a section, but nothing behind the profile.
    static std::vector<ClassBasePtr> walk(const ClassBasePtr& object)
    {
        std::vector<ClassBasePtr> out{object};
        for (const ClassBasePtr& r : object->references())
            if (r)
                out.push_back(r);
        return out;
    }
    std::vector<Variable>::const_iterator find(const AttributeReference& r) const
    {
        // A reference without an object matches no variable.
        return std::find_if(variables.begin(), variables.end(), [&](const Variable& v) {
            return r.object && v.object == r.object->name() && v.parameter == r.attribute;
        });
    }
};

// Answers the question and records what it asked.
struct Answering {
    // The handler captures this object, so it must be uninstalled before the object dies. The
    // destructor does that by putting the previous handler back, which also lets these objects be
    // nested.
    explicit Answering(bool answer)
    {
        previous = setGuardQuestionHandler([this, answer](const QString& text) {
            questions << text;
            return answer;
        });
    }
    ~Answering() { setGuardQuestionHandler(previous); }
    QStringList questions;
    GuardQuestion previous;
};

}  // namespace

TEST_F(Sections, RemovingASectionAsksAboutItsVariablesAndUndoBringsThemBack)
{
    // The removals keep a plain pointer to this local, so they can be undone and redone only while
    // the test body runs.
    FakeVariables variables;
    project->variables = &variables;
    hornOf({smooth(10, 20, 50, "a"), smooth(20, 30, 50, "x"), smooth(30, 40, 50, "b")});
    // Three variables hang on x or its profile; the one on b must survive the removal.
    variables.variables = {{"x", "conductivity", "x1"},
                           {"x_p", "input_radius", "x2"},
                           {"x_p", "length", "2*x1"},
                           {"b", "conductivity", "kept"}};
    {
        Answering user(false);
        // A refusal gives no command at all, and horn, variables and stack stay as they were.
        EXPECT_EQ(CommandInsertRemoveSection::createRemove(project, module("x")), nullptr);
        ASSERT_EQ(user.questions.size(), 1);
        EXPECT_EQ(user.questions[0],
                  "This operation will possibly delete the following optimisation variables, "
                  "continue? \n\tx1\n\tx2\n\t2*x1\n");
        EXPECT_EQ(layout(), (Layout{"a", "x", "b"}));
        EXPECT_EQ(variables.variables.size(), 4u);
        EXPECT_EQ(project->stack.count(), 0);
    }
    // Installed only after the block above has ended, so the refusing handler is gone.
    Answering user(true);
    QUndoCommand* command = CommandInsertRemoveSection::createRemove(project, module("x"));
    ASSERT_TRUE(command);
    ASSERT_EQ(command->childCount(), 4);  // the three removals first, then the edit
    EXPECT_EQ(command->child(0)->text(), "Delete explicit variable");
    EXPECT_EQ(command->child(3)->text(), "remove section");
    push(command);
    EXPECT_EQ(layout(), (Layout{"a", "|", "b"}));
    ASSERT_EQ(variables.variables.size(), 1u);
    project->stack.undo();
    EXPECT_EQ(layout(), (Layout{"a", "x", "b"}));
    EXPECT_EQ(variables.variables.size(), 4u);
    // The redo deletes the same three again without a new question.
    project->stack.redo();
    EXPECT_EQ(variables.variables.size(), 1u);
    EXPECT_EQ(user.questions.size(), 1);  // asked once, when the command was made

    // Without variables on it, a section goes without a question.
    push(CommandInsertRemoveSection::createRemove(project, module("a")));
    // The one variable left belongs to b, so removing a asks nothing.
    EXPECT_EQ(user.questions.size(), 1);
}

TEST_F(Sections, InsertionAsksAboutTheRadiusAtItsJunction)
{
    FakeVariables variables;
    project->variables = &variables;
    hornOf({smooth(10, 20, 50, "a"), smooth(25, 30, 50, "b")});
    // b's input lies on the junction too, but position 2 must look at a's output: the lookup goes
    // to the module before the junction, past the mismatch.
    variables.variables = {{"a_p", "output_radius", "r_a"}, {"b_p", "input_radius", "r_b"}};
    struct Case {
        int position;
        const char* object;
        const char* attribute;
    };
    // At the start the first module's input; beside the mismatch the real module beyond it.
    for (const Case c : {Case{0, "a_p", "input_radius"}, Case{2, "a_p", "output_radius"},
                         Case{1, "a_p", "output_radius"}, Case{3, "b_p", "output_radius"}}) {
        SCOPED_TRACE(c.position);
        variables.asked.clear();
        Answering user(false);
        QUndoCommand* command =
            CommandInsertRemoveSection::createInsert(c.position, false, project, combined({smooth(5, 6, 10, "x")}));
        // One lookup per insertion, and at the expected attribute.
        ASSERT_EQ(variables.asked.size(), 1u);
        EXPECT_EQ(variables.asked[0].object->name(), c.object);
        EXPECT_EQ(variables.asked[0].attribute, c.attribute);
        // True for positions 1 and 2, where a variable sits on the examined radius; refusing must
        // then give no command. In the other two cases the command is made without a question.
        const bool onVariable = std::string(c.attribute) == "output_radius" && std::string(c.object) == "a_p";
        EXPECT_EQ(command == nullptr, onVariable);
        if (onVariable) {
            ASSERT_EQ(user.questions.size(), 1);
            EXPECT_EQ(user.questions[0], guardQuestionText() + "r_a");  // the text as it is, nothing added
        } else {
            EXPECT_TRUE(user.questions.isEmpty());
        }
        // The command was never pushed, so no stack owns it. Deleting null after a refusal does
        // nothing.
        delete command;
    }
    Answering user(true);
    QUndoCommand* command =
        CommandInsertRemoveSection::createInsert(1, true, project, combined({smooth(5, 6, 10, "x")}));
    ASSERT_TRUE(command);
    // The variable's removal and the insertion itself.
    ASSERT_EQ(command->childCount(), 2);
    push(command);
    ASSERT_EQ(variables.variables.size(), 1u);
    // Only the examined variable goes; the one on b's input stays, although the new section now
    // borders on it.
    EXPECT_EQ(variables.variables[0].text, "r_b");
    project->stack.undo();
    EXPECT_EQ(variables.variables.size(), 2u);
}
