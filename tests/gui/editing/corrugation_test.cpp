// corrugation_test.cpp — a section of the example horn converted to a corrugation list under the
// real zoral-analysis (mesh rows, unit, conductivity, twins, undo and redo), the checked reading of
// the mesh reply, and the two table editors of a list with their models, command and buttons.
#include "CorrugationListConversion.h"
#include "CorrugationListTables.h"
#include "EditingDialogs.h"
#include "KavroDelegate.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "ZoralProxy.h"
#include "editing_session.h"
#include "geometry/geometry_fixtures.h"
#include "horn_mesh.h"

#include <QDir>
#include <QSettings>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;

using namespace editing_test;
using namespace zoral::geometry;

using namespace zoral::editing;

namespace {

// Checks the conversion of a horn section to a corrugation list and the table editors working on
// such a list. Scripted byte replies feed the mesh reader directly or travel through a fake
// channel, while the fixture tests run the same conversion against a live zoral-analysis and
// compare mesh, outline and object file after push, undo and redo. The table tests need no
// analysis program: they edit a detached list of four rows through the item models and watch the
// undo stack. The default length unit in QSettings is shared state that steers each conversion, so
// tests that set it remove it again.
std::vector<char> meshReply(double count, int modules)
{
    // Layout of a reply: one double for the count, then ten doubles (80 bytes) per module, so
    // three modules take 8 + 240 = 248 bytes. The count is passed apart from the number of modules
    // written, which lets a case announce more than it sends.
    std::vector<char> bytes(8 + 80 * static_cast<std::size_t>(modules));
    std::memcpy(bytes.data(), &count, 8);
    for (int i = 0; i < modules; ++i)
        for (int k = 0; k < 10; ++k) {
            // Each value tells its own place: module 2, entry 0 holds 10 * 2 + 0 + 1 = 21, so a
            // shifted or swapped read shows up as a wrong number.
            const double v = 10 * i + k + 1;
            std::memcpy(bytes.data() + 8 + 80 * i + 8 * k, &v, 8);
        }
    bytes.push_back('\0');  // as the channel hands replies over
    return bytes;
}

// Each case pairs a reply with the expected result and number of modules. A count that is zero,
// negative or not a number is a valid empty mesh; a count larger than the bytes can back is an
// error.
TEST(MeshReply, RowsAreReadOnlyWhenTheReplyHoldsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<char> reply;
        bool ok;
        std::size_t modules;
    } cases[] = {
        {"three modules in 8 + 240 bytes", meshReply(3, 3), true, 3},
        {"a fraction of a count is cut", meshReply(2.9, 2), true, 2},
        {"one byte short",
         [] {
             auto r = meshReply(3, 3);
             // The element before the last is the final data byte. Erasing it keeps the
             // terminating zero, so 247 bytes of data remain where three modules need 248.
             r.erase(r.end() - 2);
             return r;
         }(),
         false, 0},
        {"more modules announced than sent", meshReply(4, 3), false, 0},
        {"a count far beyond the reply", meshReply(1e300, 1), false, 0},
        {"no module", meshReply(0, 0), true, 0},
        {"a negative count", meshReply(-5, 0), true, 0},
        {"a count that is no number", meshReply(nan, 0), true, 0},
        {"fewer than 8 bytes", std::vector<char>{'o', 'k', '\0'}, false, 0},
        {"no reply at all", std::vector<char>{}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeshModule> modules;
        QString error;
        EXPECT_EQ(parseMeshReply(c.reply, modules, &error), c.ok);
        // A refused reply leaves no modules behind, not even the complete ones that came before
        // the cut.
        EXPECT_EQ(modules.size(), c.modules);
        // The error text is filled exactly when the reading fails, so a caller can show it without
        // a further test.
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    }
    std::vector<MeshModule> modules;
    // The error pointer may be null, at least for a reply that can be read.
    ASSERT_TRUE(parseMeshReply(meshReply(3, 3), modules, nullptr));
    EXPECT_EQ(modules[2][0], 21);
    EXPECT_EQ(modules[2][9], 30);
}

// Gives each test its own analysis session with the example horn loaded and centimetres as the
// default unit. The unit differs from the metres of the reference mesh on purpose of the checks: a
// missing conversion would show as a factor of 100.
class ConvertExample : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.openExample());
        QSettings().setValue("Model/defaultlengthunit", "cm");
    }
    // QSettings outlives the test object, so the unit has to be removed here or later tests would
    // convert with it. Google Test runs TearDown even after a fatal failure in SetUp.
    void TearDown() override { QSettings().remove("Model/defaultlengthunit"); }
    bool exists(const char* name) { return zoral::link::ZoralProxy::instance()->objectExists(name); }
    zoral::link::ZoralProxy& proxy() { return *zoral::link::ZoralProxy::instance(); }
    bool sameObjects(const editing_test::ObjectFile& a, const editing_test::ObjectFile& b)
    {
        return editing_test::differingObjects(a, b).empty();
    }
    editing_test::EditingSession session;
};

// Follows one command through push, undo and redo. After each move it checks the horn in the GUI,
// the objects in the analysis program and the object file, since any of the three could lag behind
// the others.
TEST_F(ConvertExample, FlareBecomesItsMeshAndComesBack)
{
    editing_test::TestProject& project = *session.project;
    // Taken before the command exists, so the comparison after undo also covers whatever creating
    // the command did in the analysis program.
    const editing_test::ObjectFile original = session.objectFile();
    const std::shared_ptr<Horn> horn = project.hornTree;
    const HornModulePtr flare = horn->moduleAt(horn->moduleCount() - 1);
    ASSERT_EQ(flare->object()->name(), "flare");
    const int index = horn->indexOf(flare);
    // The solver's own mesh of the section, in metres, is what the rows must hold (in cm).
    const std::vector<gui_test::MeshModule> reference = gui_test::hornMesh(*session.channel(), "flare");
    // Guards against an empty or tiny reference, with which the row comparison below would prove
    // little.
    ASSERT_GT(reference.size(), 30u);

    // Creating the command fetches the mesh but does not change the horn; the change comes with
    // the push, which runs redo and hands the command to the stack.
    QUndoCommand* command = CommandConvertToMesh::create(project, flare, proxy());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "Convert section to corrugation list");
    ASSERT_EQ(command->childCount(), 1);
    EXPECT_EQ(command->child(0)->text(), "Convert section to corrugation list.");
    project.stack.push(command);

    const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(horn->moduleAt(index));
    ASSERT_TRUE(list);
    const zoral::link::ClassBasePtr object = list->object();
    EXPECT_EQ(object->name(), "flaremesh");
    EXPECT_EQ(members::itemText(object, "length_unit"), "cm");
    // Must stop the test on a difference, because the loop below indexes the rows by the size of
    // the reference.
    ASSERT_EQ(static_cast<std::size_t>(list->rowCount()), reference.size());
    const auto& rows = members::rows9Of(object, "corrugations");
    // Columns 0 to 5 are lengths in cm and are scaled by 0.01 to the metres of the reference;
    // columns 6 to 8 have no unit and are compared as they stand. A radius of 2.5 in the list thus
    // has to match 0.025 in the mesh.
    for (std::size_t i = 0; i < reference.size(); ++i)
        for (std::size_t k = 0; k < 9; ++k)
            ASSERT_NEAR(rows[i][k].value() * (k < 6 ? 0.01 : 1.0), reference[i][k], 1e-15) << i << "," << k;
    // The tenth value of a mesh module has no column in the list. The list has one conductivity
    // for all its rows, taken from the last module.
    EXPECT_DOUBLE_EQ(members::unitOf(object, "conductivity").value(), reference.back()[9]);
    // The analysis program holds the list in the horn and no longer the section and its profile:
    // its mesh is the outline before anything else is sent.
    EXPECT_TRUE(exists("flaremesh"));
    EXPECT_FALSE(exists("flare"));
    EXPECT_FALSE(exists("flare_profile"));
    session.expectMeshIsOutline();
    const editing_test::ObjectFile converted = session.objectFile();

    project.stack.undo();
    // Undo brings back the very module that was replaced, so pointers held by older commands on a
    // stack stay valid.
    EXPECT_EQ(horn->moduleAt(index), flare);
    EXPECT_TRUE(exists("flare"));
    EXPECT_TRUE(exists("flare_profile"));
    EXPECT_FALSE(exists("flaremesh"));
    session.expectMeshIsOutline();
    // Objects are compared by name and text, not by their place in the file: those created again
    // by the undo may stand at its end.
    EXPECT_TRUE(sameObjects(session.objectFile(), original));

    project.stack.redo();
    EXPECT_EQ(horn->moduleAt(index), list);  // the same list and module, not a copy
    EXPECT_EQ(list->object(), object);
    session.expectMeshIsOutline();
    EXPECT_TRUE(sameObjects(session.objectFile(), converted));
}

// A refusal has to surface before any command exists: create returns null after telling the user,
// and horn, analysis program and undo stack stay as they were.
TEST_F(ConvertExample, FailedMeshRequestBuildsNoCommand)
{
    const std::shared_ptr<Horn> horn = session.project->hornTree;
    const HornModulePtr flare = horn->moduleAt(horn->moduleCount() - 1);
    // The analysis program refuses a unit it does not know: the user is told, nothing changes.
    QSettings().setValue("Model/defaultlengthunit", "furlong");
    // The message list is shared between tests, so it is emptied to make the count below belong to
    // this one call.
    gui_test::userMessages().clear();
    EXPECT_EQ(CommandConvertToMesh::create(*session.project, flare, proxy()), nullptr);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_FALSE(gui_test::userMessages()[0].text.isEmpty());
    EXPECT_EQ(horn->moduleAt(horn->moduleCount() - 1), flare);
    EXPECT_FALSE(exists("flaremesh"));
    EXPECT_EQ(session.project->stack.count(), 0);
}

// ---- the table editors, on a detached list of four rows ----------------------------------------------

// A project over a horn of detached objects (no twins), with its own history.
std::shared_ptr<editing_test::TestProject> detachedProject(const zoral::link::ClassBasePtr& combined)
{
    auto project = std::make_shared<editing_test::TestProject>();
    project->hornTree = Horn::create(nullptr, combined);
    return project;
}

// Builds rows whose radii join: a2 of row i is 11 + i, which is a1 of row i + 1. All lengths are
// in mm and the last three values are 1, the smallest the list takes.
zoral::link::ClassBasePtr fourRowList()
{
    zoral::link::ClassBasePtr list = geometry_test::make("corrugation_list", "cl");
    members::member(list, "length_unit").item.setCurrent(QString("mm"));
    for (int i = 0; i < 4; ++i) {
        CorrugationRowVector::appendDefault(list);
        // The row is looked up again after each append, because a growing vector may move its
        // elements and leave an older reference dangling.
        auto& row = members::rows9Of(list, "corrugations").back();
        const double values[] = {10.0 + i, 0, 11.0 + i, 0, 2, 2, 1, 1, 1};
        for (int k = 0; k < 9; ++k)
            row[static_cast<std::size_t>(k)].setValue(values[k]);
    }
    return list;
}

// The table editors' project: a horn of one list of four rows.
struct TableProject {
    TableProject()
        : project(detachedProject(geometry_test::combined({fourRowList()}))),
          module(std::dynamic_pointer_cast<HornModuleCorrugationList>(project->hornTree->moduleAt(0)))
    {
    }
    // Has to be declared before module: members are initialised in this order, and module is
    // looked up in the horn of project. The cast gives null for a module of another kind.
    std::shared_ptr<editing_test::TestProject> project;
    std::shared_ptr<HornModuleCorrugationList> module;
    QUndoStack& stack() { return project->stack; }
    std::shared_ptr<Horn> horn() const { return project->hornTree; }
};

// The exact request and the list made of a scripted reply: three modules in cm, then a reply one
// byte shorter than its count says.
TEST(ConvertScripted, RequestTextAndRowsOfTheReply)
{
    // The two sections meet at 20, the end of the first profile and the start of the second. Each
    // gets its own scripted reply, a complete one for s1 and a cut one for s2.
    const zoral::link::ClassBasePtr s1 = geometry_test::section(
        "single_depth_corrugated_section", geometry_test::profile("linear_profile", 10, 20, 50), 2, "s1");
    const zoral::link::ClassBasePtr s2 = geometry_test::section(
        "single_depth_corrugated_section", geometry_test::profile("linear_profile", 20, 30, 50), 2, "s2");
    const auto shared = detachedProject(geometry_test::combined({s1, s2}));
    editing_test::TestProject& project = *shared;
    std::vector<char> three = meshReply(3, 3), shortReply = meshReply(3, 3);
    // The scripted data goes out without the terminating zero. The short reply loses that zero and
    // one data byte more: 249 - 2 = 247 bytes.
    three.pop_back();
    shortReply.resize(shortReply.size() - 2);
    gui_test::FakeAnalysis fake;
    // The request is matched by its text, so the unit in it must be the one set in QSettings when
    // the command is created: cm for s1, mm for s2.
    fake.script("command object s1 get_horn_section_mesh ( unit:cm )",
                gui_test::frame(std::string(three.begin(), three.end())));
    fake.script("command object s2 get_horn_section_mesh ( unit:mm )",
                gui_test::frame(std::string(shortReply.begin(), shortReply.end())));
    zoral::mirrors::installMirrorFactory();
    zoral::link::ZoralProxy::create(fake.channel());
    {
        zoral::link::ZoralProxy& proxy = *zoral::link::ZoralProxy::instance();
        QSettings().setValue("Model/defaultlengthunit", "cm");
        const HornModulePtr first = project.hornTree->moduleAt(0);
        QUndoCommand* command = CommandConvertToMesh::create(project, first, proxy);
        ASSERT_TRUE(command);
        project.stack.push(command);
        const auto list = std::dynamic_pointer_cast<HornModuleCorrugationList>(project.hornTree->moduleAt(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->object()->name(), "s1mesh");
        EXPECT_EQ(members::itemText(list->object(), "length_unit"), "cm");
        const auto& rows = members::rows9Of(list->object(), "corrugations");
        ASSERT_EQ(rows.size(), 3u);
        // The values arrive unscaled, because the reply is already in the unit that was requested
        // and that the list is given. Row 1, column 4 is 10 + 4 + 1 = 15.
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 9; ++k)
                EXPECT_EQ(rows[i][k].value(), 10.0 * i + k + 1);
        // The conductivity is the tenth value of the last module, 10 * 2 + 9 + 1 = 30.
        EXPECT_EQ(members::unitOf(list->object(), "conductivity").value(), 30.0);
        project.stack.undo();
        EXPECT_EQ(project.hornTree->moduleAt(0), first);

        QSettings().setValue("Model/defaultlengthunit", "mm");
        gui_test::userMessages().clear();
        const HornModulePtr second = project.hornTree->moduleAt(project.hornTree->moduleCount() - 1);
        EXPECT_EQ(CommandConvertToMesh::create(project, second, proxy), nullptr);
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        // Past the count, 247 - 8 = 239 bytes are left, and 239 / 80 gives two whole modules.
        EXPECT_EQ(gui_test::userMessages()[0].text,
                  "The mesh reply announces 3 modules but holds 247 bytes, room for 2.");
        QSettings().remove("Model/defaultlengthunit");
        // Deletes the command, and with it the objects only the command still holds, while the
        // proxy exists to deal with their twins.
        project.stack.clear();
    }
    zoral::link::ZoralProxy::destroy();
    // The session is ended before the messages are read, so that the counts below cover the whole
    // exchange.
    fake.endSession();
    const std::vector<std::string> sent = fake.messages();
    // One request per conversion: the mesh is asked for when the command is created, and neither
    // push nor undo asks again.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command object s1 get_horn_section_mesh ( unit:cm )"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command object s2 get_horn_section_mesh ( unit:mm )"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command object s1mesh create corrugation_list"), 1);
    // The refused conversion must not leave a trace: no message ever names the list that would
    // have replaced s2.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& m) { return m.find("s2mesh") != std::string::npos; }),
              0);
}

// Drives the model as a view would, through data and setData with their roles. The model is given
// only the module, yet its edits land on the undo stack of the project around it.
TEST(CorrugationTable, NineTitledColumnsAndUndoableCells)
{
    TableProject project;
    ASSERT_TRUE(project.module);
    EXPECT_EQ(zoral::editing::EditingProject::of(*project.module), project.project.get());
    CorrugationListTablePropertyModel model(project.module);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 9);
    QStringList titles;
    for (int c = 0; c < 9; ++c)
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles.join(' '), "a1 a1s a2 d del1 del2 esp1 esp2 esp3");
    EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toInt(), 4);
    // Rows count from 0 here: row 1 holds 10 + 1 = 11 as its first value. The edit role gives the
    // number itself, the display role its text.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).value<kavro::Real>().value(), 11.0);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), kavro::Real(11.0).toString());
    EXPECT_TRUE(model.flags(model.index(3, 8)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.index(4, 0).isValid());
    // Only the edit role writes; with another role setData returns false and the counts below stay
    // untouched.
    EXPECT_FALSE(model.setData(model.index(1, 4), QVariant::fromValue(kavro::Real(1.5)), Qt::DisplayRole));

    // del1 of row 2: one command; the horn grows by the change; undo and redo move the value.
    const double length = project.horn()->length().value();
    ASSERT_TRUE(model.setData(model.index(1, 4), QVariant::fromValue(kavro::Real(1.5)), Qt::EditRole));
    EXPECT_EQ(project.stack().count(), 1);
    EXPECT_EQ(project.project->changes, 1);
    EXPECT_EQ(model.data(model.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 1.5);
    // del1 goes from 2 mm to 1.5 mm, so the length falls by 0.5 mm, which is 0.0005 in the metres
    // that length() gives.
    EXPECT_NEAR(project.horn()->length().value(), length - 0.0005, 1e-15);
    project.stack().undo();
    EXPECT_EQ(model.data(model.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 2.0);
    EXPECT_NEAR(project.horn()->length().value(), length, 1e-15);
    project.stack().redo();
    EXPECT_EQ(model.data(model.index(1, 4), Qt::EditRole).value<kavro::Real>().value(), 1.5);
    // The list's own rules hold in the table: a permittivity below 1 is not taken.
    ASSERT_TRUE(model.setData(model.index(0, 6), 0.5, Qt::EditRole));
    // setData returned true although the cell still reads 1, so its result does not tell whether
    // the value asked for was stored.
    EXPECT_EQ(model.data(model.index(0, 6), Qt::EditRole).value<kavro::Real>().value(), 1.0);
}

// The project's variables, as a model with the columns Type, Id, Transform, Initial Value.
class FakeBindings : public VariableBindings {
public:
    FakeBindings() : model(0, 4) {}
    // Adds one variable bound to one value of an object. The text goes to the Id column for an
    // explicit variable and to Transform for a dependent one; the other column stays empty.
    void bind(const QString& object, const QString& path, const QString& kind, const QString& text, double initial = 0)
    {
        model.appendRow({new QStandardItem(kind), new QStandardItem(kind == "Explicit" ? text : QString()),
                         new QStandardItem(kind == "Dependent" ? text : QString()),
                         new QStandardItem(QString::number(initial))});
        // Row n of the model belongs to entry n of targets, so both have to grow together. The key
        // joins object and path with a blank, as in "cl corrugations(1,3)".
        targets.append(object + " " + path);
    }
    QModelIndex indexOfTarget(const QString& objectName, const QString& path, int column) const override
    {
        const int row = targets.indexOf(objectName + " " + path);
        // A value without a variable gives an invalid index, which is how the table model learns
        // that the cell is free.
        return row < 0 ? QModelIndex() : model.index(row, column);
    }
    void createVariable(const QString& text, const QString& path, const zoral::link::ClassBasePtr& object) override
    {
        // The three editing calls are only recorded; the variables themselves stay as bound, so
        // the order of edits in a test does not change what later cells show.
        calls << QString("create %1 %2 %3").arg(text, path, QString::fromStdString(object->name()));
    }
    void deleteVariable(const QString& path, const zoral::link::ClassBasePtr& object) override
    {
        calls << QString("delete %1 %2").arg(path, QString::fromStdString(object->name()));
    }
    QString changeVariable(const QString& text, const QString& path, const zoral::link::ClassBasePtr& object) override
    {
        calls << QString("change %1 %2 %3").arg(text, path, QString::fromStdString(object->name()));
        return {};
    }
    QStandardItemModel model;
    QStringList targets, calls;
};

// Each of the nine values takes three columns, the value, its variable and its initial value,
// which makes 27. A title row comes on top, so four list rows give five.
TEST(CorrugationVariablesTable, ThreeColumnsPerValueAndTheVariableCells)
{
    TableProject project;
    CorrugationListTablePropertyModel table(project.module);
    FakeBindings variables;
    variables.bind("cl", "corrugations(1,3)", "Explicit", "r1");
    variables.bind("cl", "corrugations(2,5)", "Dependent", "r1*2", 7.5);
    CorrugationListVariablesTablePropertyModel model(&variables, &table);
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 27);
    EXPECT_EQ(model.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "Var");
    EXPECT_EQ(model.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "Initial");
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 2);

    QStringList names;
    for (int v = 0; v < 9; ++v) {
        const QModelIndex title = model.index(0, 3 * v);
        names << title.data().toString();
        EXPECT_EQ(title.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        // 132 is Qt::AlignCenter: 4 for the horizontal and 128 for the vertical centre.
        EXPECT_EQ(title.data(Qt::TextAlignmentRole).toInt(), 132);
        EXPECT_EQ(model.flags(title), Qt::NoItemFlags);
    }
    EXPECT_EQ(names.join(' '), "a1 a1s a2 d del1 del2 eps1 eps2 eps3");

    // Column 7 is 3 * 2 + 1, the variable cell of the third value. The title row shifts the rows
    // by one, so model row 1 is the first list row and the path, counted from 1, is (1,3).
    const QModelIndex a2 = model.index(1, 7);
    EXPECT_EQ(CorrugationListVariablesTablePropertyModel::attributePath(a2), "corrugations(1,3)");
    EXPECT_EQ(a2.data().toString(), "r1");
    EXPECT_EQ(model.flags(a2), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(1, 6)), Qt::NoItemFlags);
    // The value cell repeats the plain table, where the same value is at row 0, column 2. It
    // cannot be edited here.
    EXPECT_EQ(model.index(1, 6).data().toString(), table.index(0, 2).data().toString());
    EXPECT_EQ(model.index(2, 13).data().toString(), "r1*2");
    EXPECT_EQ(model.index(2, 14).data().toDouble(), 7.5);
    EXPECT_FALSE(model.index(1, 8).data().isValid());  // an explicit variable shows no initial value here
    EXPECT_FALSE(model.index(3, 1).data().isValid());

    // The text is trimmed before it is compared, so blanks around an unchanged name cause no call.
    EXPECT_FALSE(model.setData(a2, " r1 ", Qt::EditRole));  // the same text: nothing
    EXPECT_TRUE(model.setData(model.index(3, 1), " w ", Qt::EditRole));
    // An empty text removes the variable, while text in a free cell creates one and different text
    // in a bound cell changes it.
    EXPECT_TRUE(model.setData(a2, "", Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(2, 13), "r1*3", Qt::EditRole));
    EXPECT_EQ(variables.calls, QStringList({"create w corrugations(3,1) cl", "delete corrugations(1,3) cl",
                                            "change r1*3 corrugations(2,5) cl"}));
    // Without a table there are no list rows, and only the title row is left.
    CorrugationListVariablesTablePropertyModel alone(&variables, nullptr);
    EXPECT_EQ(alone.rowCount(), 1);
}

TEST(CorrugationTable, TypesAreRegisteredByNameAndCellsOpenTheEditors)
{
    registerCorrugationListEditors();
    EXPECT_EQ(QMetaType::type("CorrugationListTableData"), corrugationListTableDataType());
    EXPECT_EQ(QMetaType::type("CorrugationListVariablesTableData"), corrugationListVariablesTableDataType());
    // QMetaType::type returns UnknownType for a name it does not know, so two failed registrations
    // could still compare equal above.
    EXPECT_NE(QMetaType::type("CorrugationListTableData"), QMetaType::UnknownType);

    // The list's data row in the property editor holds the table; its cell opens the starter.
    TableProject project;
    QStandardItemModel cells(1, 1);
    const zoral::link::PropertyDescriptor dataRow = project.module->propertyItems().value(1);
    ASSERT_EQ(dataRow.group, "data");
    cells.setData(cells.index(0, 0), project.module->itemValue(dataRow), Qt::EditRole);
    KavroDelegate delegate;
    QWidget host;
    QWidget* editor = delegate.createEditor(&host, QStyleOptionViewItem(), cells.index(0, 0));
    auto* starter = qobject_cast<CorrugationListTableEditorStarter*>(editor);
    ASSERT_TRUE(starter);
    EXPECT_EQ(starter->text(), "...");
    EXPECT_EQ(starter->toolTip(), "Click to edit table data");
    delegate.setEditorData(starter, cells.index(0, 0));
    EXPECT_EQ(starter->module(), project.module);

    // A click opens the modal table editor over the list.
    QString title, name;
    QSize size;
    int rows = 0;
    // Takes the place of the modal loop, which would wait for a user. It notes what the dialog
    // shows and returns at once; without a view named tableView, rows stays 0 and the last check
    // fails.
    const DialogRunner previous = setEditingDialogRunner([&](QDialog& dialog) {
        title = dialog.windowTitle();
        name = dialog.objectName();
        size = dialog.size();
        if (auto* view = dialog.findChild<QTableView*>("tableView"))
            rows = view->model()->rowCount();
        return int(QDialog::Accepted);
    });
    starter->click();
    // Has to be restored before the test ends: the runner refers to local variables that are gone
    // afterwards.
    setEditingDialogRunner(previous);
    EXPECT_EQ(title, "ZORAL - Table Editor");
    EXPECT_EQ(name, "DialogTableEditor");
    EXPECT_EQ(size, QSize(400, 300));
    EXPECT_EQ(rows, 4);
}

TEST(CorrugationTable, ScreenshotOfBothEditors)
{
    // Rendering needs a display, so the test is skipped unless the environment variable asks for
    // it.
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_editing_screenshot";
    QDir().mkpath(SCREENSHOT_DIR);
    TableProject project;
    CorrugationListTablePropertyModel table(project.module);
    // Each editor is declared after the model it shows and is therefore destroyed before it.
    CorrugationListTableEditor editor;
    editor.setModel(&table);
    editor.resize(960, 260);
    editor.show();
    ASSERT_TRUE(editor.grab().save(QString(SCREENSHOT_DIR) + "/corrugation_table_editor.png"));
    FakeBindings variables;
    variables.bind("cl", "corrugations(1,3)", "Explicit", "r1");
    CorrugationListVariablesTablePropertyModel model(&variables, &table);
    CorrugationListVariablesTableEditor variablesEditor;
    variablesEditor.setModel(&model);
    variablesEditor.resize(1000, 260);
    variablesEditor.show();
    // Column 3 starts the title of the second value, which spans that value's three columns.
    EXPECT_EQ(variablesEditor.tableView()->columnSpan(0, 3), 3);
    ASSERT_TRUE(variablesEditor.grab().save(QString(SCREENSHOT_DIR) + "/corrugation_variables_editor.png"));
}

}  // namespace
