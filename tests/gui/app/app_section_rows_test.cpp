// app_section_rows_test.cpp — the property editor's rows of the horn's parts, typed into as a person
// types them, in the main window with the example project and the real zoral-analysis: a spline
// section's point rows, the mode converter's limits, the subreflectors' rows, and the question about
// optimisation variables before the exterior or a profile goes. Under Xvfb the spline section's and
// the spline subreflector's rows are kept as pictures.
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MirrorAccess.h"
#include "OptimPropertyModel.h"
#include "ProfileModules.h"
#include "PropertyEditor.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "Subreflectors.h"
#include "TabStates.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zoral;
using namespace zoral::values;
using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::geometry;
using namespace app_test;

namespace {

struct SectionRows : ExampleOpen {
    HornWidgetGL* openSized(ZoralGUI& gui, const QString& project = QString())
    {
        if (project.isEmpty()) {
            open(gui);
        } else {
            gui.openProject(project);
            EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        }
        HornWidgetGL* view = gui.geometry().hornView();
        view->resize(800, 400);
        QResizeEvent resize(QSize(800, 400), QSize());
        QApplication::sendEvent(view, &resize);
        view->zoomExtendsAll();
        settle();
        return view;
    }
    static QPoint pixelOf(HornWidgetGL* view, const QPointF& p)
    {
        return view->window().toPixel(p.x(), p.y()).toPoint();
    }
    // A pixel on the wall of the module at index.
    static QPoint wallOf(HornWidgetGL* view, const Horn& horn, int index)
    {
        const HornModulePtr m = horn.moduleAt(index);
        const Outline wall = m->outlinePoints();
        const QPointF p =
            wall.at(wall.size() / 2) + QPointF(m->absolutePosition().x().value() - m->position().x().value(), 0);
        return pixelOf(view, p);
    }
    static void rightPress(HornWidgetGL* view, QPoint p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    static QAction* contextAction(HornWidgetGL* view, const QString& text)
    {
        for (QAction* a : view->contextActions()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static void closeMenus()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
    }
    // The module's "Convert to spline profile" from its context menu, the dialog answered with n
    // points and Convert.
    static void convertToSpline(ZoralGUI& gui, HornWidgetGL* view, int module, int n)
    {
        const QPoint wall = wallOf(view, *gui.project()->horn(), module);
        sendClick(view, wall);
        rightPress(view, wall);
        QAction* convert = contextAction(view, "Convert to spline profile");
        ASSERT_TRUE(convert);
        closeMenus();
        ModalAnswers answers;
        answers.once<editing::ConvertToSpline>([n](editing::ConvertToSpline& d) {
            d.spinBox()->setValue(n);
            d.findChild<QPushButton*>("okButton_2")->click();
        });
        convert->trigger();
        settle();
    }
    static int rowOf(DataModel* model, const QString& title, const QString& name)
    {
        return app_test::propertyRowOf(model, title, name);
    }
    static QString shown(DataModel* model, int row)
    {
        return model->data(model->index(row, 1), Qt::DisplayRole).toString();
    }
    // Clicks the value cell of the row, types text into the editor it opens and clicks the name
    // cell, which closes the editor and writes what it holds. False when the cell opens no editor.
    static bool typeIntoRow(PropertyEditor* editor, int row, const QString& text)
    {
        QTableView* table = editor->table();
        table->setFocus();
        table->setCurrentIndex(editor->model()->index(row, 0));
        settle();
        table->setCurrentIndex(editor->model()->index(row, 1));
        settle();
        QLineEdit* line = nullptr;
        for (QLineEdit* l : table->viewport()->findChildren<QLineEdit*>())
            if (l->isVisibleTo(table))
                line = l;
        if (!line)
            return false;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        table->setCurrentIndex(editor->model()->index(row, 0));
        settle();
        return true;
    }
    static QString number(double v) { return QLocale().toString(v, 'g', 12); }
    // Index of the module whose mirror object has that name.
    static int moduleNamed(const Horn& horn, const std::string& name)
    {
        for (int i = 0; i < horn.moduleCount(); ++i)
            if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
                return i;
        return -1;
    }
};

const QString kFlare = "Single Depth Section";
const QString kConverter = "Single Depth Horn with Mode Converter";

}  // namespace

// The flare converted to a six-point spline by the real zoral-analysis: the editor lists z(k) and
// r(k) after the section's rows, each labelled with its cell of the table; every edit is one undo
// step with the rules of the points: the first z stays, a z must stay strictly between its
// neighbours, an interior r is written to the point, and the end radii move their joints.
TEST_F(SectionRows, SplineSectionRowsEditThePointsUndoably)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int flare = moduleNamed(*horn, "flare"), converter = moduleNamed(*horn, "converter");
    ASSERT_GE(flare, 0);
    convertToSpline(gui, view, flare, 6);
    const auto section = std::dynamic_pointer_cast<HornModuleProfiled>(horn->moduleAt(flare));
    ASSERT_TRUE(section);
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(section->profile());
    ASSERT_TRUE(spline);
    ASSERT_EQ(spline->controlPointCount(), 6);
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 1);

    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(horn);  // the horn's rows, as after a click on the empty view
    sendClick(view, QPoint(5, 5));
    settle();
    DataModel* model = editor->model();
    ASSERT_EQ(model->object(), horn);
    // The section's rows, the spline's own, then two per point with the labels of the table cells.
    QStringList names, labels;
    const int first = rowOf(model, kFlare, "z(1)");
    ASSERT_GE(first, 0);
    EXPECT_EQ(model->data(model->index(first - 1, 0), Qt::DisplayRole).toString(), "profile_type");
    for (int r = first; r < first + 12; ++r) {
        names << model->data(model->index(r, 0), Qt::DisplayRole).toString();
        labels << model->object()->propertyItems().value(r).label;
    }
    EXPECT_EQ(names, QStringList({"z(1)", "r(1)", "z(2)", "r(2)", "z(3)", "r(3)", "z(4)", "r(4)", "z(5)", "r(5)",
                                  "z(6)", "r(6)"}));
    EXPECT_EQ(labels, QStringList({"data_points(1,1)", "data_points(1,2)", "data_points(2,1)", "data_points(2,2)",
                                   "data_points(3,1)", "data_points(3,2)", "data_points(4,1)", "data_points(4,2)",
                                   "data_points(5,1)", "data_points(5,2)", "data_points(6,1)", "data_points(6,2)"}));
    const QString zUnit = members::itemText(spline->object(), "z_unit");
    const QString rUnit = members::itemText(spline->object(), "rho_unit");
    auto point = [&](int k, int c) { return members::rows2Of(spline->object(), "data_points").at(k - 1)[c].value(); };
    EXPECT_EQ(shown(model, first + 4), members::lengthIn(zUnit, point(3, 0) * members::lengthFactor(zUnit)).toString());
    EXPECT_EQ(shown(model, first + 5), members::lengthIn(rUnit, point(3, 1) * members::lengthFactor(rUnit)).toString());

    // z(1): the section starts where it starts; nothing changes.
    const double z1 = point(1, 0), z2 = point(2, 0), z3 = point(3, 0), z4 = point(4, 0), r3 = point(3, 1);
    ASSERT_TRUE(typeIntoRow(editor, first, number(z1 + 1)));
    EXPECT_EQ(point(1, 0), z1);
    // z(3) on its neighbour's z: dropped, since two points on one z cannot be interpolated.
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kFlare, "z(3)"), number(z2)));
    EXPECT_EQ(point(3, 0), z3);
    // z(3) between its neighbours and r(3): each one step, undone in turn.
    const int steps = stack->count();
    const double zNew = (z3 + z4) / 2, rNew = r3 + 2;
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kFlare, "z(3)"), number(zNew)));
    EXPECT_DOUBLE_EQ(point(3, 0), zNew);
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kFlare, "r(3)"), number(rNew)));
    EXPECT_DOUBLE_EQ(point(3, 1), rNew);
    EXPECT_EQ(stack->count(), steps + 2);
    EXPECT_EQ(stack->text(stack->count() - 1), "Changed flare_profile_0001 r(3)");
    // The wall follows the point: the radius at z(3) is the typed one.
    EXPECT_NEAR(spline->radiusAt(kavro::Unit("m", zNew * members::lengthFactor(zUnit))),
                rNew * members::lengthFactor(rUnit), 1e-12);
    stack->undo();
    EXPECT_DOUBLE_EQ(point(3, 1), r3);
    stack->undo();
    EXPECT_DOUBLE_EQ(point(3, 0), z3);

    // z(6), the last point's z, is the section's length: the horn lays its sections out anew.
    const double z6 = point(6, 0), length = section->length().value();
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kFlare, "z(6)"), number(z6 + 10)));
    EXPECT_NEAR(section->length().value(), length + 10 * members::lengthFactor(zUnit), 1e-12);
    EXPECT_NEAR(horn->moduleAt(flare)->absolutePosition().x().value() + section->length().value(), 0, 1e-12);
    stack->undo();
    EXPECT_NEAR(section->length().value(), length, 1e-12);

    // r(1) is the joint with the mode converter: its output radius follows, and undo puts both back.
    const auto mc = std::dynamic_pointer_cast<HornModuleProfiled>(horn->moduleAt(converter));
    ASSERT_TRUE(mc);
    const double joint = mc->profile()->outputRadius().value();
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kFlare, "r(1)"), number(point(1, 1) + 0.5)));
    EXPECT_NEAR(section->profile()->inputRadius().value(), joint + 0.5 * members::lengthFactor(rUnit), 1e-12);
    EXPECT_NEAR(mc->profile()->outputRadius().value(), joint + 0.5 * members::lengthFactor(rUnit), 1e-12);
    stack->undo();
    EXPECT_NEAR(mc->profile()->outputRadius().value(), joint, 1e-12);
    EXPECT_NEAR(section->profile()->inputRadius().value(), joint, 1e-12);
}

// Under Xvfb: the spline section's point rows as the editor shows them.
TEST_F(SectionRows, ScreenshotOfTheSplineSectionsPointRows)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_section_rows_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = showExample(gui);
    ASSERT_TRUE(view);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    convertToSpline(gui, view, moduleNamed(*horn, "flare"), 6);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(horn);
    settle();
    const int first = rowOf(editor->model(), kFlare, "z(1)");
    ASSERT_GE(first, 0);
    editor->resize(420, 700);
    editor->table()->setColumnWidth(0, 200);
    editor->table()->scrollTo(editor->model()->index(editor->model()->rowCount() - 1, 0));
    settle();
    ASSERT_TRUE(editor->grab().save(QString(SCREENSHOT_DIR) + "/spline_section_point_rows.png"));
}

// The mode converter's rows offer only values that keep r_in <= r_out <= 1000 r_in, M <= N and
// min_ratio <= max_ratio; a typed value outside is not taken, one inside is.
TEST_F(SectionRows, ModeConverterRowsKeepTheirLimits)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int converter = moduleNamed(*horn, "converter");
    ASSERT_GE(converter, 0);
    const auto mc = std::dynamic_pointer_cast<HornModuleSingleDepthModeConverter>(horn->moduleAt(converter));
    ASSERT_TRUE(mc);
    const link::ClassBasePtr section = mc->object();
    PropertyEditor* editor = gui.geometry().propertyEditor();
    DataModel* model = editor->model();
    ASSERT_EQ(model->object(), horn);
    auto offered = [&](const QString& name) {
        const QVariant v = model->data(model->index(rowOf(model, kConverter, name), 1), Qt::EditRole);
        return v.canConvert<kavro::Unit>()
                   ? std::pair{v.value<kavro::Unit>().minimum(), v.value<kavro::Unit>().maximum()}
                   : std::pair{v.value<kavro::Real>().minimum(), v.value<kavro::Real>().maximum()};
    };
    // r_in = 9.5 mm and r_out = 10.5 mm: the input radius between 10.5 um and 10.5 mm, the output
    // radius between 9.5 mm and 9.5 m.
    EXPECT_DOUBLE_EQ(offered("input_radius").first, 0.0105 / 1000);
    EXPECT_DOUBLE_EQ(offered("input_radius").second, 0.0105);
    EXPECT_DOUBLE_EQ(offered("output_radius").first, 0.0095);
    EXPECT_DOUBLE_EQ(offered("output_radius").second, 9.5);
    const kavro::Integer slotCount =
        model->data(model->index(rowOf(model, kConverter, "number_of_slots"), 1), Qt::EditRole).value<kavro::Integer>();
    const kavro::Integer converterSlots =
        model->data(model->index(rowOf(model, kConverter, "number_of_slots_mode_converter"), 1), Qt::EditRole)
            .value<kavro::Integer>();
    EXPECT_EQ(slotCount.minimum(), 6);  // N no lower than M = 6
    EXPECT_EQ(converterSlots.maximum(), 6);

    struct Case {
        const char* row;
        const char* typed;
        const char* attribute;
        double expected;
    };
    const Case cases[] = {
        {"number_of_slots_mode_converter", "8", "number_of_slots_mode_converter", 6},  // M > N: refused
        {"number_of_slots", "4", "number_of_slots", 6},                                // N < M: refused
        {"number_of_slots_mode_converter", "3", "number_of_slots_mode_converter", 3},
        {"number_of_slots", "4", "number_of_slots", 4},
        {"min_ratio", "0.9", "min_ratio", 0.9},
        {"max_ratio", "0.5", "max_ratio", 1},  // below min_ratio: refused
        {"max_ratio", "0.95", "max_ratio", 0.95},
        {"min_ratio", "0.99", "min_ratio", 0.9},  // above max_ratio: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " typed " + c.typed);
        const QString typed = QString(c.typed).replace('.', QLocale().decimalPoint());
        ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kConverter, c.row), typed));
        const link::ClassBasePtr o = section;
        const double now = QString(c.attribute).startsWith("number") ? members::integerOf(o, c.attribute).value()
                                                                     : members::realOf(o, c.attribute).value();
        EXPECT_DOUBLE_EQ(now, c.expected);
    }
    // The input radius typed above the output radius is refused with the row's limits and moves
    // nothing; within, it moves the joint where typed.
    gui_test::userMessages().clear();
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kConverter, "input_radius"), number(11)));
    settle();
    EXPECT_NEAR(mc->inputPoint().y().value(), 0.0095, 1e-12);
    EXPECT_NEAR(mc->outputPoint().y().value(), 0.0105, 1e-12);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text.toStdString(),
              "11 mm is outside the limits: input_radius takes a number from 0.0105 mm to 10.5 mm.");
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, kConverter, "input_radius"), number(10)));
    EXPECT_NEAR(mc->inputPoint().y().value(), 0.010, 1e-12);

    // As a spline, the first and last point radii carry the same limits, in the points' unit.
    // The analysis program holds the counts as typed, although N came below the converter's
    // first count of 6: read back, the converter keeps N = 4 and M = 3.
    gui.proxy()->writeObject(section);
    gui.proxy()->readObject({section});
    EXPECT_EQ(members::integerOf(section, "number_of_slots").value(), 4);
    EXPECT_EQ(members::integerOf(section, "number_of_slots_mode_converter").value(), 3);

    convertToSpline(gui, view, converter, 5);
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(mc->profile());
    ASSERT_TRUE(spline);
    editor->setObject(horn);
    model = editor->model();
    const double f = members::lengthFactor(spline->radiusUnit());
    const double rIn = mc->inputPoint().y().value(), rOut = mc->outputPoint().y().value();
    const kavro::Real r1 =
        model->data(model->index(rowOf(model, kConverter, "r(1)"), 1), Qt::EditRole).value<kavro::Real>();
    const kavro::Real r5 =
        model->data(model->index(rowOf(model, kConverter, "r(5)"), 1), Qt::EditRole).value<kavro::Real>();
    EXPECT_NEAR(r1.minimum(), rOut / f / 1000, 1e-12);
    EXPECT_NEAR(r1.maximum(), rOut / f, 1e-12);
    EXPECT_NEAR(r5.minimum(), rIn / f, 1e-12);
    EXPECT_NEAR(r5.maximum(), 1000 * rIn / f, 1e-9);
    const kavro::Real z1 =
        model->data(model->index(rowOf(model, kConverter, "z(1)"), 1), Qt::EditRole).value<kavro::Real>();
    // The first point is where the section starts: its z is offered at that one value.
    EXPECT_EQ(z1.minimum(), members::rows2Of(spline->object(), "data_points").at(0)[0].value());
    EXPECT_EQ(z1.maximum(), z1.minimum());
}

// A subreflector added by Tools > Add Subreflector: its first and last point offer z no lower than
// 0 and no r at all, so the user cannot take them off the axis; an interior point's r is typed.
TEST_F(SectionRows, SubreflectorEndPointsCannotLeaveTheAxis)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openSized(gui);
    gui.form().action(ActionId::Add_Subreflector)->trigger();
    settle();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const auto reflector = std::dynamic_pointer_cast<SubreflectorLinear>(horn->subreflector());
    ASSERT_TRUE(reflector);
    ASSERT_EQ(reflector->count(), 10);
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(horn);
    DataModel* model = editor->model();
    const auto nodes = [&] { return members::rows2Of(reflector->object(), "nodes"); };
    const auto before = nodes();
    for (const char* end : {"r(1)", "r(10)"}) {
        const int row = rowOf(model, "Subreflector", end);
        ASSERT_GE(row, 0) << end;
        EXPECT_FALSE(model->data(model->index(row, 1), Qt::EditRole).isValid()) << end;
        EXPECT_FALSE(typeIntoRow(editor, row, number(7))) << end;  // no editor opens
        EXPECT_EQ(shown(model, row), kavro::Unit("m", 0).toString()) << end;
    }
    for (const char* end : {"z(1)", "z(10)"}) {
        const int row = rowOf(model, "Subreflector", end);
        EXPECT_EQ(model->data(model->index(row, 1), Qt::EditRole).value<kavro::Real>().minimum(), 0) << end;
        ASSERT_TRUE(typeIntoRow(editor, row, number(-1))) << end;
    }
    EXPECT_EQ(nodes().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(nodes()[i][0].value(), before[i][0].value()) << i;
        EXPECT_EQ(nodes()[i][1].value(), before[i][1].value()) << i;
    }
    // The end point's own marker, picked in the 2D view, keeps to the same rules.
    HornWidgetGL* view = gui.geometry().hornView();
    view->zoomExtendsAll();
    settle();
    const QPointF a = reflector->controlPoint(1).upper->absolutePoint().toPointF();
    const QPointF b = reflector->controlPoint(2).upper->absolutePoint().toPointF();
    sendClick(view, pixelOf(view, (a + b) / 2));
    const MarkerPtr first = reflector->controlPoint(0).upper;
    sendClick(view, pixelOf(view, first->absolutePoint().toPointF()));
    ASSERT_EQ(editor->model()->object(), first);
    DataModel* markerRows = editor->model();
    EXPECT_EQ(markerRows->data(markerRows->index(0, 0), Qt::DisplayRole).toString(), "z(1)");
    EXPECT_EQ(markerRows->data(markerRows->index(0, 1), Qt::EditRole).value<kavro::Real>().minimum(), 0);
    EXPECT_FALSE(markerRows->data(markerRows->index(1, 1), Qt::EditRole).isValid());
    EXPECT_FALSE(typeIntoRow(editor, 1, number(7)));
    EXPECT_EQ(nodes()[0][1].value(), 0);
    editor->setObject(horn);
    model = editor->model();

    // An interior point's r is the user's.
    const int steps = gui.project()->undoStack()->count();
    ASSERT_TRUE(typeIntoRow(editor, rowOf(model, "Subreflector", "r(2)"), number(0.07)));
    EXPECT_DOUBLE_EQ(nodes()[1][1].value(), 0.07);
    EXPECT_EQ(gui.project()->undoStack()->count(), steps + 1);
}

// A project with a spline subreflector: the editor shows its heading, rho (k) and z (k) per node
// with their tool-tips, the node cells as labels (swapped when the nodes are stored z first), and
// its thickness and offset; the rows are shown, not edited.
TEST_F(SectionRows, SplineSubreflectorListsItsNodesThicknessAndOffset)
{
    const QString rho = QString(QChar(0x03c1));
    for (const QString order : {"rho_z", "z_rho"}) {
        SCOPED_TRACE(order.toStdString());
        QTemporaryDir folder;
        ZoralGUI gui(ZORAL_BIN_DIR);
        openSized(gui, exampleWithSplineReflector(folder.path(), order));
        const std::shared_ptr<Horn> horn = gui.project()->horn();
        ASSERT_TRUE(std::dynamic_pointer_cast<SubreflectorSpline>(horn->subreflector()));
        DataModel* model = gui.geometry().propertyEditor()->model();
        int head = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->isHeaderRow(r) &&
                model->data(model->index(r, 0), Qt::DisplayRole).toString() == "Spline Subreflector")
                head = r;
        ASSERT_GE(head, 0);
        ASSERT_TRUE(model->isHeaderRow(head));
        std::vector<std::vector<QString>> rows;
        for (int r = head + 1; r < model->rowCount(); ++r)
            rows.push_back({model->data(model->index(r, 0), Qt::DisplayRole).toString(),
                            model->object()->propertyItems().value(r).label,
                            model->data(model->index(r, 0), Qt::ToolTipRole).toString(), shown(model, r)});
        const bool zFirst = order == "z_rho";
        const QString rLabel = zFirst ? "2" : "1", zLabel = zFirst ? "1" : "2";
        const QString rTip = rho + " coordinate for control point", zTip = "Z coordinate for control point";
        auto mm = [](double v) { return kavro::Unit("mm", v).toString(); };
        const std::vector<std::vector<QString>> expected = {
            {rho + " (1)", "nodes(1," + rLabel + ")", rTip, mm(0)},
            {"z (1)", "nodes(1," + zLabel + ")", zTip, mm(60)},
            {rho + " (2)", "nodes(2," + rLabel + ")", rTip, mm(20)},
            {"z (2)", "nodes(2," + zLabel + ")", zTip, mm(62)},
            {rho + " (3)", "nodes(3," + rLabel + ")", rTip, mm(40)},
            {"z (3)", "nodes(3," + zLabel + ")", zTip, mm(68)},
            {"thickness", "thickness", "Thickness of the subreflector", mm(3)},
            {"offset", "z_offset", "Z position of the subreflector", mm(5)},
        };
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(model->flags(model->index(head + 1, 1)), Qt::ItemIsEnabled);  // shown, not edited
    }
}

// Under Xvfb: the spline subreflector's rows.
TEST_F(SectionRows, ScreenshotOfTheSplineSubreflectorsRows)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_section_rows_screenshot";
    QTemporaryDir folder;
    ZoralGUI gui(ZORAL_BIN_DIR);
    gui.openProject(exampleWithSplineReflector(folder.path(), "rho_z"));
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settle();
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->resize(420, 700);
    editor->table()->setColumnWidth(0, 200);
    editor->table()->scrollTo(editor->model()->index(editor->model()->rowCount() - 1, 0));
    settle();
    ASSERT_TRUE(editor->grab().save(QString(SCREENSHOT_DIR) + "/spline_subreflector_rows.png"));
}

namespace {

// A variable named name on the attribute path of the object owner, made in the Variables tab's
// property table as a person types it, with the module at index selected.
void makeVariable(ZoralGUI& gui, const TObjectPtr& selected, const QString& owner, const QString& path,
                  const QString& name)
{
    emit gui.geometry().hornView()->selectionChanged(TObjectList{selected});
    gui.tabWidget()->setCurrentIndex(kTabVariables);
    settle();
    optimisation::OptimPropertyModel& table = *gui.project()->optimPropertyModel();
    const DataModel& properties = *gui.project()->optimPropertyData();
    int row = -1;
    for (int r = 0; r < table.rowCount(); ++r)
        if (properties.ownerName(properties.index(r, 0)) == owner &&
            properties.propertyName(properties.index(r, 0)) == path)
            row = r;
    ASSERT_GE(row, 0) << path.toStdString();
    ASSERT_TRUE(table.setData(table.index(row, 2), name, Qt::EditRole));
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settle();
}

// Answers the next question box with the button and keeps its text.
void answerQuestion(ModalAnswers& answers, QMessageBox::StandardButton button, QString& text)
{
    answers.once<QMessageBox>([button, &text](QMessageBox& box) {
        text = box.windowTitle() + "|" + box.text();
        box.button(button)->click();
    });
}

}  // namespace

// Remove Exterior with a variable on the exterior: the question lists it; Cancel keeps both, OK
// removes both in one step, and one undo brings the wall back with its variable.
TEST_F(SectionRows, RemovingTheExteriorAsksAboutItsVariables)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn->exterior());
    makeVariable(gui, horn->moduleAt(moduleNamed(*horn, "flare")), "flare_profile", "length", "l");
    // The Variables table offers no rows of the exterior's nodes: the binding a saved optimisation
    // can hold is made through the variable model, as the table makes its own.
    gui.project()->variableModel()->createVariable("wall", "nodes(2,1)", horn->exterior()->object());
    optimisation::VariableModel* variables = gui.project()->variableModel();
    ASSERT_EQ(variables->rowCount(), 2);
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();

    QString asked;
    {
        ModalAnswers answers;
        answerQuestion(answers, QMessageBox::Cancel, asked);
        gui.form().action(ActionId::Remove_exterior)->trigger();
        settle();
    }
    const QString question =
        "ZORAL|This operation will possibly delete the following optimisation variables, "
        "continue? \n\t" +
        gui.project()->optimPropertyModel()->variablesReferringTo(horn->exterior()->object()).join("\n\t") + "\n";
    EXPECT_EQ(asked, question);
    EXPECT_TRUE(horn->exterior());
    EXPECT_EQ(variables->rowCount(), 2);
    EXPECT_EQ(stack->count(), steps);

    asked.clear();
    {
        ModalAnswers answers;
        answerQuestion(answers, QMessageBox::Ok, asked);
        gui.form().action(ActionId::Remove_exterior)->trigger();
        settle();
    }
    EXPECT_EQ(asked, question);
    EXPECT_FALSE(horn->exterior());
    EXPECT_EQ(variables->rowCount(), 1);  // the flare's stays
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->text(steps), "Delete horn exterior");
    stack->undo();
    EXPECT_TRUE(horn->exterior());
    EXPECT_EQ(variables->rowCount(), 2);
    stack->redo();
    EXPECT_FALSE(horn->exterior());
    EXPECT_EQ(variables->rowCount(), 1);
}

// Both roads to a new profile ask about the variables on the old one: Convert to spline profile
// from the context menu, and the Profile Type row typed in the editor. Cancel changes nothing (no
// plain property write behind the question's back); OK exchanges the profile and removes the
// variable in one step, which one undo takes back.
TEST_F(SectionRows, ProfileConversionsAskAboutTheOldProfilesVariables)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int flare = moduleNamed(*horn, "flare");
    const auto section = std::dynamic_pointer_cast<HornModuleProfiled>(horn->moduleAt(flare));
    ASSERT_TRUE(section);
    makeVariable(gui, section, "flare_profile", "length", "l");
    optimisation::VariableModel* variables = gui.project()->variableModel();
    ASSERT_EQ(variables->rowCount(), 1);
    QUndoStack* stack = gui.project()->undoStack();
    const SectionProfilePtr linear = section->profile();

    // The context menu's conversion: the question comes after the point count.
    for (const auto button : {QMessageBox::Cancel, QMessageBox::Ok}) {
        QString asked;
        ModalAnswers answers;
        answerQuestion(answers, button, asked);
        const int steps = stack->count();
        convertToSpline(gui, view, flare, 5);
        EXPECT_TRUE(asked.startsWith("ZORAL|This operation will possibly delete the following optimisation variables"))
            << asked.toStdString();
        if (button == QMessageBox::Cancel) {
            EXPECT_EQ(section->profile(), linear);
            EXPECT_EQ(variables->rowCount(), 1);
            EXPECT_EQ(stack->count(), steps);
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<spline_profileImpl>(section->profile()));
            EXPECT_EQ(variables->rowCount(), 0);
            ASSERT_EQ(stack->count(), steps + 1);
            EXPECT_EQ(stack->text(steps), "Convert section profile to spline");
            stack->undo();
            EXPECT_EQ(section->profile(), linear);
            EXPECT_EQ(variables->rowCount(), 1);
        }
    }

    // The Profile Type row: its editor is a choice of the type names.
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(horn);
    DataModel* model = editor->model();
    const int typeRow = rowOf(model, kFlare, "Profile Type");
    ASSERT_GE(typeRow, 0);
    for (const auto button : {QMessageBox::Cancel, QMessageBox::Ok}) {
        QString asked;
        ModalAnswers answers;
        answerQuestion(answers, button, asked);
        const int steps = stack->count();
        kavro::Item type = model->data(model->index(typeRow, 1), Qt::EditRole).value<kavro::Item>();
        type.setCurrent(QString("exponential_profile"));
        ASSERT_TRUE(model->setData(model->index(typeRow, 1), QVariant::fromValue(type), Qt::EditRole));
        settle();
        EXPECT_TRUE(asked.startsWith("ZORAL|This operation will possibly delete")) << asked.toStdString();
        if (button == QMessageBox::Cancel) {
            EXPECT_EQ(section->profile(), linear);
            EXPECT_EQ(variables->rowCount(), 1);
        } else {
            EXPECT_EQ(section->profile()->object()->type(), "exponential_profile");
            EXPECT_EQ(variables->rowCount(), 0);
            stack->undo();
            EXPECT_EQ(section->profile(), linear);
            EXPECT_EQ(variables->rowCount(), 1);
        }
        (void)steps;
    }
}

// In the Variables tab a spline section's point rows bind their table cells: r(3) becomes a
// variable on "data_points(3,2)" of the spline profile object.
TEST_F(SectionRows, SplinePointRowsBindVariablesToTheirCells)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    HornWidgetGL* view = openSized(gui);
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int flare = moduleNamed(*horn, "flare");
    convertToSpline(gui, view, flare, 6);
    const auto section = std::dynamic_pointer_cast<HornModuleProfiled>(horn->moduleAt(flare));
    ASSERT_TRUE(section && std::dynamic_pointer_cast<spline_profileImpl>(section->profile()));
    const link::ClassBasePtr spline = section->profile()->object();
    makeVariable(gui, section, QString::fromStdString(spline->name()), "data_points(3,2)", "p");
    const auto explicitVariables = gui.project()->variableModel()->entries(optimisation::VariableKind::Explicit);
    ASSERT_EQ(explicitVariables.size(), 1u);
    EXPECT_EQ(explicitVariables.front()->target(), spline);
    EXPECT_EQ(explicitVariables.front()->parameter(), "data_points(3,2)");
}
