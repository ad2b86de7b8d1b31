// Round trips of the CAD export layer: what is written must read back as the intended geometry.
#include "cadexport/cadexport.h"
#include "util/constants.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zoral;
namespace fs = std::filesystem;

const double pi = std::acos(-1.0);

// One directory per process (several builds may run these tests at once), removed at the end.
fs::path temp_dir() { return fs::temp_directory_path() / ("zoral_cadexport_test_" + std::to_string(::getpid())); }

struct TempDirCleanup : ::testing::Environment {
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(temp_dir(), ec);
    }
};
[[maybe_unused]] ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new TempDirCleanup);

std::string temp_file(const std::string& name)
{
    fs::create_directories(temp_dir());
    return (temp_dir() / name).string();
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int count_of(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

void write(const std::string& path)
{
    int status = 7;
    cad_write_file(path.c_str(), static_cast<int>(path.size()), status);
    ASSERT_EQ(status, 0);
}

TopoDS_Shape read_back(const std::string& path, int mode)
{
    if (mode == 1) {
        STEPControl_Reader reader;
        EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
        reader.TransferRoots();
        return reader.OneShape();
    }
    IGESControl_Reader reader;
    EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    return reader.OneShape();
}

double area_of(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

struct Bounds {
    double xmin, ymin, zmin, xmax, ymax, zmax;
};
Bounds bounds_of(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    Bounds b{};
    box.Get(b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax);
    return b;
}

constexpr double kAxis[6] = {0, 0, 0, 0, 0, 1};

// A horn wall given as a profile in the plane y = rho, x = 0 along z.
enum class Profile { cylinder_line, cone_two_lines, cone_interpolated };

void add_profile(Profile p)
{
    int status = 7;
    switch (p) {
    case Profile::cylinder_line: {
        const double seg[6] = {0, 10, -50, 0, 10, 0};
        cad_add_line_3d(seg, 0.01, status);
        break;
    }
    case Profile::cone_two_lines: {  // joined at the middle; the second given end first
        const double a[6] = {0, 10, -200, 0, 30, -100};
        const double b[6] = {0, 50, 0, 0, 30, -100};
        cad_add_line_3d(a, 0.01, status);
        ASSERT_EQ(status, 0);
        cad_add_line_3d(b, 0.01, status);
        break;
    }
    case Profile::cone_interpolated: {
        std::vector<double> pts;
        for (int i = 0; i <= 4; ++i)
            pts.insert(pts.end(), {0.0, 10.0 + 10.0 * i, -200.0 + 50.0 * i});
        cad_add_interpolated_curve_3d(5, pts.data(), 0.01, status);
        break;
    }
    }
    ASSERT_EQ(status, 0);
}

struct RoundTrip {
    const char* name;
    Profile profile;
    int mode;
    double area_mm2;
    double zmin, rmax;
};
// Surfaces of revolution: cylinder 2*pi*R*L; cone frustum pi*(r1 + r2)*slant.
const double kCylinder = 2 * pi * 10 * 50;                                     // 3141.59
const double kCone = pi * (10 + 50) * std::sqrt(200.0 * 200.0 + 40.0 * 40.0);  // 38445.70
const RoundTrip kRoundTrips[] = {
    {"step_cylinder", Profile::cylinder_line, 1, kCylinder, -50, 10},
    {"iges_cylinder", Profile::cylinder_line, 2, kCylinder, -50, 10},
    {"step_cone_lines", Profile::cone_two_lines, 1, kCone, -200, 50},
    {"iges_cone_lines", Profile::cone_two_lines, 2, kCone, -200, 50},
    {"step_cone_curve", Profile::cone_interpolated, 1, kCone, -200, 50},
    {"iges_cone_curve", Profile::cone_interpolated, 2, kCone, -200, 50},
};

TEST(CadExport, RevolvedProfileReadsBackWithItsArea)
{
    EXPECT_NEAR(kCylinder, 3141.59, 0.01);
    EXPECT_NEAR(kCone, 38445.70, 0.01);
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        int status = 7;
        cad_export_begin(0.01, c.mode, status);
        ASSERT_EQ(status, 0);
        add_profile(c.profile);
        cad_revolve_and_transfer(kAxis, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(cad_chain_count(), 0);
        const std::string path = temp_file(std::string(c.name) + (c.mode == 1 ? ".stp" : ".igs"));
        write(path);
        const TopoDS_Shape shape = read_back(path, c.mode);
        ASSERT_FALSE(shape.IsNull());
        EXPECT_NEAR(area_of(shape), c.area_mm2, 0.1);
        const Bounds b = bounds_of(shape);
        EXPECT_NEAR(b.xmin, -c.rmax, 0.05);
        EXPECT_NEAR(b.xmax, c.rmax, 0.05);
        EXPECT_NEAR(b.ymin, -c.rmax, 0.05);
        EXPECT_NEAR(b.ymax, c.rmax, 0.05);
        EXPECT_NEAR(b.zmin, c.zmin, 0.05);
        EXPECT_NEAR(b.zmax, 0, 0.05);
    }
}

// The poles of the curve that sweeps a face's surface of revolution (its generatrix), however the
// reader gives the surface: trimmed, a surface of revolution or a B-spline surface (the poles along
// the profile's direction). 0 when the surface is none of these.
int profile_poles(const TopoDS_Face& face)
{
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    if (auto revolved = Handle(Geom_SurfaceOfRevolution)::DownCast(surface)) {
        Handle(Geom_Curve) curve = revolved->BasisCurve();
        while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
            curve = trimmed->BasisCurve();
        if (auto spline = Handle(Geom_BSplineCurve)::DownCast(curve))
            return spline->NbPoles();
        return Handle(Geom_Line)::DownCast(curve) ? 2 : 0;
    }
    if (auto spline = Handle(Geom_BSplineSurface)::DownCast(surface))
        return std::min(spline->NbUPoles(), spline->NbVPoles());
    return 0;
}

// A corrugated wall of n slots (out by the depth, along the slot, in again, along the ridge), then a
// cone given as a curve through points on its line, which makes the chain cubic. Backwards: the
// same pieces from the cone to the first slot, each given from its far end, so that every piece
// goes in front of the chain. Returns the area of the revolved wall: annuli pi (r2^2 - r1^2) and
// cylinders 2 pi r L, the cone pi (r1 + r2) s.
double add_corrugated_wall(int slots, bool backwards = false)
{
    constexpr double r = 10, depth = 5, width = 2, ridge = 1, cone_length = 40, cone_rise = 15;
    double z = -slots * (width + ridge) - cone_length, area = 0;
    std::vector<std::vector<double>> pieces;  // lines as 6 values, the cone's points as 15
    const auto line = [&](double r1, double z1, double r2, double z2) {
        pieces.push_back({0, r1, z1, 0, r2, z2});
        area += r1 == r2 ? 2 * pi * r1 * std::abs(z2 - z1) : pi * std::abs(r2 * r2 - r1 * r1);
    };
    for (int i = 0; i < slots; ++i) {
        line(r, z, r + depth, z);
        line(r + depth, z, r + depth, z + width);
        line(r + depth, z + width, r, z + width);
        line(r, z + width, r, z + width + ridge);
        z += width + ridge;
    }
    pieces.emplace_back();
    for (int i = 0; i <= 4; ++i)
        pieces.back().insert(pieces.back().end(), {0.0, r + cone_rise * i / 4.0, z + cone_length * i / 4.0});
    area += pi * (2 * r + cone_rise) * std::hypot(cone_length, cone_rise);
    if (backwards) {
        std::reverse(pieces.begin(), pieces.end());
        for (std::vector<double>& p : pieces)
            for (std::size_t a = 0, b = p.size() - 3; a < b; a += 3, b -= 3)
                std::swap_ranges(p.begin() + a, p.begin() + a + 3, p.begin() + b);
    }
    for (const std::vector<double>& p : pieces) {
        int status = 7;
        if (p.size() == 6)
            cad_add_line_3d(p.data(), 0.01, status);
        else
            cad_add_interpolated_curve_3d(static_cast<int>(p.size() / 3), p.data(), 0.01, status);
        EXPECT_EQ(status, 0);
    }
    return area;
}

// A profile of many pieces is revolved into a face per piece, each written with its own piece of
// the profile: the file grows with the pieces, not with their square, and reads back as the wall.
TEST(CadExport, RevolvedWallOfManyPiecesGrowsWithItsPieces)
{
    for (const int mode : {1, 2})
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(mode);
            SCOPED_TRACE(backwards ? "pieces given backwards" : "pieces in order");
            std::vector<double> sizes;
            for (const int slots : {25, 100}) {
                SCOPED_TRACE(slots);
                int status = 7;
                cad_export_begin(0.01, mode, status);
                const double area = add_corrugated_wall(slots, backwards);
                cad_revolve_and_transfer(kAxis, status);
                ASSERT_EQ(status, 0);
                // The shell both writers are given: each face swept by its own piece of the
                // profile, a few poles, not the whole profile's (which grow with the slots). The
                // IGES writer cuts each face's sweep to the face, so its file cannot show it.
                EXPECT_GT(cad_widest_face_poles(), 0);
                EXPECT_LE(cad_widest_face_poles(), 12);
                const std::string path = temp_file("wall" + std::to_string(slots) + (mode == 1 ? ".stp" : ".igs"));
                write(path);
                sizes.push_back(static_cast<double>(fs::file_size(path)));
                const TopoDS_Shape shape = read_back(path, mode);
                ASSERT_FALSE(shape.IsNull());
                int faces = 0, widest = 0;
                for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
                    ++faces;
                    widest = std::max(widest, profile_poles(TopoDS::Face(ex.Current())));
                }
                EXPECT_EQ(faces, 4 * slots + 1);
                // Each face's surface is swept by its own piece of the profile: a few poles, not
                // the whole profile's (which grow with the slots, and the file with their square).
                EXPECT_GT(widest, 0);
                EXPECT_LE(widest, 12);
                EXPECT_NEAR(area_of(shape), area, 1e-6 * area);
                // The box of the faces' own geometry (the optimal box of bounds_of searches every face).
                Bnd_Box box;
                BRepBndLib::Add(shape, box, false);
                Bounds b{};
                box.Get(b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax);
                EXPECT_NEAR(b.xmax, 25, 1e-3);
                EXPECT_NEAR(b.ymin, -25, 1e-3);
                EXPECT_NEAR(b.zmin, -3.0 * slots - 40, 1e-3);
                EXPECT_NEAR(b.zmax, 0, 1e-3);
            }
            // Four times the pieces: about four times the file (sixteen when every face held the
            // whole profile).
            EXPECT_LT(sizes[1] / sizes[0], 4.5);
        }
}

TEST(CadExport, StepFileHoldsOneShellInMillimetresWithTheExportTolerance)
{
    int status = 7;
    cad_export_begin(0.01, 1, status);
    add_profile(Profile::cylinder_line);
    cad_revolve_and_transfer(kAxis, status);
    const std::string path = temp_file("units.stp");
    write(path);
    const std::string text = slurp(path);
    EXPECT_EQ(text.rfind("ISO-10303-21;", 0), 0u);
    EXPECT_NE(text.find("END-ISO-10303-21;"), std::string::npos);
    EXPECT_EQ(count_of(text, "SHELL_BASED_SURFACE_MODEL"), 1);
    EXPECT_NE(text.find("SURFACE_OF_REVOLUTION"), std::string::npos);
    EXPECT_NE(text.find("SI_UNIT(.MILLI.,.METRE.)"), std::string::npos);
    EXPECT_NE(text.find("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-02)"), std::string::npos);
}

TEST(CadExport, IgesFileIsInMillimetresWithEightyColumnRecords)
{
    int status = 7;
    cad_export_begin(0.01, 2, status);
    add_profile(Profile::cylinder_line);
    cad_revolve_and_transfer(kAxis, status);
    const std::string path = temp_file("units.igs");
    write(path);
    std::ifstream in(path);
    std::string line, global;
    int records = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ASSERT_EQ(line.size(), 80u) << line;
        ASSERT_NE(std::string("SGDPT").find(line[72]), std::string::npos) << line;
        if (line[72] == 'G')
            global += line.substr(0, 72);
        ++records;
    }
    EXPECT_GT(records, 5);
    EXPECT_NE(global.find("2HMM"), std::string::npos);
}

TEST(CadExport, TwoChainsGiveTwoShells)
{
    int status = 7;
    cad_export_begin(0.01, 1, status);
    add_profile(Profile::cylinder_line);
    cad_revolve_and_transfer(kAxis, status);
    const double dish[6] = {0, 0, 20, 0, 30, 25};
    cad_add_line_3d(dish, 0.01, status);
    cad_revolve_and_transfer(kAxis, status);
    ASSERT_EQ(status, 0);
    const std::string path = temp_file("two.stp");
    write(path);
    EXPECT_EQ(count_of(slurp(path), "SHELL_BASED_SURFACE_MODEL"), 2);
}

TEST(CadExport, DegenerateAndRefusedPieces)
{
    int status = 7;
    cad_export_begin(0.01, 1, status);
    ASSERT_EQ(status, 0);

    // Nothing to revolve: nothing transferred, not a failure.
    cad_revolve_and_transfer(kAxis, status);
    EXPECT_EQ(status, 0);

    const double point[6] = {1, 2, 3, 1, 2, 3};
    cad_add_line_3d(point, 0.01, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cad_chain_count(), 0);

    const double one[3] = {0, 10, 0};
    cad_add_interpolated_curve_3d(1, one, 0.01, status);
    EXPECT_EQ(status, 1);
    const double one2d[2] = {0, 10};
    cad_add_interpolated_curve_2d(1, one2d, 0.01, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cad_chain_count(), 0);

    // A piece that touches neither end of the chain is a failure, not a silently shorter wall, and
    // has a status of its own: the gap is in the caller's geometry, not in the library.
    const double first[6] = {0, 10, -50, 0, 10, 0};
    const double apart[6] = {0, 20, 10, 0, 20, 30};
    cad_add_line_3d(first, 0.01, status);
    ASSERT_EQ(status, 0);
    cad_add_line_3d(apart, 0.01, status);
    EXPECT_EQ(status, cad_piece_apart);
    EXPECT_EQ(cad_chain_count(), 1);
    const double apart_curve[9] = {0, 20, 10, 0, 21, 20, 0, 23, 30};
    cad_add_interpolated_curve_3d(3, apart_curve, 0.01, status);
    EXPECT_EQ(status, cad_piece_apart);
    EXPECT_EQ(cad_chain_count(), 1);

    // Points closer than the tolerance make the interpolator throw: caught, reported as -1.
    const double close[9] = {0, 10, 0, 0, 10, 0.5, 0, 11, 3};
    cad_add_interpolated_curve_3d(3, close, 1.0, status);
    EXPECT_EQ(status, -1);
    const double close2d[6] = {0, 10, 0.5, 10, 3, 11};
    cad_add_interpolated_curve_2d(3, close2d, 1.0, status);
    EXPECT_EQ(status, -1);
}

TEST(CadExport, WritingWithoutWriterOrToABadPathFails)
{
    int status = 7;
    cad_export_begin(0.01, 1, status);
    add_profile(Profile::cylinder_line);
    cad_revolve_and_transfer(kAxis, status);
    const std::string bad = temp_file("no_such_dir") + "/x/y.stp";
    cad_write_file(bad.c_str(), static_cast<int>(bad.size()), status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(cad_write_error(), ENOENT);  // the system's reason, for the report
    const std::string path = temp_file("late.stp");
    cad_write_file(path.c_str(), static_cast<int>(path.size()), status);  // the writer is gone
    EXPECT_EQ(status, -1);
    EXPECT_EQ(cad_write_error(), 0);  // no system call failed
}

// The header names the file as the user named it and the horn it holds, not the library's
// placeholders (a generic model name, 'Author', 'Unknown', 'Filename.iges'); the file is written
// under another name (a temporary beside it).
TEST(CadExport, TheHeaderNamesTheFileAndTheHorn)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        int status = 7;
        cad_export_begin(0.01, mode, status);
        add_profile(Profile::cylinder_line);
        cad_revolve_and_transfer(kAxis, status);
        const std::string name = mode == 1 ? "feed horn.stp" : "feed horn.igs";
        cad_name_header(name.c_str(), "horn1");
        const std::string path = temp_file(mode == 1 ? ".feed horn.stp.tmp" : ".feed horn.igs.tmp");
        write(path);
        const std::string text = slurp(path);
        for (const char* placeholder :
             {"Open CASCADE Shape Model", "'Author'", "'Unknown'", "Filename.iges", "Author", "Unknown", ".tmp"})
            EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder << "\n" << text.substr(0, 1500);
        if (mode == 1) {
            const std::size_t at = text.find("FILE_NAME(");
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(text.substr(at, 25), "FILE_NAME('feed horn.stp'");
            EXPECT_NE(text.find("FILE_DESCRIPTION(('horn horn1')"), std::string::npos) << text.substr(0, 1500);
        } else {
            std::ifstream in(path);
            std::string line, global;
            while (std::getline(in, line))
                if (line.size() > 72 && line[72] == 'G')
                    global += line.substr(0, 72);
            EXPECT_NE(global.find(",5Hhorn1,13Hfeed horn.igs,"), std::string::npos) << global;
        }
    }
}

// An export that handed nothing over writes no file: the writers refuse an empty model, and the
// caller must learn that the geometry, not the file, is the reason.
TEST(CadExport, NothingTransferredWritesNoFile)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        int status = 7;
        cad_export_begin(0.01, mode, status);
        cad_revolve_and_transfer(kAxis, status);  // an empty chain transfers nothing
        EXPECT_EQ(status, 0);
        const std::string path = temp_file("empty.cad");
        fs::remove(path);
        cad_write_file(path.c_str(), static_cast<int>(path.size()), status);
        EXPECT_EQ(status, cad_nothing_to_write);
        EXPECT_FALSE(fs::exists(path));
        cad_write_file(path.c_str(), static_cast<int>(path.size()), status);  // the writer is gone
        EXPECT_EQ(status, -1);
    }
}

TEST(CadExport, NameIsCutAtItsGivenLength)
{
    int status = 7;
    cad_export_begin(0.01, 1, status);
    add_profile(Profile::cylinder_line);
    cad_revolve_and_transfer(kAxis, status);
    const std::string path = temp_file("cut.stp");
    fs::remove(path);
    const std::string padded = path + "      ";
    cad_write_file(padded.c_str(), static_cast<int>(path.size()), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(path));
}

TEST(CadExport, PlanarOutlineHoldsRealCurves)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        int status = 7;
        cad_export_begin(0.01, mode, status);
        const double wall[4] = {-50, 10, 0, 10};
        const double rim[4] = {0, 10, 0, 15};
        cad_add_line_2d(wall, 0.01, status);
        ASSERT_EQ(status, 0);
        cad_add_line_2d(rim, 0.01, status);
        ASSERT_EQ(status, 0);
        const double flare[8] = {0, 15, 10, 17, 20, 21, 30, 27};  // through (0,15): joins the rim
        cad_add_interpolated_curve_2d(4, flare, 0.01, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(cad_chain_count(), 3);
        cad_transfer_sewn_2d(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(cad_chain_count(), 0);
        const std::string path = temp_file(mode == 1 ? "outline.stp" : "outline.igs");
        write(path);
        if (mode == 1) {
            const std::string text = slurp(path);
            EXPECT_NE(text.find("GEOMETRIC_CURVE_SET"), std::string::npos);
            EXPECT_NE(text.find("CARTESIAN_POINT('',(-50.,10.,0.))"), std::string::npos);
            EXPECT_NE(text.find("CARTESIAN_POINT('',(0.,10.,0.))"), std::string::npos);
        }
        const TopoDS_Shape shape = read_back(path, mode);
        ASSERT_FALSE(shape.IsNull());
        double total = 0;
        int edges = 0;
        for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            double first = 0, last = 0;
            ASSERT_FALSE(BRep_Tool::Curve(edge, first, last).IsNull());
            GProp_GProps props;
            BRepGProp::LinearProperties(edge, props);
            total += props.Mass();
            ++edges;
        }
        EXPECT_EQ(edges, 3);
        // Straight parts 50 + 5; the flare is longer than its chord and shorter than the polygon.
        const double chord = std::hypot(30.0, 12.0);
        const double polygon = std::hypot(10.0, 2.0) + std::hypot(10.0, 4.0) + std::hypot(10.0, 6.0);
        EXPECT_GT(total, 55 + chord);
        EXPECT_LT(total, 55 + polygon + 0.1);
        const Bounds b = bounds_of(shape);
        EXPECT_NEAR(b.zmin, 0, 1e-6);
        EXPECT_NEAR(b.zmax, 0, 1e-6);
    }
}

}  // namespace
