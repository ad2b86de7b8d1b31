// exterior_commands_test.cpp — the exterior wall and the subreflector attached and taken away
// against the real zoral-analysis: the default wall's shape, the exterior analysis switch of the
// mode-matching analyses, and undo and redo bringing back the very same modules and objects, in the
// GUI's model and in the analysis program.
#include "EditingTexts.h"
#include "ExteriorCommands.h"
#include "HornExteriorLinear.h"
#include "SubreflectorCommands.h"
#include "Subreflectors.h"
#include "exterior_fixture.h"

#include <QSettings>

using namespace zoral::values;

using namespace zoral::editing;

using namespace zoral::link;
using namespace zoral::geometry;

using editing_test::EditingSession;

namespace {

class ExteriorCommands : public EditingSession {
protected:
    // A mode-matching analysis of the horn with the excitation and exterior analysis given.
    zoral::link::ClassBasePtr addAnalysis(const char* excitation, const char* exteriorAnalysis)
    {
        if (!m_frequency) {
            m_frequency = twin("frequency_range", "band");
            members::member(m_frequency, "frequency_range").children[0].unit = kavro::Unit("GHz", 14);
            members::member(m_frequency, "frequency_range").children[1].unit = kavro::Unit("GHz", 16);
            members::member(m_frequency, "frequency_range").children[2].integer.setValue(3);
        }
        const zoral::link::ClassBasePtr a = twin("corrugated_horn_mode_matching", "analysis");
        members::referenceOf(a, "horn") = m_project->hornObject;
        members::referenceOf(a, "frequency") = m_frequency;
        members::member(a, "output_file_name").text = zoral::values::String(QString("a.edi"));
        members::member(a, "coef_file_name").text = zoral::values::String(QString("a.bin"));
        if (excitation)  // none: the analysis program's default, the fundamental mode
            members::member(a, "excitation").item.setCurrent(QString(excitation));
        members::member(a, "exterior_analysis").item.setCurrent(QString(exteriorAnalysis));
        m_project->analyses.push_back(a);
        return a;
    }
    zoral::link::ClassBasePtr m_frequency;
};

// The default wall of an interior 300 mm long whose largest radius is 50 mm: one and a half times
// that radius, from the aperture plane back over the interior.
TEST_F(ExteriorCommands, DefaultExteriorIsAStraightWallAtOneAndAHalfRadii)
{
    makeWaveguideHorn(50, 300);
    CommandCreateRemoveExterior* add = CommandCreateRemoveExterior::createAdd(m_project, m_project->hornModel);
    EXPECT_EQ(add->text(), "Create exterior");
    m_project->stack.push(add);
    const auto exterior = m_project->hornModel->exterior();
    ASSERT_TRUE(exterior);
    const zoral::link::ClassBasePtr object = exterior->object();
    EXPECT_EQ(object->name(), "horn_exterior");
    EXPECT_EQ(members::itemText(object, "coor_order"), "z_rho");
    EXPECT_EQ(members::itemText(object, "snap_to_aperture"), "on");
    EXPECT_EQ(members::itemText(object, "length_unit"), "mm");
    const auto& nodes = members::rows2Of(object, "nodes");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NEAR(nodes[0][0].value(), 0, 1e-12);
    EXPECT_NEAR(nodes[0][1].value(), 75, 1e-12);
    EXPECT_NEAR(nodes[1][0].value(), -300, 1e-12);
    EXPECT_NEAR(nodes[1][1].value(), 75, 1e-12);
    // The analysis program holds the same wall, and the horn refers to it.
    EXPECT_NE(objectBlock("horn").find("horn_exterior    : ref(horn_exterior)"), std::string::npos)
        << objectBlock("horn");
    const auto table = tableOf("horn_exterior", "nodes");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (std::vector<double>{0, 75}));
    EXPECT_EQ(table[1], (std::vector<double>{-300, 75}));

    // Undo takes the wall away in both programs; redo brings back the same module and object.
    m_project->stack.undo();
    EXPECT_FALSE(m_project->hornModel->exterior());
    EXPECT_EQ(objectFile().count("horn_exterior"), 0u);
    EXPECT_EQ(objectBlock("horn").find("ref(horn_exterior)"), std::string::npos);
    m_project->stack.redo();
    EXPECT_EQ(m_project->hornModel->exterior(), exterior);
    EXPECT_EQ(exterior->object(), object);
    EXPECT_EQ(object->name(), "horn_exterior");
    EXPECT_EQ(tableOf("horn_exterior", "nodes").size(), 2u);
}

TEST_F(ExteriorCommands, DefaultExteriorInTheDefaultLengthUnit)
{
    QSettings().setValue("Model/defaultlengthunit", "cm");
    makeWaveguideHorn(50, 300);
    m_project->stack.push(CommandCreateRemoveExterior::createAdd(m_project, m_project->hornModel));
    const zoral::link::ClassBasePtr object = m_project->hornModel->exterior()->object();
    EXPECT_EQ(members::itemText(object, "length_unit"), "cm");
    EXPECT_NEAR(members::rows2Of(object, "nodes")[1][0].value(), -30, 1e-12);
    EXPECT_NEAR(members::rows2Of(object, "nodes")[1][1].value(), 7.5, 1e-12);
}

// Attaching a wall switches the exterior analysis on only for a fundamental-mode excitation;
// taking it away switches it off whatever the excitation.
TEST_F(ExteriorCommands, ExteriorAnalysisFollowsTheWall)
{
    makeWaveguideHorn(10, 50);
    const zoral::link::ClassBasePtr fundamental = addAnalysis(nullptr, "off");
    const zoral::link::ClassBasePtr tracking = addAnalysis("tracking_mode", "exclude_sub_reflector");
    m_project->stack.push(CommandCreateRemoveExterior::createAdd(m_project, m_project->hornModel));
    EXPECT_EQ(members::itemText(fundamental, "exterior_analysis"), "on");
    EXPECT_EQ(members::itemText(tracking, "exterior_analysis"), "exclude_sub_reflector");

    QUndoCommand* remove = CommandCreateRemoveExterior::createRemove(m_project, m_project->hornModel);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), "Delete horn exterior");
    ASSERT_EQ(remove->childCount(), 1);
    EXPECT_EQ(remove->child(0)->text(), "Remove exterior");
    const auto exterior = m_project->hornModel->exterior();
    m_project->stack.push(remove);
    EXPECT_FALSE(m_project->hornModel->exterior());
    EXPECT_EQ(members::itemText(fundamental, "exterior_analysis"), "off");
    EXPECT_EQ(members::itemText(tracking, "exterior_analysis"), "off");
    m_project->stack.undo();  // the removal undone: the very same wall is back
    EXPECT_EQ(m_project->hornModel->exterior(), exterior);
    EXPECT_EQ(objectFile().count("horn_exterior"), 1u);
    // Each analysis gets back the setting it had.
    EXPECT_EQ(members::itemText(fundamental, "exterior_analysis"), "on");
    EXPECT_EQ(members::itemText(tracking, "exterior_analysis"), "exclude_sub_reflector");
    m_project->stack.undo();  // and the creation undone: the fundamental mode's switch is off again
    EXPECT_EQ(members::itemText(fundamental, "exterior_analysis"), "off");
}

// The wall to be drawn: no nodes, its one point at the aperture.
TEST_F(ExteriorCommands, DrawnExteriorStartsAtTheAperture)
{
    makeWaveguideHorn(12, 40);
    CommandCreateRemoveExterior* add = CommandCreateRemoveExterior::createForProject(m_project);
    m_project->stack.push(add);
    const auto exterior = m_project->hornModel->exterior();
    ASSERT_TRUE(exterior);
    EXPECT_EQ(exterior->count(), 1);
    EXPECT_NEAR(exterior->pointPosition(0).y().value(), 0.012, 1e-15);
    EXPECT_TRUE(members::rows2Of(exterior->object(), "nodes").empty());
    // Two appended points, then the whole drawing undone as one step.
    m_project->stack.beginMacro("Create exterior");
    m_project->stack.push(
        exterior->appendPointCommand(kavro::UnnnnPoint(kavro::Unit("m", 0.0), kavro::Unit("m", 0.02))));
    m_project->stack.push(
        exterior->appendPointCommand(kavro::UnnnnPoint(kavro::Unit("m", -0.04), kavro::Unit("m", 0.02))));
    m_project->stack.endMacro();
    m_project->updateAnalysisModule(*m_proxy);
    EXPECT_EQ(tableOf("horn_exterior", "nodes"), (std::vector<std::vector<double>>{{0, 20}, {-40, 20}}));
    m_project->stack.undo();
    EXPECT_EQ(exterior->count(), 1);
}

TEST_F(ExteriorCommands, WithoutHornTheCommandsChangeNothing)
{
    const std::shared_ptr<editing_test::TestProject> empty = m_project;
    CommandCreateRemoveExterior* add = CommandCreateRemoveExterior::createAdd(empty, nullptr);
    EXPECT_FALSE(add->exterior());
    add->redo();
    add->undo();
    delete add;
    EXPECT_FALSE(CommandInsertRemoveSubreflector::createRemove(empty));
    auto* sub = CommandInsertRemoveSubreflector::createAdd(empty);
    EXPECT_FALSE(sub->module());
    sub->redo();
    delete sub;
}

// Add, undo, redo: the same module returns and the horn refers to its object again; remove, undo,
// redo the same way. Without a subreflector there is no removal command at all.
TEST_F(ExteriorCommands, SubreflectorComesBackAsTheSameModule)
{
    makeWaveguideHorn(10, 50);
    EXPECT_FALSE(CommandInsertRemoveSubreflector::createRemove(m_project));
    CommandInsertRemoveSubreflector* add = CommandInsertRemoveSubreflector::createAdd(m_project);
    EXPECT_EQ(add->text(), "Add subreflector");
    m_project->stack.push(add);
    const std::shared_ptr<Subreflector> module = m_project->hornModel->subreflector();
    ASSERT_TRUE(std::dynamic_pointer_cast<SubreflectorLinear>(module));
    const std::string name = module->object()->name();
    EXPECT_EQ(members::referenceOf(m_project->hornObject, "reflector"), module->object());
    EXPECT_NE(objectBlock("horn").find("reflector        : ref(" + name + ")"), std::string::npos)
        << objectBlock("horn");
    EXPECT_EQ(tableOf(name, "nodes").size(), 10u);
    m_project->stack.undo();
    EXPECT_FALSE(m_project->hornModel->subreflector());
    EXPECT_FALSE(members::referenceOf(m_project->hornObject, "reflector"));
    EXPECT_EQ(objectFile().count(name), 0u);
    m_project->stack.redo();
    EXPECT_EQ(m_project->hornModel->subreflector(), module);
    EXPECT_EQ(members::referenceOf(m_project->hornObject, "reflector"), module->object());
    EXPECT_EQ(tableOf(name, "nodes").size(), 10u);

    CommandInsertRemoveSubreflector* remove = CommandInsertRemoveSubreflector::createRemove(m_project);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), "Remove subreflector");
    m_project->stack.push(remove);
    EXPECT_FALSE(m_project->hornModel->subreflector());
    m_project->stack.undo();
    EXPECT_EQ(m_project->hornModel->subreflector(), module);
    m_project->stack.redo();
    EXPECT_FALSE(m_project->hornModel->subreflector());
    EXPECT_EQ(remove->module(), module);
}

// The subreflector to be drawn starts as three placeholders in front of the aperture.
TEST_F(ExteriorCommands, SubreflectorAtTheApertureStartsWithPlaceholders)
{
    makeWaveguideHorn(10, 50);
    m_project->stack.push(CommandInsertRemoveSubreflector::createAddAtAperture(m_project));
    const auto s = std::dynamic_pointer_cast<SubreflectorLinear>(m_project->hornModel->subreflector());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s->isPlaceholder(i));
}

}  // namespace
