// variable_commands_test.cpp — the user's edits of bindings through the variable model: the undo
// commands and macros they push, the independent variables that come and go with transforms, the
// linked radius of the next section, and long undo/redo walks that give back the same variables.
#include "HornProject.h"
#include "VariableCommands.h"
#include "VariableGuard.h"
#include "VariableModel.h"
#include "geometry/geometry_fixtures.h"
#include "gui_test_support.h"
#include "optimisation/variables_fixture.h"

#include "GeneratedObject.h"
#include "MirrorAccess.h"

#include <gtest/gtest.h>

#include <QUndoCommand>

#include <algorithm>

using namespace zoral::values;

using namespace zoral::optimisation;

using namespace zoral::link;
using namespace zoral::geometry;

using optim_test::VariablesFixture;

namespace {

QString kinds(const VariableModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString id = m.data(m.index(r, VariableModel::kId)).toString();
        const QString transform = m.data(m.index(r, VariableModel::kTransform)).toString();
        out << m.data(m.index(r, 0)).toString().left(1) + ":" + (id.isEmpty() ? transform : id);
    }
    return out.join(' ');
}

// Each block's rows as texts, sorted: the variables object's content without its row order (an entry
// that an undo puts back goes to the end of its block).
QString content(const VariableModel& m)
{
    QStringList blocks;
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Independent, VariableKind::Dependent}) {
        QStringList rows;
        for (const VariableEntryPtr& e : m.entries(kind))
            rows << QString("%1|%2|%3|%4|%5|%6|%7")
                        .arg(e->id(), e->target() ? QString::fromStdString(e->target()->name()) : QString(),
                             e->parameter(), e->transform())
                        .arg(e->initialValue().value())
                        .arg(e->minimum().value())
                        .arg(e->maximum().value());
        rows.sort();
        blocks << rows.join(';');
    }
    return blocks.join(" / ");
}

}  // namespace

TEST(VariableEditing, ALinkedRadiusMakesTwoBindingsInOneStep)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("Radius", "output_radius", f.p1);
    ASSERT_EQ(f.stack().count(), 1);
    EXPECT_EQ(f.stack().text(0), "Creating variables in two places!");
    ASSERT_EQ(f.stack().command(0)->childCount(), 2);
    EXPECT_EQ(f.stack().command(0)->child(0)->text(), "Create explicit variable");
    EXPECT_EQ(kinds(m), "E:radius D:radius");
    EXPECT_EQ(m.variableNameOfTarget(f.p1, "output_radius"), "radius");
    EXPECT_EQ(m.bindingsOfObject("p2").value("input_radius"), "radius");
    f.stack().undo();
    EXPECT_EQ(m.rowCount(), 0);
    f.stack().redo();
    EXPECT_EQ(kinds(m), "E:radius D:radius");

    // Emptying it takes the neighbour's dependent parameter first, then the variable, in one step.
    m.deleteVariable("output_radius", f.p1);
    ASSERT_EQ(f.stack().count(), 2);
    EXPECT_EQ(f.stack().text(1), "Deleting variables in two places!");
    ASSERT_EQ(f.stack().command(1)->childCount(), 2);
    EXPECT_EQ(f.stack().command(1)->child(0)->text(), "");
    EXPECT_EQ(f.stack().command(1)->child(1)->text(), "Delete explicit variable");
    EXPECT_EQ(m.rowCount(), 0);
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:radius D:radius");
}

TEST(VariableEditing, KnownNamesAndExpressionsMakeDependentParameters)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("Radius", "output_radius", f.p1);
    m.createVariable("2*RADIUS", "length", f.p2);      // an expression: no new variable
    m.createVariable("RADIUS", "input_radius", f.p1);  // a known name in other case
    EXPECT_EQ(kinds(m), "E:radius D:radius D:2*radius D:radius");
    EXPECT_EQ(f.stack().count(), 3);
    EXPECT_EQ(f.stack().command(1)->childCount(), 0);
    // A transform with names nobody knows brings independent variables for them.
    m.createVariable("a*b+radius", "length", f.p1);
    EXPECT_EQ(kinds(m), "E:radius I:a I:b D:radius D:2*radius D:radius D:a*b+radius");
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:radius D:radius D:2*radius D:radius");
}

TEST(VariableEditing, BoundsComeFromTheAttributesLimits)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    members::unitOf(f.p1, "input_radius").setLimits(0, 1000);
    members::unitOf(f.p2, "length").setUnlimited();
    m.createVariable("limited", "input_radius", f.p1);
    m.createVariable("free", "length", f.p2);
    ASSERT_TRUE(m.explicitVariable("limited"));
    EXPECT_EQ(m.explicitVariable("limited")->minimum().value(), 0);
    EXPECT_EQ(m.explicitVariable("limited")->maximum().value(), 1000);
    EXPECT_EQ(m.explicitVariable("free")->minimum().value(), -1e99);
    EXPECT_EQ(m.explicitVariable("free")->maximum().value(), 1e99);
}

TEST(VariableEditing, AnExplicitVariableThatTransformsUseLeavesAnIndependentOne)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    members::unitOf(f.p1, "length").setLimits(0.001, 1);
    m.createVariable("a", "length", f.p1);
    m.createVariable("2*a", "length", f.p2);
    m.createVariable("plain", "input_radius", f.p1);
    EXPECT_EQ(kinds(m), "E:a E:plain D:2*a");

    m.deleteVariable("length", f.p1);
    EXPECT_EQ(f.stack().text(3), "Delete explicit variable");
    EXPECT_EQ(kinds(m), "E:plain I:a D:2*a");
    const VariableEntryPtr a = m.independentVariable("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->minimum().value(), 0.001);
    EXPECT_EQ(a->maximum().value(), 1);
    EXPECT_EQ(a->initialValue().value(), 100);  // the attribute as the table showed it (mm)

    // No transform uses "plain": nothing stays behind.
    m.deleteVariable("input_radius", f.p1);
    EXPECT_EQ(kinds(m), "I:a D:2*a");

    f.stack().undo();
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:plain E:a D:2*a");  // a came back at the end of its block

    // Typing the name of that independent variable binds a dependent parameter to it.
    f.stack().redo();
    m.createVariable("A", "input_radius", f.p1);
    EXPECT_EQ(kinds(m), "E:plain I:a D:2*a D:a");
    f.stack().undo();

    // An explicit variable made under its name replaces it; undo brings the independent one back
    // with its start value and the explicit variable's bounds.
    m.independentVariable("a")->setInitialValue(kavro::Real(42));
    members::unitOf(f.p2, "output_radius").setLimits(0.002, 0.5);
    f.project->pushCommand(CommandAddRemoveExplicitVariable::createAdd("a", "output_radius", &m, f.p2));
    EXPECT_EQ(kinds(m), "E:plain E:a D:2*a");
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:plain I:a D:2*a");
    EXPECT_EQ(m.independentVariable("a")->initialValue().value(), 42);
    EXPECT_EQ(m.independentVariable("a")->minimum().value(), 0.002);
}

TEST(VariableEditing, RemovingADependentParameterTakesTheNamesOnlyItUses)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("a*b", "length", f.p2);
    m.createVariable("a+1", "length", f.p1);
    EXPECT_EQ(kinds(m), "I:a I:b D:a*b D:a+1");
    m.deleteVariable("length", f.p2);
    EXPECT_EQ(kinds(m), "I:a D:a+1");
    f.stack().undo();
    EXPECT_EQ(kinds(m), "I:a I:b D:a+1 D:a*b");
    f.stack().redo();
    EXPECT_EQ(kinds(m), "I:a D:a+1");
}

TEST(VariableEditing, ChangesOfNamesAndTransforms)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("w", "length", f.p1);
    m.setData(m.index(0, VariableModel::kLowerBound), QVariant::fromValue(kavro::Real(-5)));
    m.setData(m.index(0, VariableModel::kUpperBound), QVariant::fromValue(kavro::Real(5)));
    m.createVariable("a*b", "length", f.p2);
    ASSERT_EQ(f.stack().count(), 4);

    // A new name for an explicit variable: one rename, bounds and target kept.
    m.changeVariable("W2", "length", f.p1);
    EXPECT_EQ(f.stack().text(4), "Rename explicit parameter");
    EXPECT_EQ(kinds(m), "E:w2 I:a I:b D:a*b");
    const VariableEntryPtr w2 = m.explicitVariable("w2");
    EXPECT_EQ(w2->minimum().value(), -5);
    EXPECT_EQ(w2->maximum().value(), 5);
    EXPECT_EQ(w2->target(), f.p1);

    // A transform a*b becomes a*c: c comes, b (used by nothing else) goes; undo turns it back.
    m.changeVariable("a*c", "length", f.p2);
    EXPECT_EQ(f.stack().count(), 6);
    EXPECT_EQ(f.stack().text(5), "");
    EXPECT_EQ(kinds(m), "E:w2 I:a I:c D:a*c");
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:w2 I:a I:b D:a*b");
    f.stack().redo();

    // An explicit variable given an expression, and a dependent parameter given a new name.
    m.changeVariable("2*a", "length", f.p1);
    EXPECT_EQ(f.stack().text(6), "Delete explicit variable, and create dependent parameter");
    EXPECT_EQ(kinds(m), "I:a I:c D:a*c D:2*a");
    m.changeVariable("v", "length", f.p2);
    EXPECT_EQ(f.stack().text(7), "Delete dependent parameter, and create explicit variable");
    EXPECT_EQ(kinds(m), "E:v I:a D:2*a");
    EXPECT_EQ(m.explicitVariable("v")->target(), f.p2);
    f.stack().undo();
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:w2 I:a I:c D:a*c");

    // A linked radius changes on both sides in one step.
    m.createVariable("r", "output_radius", f.p1);
    m.changeVariable("r2", "output_radius", f.p1);
    EXPECT_EQ(f.stack().text(f.stack().count() - 1), "Deleting variables in two places!");
    EXPECT_EQ(m.bindingsOfObject("p2").value("input_radius"), "r2");
    EXPECT_EQ(m.variableNameOfTarget(f.p1, "output_radius"), "r2");
    EXPECT_FALSE(m.independentVariable("r"));  // nothing names r any more
}

TEST(VariableEditing, RemovalsAsChildrenOfAnotherCommand)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("r", "output_radius", f.p1);
    m.createVariable("2*r", "length", f.p1);
    const int pushed = f.stack().count();
    auto* edit = new QUndoCommand("Delete section");
    m.deleteVariable("output_radius", edit, f.p1);
    EXPECT_EQ(f.stack().count(), pushed);
    EXPECT_EQ(edit->childCount(), 2);  // the linked radius and the variable itself
    EXPECT_EQ(kinds(m), "E:r D:r D:2*r");
    f.stack().push(edit);
    EXPECT_EQ(kinds(m), "I:r D:2*r");
    f.stack().undo();
    EXPECT_EQ(kinds(m), "E:r D:2*r D:r");
}

TEST(VariableEditing, AnUnresolvableLinkIsReportedAndTheAttributeBoundAlone)
{
    using namespace geometry_test;
    VariablesFixture f;
    zoral::link::ClassBasePtr list = make("corrugation_list", "list");
    setItem(list, "length_unit", "mm");
    for (const auto& [a1, a2] : {std::pair{25.0, 30.0}, {30.0, 28.0}, {28.0, 28.0}})
        members::rows9Of(list, "corrugations").push_back({kavro::Real(a1), 0, a2, 0, 1, 1, 1, 1, 1});
    f.project->setHornObject(combined({list, waveguide(28, 10, 2, "w")}));
    gui_test::userMessages().clear();
    f.model().createVariable("q", "corrugations(3,3)", list);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Warning);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "This variable has an insolvable dependency in another section!\nThis must be created manually.");
    EXPECT_EQ(f.stack().count(), 1);
    EXPECT_EQ(f.stack().text(0), "Create explicit variable");
    EXPECT_EQ(kinds(f.model()), "E:q");
}

TEST(VariableEditing, GeometryEditsAskAboutTheVariablesOfWhatTheyRemove)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("r", "output_radius", f.p1);
    m.createVariable("r/2+1", "length", f.p1);
    ASSERT_EQ(f.project->optimisationVariables(), &m);
    // The section reaches its profile: both bindings on p1 are listed, by attribute path.
    EXPECT_EQ(m.variablesReferringTo(f.s1), QStringList({"r/2+1", "r"}));
    EXPECT_TRUE(m.variablesReferringTo(f.s2).contains("r"));  // the linked input radius of p2

    QStringList asked;
    const auto previous = zoral::editing::setGuardQuestionHandler([&](const QString& text) {
        asked << text;
        return true;
    });
    auto* edit = zoral::editing::newCompositeCommand("Delete section");
    EXPECT_TRUE(zoral::editing::guardObject(f.project.get(), edit, f.s1));
    zoral::editing::setGuardQuestionHandler(previous);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], zoral::editing::guardQuestionText() + "\tr/2+1\n\tr\n");
    f.stack().push(edit);
    EXPECT_EQ(m.rowCount(), 0);
    f.stack().undo();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(kinds(m), "E:r D:r D:r/2+1");

    // The whole horn reaches both radii of the junction: each binding goes once, nothing is left.
    auto* all = zoral::editing::newCompositeCommand("Delete horn");
    m.removeVariablesReferringTo(all, f.project->hornObject());
    EXPECT_EQ(all->childCount(), 3);
    f.stack().push(all);
    EXPECT_EQ(m.rowCount(), 0);
    f.stack().undo();
    EXPECT_EQ(m.rowCount(), 3);
}

TEST(VariableEditing, LongUndoRedoWalksGiveBackTheSameVariables)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    std::vector<QString> states{content(m)};
    auto step = [&](auto edit) {
        edit();
        states.push_back(content(m));
    };
    step([&] { m.createVariable("Radius", "output_radius", f.p1); });
    step([&] { m.createVariable("a*b+radius", "length", f.p2); });
    step([&] { m.setData(m.index(1, VariableModel::kInitialValue), QVariant::fromValue(kavro::Real(3))); });
    step([&] { m.changeVariable("a*c", "length", f.p2); });
    step([&] { m.createVariable("C", "input_radius", f.p1); });
    step([&] { m.changeVariable("radius2", "output_radius", f.p1); });
    step([&] { m.deleteVariable("input_radius", f.p1); });
    step([&] { m.changeVariable("c+1", "output_radius", f.p1); });
    step([&] { m.deleteVariable("length", f.p2); });
    ASSERT_EQ(f.stack().count(), static_cast<int>(states.size()) - 1);
    for (int walk = 0; walk < 3; ++walk) {
        SCOPED_TRACE(walk);
        for (int i = f.stack().count(); i > 0; --i) {
            f.stack().undo();
            EXPECT_EQ(content(m), states[static_cast<std::size_t>(i - 1)]) << "undo to " << i - 1;
        }
        for (int i = 1; i <= f.stack().count(); ++i) {
            f.stack().redo();
            EXPECT_EQ(content(m), states[static_cast<std::size_t>(i)]) << "redo of " << i;
        }
    }
}

TEST(VariableEditing, UndoingACellEditAfterRowsMovedChangesTheSameEntry)
{
    VariablesFixture f;
    VariableModel& m = f.model();
    m.createVariable("x", "length", f.p1);
    m.createVariable("y", "length", f.p2);
    const double xMin = m.explicitVariable("x")->minimum().value();
    const double yMin = m.explicitVariable("y")->minimum().value();
    m.setData(m.index(1, VariableModel::kLowerBound), QVariant::fromValue(kavro::Real(-7)));
    EXPECT_EQ(f.stack().text(2), "Changed explicit_variables(2):min");
    m.deleteVariable("length", f.p1);
    f.stack().undo();  // x comes back after y: y is row 1 no longer
    EXPECT_EQ(kinds(m), "E:y E:x");
    f.stack().undo();
    EXPECT_EQ(m.explicitVariable("y")->minimum().value(), yMin);
    EXPECT_EQ(m.explicitVariable("x")->minimum().value(), xMin);
    f.stack().redo();
    EXPECT_EQ(m.explicitVariable("y")->minimum().value(), -7);
    EXPECT_EQ(m.explicitVariable("x")->minimum().value(), xMin);
}
