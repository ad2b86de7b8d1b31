// goal_commands_test.cpp — the goal commands against the real zoral-analysis (twins made and
// deleted, names on the wire, goals moved in and out of their lists), and the goal table's cells.
#include "GoalCommands.h"
#include "GoalTableModel.h"
#include "TError.h"
#include "ZoralProxy.h"
#include "goals_fixture.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::optimisation;
using goals_test::GoalProject;

namespace {

// Runs the goal commands by calling redo and undo directly or by pushing them on the project's
// undo stack, then compares the mirror objects, the goals list and the objects known to
// zoral-analysis. Order matters: a group is created by redo before it is handed to the commands
// that add it to the list or put goals in it. The table tests fill groups the same way, rebuild
// the model and read its cells, flags and edits. Both suites are aliases of one fixture, which
// supplies project, model, analysis and session.
constexpr const char* kPattern = "optimisation_goals_radiation_pattern";

double real(const GoalRef& goal, const char* member) { return goal.value(member).value<kavro::Real>().value(); }

// Writes straight to the group, past the undo stack, so a command under test meets a value it did
// not set. The path is built from list and row alone, hence the null group. Rows count from 0
// here, while a written-out path such as goals_cross_polar(1):weight counts from 1.
void setGoalValue(GeneratedObject& group, const std::string& list, int row, double value)
{
    group.setValueByPath(GoalRef{nullptr, list, row}.path("goal"), QVariant::fromValue(kavro::Real(value)));
}

}  // namespace

using GoalCommands = GoalProject;

// The first group of a class is named after it, the next gets a counter; undo deletes the twin,
// redo makes it again for the very same mirror object, source and all.
TEST_F(GoalCommands, GroupNamesOnTheWireAndTwinsFollowUndoAndRedo)
{
    GoalCreateGroup first(kPattern, nullptr, analysis);
    EXPECT_EQ(first.objectName(), kPattern);
    first.redo();
    ASSERT_TRUE(first.group());
    EXPECT_TRUE(
        wasSent("command object optimisation_goals_radiation_pattern create "
                "optimisation_goals_radiation_pattern"));
    EXPECT_EQ(first.group()->member("source")->reference, analysis);
    // The name is chosen in the constructor, before any redo: the first group exists by now, so
    // the plain name is taken and _0001 is appended. This second command is not redone; its name
    // is all that is checked.
    GoalCreateGroup second(kPattern, nullptr, analysis);
    EXPECT_EQ(second.objectName(), "optimisation_goals_radiation_pattern_0001");

    // Kept across undo so that the mirror can still be inspected and its identity compared after
    // redo. Commands built from group() hold the same pointer, and a fresh object at redo would
    // leave them with a stale group.
    const GroupPtr object = first.group();
    sent.clear();
    first.undo();
    EXPECT_TRUE(wasSent("command object optimisation_goals_radiation_pattern delete"));
    EXPECT_FALSE(analysisObjects().count(kPattern));
    EXPECT_FALSE(object->member("source")->reference);

    first.redo();
    EXPECT_EQ(first.group(), object);
    EXPECT_TRUE(analysisObjects().count(kPattern));
    EXPECT_EQ(object->member("source")->reference, analysis);
    EXPECT_EQ(session.proxy->findObject(kPattern, 1), object);
}

// Adding runs group first, goal second, and undo goes the reverse way, as a QUndoStack would do
// it. Three passes show that each undo leaves a state from which redo works again.
TEST_F(GoalCommands, AddingGroupAndGoalSurvivesRedoUndoSequences)
{
    GoalCreateGroup create("goals_source_return_loss", nullptr, analysis);
    create.redo();
    GoalAddGroup addGroup(project->optimisationManager(), create.group());
    GoalAddGoal addGoal(nullptr, create.group(), "goal_spec");
    for (int pass = 0; pass < 3; ++pass) {
        addGroup.redo();
        addGoal.redo();
        EXPECT_EQ(goalGroups(), std::vector<std::string>{"goals_source_return_loss"});
        ASSERT_EQ(create.group()->rowCount("goal_spec"), 1);
        if (pass == 0)  // a value set on the new goal travels with it through undo and redo
            setGoalValue(*create.group(), "goal_spec", 0, 42);
        EXPECT_EQ(real(addGoal.goal(), "goal"), 42);
        addGoal.undo();
        addGroup.undo();
        EXPECT_EQ(create.group()->rowCount("goal_spec"), 0);
        EXPECT_TRUE(goalGroups().empty());
    }
}

// Only the attributes it set come back, with the values they had before the latest redo.
TEST_F(GoalCommands, SetPropertiesUndoesWhatTheLatestRedoChanged)
{
    GoalCreateGroup create(kPattern, nullptr, analysis);
    create.redo();
    GoalAddGoal add(nullptr, create.group(), "goals_cross_polar");
    add.redo();
    const GoalRef goal = add.goal();
    GoalSetProperties set(goal.group, {{goal.path("goal"), QVariant::fromValue(kavro::Real(-35))},
                                       {goal.path("theta_max"), QVariant::fromValue(kavro::Real(70))}});
    set.redo();
    EXPECT_EQ(real(goal, "goal"), -35);
    EXPECT_EQ(real(goal, "theta_max"), 70);
    set.undo();
    EXPECT_EQ(real(goal, "goal"), -30);
    EXPECT_EQ(real(goal, "theta_max"), 90);
    // Changed in between: undo restores what the second redo found.
    create.group()->setValueByPath(goal.path("goal"), QVariant::fromValue(kavro::Real(-20)));
    // The old values are recorded anew by each redo: this one finds -20, writes -35, and undo
    // returns -20. A record kept from the first redo would bring back -30.
    set.redo();
    set.undo();
    EXPECT_EQ(real(goal, "goal"), -20);
    EXPECT_EQ(real(goal, "theta_min"), 0);
}

// Removal has to remember both the goal's values and its row. The goals get the values 10, 11 and
// 12, so each row can be told from its neighbours and a goal put back at the end would be noticed.
TEST_F(GoalCommands, RemovedGoalReturnsToItsPlace)
{
    GoalCreateGroup create(kPattern, nullptr, analysis);
    create.redo();
    GroupPtr group = create.group();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(insertGoalAt(*group, "goals_xpd", i, {}));
        setGoalValue(*group, "goals_xpd", i, 10 + i);
    }
    GoalRemoveGoal remove(model, nullptr, {}, GoalRef{group, "goals_xpd", 1});
    EXPECT_EQ(remove.text(), "remove goal");
    for (int pass = 0; pass < 2; ++pass) {
        remove.redo();
        ASSERT_EQ(group->rowCount("goals_xpd"), 2);
        // With row 1 (value 11) gone, the goal from row 2 moves up, so row 1 reads 12.
        EXPECT_EQ(real({group, "goals_xpd", 1}, "goal"), 12);
        remove.undo();
        ASSERT_EQ(group->rowCount("goals_xpd"), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(real({group, "goals_xpd", i}, "goal"), 10 + i);
    }
    // A goal that is not there: nothing at redo, nothing at undo.
    GoalRemoveGoal absent(model, nullptr, {}, GoalRef{group, "goals_ripple", 0});
    // The list goals_ripple is empty, so redo finds nothing to take out; undo must then not insert
    // a goal that redo did not remove.
    absent.redo();
    absent.undo();
    EXPECT_EQ(group->rowCount("goals_ripple"), 0);
    EXPECT_EQ(group->rowCount("goals_xpd"), 3);
}

// The goals page's removal of a group's last goal: one macro that also removes the group; undone,
// the group is back at its place in the goals list with its twin and its goal.
TEST_F(GoalCommands, RemovingLastGoalAndItsGroupUndoesAsOneStep)
{
    QUndoStack& stack = *project->undoStack();
    std::vector<GroupPtr> groups;
    for (const char* type : {kPattern, "goals_source_return_loss", "optimisation_goals_tracking_pattern"}) {
        auto* create = new GoalCreateGroup(type, nullptr, analysis);
        // push calls redo at once and the stack takes ownership, so create->group() is ready for
        // the next two commands and create stays valid as long as the stack keeps it.
        stack.push(create);
        stack.push(new GoalAddGroup(project->optimisationManager(), create->group()));
        stack.push(new GoalAddGoal(nullptr, create->group(), goalLists(type).front()));
        groups.push_back(create->group());
    }
    setGoalValue(*groups[1], "goal_spec", 0, 33);
    // The rebuild brings the table in step with the groups: three groups with one goal each give
    // rows 0 to 2, so row 1 is the goal of groups[1].
    model->rebuild();
    const std::set<std::string> before = analysisObjects();
    // The row is copied before the removals, since the second command still needs its group when
    // the goal is gone from the list.
    const GoalRow row = model->rowAt(model->index(1, 0));
    ASSERT_EQ(row.group, groups[1]);
    stack.beginMacro("remove goal");
    // Inside a macro, push still runs redo straight away, so the emptiness check that follows sees
    // the group without its goal. Undo walks the macro backwards: first the group returns, then
    // the goal goes into it.
    stack.push(new GoalRemoveGoal(model, nullptr, model->index(1, 0), row.goal));
    ASSERT_TRUE(isGoalGroupEmpty(row.group));
    stack.push(new GoalRemoveGroup(model, nullptr, model->index(1, 0), row.group));
    stack.endMacro();
    EXPECT_EQ(goalGroups(), (std::vector<std::string>{kPattern, "optimisation_goals_tracking_pattern"}));
    EXPECT_FALSE(analysisObjects().count("goals_source_return_loss"));
    EXPECT_EQ(stack.undoText(), "remove goal");

    stack.undo();
    EXPECT_EQ(goalGroups(),
              (std::vector<std::string>{kPattern, "goals_source_return_loss", "optimisation_goals_tracking_pattern"}));
    EXPECT_EQ(analysisObjects(), before);
    ASSERT_EQ(groups[1]->rowCount("goal_spec"), 1);
    EXPECT_EQ(real({groups[1], "goal_spec", 0}, "goal"), 33);
    stack.redo();
    EXPECT_EQ(goalGroups().size(), 2u);
}

// The group has a twin but was not put in the goals list. The command must then do nothing in
// either direction; deleting the twin would destroy an object that another command made.
TEST_F(GoalCommands, RemovingGroupOutsideTheGoalsListChangesNothing)
{
    GoalCreateGroup create(kPattern, nullptr, analysis);
    create.redo();
    GoalRemoveGroup remove(model, nullptr, {}, create.group());
    EXPECT_EQ(remove.text(), "remove group");
    sent.clear();
    remove.redo();
    remove.undo();
    EXPECT_TRUE(goalGroups().empty());
    EXPECT_TRUE(analysisObjects().count(kPattern));
    EXPECT_TRUE(sent.empty() || !wasSent("command object optimisation_goals_radiation_pattern delete"));
}

// Each list of the class is filled and emptied in turn, so a list that isGoalGroupEmpty overlooks
// would fail under its own name. The erase also brings the group back to empty for the next round.
TEST_F(GoalCommands, GroupIsEmptyOnlyWithoutGoalsInAnyList)
{
    GoalCreateGroup returnLoss("goals_source_return_loss", nullptr, analysis);
    returnLoss.redo();
    EXPECT_TRUE(isGoalGroupEmpty(returnLoss.group()));
    GoalCreateGroup pattern(kPattern, nullptr, analysis);
    pattern.redo();
    for (const std::string& list : goalLists(kPattern)) {
        ASSERT_TRUE(insertGoalAt(*pattern.group(), list, 0, {})) << list;
        EXPECT_FALSE(isGoalGroupEmpty(pattern.group())) << list;
        ASSERT_TRUE(eraseGoal(*pattern.group(), list, 0)) << list;
        EXPECT_TRUE(isGoalGroupEmpty(pattern.group())) << list;
    }
    // Not a goal group of the set-up: counts as empty; a position beyond the list is refused.
    EXPECT_TRUE(isGoalGroupEmpty(project->optimisationManager()));
    // In an empty list 0 is the one valid position to insert at and there is no row to erase, so
    // inserting at 1 and erasing at 0 must both return false.
    EXPECT_FALSE(insertGoalAt(*pattern.group(), "goals_xpd", 1, {}));
    EXPECT_FALSE(eraseGoal(*pattern.group(), "goals_xpd", 0));
}

// ---- the goal table -------------------------------------------------------------------------------

using GoalTable = GoalProject;

TEST_F(GoalTable, ColumnsRowsAndCellTexts)
{
    EXPECT_EQ(model->columnCount(), 6);
    QStringList headers;
    for (int c = 0; c < 6; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join("|"), "Goal|Details|Analysis|Mode|Frequency|Weight");
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    model->rebuild();
    EXPECT_EQ(model->rowCount(), 0);

    GoalCreateGroup create(kPattern, nullptr, analysis);
    create.redo();
    GoalAddGroup(project->optimisationManager(), create.group()).redo();
    GroupPtr group = create.group();
    // Goals are inserted in the order on-axis, cross-polar, co-polar but shown the other way
    // round: the rows follow an order of the lists that does not depend on when a goal was added.
    insertGoalAt(*group, "goals_on_axis_directivity", 0, {});
    insertGoalAt(*group, "goals_cross_polar", 0, {});
    insertGoalAt(*group, "co_polar_template", 0, {});
    group->setValueByPath("goals_cross_polar(1):weight", QVariant::fromValue(kavro::Real(2.5)));
    model->rebuild();
    ASSERT_EQ(model->rowCount(), 3);
    auto cell = [&](int r, int c) { return model->data(model->index(r, c)).toString().toStdString(); };
    EXPECT_EQ(cell(0, 0), "co-polar template");
    EXPECT_EQ(cell(1, 0), "Maximum cx-Polar Level");
    EXPECT_EQ(cell(2, 0), "On-Axis Directivity");
    EXPECT_EQ(cell(1, 1), "Theta_min: 0.0, Theta_max: 90.0, Goal: -30.0, Action: minimise");
    EXPECT_EQ(cell(1, 2), "horn1");
    EXPECT_EQ(cell(1, 3), "Fundamental mode: linear_x");
    EXPECT_EQ(cell(1, 4), "[14.0 GHz: 16.0 GHz; 3]");
    EXPECT_EQ(cell(1, 5), "2.5");
    // The titles the table shows, each column's, and none beyond them or for other requests.
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles.join("|").toStdString(), "Goal|Details|Analysis|Mode|Frequency|Weight");
    EXPECT_FALSE(model->headerData(6, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model->data(model->index(1, 5), Qt::EditRole).userType(), qMetaTypeId<kavro::Real>());
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->data(model->index(3, 0)).isValid());
    // goalIndex counts within the goal's own list, not down the table: the third row is the first
    // goal of its list, hence 0. A row outside the table gives groupIndex -1.
    EXPECT_EQ(model->rowAt(model->index(2, 0)).goalIndex, 0);
    EXPECT_EQ(model->rowAt(model->index(2, 0)).groupIndex, 0);
    EXPECT_EQ(model->rowAt(model->index(7, 0)).groupIndex, -1);

    // The pass-through proxy answers the same.
    GoalProxyModel proxy;
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_FALSE(proxy.data(proxy.index(0, 0)).isValid());
    proxy.setSourceModel(model);
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.data(proxy.index(1, 1)).toString().toStdString(), cell(1, 1));
    EXPECT_EQ(proxy.headerData(5, Qt::Horizontal).toString(), "Weight");
}

// The text functions are called directly, with the analysis changed between calls, so each case
// can be set up without a table: no analysis, tracking mode, a frequency list, a reference to
// something else and none at all.
TEST_F(GoalTable, ModeTextsAndFrequencyObjects)
{
    EXPECT_EQ(GoalTableModel::modeText(nullptr), "Undefined mode");
    analysis->setValueByPath("excitation", [] {
        kavro::Item item;
        item.setItems({"fundamental_mode", "tracking_mode"});
        item.setCurrent(QString("tracking_mode"));
        return QVariant::fromValue(item);
    }());
    EXPECT_EQ(GoalTableModel::modeText(analysis).toStdString(), "Tracking mode: TE01, rotation: 0.0");

    // A list of frequencies, and an object that is no frequency at all.
    auto& horn1 = dynamic_cast<GeneratedObject&>(*analysis);
    auto list = std::dynamic_pointer_cast<GeneratedObject>(session.proxy->createMirrorObject("frequency", "f_list"));
    ASSERT_TRUE(list);
    list->member("frequency_list")->units->assign({kavro::Unit("GHz", 12), kavro::Unit("GHz", 13.5)});
    horn1.member("frequency")->reference = list;
    EXPECT_EQ(GoalTableModel::frequencyText(analysis).toString().toStdString(), "[12.0 GHz, 13.5 GHz]");
    horn1.member("frequency")->reference = project->hornObject();
    EXPECT_EQ(GoalTableModel::frequencyText(analysis).toString().toStdString(), "Unspecified object: horn");
    horn1.member("frequency")->reference = nullptr;
    EXPECT_FALSE(GoalTableModel::frequencyText(analysis).isValid());

    // A group on another object than a horn analysis still lists its goals, without analysis.
    GoalCreateGroup create("goals_source_return_loss", nullptr, project->hornObject());
    create.redo();
    GoalAddGroup(project->optimisationManager(), create.group()).redo();
    insertGoalAt(*create.group(), "goal_spec", 0, {});
    model->rebuild();
    ASSERT_EQ(model->rowCount(), 1);
    // The group's source is the horn, not an analysis: name and frequency stay blank, while the
    // mode column still says Undefined mode, the text modeText gives for null.
    EXPECT_FALSE(model->data(model->index(0, 2)).isValid());
    EXPECT_EQ(model->data(model->index(0, 3)).toString(), "Undefined mode");
    EXPECT_FALSE(model->data(model->index(0, 4)).isValid());
    EXPECT_EQ(model->data(model->index(0, 1)).toString().toStdString(), "Goal: 30.0, Action: maximise");
}

// Only the weight is edited in the table, as one undo step; other cells and roles refuse.
TEST_F(GoalTable, WeightEditIsOneUndoStep)
{
    GoalCreateGroup create("goals_source_return_loss", nullptr, analysis);
    create.redo();
    GoalAddGroup(project->optimisationManager(), create.group()).redo();
    insertGoalAt(*create.group(), "goal_spec", 0, {});
    model->rebuild();
    const QModelIndex weight = model->index(0, 5);
    // 35 is 32 + 2 + 1 in Qt's item flags: enabled, editable and selectable, with no drag, drop or
    // check flag.
    EXPECT_EQ(int(model->flags(weight)), 35);
    EXPECT_EQ(model->flags(model->index(0, 1)) & Qt::ItemIsEditable, 0);
    const QVariant two = QVariant::fromValue(kavro::Real(2));
    EXPECT_FALSE(model->setData(model->index(0, 1), two));
    EXPECT_FALSE(model->setData(weight, two, Qt::DisplayRole));
    // A refused edit must not leave an empty step on the stack, or the user's next undo would seem
    // to do nothing.
    EXPECT_EQ(project->undoStack()->count(), 0);
    EXPECT_TRUE(model->setData(weight, two));
    EXPECT_EQ(project->undoStack()->undoText(), "Set weight for individual goal");
    EXPECT_EQ(real({create.group(), "goal_spec", 0}, "weight"), 2);
    project->undoStack()->undo();
    EXPECT_EQ(real({create.group(), "goal_spec", 0}, "weight"), 0);
    EXPECT_FALSE(model->setData(model->index(4, 5), two));
}

// A goal's value is held as it is given, also where zoral-analysis does not take it: writing the
// goals then brings zoral-analysis's own refusal, naming the value's bound, and the object file
// never holds a value the GUI changed on its way (no 180 for a 200).
TEST_F(GoalCommands, AGoalValueZoralAnalysisDoesNotTakeIsPassedOnAndRefusedThere)
{
    struct Row {
        const char* list;
        const char* member;
        double given;
        const char* refusal;
    };
    // Each value breaks one bound: 200 and 181 lie above 180, -3 below 0.
    const Row rows[] = {
        {"goals_cross_polar", "theta_max", 200, "Theta-max must be less than or equal to 180 degrees."},
        {"goals_xpd", "theta_min", -3, "Theta-min must be larger than or equal to zero."},
        {"goals_ripple", "theta", 181, "Theta must be less than or equal to 180 degrees."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.list) + ":" + row.member);
        GoalCreateGroup create(kPattern, nullptr, analysis);
        create.redo();
        GoalAddGoal add(nullptr, create.group(), row.list);
        add.redo();
        const GoalRef goal = add.goal();
        GoalSetProperties set(goal.group, {{goal.path(row.member), QVariant::fromValue(kavro::Real(row.given))}});
        set.redo();
        EXPECT_EQ(real(goal, row.member), row.given);
        gui_test::userMessages().clear();
        std::string refused;
        try {
            // Scoped to the try block, so it is in force for this one write; a refusal that
            // arrives as a TError is caught below.
            const link::ZoralProxy::FailedWritesThrown thrown(*session.proxy);
            session.proxy->writeObjects({goal.group});
        } catch (const TError& e) {
            refused = e.message.toStdString();
        }
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            refused += m.text.toStdString();
        EXPECT_EQ(refused, std::string("Error when writing objects to analysis module\nzoral-analysis refuses the ") +
                               row.list + " of " + kPattern + " (" + kPattern + "):\nERROR: " + row.refusal +
                               "  ERROR: Not able to execute message.  ERROR: Not able to execute message.  "
                               "ERROR: Could not send message  ");
        EXPECT_EQ(real(goal, row.member), row.given);
        // Undone in reverse order. Undoing create frees the name, so the next row's group is again
        // called plain kPattern, as the expected text requires, and not given a counter.
        set.undo();
        add.undo();
        create.undo();
    }
}
