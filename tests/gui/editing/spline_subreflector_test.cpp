// spline_subreflector_test.cpp — a section's profile converted to a spline that zoral-analysis fits,
// or to another profile type, with undo restoring the old profile in both programs; the point-count
// dialog; the subreflector import dialog and the tabulated reflector it builds.
#include "GeometryFactory.h"
#include "HornModuleSubreflector.h"
#include "ImportSubreflector.h"
#include "ProfileModules.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "SubreflectorCommands.h"
#include "TError.h"
#include "exterior_fixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextStream>
#include <QToolButton>

using namespace zoral::values;

using namespace zoral::editing;

using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

using editing_test::EditingSession;

namespace {

class SplineConversion : public EditingSession {
protected:
    // A horn of one smooth section on a linear profile 10 -> 20 mm over 60 mm.
    std::shared_ptr<HornModuleProfiled> smoothHorn()
    {
        m_profile = twin("linear_profile", "cone");
        members::unitOf(m_profile, "input_radius") = kavro::Unit("mm", 10);
        members::unitOf(m_profile, "output_radius") = kavro::Unit("mm", 20);
        members::unitOf(m_profile, "length") = kavro::Unit("mm", 60);
        const zoral::link::ClassBasePtr section = twin("smooth_walled_section", "wall");
        members::referenceOf(section, "profile") = m_profile;
        members::unitOf(section, "conductivity") = kavro::Unit("S/m", 5.8e7);
        m_project->hornObject = twin("combined_horn_section", "horn");
        members::member(m_project->hornObject, "horn_sections").references->push_back(section);
        m_project->hornModel = Horn::create(nullptr, m_project->hornObject);
        m_project->updateAnalysisModule(*m_proxy);
        return std::dynamic_pointer_cast<HornModuleProfiled>(m_project->hornModel->moduleAt(0));
    }
    zoral::link::ClassBasePtr m_profile;
};

TEST(SplineCommandText, NamesSplineProfileAndCount)
{
    EXPECT_EQ(CommandConvertToSpline::reshapeCommand("P_0001", "P", 6),
              "command object P_0001 reshape_spline_profile ( fit_to_profile : ref(P), number_of_points : 6)");
}

TEST_F(SplineConversion, SplineFittedByTheAnalysisProgramAndUndoneInBoth)
{
    const auto section = smoothHorn();
    ASSERT_TRUE(section);
    const SectionProfilePtr old = section->profile();
    QUndoCommand* step = CommandConvertToSpline::create(6, m_project, section, old);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text(), "Convert section profile to spline");
    ASSERT_EQ(step->childCount(), 1);
    EXPECT_EQ(step->child(0)->text(), "Convert section profile to spline.");
    m_project->stack.push(step);
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(section->profile());
    ASSERT_TRUE(spline);
    const std::string name = spline->object()->name();
    EXPECT_EQ(name, "cone_0001");  // the old profile's name made unique
    EXPECT_EQ(spline->controlPointCount(), 6);
    // The fitted points follow the cone: a straight line from 10 to 20 mm.
    for (double z : {0.0, 0.012, 0.03, 0.06})
        EXPECT_NEAR(spline->radiusAt(kavro::Unit("m", z)), 0.010 + z / 6, 1e-9) << z;
    EXPECT_EQ(members::referenceOf(section->object(), "profile"), spline->object());
    EXPECT_NE(objectBlock("wall").find("ref(" + name + ")"), std::string::npos) << objectBlock("wall");
    EXPECT_EQ(objectFile().count("cone"), 0u);  // the old profile's twin has gone
    EXPECT_EQ(tableOf(name, "data_points").size(), 6u);

    m_project->stack.undo();
    EXPECT_EQ(section->profile(), old);
    EXPECT_NE(objectBlock("wall").find("ref(cone)"), std::string::npos);
    EXPECT_EQ(objectFile().count(name), 0u);
    EXPECT_EQ(objectFile().count("cone"), 1u);
    m_project->stack.redo();
    EXPECT_EQ(section->profile(), spline);  // the fit is not made again
    EXPECT_EQ(tableOf(name, "data_points").size(), 6u);
}

TEST_F(SplineConversion, ProfileTypeChangeKeepsTheDimensions)
{
    const auto section = smoothHorn();
    const SectionProfilePtr old = section->profile();
    QUndoCommand* step = CommandConvertToSpline::createForSection(m_project, section, old, "polynomial_profile");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text(), "Convert section profile");
    m_project->stack.push(step);
    const SectionProfilePtr fresh = section->profile();
    EXPECT_EQ(fresh->object()->type(), "polynomial_profile");
    EXPECT_NEAR(fresh->inputRadius().value(), 0.010, 1e-15);
    EXPECT_NEAR(fresh->outputRadius().value(), 0.020, 1e-15);
    EXPECT_NEAR(fresh->profileLength().value(), 0.060, 1e-15);
    EXPECT_EQ(objectFile().count(fresh->object()->name()), 1u);
    m_project->stack.undo();
    EXPECT_EQ(section->profile(), old);
    EXPECT_EQ(objectFile().count(fresh->object()->name()), 0u);
    // An unknown type reaches the caller as the factory's error; nothing is pushed.
    EXPECT_THROW(CommandConvertToSpline::createForSection(m_project, section, old, "no_profile"), TError);
    EXPECT_EQ(m_project->stack.count(), 1);
}

// A fit the analysis program refuses (a profile object it does not hold) shows the warning and
// builds no command; the section keeps its profile.
TEST_F(SplineConversion, RefusedFitWarnsAndChangesNothing)
{
    const auto section = smoothHorn();
    const SectionProfilePtr old = section->profile();
    // A profile whose name the analysis program gives to a waveguide: the fit has no profile to
    // fit to.
    const zoral::link::ClassBasePtr namesake = twin("circular_waveguide_section", "stranger");
    const zoral::link::ClassBasePtr stranger = zoral::mirrors::createMirror("linear_profile", "stranger", 2);
    members::unitOf(stranger, "input_radius") = kavro::Unit("mm", 10);
    members::unitOf(stranger, "output_radius") = kavro::Unit("mm", 20);
    members::unitOf(stranger, "length") = kavro::Unit("mm", 60);
    gui_test::userMessages().clear();
    EXPECT_FALSE(CommandConvertToSpline::create(6, m_project, section, GeometryFactory::createProfile(stranger)));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_TRUE(gui_test::userMessages()[0].text.startsWith("Failed for perform operation...\n"))
        << gui_test::userMessages()[0].text.toStdString();
    EXPECT_EQ(section->profile(), old);
    EXPECT_EQ(objectFile().count("stranger_0001"), 0u);
}

TEST(ConvertToSplineDialog, FormAndLimits)
{
    ConvertToSpline dialog;
    EXPECT_EQ(dialog.objectName(), "ConvertToSpline");
    QSpinBox* box = dialog.findChild<QSpinBox*>("spinBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->minimum(), 4);
    EXPECT_EQ(box->maximum(), 99);
    EXPECT_EQ(dialog.pointCount(), 4);
    box->setValue(150);
    EXPECT_EQ(dialog.pointCount(), 99);
    dialog.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.findChild<QPushButton*>("okButton_2")->text(), "C&onvert");
}

TEST(ImportSubreflectorDialog, UnitChoiceAndFileChooser)
{
    QSettings().setValue("Model/defaultlengthunit", "cm");
    {
        ImportSubreflector dialog;
        EXPECT_EQ(dialog.windowTitle(), "Import Subreflector");
        EXPECT_EQ(dialog.unitBox()->currentText(), "cm");
        EXPECT_EQ(dialog.unitBox()->count(), kavro::Unit("m", 0).availableUnits().size());
        EXPECT_GE(dialog.unitBox()->findText("in"), 0);
        EXPECT_EQ(dialog.offsetBox()->minimum(), -9999.99);
        EXPECT_EQ(dialog.offsetBox()->maximum(), 9999.99);
    }
    QSettings().setValue("Model/defaultlengthunit", "furlong");
    QString caption, filter;
    int calls = 0;
    ImportSubreflector dialog(nullptr, [&](QWidget*, const QString& c, const QString&, const QString& f) {
        caption = c;
        filter = f;
        return ++calls == 1 ? QString("/data/dish.rsf") : QString();
    });
    EXPECT_EQ(dialog.unitBox()->currentIndex(), -1);  // no unit of that name
    dialog.findChild<QToolButton*>("toolButtonOpen")->click();
    EXPECT_EQ(dialog.fileNameEdit()->text(), "/data/dish.rsf");
    EXPECT_EQ(caption, "Open File");
    EXPECT_EQ(filter, "Rotationally symmetric surface (*.rsf *.sfc);;(*.*)");
    dialog.selectFile();  // cancelled: the field is emptied
    EXPECT_EQ(dialog.fileNameEdit()->text(), "");
    QSettings().remove("Model/defaultlengthunit");
}

// The imported reflector: its units and offset as chosen, 5 mm thick shown in that unit, attached
// by the import command and taken off again by undo.
TEST_F(SplineConversion, ImportedSubreflectorAsChosen)
{
    smoothHorn();
    const QString file = m_dir.filePath("dish.dat");
    editing_test::writeSurfaceFile(file, "flat", 30, {40, 40, 40});
    ImportSubreflector dialog;
    dialog.fileNameEdit()->setText(file);
    dialog.unitBox()->setCurrentText("mm");
    dialog.offsetBox()->setValue(12.5);
    const std::shared_ptr<HornModuleSubreflector> module = dialog.createSubreflector(m_project);
    ASSERT_TRUE(module);
    const zoral::link::ClassBasePtr o = module->object();
    EXPECT_EQ(o->name(), "horn_reflector");
    EXPECT_EQ(members::itemText(o, "r_unit"), "mm");
    EXPECT_EQ(members::itemText(o, "z_unit"), "mm");
    EXPECT_NEAR(members::unitOf(o, "z_offset").value(), 0.0125, 1e-15);
    EXPECT_EQ(members::unitOf(o, "thickness").unit(), "mm");
    EXPECT_NEAR(members::unitOf(o, "thickness").value(), 0.005, 1e-15);
    m_project->stack.push(CommandInsertRemoveSubreflector::createImport(m_project, module));
    EXPECT_EQ(m_project->stack.command(0)->text(), "Import subreflector");
    EXPECT_EQ(m_project->hornModel->subreflector(), module);
    EXPECT_NE(objectBlock("horn").find("ref(horn_reflector)"), std::string::npos);
    // The flat disc 40 mm out, shifted by 12.5 mm, as zoral-analysis draws it.
    const Outline points = module->outlinePoints();
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(largestRadius(points), 0.030, 1e-6);
    m_project->stack.undo();
    EXPECT_FALSE(m_project->hornModel->subreflector());
    EXPECT_EQ(objectFile().count("horn_reflector"), 0u);
    m_project->stack.redo();
    EXPECT_EQ(objectFile().count("horn_reflector"), 1u);
}

}  // namespace
