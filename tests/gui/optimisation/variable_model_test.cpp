// variable_model_test.cpp — the variable table of a project (offscreen, no analysis program): its
// cells and look-ups, edits as attribute commands, the free-variable filter, and the start value of a
// dependent parameter as the analysis program is asked for it (the scripted fake peer).
#include "HornProject.h"
#include "VariableModel.h"
#include "geometry/geometry_fixtures.h"
#include "gui_test_support.h"
#include "optimisation/variables_fixture.h"

#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "ZoralProxy.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zoral::values;

using namespace zoral::optimisation;

using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

using gui_test::FakeAnalysis;
using gui_test::frame;
using optim_test::VariablesFixture;

namespace {

// Reads one column from top to bottom as texts. A cell with no value gives an empty string, so a
// missing id or transform shows as "" in the expected lists.
QStringList column(const QAbstractItemModel& m, int c, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, c), role).toString();
    return out;
}

// Two explicit variables, one independent variable and three dependent parameters, put straight into
// the table.
struct SixRows : VariablesFixture {
    // The entries go in through addEntry and not through the editing calls, so the undo stack is
    // still empty when a test starts. The order fixes the rows the tests count on: 0 and 1
    // explicit, 2 independent, 3 to 5 dependent. Capitals are mixed on purpose ("Radius" against
    // "2*radius", "b" against "len + B") to exercise the look-ups that ignore case.
    SixRows()
    {
        VariableModel& m = model();
        m.addEntry(explicitEntry("Radius", p1, "output_radius", -1, 50));
        m.addEntry(explicitEntry("len", p1, "length", 0, 500));
        auto b = std::make_shared<VariableEntry>(VariableKind::Independent);
        b->setId("b");
        b->setInitialValue(kavro::Real(2.5));
        m.addEntry(b);
        m.addEntry(dependentEntry("2*radius", p2, "input_radius"));
        m.addEntry(dependentEntry("len + B", p2, "length"));
        m.addEntry(dependentEntry("b", p2, "output_radius"));
    }
};

}  // namespace

// A project starts with no variables object. Look-ups must then answer with invalid indexes, null
// entries or empty containers, while the eight columns are there all the same.
TEST(VariableModel, WithoutVariablesObjectEverythingIsEmpty)
{
    auto project = zoral::app::HornProject::create(nullptr);
    VariableModel& m = *project->variableModel();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 8);
    EXPECT_FALSE(m.indexOfVariable("a", 1).isValid());
    EXPECT_FALSE(m.indexOfTarget("p", "length", 1).isValid());
    EXPECT_FALSE(m.explicitVariable("a"));
    EXPECT_TRUE(m.knownNames().isEmpty());
    EXPECT_TRUE(m.bindingsOfObject("p").isEmpty());
    // Adding an entry does not bring a variables object into being: the entry stays outside the
    // table, and taking it out again is harmless.
    auto e = std::make_shared<VariableEntry>(VariableKind::Independent);
    e->setId("a");
    m.addEntry(e);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(e->inTable());
    m.removeEntry(e);
    EXPECT_EQ(project->optimisationVariables(), nullptr);  // geometry edits ask nothing yet
}

// Reads the fixture through each look-up the table offers. Row numbers run on through the three
// blocks, so row 5 is the third dependent parameter.
TEST(VariableModel, SixRowsInThreeBlocks)
{
    SixRows f;
    VariableModel& m = f.model();
    ASSERT_EQ(m.rowCount(), 6);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Type", "Id", "Transform", "Initial Value", "Lower Bound", "Upper Bound",
                                    "Target Object", "Parameter"}));
    // Sections run from 0 to 7, so 8 is the first one past the end. Vertical headers and roles
    // other than the text give nothing either.
    EXPECT_FALSE(m.headerData(8, Qt::Horizontal).isValid());
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(column(m, VariableModel::kType),
              QStringList({"Explicit", "Explicit", "Independent", "Dependent", "Dependent", "Dependent"}));
    EXPECT_EQ(column(m, VariableModel::kId), QStringList({"radius", "len", "b", "", "", ""}));
    // The stored name keeps its capitals; look-ups ignore case.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::EditRole).toString(), "Radius");
    // The second argument is the column of the index wanted, not a row: the name picks row 0 and
    // the 3 is passed through.
    EXPECT_EQ(m.indexOfVariable("RADIUS", 3), m.index(0, 3));
    EXPECT_EQ(m.indexOfVariable("B", 0).row(), 2);
    EXPECT_EQ(column(m, VariableModel::kTransform), QStringList({"", "", "", "2*radius", "len + b", "b"}));
    EXPECT_EQ(column(m, VariableModel::kTargetObject), QStringList({"p1", "p1", "", "p2", "p2", "p2"}));
    EXPECT_EQ(column(m, VariableModel::kParameter),
              QStringList({"output_radius", "length", "", "input_radius", "length", "output_radius"}));
    // Start values: an explicit variable's is its attribute (20 mm), an independent one's its own.
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), kavro::Real(20).toString());
    // The edit role hands out the kavro::Real itself, where the display role gives its text.
    EXPECT_EQ(m.data(m.index(0, 3), Qt::EditRole).value<kavro::Real>().value(), 20);
    EXPECT_EQ(m.data(m.index(2, 3), Qt::EditRole).value<kavro::Real>().value(), 2.5);
    EXPECT_EQ(m.data(m.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 0);
    EXPECT_EQ(m.data(m.index(1, 5)).toString(), kavro::Real(500).toString());
    // A dependent parameter has no bounds, so the cell is invalid and not zero. The line after it
    // asks for a row one past the last.
    EXPECT_FALSE(m.data(m.index(3, 4)).isValid());
    EXPECT_FALSE(m.data(m.index(6, 0)).isValid());
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::ToolTipRole).isValid());

    // Editable cells: an explicit row's name, start value and bounds, an independent row's start
    // value and bounds, a dependent row's transform.
    const int editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    EXPECT_EQ(int(m.flags(m.index(0, 1))), editable);
    EXPECT_EQ(int(m.flags(m.index(2, 3))), editable);
    EXPECT_EQ(int(m.flags(m.index(4, 2))), editable);
    EXPECT_FALSE(m.flags(m.index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(4, 3)) & Qt::ItemIsEditable);

    // The reference map: each name with the parameters whose transforms use it.
    EXPECT_EQ(m.referenceMap().keys(), QStringList({"b", "len", "radius"}));
    // b counts twice because both "len + B" and "b" use it; the capital in the transform makes no
    // second key.
    EXPECT_EQ(m.referenceMap().value("b").size(), 2);
    EXPECT_TRUE(m.isReferenced("RADIUS"));
    EXPECT_EQ(m.knownNames(), QSet<QString>({"b", "len", "radius"}));
    EXPECT_EQ(m.bindingsOfObject("p2"),
              (QMap<QString, QString>{{"input_radius", "2*radius"}, {"length", "len + b"}, {"output_radius", "b"}}));
    EXPECT_EQ(m.variableNameOfTarget(f.p1, "output_radius"), "radius");
    // This look-up answers for explicit variables alone: the length of p2 is bound by a dependent
    // parameter and gives an empty name, yet it still counts as an optimisation parameter below.
    EXPECT_EQ(m.variableNameOfTarget(f.p2, "length"), "");
    EXPECT_TRUE(m.isOptimisationParameter(f.p2, "length"));
    EXPECT_FALSE(m.isOptimisationParameter(f.p1, "input_radius"));
    EXPECT_EQ(m.dependentParameter(f.p2, "output_radius"), m.entryAt(5));
    // Row 3 is "2*radius", the sole user of radius, so removing that row would leave the name
    // unused.
    EXPECT_EQ(m.namesOnlyReferencedBy(m.entryAt(3)), QSet<QString>({"radius"}));
    EXPECT_TRUE(m.namesOnlyReferencedBy(m.entryAt(5)).isEmpty());  // b is used twice
    // Asking for the dependent parameter of an attribute that has none throws a QString, not a
    // std::exception, so the catch must name that type. ADD_FAILURE is reached if nothing is
    // thrown.
    try {
        m.dependentParameter(f.p1, "output_radius");  // an explicit variable's attribute
        ADD_FAILURE();
    } catch (const QString& e) {
        EXPECT_EQ(e, "Failure!!!");
    }

    // The free variables: rows 0 to 2 with the columns Id, Initial Value, Lower Bound, Upper Bound.
    OpatabModel& free = *f.project->opatabModel();
    ASSERT_EQ(free.rowCount(), 3);
    ASSERT_EQ(free.columnCount(), 4);
    EXPECT_EQ(column(free, 0), QStringList({"radius", "len", "b"}));
    EXPECT_EQ(free.headerData(1, Qt::Horizontal).toString(), "Initial Value");
    EXPECT_EQ(free.headerData(3, Qt::Horizontal).toString(), "Upper Bound");
}

// Follows edits from the cell to the undo command, the changed attribute and the announced row,
// then back by undo.
TEST(VariableModel, CellEditsAreAttributeCommands)
{
    SixRows f;
    VariableModel& m = f.model();
    QUndoStack& stack = *f.project->undoStack();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    // setData returns false even when the edit is taken, so the result says nothing here; the
    // stack and the cell show whether it worked. The command's path counts from 1 within its
    // block: row 1 is explicit_variables(2), row 2 is independent_variables(1) and row 3 is
    // dependent_parameters(1).
    EXPECT_FALSE(m.setData(m.index(1, 4), QVariant::fromValue(kavro::Real(3))));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Changed explicit_variables(2):min");
    EXPECT_EQ(m.data(m.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 3);
    ASSERT_EQ(changed.count(), 1);
    // One edited cell announces its whole row, columns 0 to 7, in a single signal.
    EXPECT_EQ(changed[0][0].toModelIndex(), m.index(1, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), m.index(1, 7));

    EXPECT_FALSE(m.setData(m.index(2, 3), QVariant::fromValue(kavro::Real(7))));
    EXPECT_EQ(stack.text(1), "Changed independent_variables(1):initial_value");

    EXPECT_FALSE(m.setData(m.index(3, 2), QString("4*len")));
    EXPECT_EQ(stack.text(2), "Changed dependent_parameters(1):transform");
    EXPECT_EQ(changed.last()[0].toModelIndex(), m.index(3, 0));
    // The reference map follows the new transform: radius is no longer used, len twice.
    EXPECT_FALSE(m.isReferenced("radius"));
    EXPECT_EQ(m.referenceMap().value("len").size(), 2);

    // An explicit variable's name and start value are not edited here.
    EXPECT_FALSE(m.setData(m.index(0, 1), QString("other")));
    EXPECT_FALSE(m.setData(m.index(0, 3), QVariant::fromValue(kavro::Real(1))));
    EXPECT_FALSE(m.setData(m.index(1, 4), QVariant::fromValue(kavro::Real(1)), Qt::DisplayRole));
    // Refused edits return false just as accepted ones do; the unchanged count of three is what
    // proves they were refused.
    EXPECT_EQ(stack.count(), 3);

    stack.undo();
    EXPECT_EQ(m.data(m.index(3, 2)).toString(), "2*radius");
    EXPECT_TRUE(m.isReferenced("radius"));
    // These two take back the independent start value and then the lower bound, which returns from
    // 3 to the fixture's 0.
    stack.undo();
    stack.undo();
    EXPECT_EQ(m.data(m.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 0);
}

// Here the change arrives as an attribute path, and the model must turn it back into a row:
// dependent_parameters(1) comes after two explicit rows and one independent row, which makes row
// 3.
TEST(VariableModel, AChangedAttributeOfTheVariablesObjectRefreshesItsRow)
{
    SixRows f;
    VariableModel& m = f.model();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.variables()->setValueByPath("dependent_parameters(1):transform",
                                  QVariant::fromValue(zoral::values::String("len*2")));
    m.valueChanged("dependent_parameters(1):transform");
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last()[0].toModelIndex(), m.index(3, 0));
    EXPECT_EQ(changed.last()[1].toModelIndex(), m.index(3, 7));
    EXPECT_FALSE(m.isReferenced("radius"));
    EXPECT_EQ(m.referenceMap().value("len").size(), 2);
    m.valueChanged("independent_variables(1):min");
    EXPECT_EQ(changed.last()[0].toModelIndex(), m.index(2, 0));
    // Counted before the bad paths: one cannot be parsed, the other names a ninth explicit
    // variable where there are two. Neither may raise a signal.
    const int before = changed.count();
    m.valueChanged("not a path(");  // logged, nothing announced
    m.valueChanged("explicit_variables(9):min");
    EXPECT_EQ(changed.count(), before);
}

// An entry reads from the variables object while it is in the table and must carry its values
// along when it leaves, since undo puts the same entry back.
TEST(VariableModel, EntriesKeepTheirValuesOutOfTheTable)
{
    SixRows f;
    VariableModel& m = f.model();
    const VariableEntryPtr len = m.explicitVariable("LEN");
    ASSERT_TRUE(len);
    // Written through the object and not through the entry, so finding 77 after the removal, and
    // not the fixture's 500, shows that the current value was taken along.
    m.variables()->setValueByPath("explicit_variables(2):max", QVariant::fromValue(kavro::Real(77)));
    m.removeEntry(len);
    EXPECT_FALSE(len->inTable());
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(len->maximum().value(), 77);
    EXPECT_FALSE(m.explicitVariable("len"));
    m.removeEntry(len);  // no longer in the table: nothing happens
    EXPECT_EQ(m.rowCount(), 5);
    m.addEntry(len);  // back at the end of its block
    EXPECT_EQ(m.rowCount(), 6);
    // len was already the last explicit variable, so the end of its block is row 1 again, ahead of
    // the independent row.
    EXPECT_EQ(m.entryAt(1), len);
    EXPECT_EQ(m.variables()->valueByPath("explicit_variables(2):max").value<kavro::Real>().value(), 77);
    m.addEntry(len);  // already there
    EXPECT_EQ(m.rowCount(), 6);
}

TEST(VariableModel, DependentStartValueIsAskedOfTheAnalysisProgram)
{
    VariablesFixture f;  // made before the peer: its objects have no twins
    VariableModel& m = f.model();
    // This radius becomes the value of r in the messages checked at the end, so the 1.5 there
    // depends on it.
    geometry_test::setMm(f.p1, "output_radius", 1.5);
    m.addEntry(f.explicitEntry("r", f.p1, "output_radius", -1e99, 1e99));
    m.addEntry(f.dependentEntry("2*r+offset", f.p2, "length"));
    m.addEntry(f.dependentEntry("2*3", f.p2, "input_radius"));
    // An explicit variable's start value is read from its attribute, so it is there before any
    // analysis channel exists.
    ASSERT_EQ(m.data(m.index(0, 3)).toString(), "1.5");

    FakeAnalysis fake;
    // The replies are used up in the order they are scripted, one for each calculation. Blanks
    // around two of them check that the number is still read.
    fake.script("calculate", frame(" 3.5 "));
    fake.script("calculate", frame("6"));
    fake.script("calculate", frame(" 4.25 "));
    zoral::mirrors::installMirrorFactory();
    zoral::link::ZoralProxy::create(fake.channel());
    EXPECT_EQ(m.data(m.index(1, 3)).toDouble(), 3.5);
    EXPECT_EQ(m.data(m.index(2, 3)).toDouble(), 6);
    {
        // While the lock lives, a dependent start value shows as a plain integer 0 and no question
        // is sent. A question here would take the third reply and add a fourth message to the list
        // below.
        VariableModel::EvaluationLock lock(m);
        EXPECT_TRUE(m.evaluationLocked());
        const QVariant shown = m.data(m.index(1, 3));
        EXPECT_EQ(shown.userType(), QMetaType::Int);
        EXPECT_EQ(shown.toInt(), 0);
    }
    EXPECT_FALSE(m.evaluationLocked());
    // The same cell is asked again after the lock and gives 4.25, not the earlier 3.5, so the
    // first answer was not kept.
    EXPECT_EQ(m.data(m.index(1, 3)).toDouble(), 4.25);
    fake.endSession();
    zoral::link::ZoralProxy::destroy();

    std::vector<std::string> calculations;
    // Other messages may pass over the channel, so just the calculations are picked out.
    for (const std::string& message : fake.messages())
        if (message.rfind("calculate", 0) == 0)
            calculations.push_back(message);
    // Each message holds the transform, its names and then their values in the same order: offset
    // has no entry in the table and goes as 0, r goes as 1.5. A transform without names sends
    // "dummy 0" in their place. The double and trailing blanks are part of the comparison.
    EXPECT_EQ(calculations, std::vector<std::string>({"calculate 2*r+offset offset r  0 1.5 ", "calculate 2*3 dummy 0",
                                                      "calculate 2*r+offset offset r  0 1.5 "}));
}
