// subreflector_test.cpp — the default piecewise-linear subreflector against its hyperboloid, the
// rules that keep its ends on the axis and three points at least, and the spline subreflector.
#include "ChannelCom.h"
#include "GeometryFactory.h"
#include "HornModuleSubreflector.h"
#include "Subreflectors.h"
#include "TError.h"
#include "ZoralProxy.h"
#include "geometry_fixtures.h"
#include "gui_test_support.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

TEST(SubreflectorLinear, DefaultIsAHyperboloidAndItsRearCopy)
{
    const HornPtr horn = Horn::create(nullptr, combined({waveguide(100, 50)}));
    const zoral::link::ClassBasePtr object = make("piecewise_linear_reflector", "reflector");
    const auto s = SubreflectorLinear::createDefault(horn, object);
    const double expected[10][2] = {{0.5, 0},
                                    {0.5049390153, 0.05},
                                    {0.5190890230, 0.1},
                                    {0.5408318916, 0.15},
                                    {0.5683281573, 0.2},
                                    {0.5749948240, 0.2},
                                    {0.5474985582, 0.15},
                                    {0.5257556897, 0.1},
                                    {0.5116056820, 0.05},
                                    {0.5066666667, 0}};
    const auto& nodes = members::rows2Of(object, "nodes");
    ASSERT_EQ(nodes.size(), 10u);
    const double R = 0.1;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(nodes[k][0].value(), expected[k][0], 1e-10);
        EXPECT_NEAR(nodes[k][1].value(), expected[k][1], 1e-15);
        // Front rows on (z - 3R)^2 / (2R)^2 - rho^2 / (5 R^2) = 1, the rear ones R/15 behind.
        const double z = nodes[k][0].value() - (k >= 5 ? R / 15 : 0), rho = nodes[k][1].value();
        EXPECT_NEAR((z - 3 * R) * (z - 3 * R) / (4 * R * R) - rho * rho / (5 * R * R), 1, 1e-12);
    }
    EXPECT_EQ(members::itemText(object, "length_unit"), "m");
    EXPECT_EQ(members::itemText(object, "coor_order"), "z_rho");
    EXPECT_EQ(s->count(), 10);
    EXPECT_NEAR(s->boundingRect().height(), 0.4, 1e-15);
    // Not under a horn: no nodes and no points.
    const auto bare = SubreflectorLinear::createDefault(nullptr, make("piecewise_linear_reflector"));
    EXPECT_EQ(bare->count(), 0);
}

TEST(SubreflectorLinear, EndsStayOnTheAxisAndThreePointsRemain)
{
    gui_test::userMessages().clear();
    const zoral::link::ClassBasePtr object = make("piecewise_linear_reflector");
    setItem(object, "length_unit", "mm");
    auto& nodes = members::rows2Of(object, "nodes");
    for (const auto& [z, r] : {std::pair{2.0, 0.0}, {6.0, 10.0}, {8.0, 0.0}})
        nodes.push_back({kavro::Real(z), kavro::Real(r)});
    const auto s = SubreflectorLinear::create(nullptr, object);
    Marker& first = *s->controlPoint(0).upper;
    first.move(first.point(), kavro::UnnnnPoint(mm(-5), mm(3)), false);
    EXPECT_NEAR(nodes[0][0].value(), 0, 1e-12);
    EXPECT_EQ(nodes[0][1].value(), 0);
    EXPECT_FALSE(s->canRemovePoint(*s->controlPoint(1).upper));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "The sub-reflector must consist of at least three points, with the first and last on the horn axis!");
    // A middle point dragged through the axis stops on it.
    Marker& lower = *s->controlPoint(1).lower;
    lower.move(lower.point(), kavro::UnnnnPoint(mm(0), mm(30)), false);
    EXPECT_EQ(nodes[1][1].value(), 0);
    // With four points a middle one may go, the ends never.
    nodes.insert(nodes.begin() + 1, {kavro::Real(4), kavro::Real(5)});
    s->loadPoints();
    EXPECT_TRUE(s->canRemovePoint(*s->controlPoint(1).lower));
    EXPECT_FALSE(s->canRemovePoint(*s->controlPoint(3).upper));
    EXPECT_EQ(SubreflectorLinear::create(nullptr, make("spline_circ_sym_reflector")), nullptr);
}

TEST(SubreflectorSpline, OutlineRunsOutAlongTheFrontAndBackAlongTheRear)
{
    const zoral::link::ClassBasePtr object = make("spline_circ_sym_reflector");
    setItem(object, "length_unit", "mm");
    setItem(object, "coor_order", "rho_z");
    setMm(object, "thickness", 4);
    setMm(object, "z_offset", 30);
    auto& nodes = members::rows2Of(object, "nodes");
    for (const auto& [rho, z] : {std::pair{0.0, 10.0}, {50.0, 8.0}, {100.0, 0.0}})
        nodes.push_back({kavro::Real(rho), kavro::Real(z)});
    const auto s = SubreflectorSpline::create(nullptr, object);
    EXPECT_NEAR(s->largestRadius(), 0.1, 1e-15);
    const Outline points = s->outlinePoints();
    ASSERT_EQ(points.size(), 512u);
    EXPECT_NEAR(points[255].x(), 0.030, 1e-15);
    EXPECT_NEAR(points[255].y(), 0.1, 1e-15);
    EXPECT_NEAR(points[256].x(), 0.034, 1e-15);
    EXPECT_NEAR(points[256].y(), 0.1, 1e-15);
    EXPECT_NEAR(points[0].x(), 0.040, 1e-15);  // on the axis, 10 mm in front of the offset
    EXPECT_EQ(s->outlineNormals().size(), 255u);
    ASSERT_EQ(s->markers().size(), 6u);
    EXPECT_NEAR(s->markers()[0]->point().x().value(), 0.010, 1e-15);  // (z, rho) whatever the order
    // Under a horn it takes the subreflector slot and the horn's "reflector".
    zoral::link::ClassBasePtr h = combined({waveguide(10, 10)});
    members::referenceOf(h, "reflector") = object;
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_TRUE(horn->subreflector());
    EXPECT_EQ(horn->subreflector()->object(), object);
}

// ---- the tabulated subreflector ---------------------------------------------------------------------

namespace {

// One 32-byte plot record as zoral-analysis sends it: x, y, z, red, green, blue, code, flag.
std::string plotRecord(int code, double y, double z)
{
    const float f[6] = {0.0f, static_cast<float>(y), static_cast<float>(z), 0.0f, 0.0f, 0.0f};
    const std::int32_t c[2] = {code, 0};
    std::string r(32, '\0');
    std::memcpy(r.data(), f, sizeof f);
    std::memcpy(r.data() + 24, c, sizeof c);
    return r;
}

struct RecordLine {
    int code;
    double y, z;
};
std::string plotRecords(std::initializer_list<RecordLine> lines)
{
    std::string out;
    for (const RecordLine& l : lines)
        out += plotRecord(l.code, l.y, l.z);
    return out;
}

// The probe's reflector: one line of four points from the axis out, drawn after the horn's label.
const std::string kReflectorLine =
    plotRecords({{3, 0, 0}, {3, 0, 0.5}, {2, 0.05, 0.505}, {2, 0.1, 0.52}, {2, 0.15, 0.54}});

}  // namespace

TEST(HornModuleSubreflector, PlotReplyBecomesOnePolyline)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<QPointF> expected;  // (z, r)
    };
    const std::vector<Case> cases = {
        {"one start and three continuations",
         plotRecords({{3, 0, 0.5}, {2, 0.05, 0.505}, {2, 0.1, 0.52}, {2, 0.15, 0.54}}),
         {{0.5, 0}, {0.505, 0.05}, {0.52, 0.1}, {0.54, 0.15}}},
        {"a continuation first starts at the origin",
         plotRecords({{2, 0.05, 0.505}, {2, 0.1, 0.52}}),
         {{0, 0}, {0.505, 0.05}, {0.52, 0.1}}},
        {"a second start begins no new line",
         plotRecords({{3, 0, 0.5}, {2, 0.05, 0.505}, {3, 0.2, 0.7}, {2, 0.1, 0.52}}),
         {{0.5, 0}, {0.505, 0.05}, {0.52, 0.1}}},
        {"the label's start is replaced by the line's",
         kReflectorLine,
         {{0.5, 0}, {0.505, 0.05}, {0.52, 0.1}, {0.54, 0.15}}},
        {"faces and other codes are skipped",
         plotRecords({{33, 1, 1}, {3, 0, 0.5}, {32, 1, 1}, {2, 0.05, 0.505}}),
         {{0.5, 0}, {0.505, 0.05}}},
        {"a cut-off record at the end is ignored",
         plotRecords({{3, 0, 0.5}, {2, 0.05, 0.505}}) + std::string(31, '\x02'),
         {{0.5, 0}, {0.505, 0.05}}},
        {"starts alone draw nothing", plotRecords({{3, 0, 0.5}, {3, 0.1, 0.6}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Outline> line = plotReplyPolyline(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(line);
        ASSERT_EQ(line->size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // float32 on the channel: the nearest float of each coordinate
            EXPECT_EQ(line->at(i).x(), static_cast<double>(static_cast<float>(c.expected[i].x())));
            EXPECT_EQ(line->at(i).y(), static_cast<double>(static_cast<float>(c.expected[i].y())));
        }
    }
    EXPECT_FALSE(plotReplyPolyline(nullptr, 0));  // an empty reply: nothing, not an empty line
}

class TabulatedSubreflector : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_test::userMessages().clear();
        zoral::mirrors::installMirrorFactory();
    }
    void connect()
    {
        zoral::link::ZoralProxy::create(m_fake.channel());
        m_proxy = zoral::link::ZoralProxy::instance();
    }
    void TearDown() override
    {
        m_proxy.reset();
        m_fake.endSession();
    }
    // The reflector object as the import makes it: with its twin once connected (mode 0), detached
    // before.
    zoral::link::ClassBasePtr reflector() const
    {
        zoral::link::ClassBasePtr o = make("tabulated_circ_sym_reflector", "sub", m_proxy ? 0 : 2);
        members::member(o, "file_name").text = zoral::values::String("arc.dat");
        setMm(o, "thickness", 2);
        return o;
    }
    // The commands received, without the data-mode traffic and object listings.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const std::string& m : m_fake.messages())
            if (m.rfind("command object", 0) == 0)
                out.push_back(m.substr(0, m.find_last_not_of(' ') + 1));
        return out;
    }
    long plotRequests() const
    {
        const std::vector<std::string> c = commands();
        return std::count_if(c.begin(), c.end(),
                             [](const std::string& m) { return m.find("get_xyz_plot") != std::string::npos; });
    }
    gui_test::FakeAnalysis m_fake;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
};

TEST_F(TabulatedSubreflector, CreationFetchesTheOutlineFromTheAnalysisPlot)
{
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(kReflectorLine));
    connect();
    const auto s = HornModuleSubreflector::create(nullptr, reflector(), m_proxy);
    const std::vector<std::string> sent = commands();
    const std::vector<std::string> expected = {
        "command object sub create tabulated_circ_sym_reflector",
        "command object plotset create plot_settings",
        "command object horn_plot1 create horn_section_plot",
        "command object horn_sections create combined_horn_section",
        "command object plotset get_xyz_plot  (plot_objects:sequence(ref(horn_plot1)))",
    };
    ASSERT_GE(sent.size(), expected.size() + 3);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sent[i], expected[i]);
    // The temporaries go with their twins, the plot before the horn it refers to.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 5, sent.begin() + 8),
              (std::vector<std::string>{"command object plotset delete", "command object horn_plot1 delete",
                                        "command object horn_sections delete"}));
    // Both plot objects were written in data mode before the plot was asked for.
    const std::vector<std::string> all = m_fake.messages();
    const auto at = [&](const std::string& prefix) {
        return std::find_if(all.begin(), all.end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }) -
               all.begin();
    };
    long updates = 0;
    for (const std::string& m : all)
        updates += m.find("update_object") == 0 && m.find("horn_plot1") != std::string::npos;
    EXPECT_EQ(updates, 1);
    EXPECT_LT(at("update_object"), at("command object plotset get_xyz_plot"));

    const Outline points = s->outlinePoints(), normals = s->outlineNormals();
    const double expectedPoints[4][2] = {{0.5, 0}, {0.505, 0.05}, {0.52, 0.1}, {0.54, 0.15}};
    ASSERT_EQ(points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x(), expectedPoints[i][0], 1e-7);
        EXPECT_NEAR(points[i].y(), expectedPoints[i][1], 1e-7);
    }
    ASSERT_EQ(normals.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Perpendicular to the segment, of unit length, pointing to larger z for a rising wall.
        const QPointF d = points[i + 1] - points[i];
        EXPECT_NEAR(normals[i].x() * d.x() + normals[i].y() * d.y(), 0, 1e-15);
        EXPECT_NEAR(std::hypot(normals[i].x(), normals[i].y()), 1, 1e-15);
        EXPECT_NEAR(normals[i].x(), (points[i].y() - points[i + 1].y()) / std::hypot(d.x(), d.y()), 1e-15);
    }
    // The rectangle over the outline, absolute; no length, no radius, no ends that move.
    const QRectF rect = s->boundingRect();
    EXPECT_NEAR(rect.left(), points[0].x(), 1e-15);
    EXPECT_NEAR(rect.right(), points[3].x(), 1e-15);
    EXPECT_NEAR(rect.top(), -points[3].y(), 1e-15);
    EXPECT_NEAR(rect.height(), 2 * points[3].y(), 1e-15);
    EXPECT_EQ(s->length().value(), 0);
    EXPECT_EQ(s->maxRadius().value(), 0);
    EXPECT_EQ(s->inputPoint().x().value(), 0);
    EXPECT_EQ(s->outputLimits().second.value(), 0);
    EXPECT_TRUE(s->markers().empty());
    EXPECT_EQ(plotRequests(), 1);  // held points: no new request when a view asks
}

// A project that already has objects under the temporaries' names keeps them: the temporaries take
// other names, and the plot command names those.
TEST_F(TabulatedSubreflector, TakenNamesAreNeitherUsedNorDeleted)
{
    m_fake.script("command object plotset_0001 get_xyz_plot", gui_test::frame(kReflectorLine));
    connect();
    m_proxy->channel()->request("command object plotset create plot_settings");
    m_proxy->channel()->request("command object horn_plot1 create horn_section_plot");
    const auto s = HornModuleSubreflector::create(nullptr, reflector(), m_proxy);
    EXPECT_EQ(s->outlinePoints().size(), 4u);
    const std::vector<std::string> sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "command object plotset_0001 get_xyz_plot  (plot_objects:sequence(ref(horn_plot1_0001)))"),
              sent.end());
    for (const char* mine : {"command object plotset delete", "command object horn_plot1 delete"})
        EXPECT_EQ(std::find(sent.begin(), sent.end(), mine), sent.end()) << mine;
}

TEST_F(TabulatedSubreflector, EditsRefetchAndBadOnesAreRefused)
{
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(kReflectorLine));
    m_fake.script("command object plotset get_xyz_plot",
                  gui_test::frame(plotRecords({{3, 0, -0.3}, {2, 0.1, -0.2}, {2, 0.05, -0.25}})));
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(""));  // an empty reply
    connect();
    const zoral::link::ClassBasePtr object = reflector();
    const auto s = HornModuleSubreflector::create(nullptr, object, m_proxy);

    const QList<zoral::link::PropertyDescriptor> rows = s->propertyItems();
    ASSERT_EQ(rows.size(), object->propertyItems().size() + 2);  // the heading and the file
    EXPECT_EQ(rows[0].name, "Sub Reflector");
    EXPECT_TRUE(rows[0].firstLock);
    EXPECT_FALSE(s->itemValue(rows[0]).isValid());
    EXPECT_EQ(s->itemValueText(rows[0]), "");
    const auto row = [&](const char* name) {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const zoral::link::PropertyDescriptor& d) { return d.name == name; });
        return it == rows.end() ? zoral::link::PropertyDescriptor() : *it;
    };
    ASSERT_EQ(rows[1].name, "thickness");
    ASSERT_EQ(rows[2].name, "file_name");
    const zoral::link::PropertyDescriptor file = row("file_name"), thickness = row("thickness");
    EXPECT_TRUE(file.secondLock);  // shown, not editable
    EXPECT_FALSE(thickness.secondLock);
    EXPECT_FALSE(s->itemValue(file).isValid());
    EXPECT_EQ(s->itemValueText(file), "arc.dat");

    // The file is chosen through the import, never typed: an edit changes nothing, asks nothing.
    s->setItemValue(file, QVariant::fromValue(zoral::values::String("other.dat")));
    EXPECT_EQ(members::member(object, "file_name").text.text(), "arc.dat");
    for (double t : {0.0, -1.0}) {
        s->setItemValue(thickness, QVariant::fromValue(mm(t)));
        EXPECT_NEAR(members::unitOf(object, "thickness").value(), 0.002, 1e-15);
    }
    ASSERT_EQ(gui_test::userMessages().size(), 2u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(gui_test::userMessages()[0].text, "The tickness must be > 0!");
    EXPECT_EQ(plotRequests(), 1);

    // A positive thickness is written and the outline asked for again: an outline entirely at
    // negative z bounds the rectangle from its smallest to its largest z.
    s->setItemValue(thickness, QVariant::fromValue(mm(3)));
    EXPECT_NEAR(members::unitOf(object, "thickness").value(), 0.003, 1e-15);
    EXPECT_EQ(plotRequests(), 2);
    ASSERT_EQ(s->outlinePoints().size(), 3u);
    EXPECT_NEAR(s->boundingRect().left(), -0.3, 1e-7);
    EXPECT_NEAR(s->boundingRect().width(), 0.1, 1e-7);
    EXPECT_NEAR(s->boundingRect().height(), 0.2, 1e-7);

    // An empty reply keeps what was held.
    s->reload();
    EXPECT_EQ(plotRequests(), 3);
    EXPECT_EQ(s->outlinePoints().size(), 3u);
    EXPECT_NEAR(s->boundingRect().left(), -0.3, 1e-7);
}

// A reply with no line leaves no outline; the views asking for it on every repaint do not ask the
// analysis program again each time, only a reload does.
TEST_F(TabulatedSubreflector, NoLineIsAskedForOnce)
{
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(plotRecords({{3, 0, 0.5}})));
    connect();
    const auto s = HornModuleSubreflector::create(nullptr, reflector(), m_proxy);
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_TRUE(s->outlinePoints().empty());
        EXPECT_TRUE(s->outlineNormals().empty());
    }
    EXPECT_TRUE(s->boundingRect().isNull());
    EXPECT_EQ(plotRequests(), 1);
}

TEST_F(TabulatedSubreflector, WithoutObjectOrLinkNothingIsFetched)
{
    // Another reflector class gives a module without object; no proxy, no request.
    const auto other = HornModuleSubreflector::create(nullptr, make("piecewise_linear_reflector"), nullptr);
    EXPECT_FALSE(other->object());
    EXPECT_TRUE(other->outlinePoints().empty());
    EXPECT_EQ(other->propertyItems().size(), 1);
    const auto unlinked = HornModuleSubreflector::create(nullptr, reflector(), nullptr);
    EXPECT_TRUE(unlinked->outlinePoints().empty());
    EXPECT_TRUE(unlinked->boundingRect().isNull());
}

// A refused plot (the data file is gone, say) reaches whoever asked; a horn being opened shows it
// and keeps the reflector as its own without a module, so the project still opens and saves whole.
TEST_F(TabulatedSubreflector, RefusedPlotReachesTheCallerAndTheHornStillOpens)
{
    const std::string refusal =
        gui_test::frame(gui_test::record("error") + gui_test::text("The tabulated surface file not found: arc.dat"));
    m_fake.script("command object plotset get_xyz_plot", refusal);
    m_fake.script("command object plotset get_xyz_plot", refusal);
    connect();
    EXPECT_THROW(HornModuleSubreflector::create(nullptr, reflector(), m_proxy), TError);
    const zoral::link::ClassBasePtr object = reflector();
    zoral::link::ClassBasePtr h = combined({waveguide(10, 10)});
    members::referenceOf(h, "reflector") = object;
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_TRUE(horn);
    EXPECT_EQ(horn->moduleCount(), 1);
    EXPECT_FALSE(horn->subreflector());
    EXPECT_EQ(members::referenceOf(h, "reflector"), object);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text.trimmed().toStdString(),
              "The tabulated surface file not found: arc.dat");
    // Both times the temporaries went again.
    const std::vector<std::string> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command object horn_plot1 delete"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "command object horn_sections delete"), 2);
}

// The import's module: the reflector named after the horn, 5 mm thick, the file read in mm, under
// the horn that the factory and the horn's own load both recognise.
TEST_F(TabulatedSubreflector, FactoryMakesTheImportedReflector)
{
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(kReflectorLine));
    m_fake.script("command object plotset get_xyz_plot", gui_test::frame(kReflectorLine));
    connect();
    const HornPtr horn = Horn::create(nullptr, combined({waveguide(10, 10)}, 2, "h"));
    EXPECT_FALSE(GeometryFactory::createTabulatedSubreflector("arc.dat", nullptr));
    const auto s = GeometryFactory::createTabulatedSubreflector("/data/arc.dat", horn);
    ASSERT_TRUE(s);
    const zoral::link::ClassBasePtr o = s->object();
    EXPECT_EQ(o->name(), "h_reflector");
    EXPECT_EQ(members::unitOf(o, "thickness").value(), 0.005);
    EXPECT_EQ(members::unitOf(o, "thickness").unit(), "mm");
    EXPECT_EQ(members::itemText(o, "r_unit"), "mm");
    EXPECT_EQ(members::itemText(o, "z_unit"), "mm");
    EXPECT_EQ(members::member(o, "file_name").text.text(), "/data/arc.dat");
    EXPECT_EQ(s->parent(), horn);
    EXPECT_EQ(s->outlinePoints().size(), 4u);
    const std::vector<std::string> sent = commands();
    EXPECT_EQ(sent.front(), "command object h_reflector create tabulated_circ_sym_reflector");
    // A horn read with such a reflector takes it into its subreflector slot.
    zoral::link::ClassBasePtr h = combined({waveguide(10, 10)});
    members::referenceOf(h, "reflector") = o;
    const HornPtr loaded = Horn::create(nullptr, h);
    ASSERT_TRUE(std::dynamic_pointer_cast<HornModuleSubreflector>(loaded->subreflector()));
    EXPECT_EQ(loaded->subreflector()->outlinePoints().size(), 4u);
}

// ---- drawing a piecewise-linear subreflector ----------------------------------------------------------

namespace {

kavro::UnnnnPoint metres(double z, double r) { return kavro::UnnnnPoint(kavro::Unit("m", z), kavro::Unit("m", r)); }

// What the undoable insertion does with a click (the first click also gives the first point
// ordinary markers, or takes its place when on the axis): the view pushes it at drawPointIndex.
void fixClick(SubreflectorLinear& s, const kavro::UnnnnPoint& p)
{
    const int index = s.drawPointIndex(p);
    const TObjectPtr self = s.sharedFromThis();
    if (s.isPlaceholder(0)) {
        const bool onAxis = p.y().value() == 0;
        s.replacePoint(0, MarkerManager::createControlPointMarker(self, onAxis ? p : s.pointPosition(0)));
        if (onAxis)
            return;
    }
    s.insertPoint(index, MarkerManager::createControlPointMarker(self, p));
}

class DrawnSubreflector : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove("Model/defaultlengthunit"); }
    void TearDown() override { QSettings().remove("Model/defaultlengthunit"); }
    std::shared_ptr<SubreflectorLinear> start()
    {
        m_horn = Horn::create(nullptr, combined({waveguide(10, 100)}));
        m_object = make("piecewise_linear_reflector", "reflector");
        return SubreflectorLinear::createForDrawing(m_horn, m_object);
    }
    std::vector<std::pair<double, double>> points(const SubreflectorLinear& s) const
    {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < s.count(); ++i)
            out.emplace_back(s.pointPosition(i).x().value(), s.pointPosition(i).y().value());
        return out;
    }
    HornPtr m_horn;
    zoral::link::ClassBasePtr m_object;
};

using Points = std::vector<std::pair<double, double>>;

void expectPoints(const Points& got, const Points& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-15);
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-15);
    }
}

}  // namespace

TEST_F(DrawnSubreflector, StartsWithThreePlaceholdersInFrontOfTheHorn)
{
    const auto s = start();
    ASSERT_TRUE(s);
    const auto& nodes = members::rows2Of(m_object, "nodes");
    ASSERT_EQ(nodes.size(), 3u);
    const double rows[3][2] = {{0.1, 0}, {0.125, 0.025}, {0.15, 0}};  // metres, the horn being 0.1 m long
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(nodes[k][0].value(), rows[k][0], 1e-15);
        EXPECT_NEAR(nodes[k][1].value(), rows[k][1], 1e-15);
    }
    EXPECT_EQ(members::itemText(m_object, "length_unit"), "mm");
    EXPECT_EQ(members::itemText(m_object, "coor_order"), "z_rho");
    ASSERT_EQ(s->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s->isPlaceholder(i));
        EXPECT_EQ(s->controlPoint(i).lower->kind(), kHiddenPointMarker);
    }
    EXPECT_EQ(s->markers().size(), 6u);
    EXPECT_EQ(s->propertyItems().size(), 1);  // placeholders have no rows
    EXPECT_EQ(s->pointPosition(1).y().unit(), "mm");
    EXPECT_FALSE(s->hasFixedPointAboveAxis());

    // Before the first click the ends stand on the axis below the cursor, never before z = 0.
    struct Move {
        double z, r;
        Points expected;
    };
    const Move moves[] = {{0.2, 0.03, {{0.2, 0}, {0.2, 0.03}, {0.2, 0}}},
                          {-0.01, 0.02, {{0, 0}, {-0.01, 0.02}, {0, 0}}}};
    for (const Move& m : moves) {
        s->cursorMoved(metres(m.z, m.r));
        expectPoints(points(*s), m.expected);
    }
    EXPECT_NEAR(s->controlPoint(1).lower->point().y().value(), -0.02, 1e-15);
    // Nothing fixed: finishing leaves the placeholders alone.
    s->finishDrawing(true);
    EXPECT_EQ(s->count(), 3);

    // Without a horn there are no rows to draw from, and nothing to move or finish.
    const auto bare = SubreflectorLinear::createForDrawing(nullptr, make("piecewise_linear_reflector"));
    EXPECT_EQ(bare->count(), 0);
    bare->cursorMoved(metres(0.1, 0.1));
    bare->finishDrawing(true);
    EXPECT_EQ(bare->count(), 0);
}

TEST_F(DrawnSubreflector, SpaceClosesOnTheAxisBelowTheCursor)
{
    struct Case {
        const char* what;
        double z;  // of the last cursor position, r being 0.01
        Points expected;
    };
    const Case cases[] = {
        {"in front of the aperture", 0.05, {{0.03, 0}, {0.03, 0.02}, {0.05, 0}}},
        {"behind the aperture", -0.02, {{0.03, 0}, {0.03, 0.02}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = start();
        fixClick(*s, metres(0.03, 0.02));
        expectPoints(points(*s), {{0.03, 0}, {0.03, 0.02}, {0.03, 0.02}, {0.03, 0}});
        EXPECT_TRUE(s->hasFixedPointAboveAxis());
        s->cursorMoved(metres(c.z, 0.01));
        s->finishDrawing(true);
        expectPoints(points(*s), c.expected);
        EXPECT_FALSE(s->isPlaceholder(2));
        EXPECT_EQ(s->markers().size(), 6u);  // the placeholders' markers are gone
        // One row per point, in the default length unit.
        const auto& nodes = members::rows2Of(m_object, "nodes");
        ASSERT_EQ(nodes.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(nodes[k][0].value(), c.expected[k].first * 1000, 1e-9);
            EXPECT_NEAR(nodes[k][1].value(), c.expected[k].second * 1000, 1e-9);
        }
        EXPECT_EQ(s->propertyItems().size(), 7);
        EXPECT_NEAR(s->boundingRect().height(), 0.04, 1e-15);
    }
}

TEST_F(DrawnSubreflector, AClickOnTheAxisEndsOnlyAfterTheOutlineLeftIt)
{
    QSettings().setValue("Model/defaultlengthunit", "cm");
    const auto s = start();
    EXPECT_EQ(members::itemText(m_object, "length_unit"), "cm");
    fixClick(*s, metres(0.04, 0));  // the first point on the axis
    expectPoints(points(*s), {{0.04, 0}, {0.04, 0}, {0.04, 0}});
    EXPECT_FALSE(s->isPlaceholder(0));
    EXPECT_FALSE(s->hasFixedPointAboveAxis());  // a click on the axis now does not end the drawing
    fixClick(*s, metres(0.05, 0.03));
    fixClick(*s, metres(0.06, 0.03));
    EXPECT_TRUE(s->hasFixedPointAboveAxis());
    fixClick(*s, metres(0.07, 0));  // on the axis, with points above it: the drawing ends
    s->finishDrawing(false);
    expectPoints(points(*s), {{0.04, 0}, {0.05, 0.03}, {0.06, 0.03}, {0.07, 0}});
    const auto& nodes = members::rows2Of(m_object, "nodes");
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NEAR(nodes[1][0].value(), 5, 1e-12);  // cm
    EXPECT_NEAR(nodes[1][1].value(), 3, 1e-12);
    EXPECT_EQ(s->markers().size(), 8u);
    // Finished: nothing follows the cursor any more.
    s->cursorMoved(metres(0.3, 0.3));
    expectPoints(points(*s), {{0.04, 0}, {0.05, 0.03}, {0.06, 0.03}, {0.07, 0}});
}

}  // namespace
