// agreement_test.cpp — the GUI's outline against the real zoral-analysis: for the example horn and
// one horn of every module kind, the interior mesh that "get_horn_section_mesh" reports (module count,
// radii and lengths) must be the wall the geometry model draws, to 1e-12 m; and a legacy horn file,
// imported, is analysed by zoral-analysis.
#include "ChannelCom.h"
#include "GeometryFactory.h"
#include "HornModuleCorrugationList.h"
#include "HornModuleSubreflector.h"
#include "Marker.h"
#include "SimpleModules.h"
#include "TError.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"
#include "geometry_fixtures.h"
#include "gui_test_support.h"
#include "horn_mesh.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

constexpr double kTolerance = 1e-12;  // metres

using gui_test::MeshModule;

class Agreement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.start());
        m_connector = m_session.connector.get();
        m_proxy = m_session.proxy;
    }
    void TearDown() override
    {
        m_keep.clear();
        m_proxy.reset();
        m_session.end();
    }
    // Every section kept for writing gets a copper wall: the analysis program wants a conductivity
    // in its own unit.
    zoral::link::ClassBasePtr keep(zoral::link::ClassBasePtr o)
    {
        if (o && zoral::mirrors::findClassSpec(o->type()))
            for (const zoral::mirrors::MemberSpec& m : zoral::mirrors::findClassSpec(o->type())->members)
                if (m.name == "conductivity")
                    members::unitOf(o, "conductivity") = kavro::Unit("S/m", 5.8e7);
        m_keep.push_back(o);
        return o;
    }

    // The mesh zoral-analysis makes of a horn object, from its binary answer in GUI mode.
    std::vector<MeshModule> mesh(const std::string& horn) { return gui_test::hornMesh(*m_connector->channel(), horn); }

    gui_test::RealAnalysisSession m_session;
    ZoralConnector* m_connector = nullptr;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    std::vector<zoral::link::ClassBasePtr> m_keep;
};

Outline meshWall(const std::vector<MeshModule>& modules, double z) { return gui_test::meshWall(modules, z); }
Outline simplified(const Outline& in) { return gui_test::simplifiedWall(in, kTolerance); }

// The modules a wall needs: one per radial face, a stub's two faces making one module, and one
// module for a wall without any face.
int modulesOf(const Outline& wall, int stubs)
{
    int faces = 0;
    for (std::size_t i = 1; i < wall.size(); ++i)
        faces += std::fabs(wall[i].y() - wall[i - 1].y()) > kTolerance &&
                 std::fabs(wall[i].x() - wall[i - 1].x()) <= kTolerance;
    return std::max(1, faces - stubs);
}

void expectSameWall(const HornPtr& horn, const std::vector<MeshModule>& modules, int stubs = 0)
{
    const Outline gui = simplified(horn->outlinePoints());
    const Outline analysis = simplified(meshWall(modules, -horn->length().value()));
    ASSERT_EQ(gui.size(), analysis.size());
    for (std::size_t i = 0; i < gui.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(gui[i].x(), analysis[i].x(), kTolerance);
        EXPECT_NEAR(gui[i].y(), analysis[i].y(), kTolerance);
    }
    EXPECT_EQ(static_cast<int>(modules.size()), modulesOf(gui, stubs));
}

double totalLength(const std::vector<MeshModule>& modules)
{
    double l = 0;
    for (const MeshModule& m : modules)
        l += m[4] + m[5];
    return l;
}

QVariant mmV(double v) { return QVariant::fromValue(kavro::Unit("mm", v)); }

TEST_F(Agreement, OneHornOfEveryModuleKind)
{
    struct Kind {
        const char* name;
        std::function<zoral::link::ClassBasePtr()> build;
        int stubs;
    };
    const std::vector<Kind> kinds = {
        {"waveguide", [&] { return keep(waveguide(9.5, 20, 0, "wg")); }, 0},
        {"step",
         [&] {
             auto s = keep(make("section_step", "st", 0));
             setMm(s, "input_radius", 9.5);
             setMm(s, "output_radius", 12);
             setMm(s, "l1", 4);
             setMm(s, "l2", 7);
             return s;
         },
         0},
        {"single depth",
         [&] {
             auto s = keep(section("single_depth_corrugated_section",
                                   keep(profile("linear_profile", 10.5, 25, 100, 0, "sp")), 0, "sd"));
             setInt(s, "number_of_slots", 30);
             setReal(s, "width_to_pitch_ratio", 0.8);
             setMm(s, "start_depth", 5.9);
             setMm(s, "end_depth", 5.3);
             return s;
         },
         0},
        {"dual depth",
         [&] {
             auto s = keep(section("dual_depth_corrugated_section",
                                   keep(profile("hyperbolic_profile", 10, 30, 90, 0, "dp")), 0, "dd"));
             setInt(s, "number_of_slot_pairs", 7);
             setReal(s, "width_to_pitch_ratio", 0.7);
             setItem(s, "slot_sequence", "shallow_deep");
             setMm(s, "deep_start_depth", 8);
             setMm(s, "deep_end_depth", 6);
             setMm(s, "shallow_start_depth", 3);
             setMm(s, "shallow_end_depth", 2);
             return s;
         },
         0},
        {"mode converter, variable depth",
         [&] {
             auto s = keep(section("single_depth_mode_converter", keep(profile("linear_profile", 9.5, 14, 40, 0, "mp")),
                                   0, "mc"));
             setInt(s, "number_of_slots", 12);
             setInt(s, "number_of_slots_mode_converter", 5);
             members::unitOf(s, "design_frequency") = kavro::Unit("GHz", 15);
             members::unitOf(s, "output_frequency") = kavro::Unit("GHz", 13);
             setReal(s, "width_to_pitch_ratio", 0.8);
             return s;
         },
         0},
        {"mode converter, variable width",
         [&] {
             auto s = keep(section("single_depth_mode_converter",
                                   keep(profile("linear_profile", 9.5, 14, 40, 0, "mwp")), 0, "mw"));
             setInt(s, "number_of_slots", 10);
             setInt(s, "number_of_slots_mode_converter", 4);
             setItem(s, "mode_converter_type", "variable_width_to_pitch_slot");
             members::unitOf(s, "design_frequency") = kavro::Unit("GHz", 15);
             members::unitOf(s, "output_frequency") = kavro::Unit("GHz", 15);
             setReal(s, "width_to_pitch_ratio", 0.8);
             return s;
         },
         0},
        {"corrugation list",
         [&] {
             auto l = keep(make("corrugation_list", "cl", 0));
             setItem(l, "length_unit", "mm");
             auto& rows = members::rows9Of(l, "corrugations");
             rows.push_back({kavro::Real(5), 8, 10, 2, 3, 3, 1, 1, 1});    // up with a stub
             rows.push_back({kavro::Real(10), 7, 6, 1.5, 2, 4, 1, 1, 1});  // down with a stub
             rows.push_back({kavro::Real(6), 0, 9, 0, 1, 2, 1, 1, 1});     // up, no stub
             return l;
         },
         2},
        {"axial corrugations",
         [&] {
             auto a = keep(axialCorrugations(0));
             return a;
         },
         3},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const zoral::link::ClassBasePtr s = k.build();
        const zoral::link::ClassBasePtr h = keep(combined({s}, 0, std::string("h_") + s->name()));
        m_proxy->writeObjects({h});
        const HornPtr horn = Horn::create(nullptr, h);
        ASSERT_EQ(horn->moduleCount(), 1);
        const std::vector<MeshModule> modules = mesh(h->name());
        ASSERT_FALSE(modules.empty());
        EXPECT_NEAR(totalLength(modules), horn->length().value(), kTolerance);
        expectSameWall(horn, modules, k.stubs);
    }
}

TEST_F(Agreement, MismatchIsWhatTheAnalysisRefuses)
{
    // Two waveguides of different radii: the GUI shows a mismatch module at the joint, and the
    // analysis program refuses to mesh the horn until the radii are made to agree.
    const zoral::link::ClassBasePtr w1 = keep(waveguide(9.5, 20, 0, "w1")), w2 = keep(waveguide(12, 30, 0, "w2"));
    const zoral::link::ClassBasePtr h = keep(combined({w1, w2}, 0, "hmis"));
    m_proxy->writeObjects({h});
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_EQ(horn->moduleCount(), 3);
    EXPECT_TRUE(dynamic_cast<HornModuleMismatch*>(horn->moduleAt(1).get()));
    try {
        m_connector->channel()->request("command object hmis get_horn_section_mesh ( unit: m)");
        ADD_FAILURE() << "a horn with unequal radii was meshed";
    } catch (const TError& e) {
        EXPECT_TRUE(e.message.contains("must match the output radius of the previous section"))
            << e.message.toStdString();
    }
    // Dragging the joint's radius on one side brings both to one radius: the mismatch goes, and the
    // mesh is the drawn wall.
    Marker& joint = *horn->moduleAt(0)->markers()[1];
    joint.move(joint.point(), kavro::UnnnnPoint(mm(0), mm(2.5)), false);
    EXPECT_EQ(horn->moduleCount(), 2);
    m_proxy->writeObjects({h});
    expectSameWall(horn, mesh("hmis"));
}

// A smooth wall is cut into a staircase by the analysis program: every step radius lies on the
// profile the GUI draws, at the axial place the mesh gives it, and the lengths add up.
TEST_F(Agreement, SmoothSectionRadiiLieOnTheDrawnProfile)
{
    for (const char* type :
         {"linear_profile", "sinusoidal_profile", "hyperbolic_profile", "exponential_profile", "polynomial_profile",
          "tangential_profile", "asymmetric_sine_squared_profile", "simple_polynomial_profile"}) {
        SCOPED_TRACE(type);
        const std::string name = std::string("sm_") + type;
        const zoral::link::ClassBasePtr p = keep(profile(type, 8, 30, 120, 0, name + "_p"));
        const zoral::link::ClassBasePtr h =
            keep(combined({keep(section("smooth_walled_section", p, 0, name))}, 0, name + "_h"));
        m_proxy->writeObjects({h});
        const HornPtr horn = Horn::create(nullptr, h);
        const SectionProfilePtr drawn = horn->moduleAt(0)->profile();
        const std::vector<MeshModule> modules = mesh(name + "_h");
        ASSERT_GT(modules.size(), 2u);
        double z = 0;
        for (const MeshModule& m : modules) {
            EXPECT_NEAR(m[0], drawn->radiusAt(kavro::Unit("m", z)), kTolerance);
            z += m[4] + m[5];
            EXPECT_NEAR(m[2], drawn->radiusAt(kavro::Unit("m", std::min(z, 0.12))), kTolerance) << z;
        }
        EXPECT_NEAR(z, horn->length().value(), kTolerance);
    }
}

// A profile object made by the factory has its twin in zoral-analysis; a spline profile starts as
// four points on the straight line, and the analysis program's staircase radii lie on the GUI's
// spline through them, also after a point is dragged off the line.
TEST_F(Agreement, FactoryProfileObjectsAndTheSplineProfile)
{
    const zoral::link::ClassBasePtr p =
        keep(GeometryFactory::createProfileObject("sp", "spline_profile", {}, mm(10), mm(40), mm(90)));
    ASSERT_TRUE(p);
    m_proxy->refreshObjects();
    ASSERT_TRUE(m_proxy->objectExists("sp"));
    EXPECT_EQ(m_proxy->objectType("sp"), "spline_profile");
    const auto& rows = members::rows2Of(p, "data_points");
    ASSERT_EQ(rows.size(), 4u);
    const double expected[4][2] = {{0, 10}, {30, 20}, {60, 30}, {90, 40}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(rows[k][0].value(), expected[k][0], 1e-12);
        EXPECT_NEAR(rows[k][1].value(), expected[k][1], 1e-12);
    }
    EXPECT_EQ(members::itemText(p, "z_unit"), "mm");
    const zoral::link::ClassBasePtr h = keep(combined({keep(section("smooth_walled_section", p, 0, "ssp"))}, 0, "hsp"));
    const HornPtr horn = Horn::create(nullptr, h);
    Marker& second = *horn->moduleAt(0)->profile()->markers()[0];
    second.move(second.point(), kavro::UnnnnPoint(mm(5), mm(6)), false);  // a bulge the line does not have
    m_proxy->writeObjects({h});
    const SectionProfilePtr drawn = horn->moduleAt(0)->profile();
    const std::vector<MeshModule> modules = mesh("hsp");
    ASSERT_GT(modules.size(), 2u);
    double z = 0;
    for (const MeshModule& m : modules) {
        EXPECT_NEAR(m[0], drawn->radiusAt(kavro::Unit("m", z)), kTolerance) << z;
        z += m[4] + m[5];
    }
    EXPECT_NEAR(z, 0.09, kTolerance);
    // An unknown type is refused before anything is created.
    EXPECT_THROW(GeometryFactory::createProfileObject("bad", "foo", {}, mm(1), mm(2), mm(3)), TUnknownTypeError);
}

// Another profile type through the profile type row: a new profile object with its twin and the old
// dimensions; a spline samples the old profile at ten points; the same type changes nothing.
TEST_F(Agreement, ProfileTypeRowChangesTheProfileObject)
{
    const zoral::link::ClassBasePtr p = keep(profile("sinusoidal_profile", 10, 20, 90, 0, "pt"));
    const zoral::link::ClassBasePtr s = keep(section("smooth_walled_section", p, 0, "spt"));
    const zoral::link::ClassBasePtr h = keep(combined({s}, 0, "hpt"));
    m_proxy->writeObjects({h});
    const HornPtr horn = Horn::create(nullptr, h);
    const HornModulePtr m = horn->moduleAt(0);
    EXPECT_EQ(GeometryFactory::changeProfileType(p, "sinusoidal_profile", ""), p);  // no new object
    m_proxy->refreshObjects();
    const std::size_t objects = m_proxy->listedObjects().size();

    const auto rows = m->propertyItems();
    kavro::Item type = m->itemValue(rows[1]).value<kavro::Item>();
    type.setCurrent(QString("spline_profile"));
    const SectionProfilePtr before = m->profile();
    m->setItemValue(rows[1], QVariant::fromValue(type));
    const zoral::link::ClassBasePtr spline = m->profile()->object();
    ASSERT_EQ(spline->type(), "spline_profile");
    keep(spline);
    EXPECT_EQ(members::referenceOf(s, "profile"), spline);
    m_proxy->refreshObjects();
    EXPECT_EQ(m_proxy->listedObjects().size(), objects + 1);
    const auto& points = members::rows2Of(spline, "data_points");
    ASSERT_EQ(points.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(points[i][0].value(), 10.0 * i, 1e-12);
        EXPECT_NEAR(points[i][1].value() / 1000, before->radiusAt(mm(10.0 * i)), 1e-15);
    }
    EXPECT_EQ(m->itemValueText(m->propertyItems()[1]), "spline_profile");
    m_proxy->writeObjects({h});
    double z = 0;
    for (const MeshModule& mod : mesh("hpt")) {
        EXPECT_NEAR(mod[0], m->profile()->radiusAt(kavro::Unit("m", z)), kTolerance);
        z += mod[4] + mod[5];
    }
    EXPECT_NEAR(z, 0.09, kTolerance);
}

// The example horn, made by zoral-analysis from the example's own command lines and read back into
// mirrors: feed, mode converter and flare, with the GUI's outline equal to the mesh.
TEST_F(Agreement, ExampleHorn)
{
    QFile example(QString(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd");
    ASSERT_TRUE(example.open(QIODevice::ReadOnly | QIODevice::Text));
    QString pending;
    QTextStream in(&example);
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.startsWith("browse"))
            break;
        if (line.startsWith('#') || line.trimmed().isEmpty() || line.startsWith("prg_c"))
            continue;
        pending += line.trimmed();
        if (pending.endsWith('&')) {
            pending.chop(1);
            pending += ' ';
            continue;
        }
        m_connector->channel()->request(pending.toStdString());
        pending.clear();
    }
    m_proxy->refreshObjects();
    const zoral::link::ClassBasePtr h = keep(m_proxy->findObject("horn", 1));
    ASSERT_TRUE(h);
    m_proxy->readObject({h});
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_EQ(horn->moduleCount(), 3);
    EXPECT_NEAR(horn->length().value(), 0.140, kTolerance);
    const std::vector<MeshModule> modules = mesh("horn");
    expectSameWall(horn, modules);
}

// A legacy horn file imported into the GUI, written to zoral-analysis and analysed there: the mesh
// is the file's table, and the mode matching runs to its end.
TEST_F(Agreement, ImportedLegacyHornIsAnalysed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/2nd-horn.inp";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "legacy horn\nfor the import\n\n2\n6.0 0.0 8.0 0.0 5.0 5.0\n8.0 9.0 10.0 3.0 4.5D+00 2.5d+00\n"
        "x\nx\nx\nx\n58\n");
    f.close();
    const zoral::link::ClassBasePtr h = keep(HornModuleCorrugationList::importHornFile(path));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name(), "imp_2nd_horn_sections");
    m_proxy->writeObjects({h});
    const HornPtr horn = Horn::create(nullptr, h);
    ASSERT_EQ(horn->moduleCount(), 1);
    const std::vector<MeshModule> modules = mesh("imp_2nd_horn_sections");
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_NEAR(modules[1][1], 0.009, kTolerance);  // the stub radius, in metres
    EXPECT_NEAR(modules[0][9], 5.8e7, 1e-3);
    expectSameWall(horn, modules, 1);  // the second element's stub

    const std::vector<std::string> analysis = {
        "command object fq create frequency",
        "command object fq set ( frequency_list : sequence(20 GHz) )",
        "command object mm create corrugated_horn_mode_matching",
        "command object mm set ( frequency : ref(fq), horn : ref(imp_2nd_horn_sections), exterior_analysis : off )",
    };
    for (const std::string& c : analysis) {
        const std::vector<char> reply = m_connector->channel()->request(c);
        ASSERT_NE(ChannelCom::kind(reply), "error") << c;
    }
    const std::vector<char> reply = m_connector->channel()->request("command object mm get_modes");
    EXPECT_NE(ChannelCom::kind(reply), "error") << ChannelCom::errorText(reply).toStdString();
    EXPECT_NE(ChannelCom::kind(reply), "fatal") << ChannelCom::errorText(reply).toStdString();
}

// A tabulated subreflector's outline is what zoral-analysis draws of it. The table is a paraboloid
// z = a + rho^2 / (4F), which the analysis program's interpolation of equally spaced samples
// reproduces exactly: every point of the outline lies on it (the front, from the rim to the axis) or
// on its copy one thickness behind (the rear), to the float32 rounding of the plot records, and the
// outline reaches the table's rim and the axis.
TEST_F(Agreement, TabulatedSubreflectorIsTheAnalysisOutline)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/dish.dat";
    constexpr double a = 40, F = 250, rim = 60, step = 5;  // mm; z_factor 2 and a 400 mm offset below
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        out << "paraboloid\n" << 13 << " 0 0\n0 " << rim << "\n";
        for (int i = 0; i <= 12; ++i)
            out << QString::number(a + (i * step) * (i * step) / (4 * F), 'g', 17) << "\n";
    }
    const zoral::link::ClassBasePtr o = keep(make("tabulated_circ_sym_reflector", "dish", 0));
    members::member(o, "file_name").text = zoral::values::String(file);
    setItem(o, "r_unit", "mm");
    setItem(o, "z_unit", "mm");
    setItem(o, "tip", "off");
    setReal(o, "z_factor", 2);
    setMm(o, "thickness", 3);
    setMm(o, "z_offset", 400);
    const zoral::link::ClassBasePtr h = keep(combined({keep(waveguide(9.5, 20, 0, "wgd"))}, 0, "hd"));
    members::referenceOf(h, "reflector") = o;
    m_proxy->writeObjects({h});
    const HornPtr horn = Horn::create(nullptr, h);
    const auto s = std::dynamic_pointer_cast<HornModuleSubreflector>(horn->subreflector());
    ASSERT_TRUE(s);
    const Outline points = s->outlinePoints();
    ASSERT_GT(points.size(), 6u);
    const auto front = [&](double rho) { return 0.4 + 2 * (a + rho * rho * 1e6 / (4 * F)) / 1000; };  // m
    constexpr double f32 = 1e-7;  // float32 of values below 0.6 m: half a unit in the last place is 3e-8
    std::size_t rear = 0;
    while (rear < points.size() && std::fabs(points[rear].x() - front(points[rear].y()) - 0.003) < f32)
        ++rear;
    ASSERT_GT(rear, 2u) << "the outline starts with the rear surface";
    for (std::size_t i = rear; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x(), front(points[i].y()), f32);
    }
    EXPECT_NEAR(points.front().y(), 0, f32);
    EXPECT_NEAR(points.back().y(), 0, f32);
    EXPECT_NEAR(largestRadius(points), 0.060, f32);
    const QRectF rect = s->boundingRect();
    EXPECT_NEAR(rect.left(), front(0), f32);
    EXPECT_NEAR(rect.right(), front(0.060) + 0.003, f32);
    EXPECT_NEAR(rect.height(), 0.120, 2 * f32);
    EXPECT_EQ(s->outlineNormals().size(), points.size() - 1);
    // The temporaries of the request are gone again; the project's objects are untouched.
    m_proxy->refreshObjects();
    for (const char* temporary : {"plotset", "horn_plot1", "horn_sections"})
        EXPECT_FALSE(m_proxy->objectExists(temporary)) << temporary;
    EXPECT_TRUE(m_proxy->objectExists("dish"));

    // A thicker dish, typed into the property editor, is drawn anew by the analysis program.
    const QList<zoral::link::PropertyDescriptor> rows = s->propertyItems();
    const auto thickness = std::find_if(rows.begin(), rows.end(),
                                        [](const zoral::link::PropertyDescriptor& d) { return d.name == "thickness"; });
    ASSERT_NE(thickness, rows.end());
    s->setItemValue(*thickness, QVariant::fromValue(mm(6)));
    EXPECT_NEAR(s->boundingRect().right(), front(0.060) + 0.006, f32);
}

}  // namespace
