// Subreflectors in the horn's exterior: joined to the wall, walked along their surface, measured,
// and exported as surfaces whose areas have closed forms.
#include <gtest/gtest.h>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>

#include <chrono>
#include <cmath>

#include "base/report/kav_lsi.h"
#include "class/horn_section/horn_section.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "exterior_fixture.h"
#include "util/constants.h"

namespace {

using namespace zoral;
using zoral::test::ExteriorModule;
namespace fs = std::filesystem;
const double pi = std::acos(-1.0);

int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class ReflectorMesh : public ExteriorModule {
protected:
    int instance(const std::string& name) { return horn_section_instance(number(name)); }
    // The reflector appended to mesh; returns what was reported.
    std::string mesh(const std::string& name, HORN_EXTERIOR_MESH& m, int& status, bool geometry_only = false,
                     double lambda = 0.03, double accuracy = 10)
    {
        return reports(
            [&] { CIRCULAR_SYM_REFLECTOR_MESH(instance(name), lambda, accuracy, geometry_only, m, status); });
    }
    double exported_area(const std::string& name, bool three_d, std::string* text = nullptr)
    {
        const fs::path file = dir_ / (name + ".stp");
        int status = 7;
        last_ = reports([&] { horn_section_export_file(number(name), 1, three_d, file.string(), 1e-5, status); });
        EXPECT_EQ(status, 0) << last_;
        if (text)
            *text = zoral_test::read_text(file);
        if (!three_d)
            return 0;
        STEPControl_Reader r;
        EXPECT_EQ(r.ReadFile(file.c_str()), IFSelect_RetDone);
        r.TransferRoots();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(r.OneShape(), props);
        return props.Mass();
    }
    std::string last_;
};

// A wall of five segments ending on the axis 50 mm behind the aperture.
HORN_EXTERIOR_MESH five_segment_wall()
{
    HORN_EXTERIOR_MESH m;
    m.z = {0, 0, 0, -0.02, -0.05, -0.05};
    m.rho = {0, 0.01, 0.012, 0.012, 0.012, 0};
    m.counts = {4, 4, 7, 10, 4};
    m.types = {1, 0, 0, 0, 1};
    return m;
}

// Eleven nodes from the axis out to 25 mm and back, z rising from 20 to 30 mm.
const std::string kDish =
    "refl piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n"
    "  20 0\n  21 5\n  22 10\n  23 15\n  24 20\n  25 25\n  26 20\n  27 15\n  28 10\n"
    "  29 5\n  30 0\n )\n)\n";

TEST_F(ReflectorMesh, ReflectorFollowsTheWallAfterOneConnectingSegment)
{
    read_objects(kDish);
    ASSERT_TRUE(complete("refl"));
    HORN_EXTERIOR_MESH m = five_segment_wall();
    int status = 1;
    const std::string rep = mesh("refl", m, status);
    ASSERT_EQ(status, 0) << rep;
    EXPECT_EQ(m.n_segments(), 16);
    EXPECT_EQ(m.z.size(), 17u);
    EXPECT_EQ(m.types[5], 1);
    // From the wall's last node (-50 mm, 0) to the reflector's first: it starts at its larger z.
    EXPECT_DOUBLE_EQ(m.z[6], 0.030);
    EXPECT_DOUBLE_EQ(m.rho[6], 0.0);
    EXPECT_EQ(m.counts[5], 7);  // 0.25 * 10 * 0.08 m / 0.03 m = 6.67
    for (int j = 6; j < 16; ++j) {
        EXPECT_EQ(m.types[static_cast<std::size_t>(j)], 2) << j;
        EXPECT_LE(m.z[static_cast<std::size_t>(j) + 1], m.z[static_cast<std::size_t>(j)]) << j;
    }
    // A drawing of the reflector alone: the wall must be empty.
    HORN_EXTERIOR_MESH wall = five_segment_wall();
    status = 0;
    EXPECT_NE(mesh("refl", wall, status, true).find("Internal inconsistency"), std::string::npos);
    EXPECT_EQ(status, 1);
    HORN_EXTERIOR_MESH alone;
    mesh("refl", alone, status, true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(alone.counts, std::vector<int>(10, 1));
}

TEST_F(ReflectorMesh, WalkedSurfacesStayOnTheirCurveWithShortChords)
{
    // z = rho^2 tabulated at five radii: the look-up reproduces a parabola exactly. The spline
    // through three nodes of z = 0.1 + 4 rho^2 is that parabola (not-a-knot ends).
    write("dish.txt", "paraboloid\n5 0 1\n0 0.5\n0 0.015625 0.0625 0.140625 0.25\n");
    read_objects("tab tabulated_circ_sym_reflector\n(\n z_offset : 0.1 m,\n thickness : 0.01 m,\n file_name : \"" +
                 (dir_ / "dish.txt").string() +
                 "\"\n)\n"
                 "spl spline_circ_sym_reflector\n(\n z_offset : 0.1 m,\n length_unit : m,\n"
                 " nodes : table\n (\n  0 0.1\n  0.05 0.11\n  0.1 0.14\n ),\n thickness : 0.01 m\n)\n");
    struct Case {
        const char* name;
        double (*surface)(double rho);
        double rim;
    };
    const Case cases[] = {
        {"tabulated", [](double r) { return 0.1 + r * r; }, 0.5},
        {"spline", [](double r) { return 0.2 + 4 * r * r; }, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(complete(c.name == std::string("tabulated") ? "tab" : "spl"));
        HORN_EXTERIOR_MESH m;
        int status = 1;
        const std::string rep = mesh(c.name == std::string("tabulated") ? "tab" : "spl", m, status, true, 0.03, 10);
        ASSERT_EQ(status, 0) << rep;
        const std::size_t nodes = m.z.size(), b = nodes / 2;
        ASSERT_EQ(nodes % 2, 0u);
        ASSERT_GT(b, 2u);
        EXPECT_EQ(m.rho.front(), 0.0);  // back surface on the axis
        EXPECT_EQ(m.rho.back(), 0.0);   // front surface on the axis
        EXPECT_DOUBLE_EQ(m.rho[b - 1], c.rim);
        for (std::size_t i = 0; i < b; ++i) {
            const std::size_t front = b + i, back = b - 1 - i;
            EXPECT_NEAR(m.z[front], c.surface(m.rho[front]), 1e-12) << i;
            EXPECT_NEAR(m.z[back], m.z[front] + 0.01, 1e-12) << i;
            EXPECT_EQ(m.rho[back], m.rho[front]);
            if (i > 0) {  // chords along the front are at most lambda / accuracy
                EXPECT_LE(std::hypot(m.z[front] - m.z[front - 1], m.rho[front] - m.rho[front - 1]), 0.003 + 1e-15);
            }
        }
    }
    int status = 1;
    double size = 0;
    reports([&] { size = CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(instance("tab"), status); });
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(size, 1.0);
    reports([&] { size = CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(instance("spl"), status); });
    EXPECT_DOUBLE_EQ(size, 0.2);
}

TEST_F(ReflectorMesh, SurfaceFileIsReadAgainOnlyWhenTheGuiSeesItChange)
{
    const std::string read_line = " Read tabulated data from data file named : ";
    // Meshes a reflector of its own twice, the file touched in between; counts the readings.
    auto readings = [&](const std::string& name, bool gui) {
        const fs::path file = dir_ / (name + ".txt");
        write(name + ".txt", "paraboloid\n5 0 1\n0 0.5\n0 0.015625 0.0625 0.140625 0.25\n");
        read_objects(name + " tabulated_circ_sym_reflector\n(\n thickness : 0.01 m,\n file_name : \"" + file.string() +
                     "\"\n)\n");
        out_file();
        GUI_MODE_FLAG() = gui;
        HORN_EXTERIOR_MESH m1, m2;
        int s1 = 1, s2 = 1;
        mesh(name, m1, s1, true);
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        mesh(name, m2, s2, true);
        GUI_MODE_FLAG() = false;
        EXPECT_EQ(s1 + s2, 0);
        EXPECT_EQ(m1.z, m2.z);  // the same table gives the same nodes
        return count_of(out_file(), read_line);
    };
    EXPECT_EQ(readings("console", false), 1);  // the console keeps the table it read
    EXPECT_EQ(readings("gui", true), 2);       // the GUI reads the touched file again
}

TEST_F(ReflectorMesh, ExportedReflectorsHaveTheirClosedFormAreas)
{
    // Metres in the files' tables, millimetres in the exported model.
    write("flat.txt", "flat\n3 0 1\n0 0.03\n0.01 0.01 0.01\n");
    read_objects(
        "pwl piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  10 0\n  10 30\n"
        "  20 0\n )\n)\n"
        "tab tabulated_circ_sym_reflector\n(\n thickness : 2 mm,\n file_name : \"" +
        (dir_ / "flat.txt").string() +
        "\"\n)\n"
        "spl spline_circ_sym_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  0 10\n  30 10\n ),\n"
        " thickness : 2 mm\n)\n");
    const double disc = pi * 30 * 30;
    // Disc and cone; disc, rim band and disc; the spline's front surface alone.
    EXPECT_NEAR(exported_area("pwl", true), disc + pi * 30 * std::sqrt(30.0 * 30 + 10 * 10), 0.1) << last_;
    EXPECT_NEAR(exported_area("tab", true), 2 * disc + 2 * pi * 30 * 2, 0.1) << last_;
    EXPECT_NEAR(exported_area("spl", true), disc, 0.1) << last_;
    for (const char* name : {"pwl", "tab", "spl"}) {
        std::string text;
        exported_area(name, false, &text);
        EXPECT_NE(text.find("GEOMETRIC_CURVE_SET"), std::string::npos) << name;
    }
}

TEST_F(ReflectorMesh, ReflectorsThatCannotBeBuiltAreRefused)
{
    read_objects(
        "unset spline_circ_sym_reflector\n(\n thickness : 2 mm\n)\n"
        "plane spline_circ_sym_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  0 0\n  30 5\n ),\n"
        " thickness : 2 mm\n)\n"
        "open piecewise_linear_reflector\n(\n length_unit : mm,\n nodes : table\n (\n  10 0\n )\n)\n");
    int status = 0;
    double size = 1;
    std::string rep = reports([&] { size = CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(instance("unset"), status); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(size, 0.0);
    EXPECT_NE(rep.find("At least two nodes must be defined in a spline reflector curve"), std::string::npos) << rep;
    // The first node in the aperture plane cannot be exported; a single node has no extent.
    rep = reports([&] { CIRCULAR_SYM_REFLECTOR_EXPORT_STEP(instance("plane"), 0.01, 0, 0.001, status); });
    EXPECT_NE(rep.find("Exterior reflector structure does not begin in front of the aperture."), std::string::npos)
        << rep;
    rep = reports([&] { size = CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(instance("open"), status); });
    EXPECT_NE(rep.find("Illegal rho-values specified in nodes."), std::string::npos) << rep;
    // A chord that is not a positive number would never end the walk.
    HORN_EXTERIOR_MESH m;
    rep = mesh("plane", m, status, true, 0.03, 0.0);
    EXPECT_EQ(status, 1);
    EXPECT_NE(rep.find("must be positive"), std::string::npos) << rep;
}

}  // namespace
