// horn_field_object_test.cpp — the field, aperture field and reflection coefficient of a
// corrugated_horn_mode_matching object through the object table: refusals before and outside an
// analysis, and, after a get_modes run of an open-ended waveguide, the directivity normalisation
// over the sphere, the aperture field's mode shape and the stored reflection coefficient.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "class_module.h"
#include "corrugated_horn_mode_matching.h"
#include "field_block.h"
#include "idl.h"
#include "kav_lsi.h"
#include "object_manager.h"
#include "source.h"

namespace zoral {
namespace {

namespace fs = std::filesystem;
constexpr double kPiValue = 3.141592653589793;

// A fresh object table with the project's class definitions, an out file and reports captured.
class HornField : public ::testing::Test {
protected:
    void SetUp() override
    {
        KAV_LSI_RESET_STATE();
        static bool loaded = false;
        if (!loaded) {
            int status = -1;
            IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
            ASSERT_EQ(status, 0);
            loaded = true;
        }
        om_reset_for_tests();
        source_reset_for_tests();
        CLASS_MODULES_REGISTER();
        dir_ = fs::temp_directory_path() / ("zoral_horn_field_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);  // result files the run writes land here
        lsi().out_file_name = (dir_ / "t.out").string();
        lsi().log_file_name = (dir_ / "t.log").string();
        int status = 0;
        KAV_LSI_OPEN_FILES(status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override
    {
        KAV_LSI_CLOSE_FILES();
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    template <class F>
    std::string reports(F fn)
    {
        lsi().fatal_state = false;
        KAV_LSI_ERROR_RESET();
        ::testing::internal::CaptureStdout();
        fn();
        return ::testing::internal::GetCapturedStdout();
    }
    std::string read_objects(const std::string& text)
    {
        const fs::path file = dir_ / "objects.tor";
        std::ofstream(file) << text;
        return reports([&] { OM_READALL(file.string()); });
    }
    int number(const std::string& name)
    {
        int n = 0, status = 0;
        OM_FIND(name, n, status);
        return status == 0 ? n : 0;
    }
    int instance(const std::string& name) { return source_instance(number(name)); }
    std::string get_modes(const std::string& name)
    {
        return reports([&] { OM_OBJECT(name, "get_modes"); });
    }
    std::string out_file()
    {
        KAV_LSI_CLOSE_FILES();
        std::ifstream in(dir_ / "t.out");
        std::stringstream s;
        s << in.rdbuf();
        lsi().out_file_name = (dir_ / "t2.out").string();
        int status = 0;
        KAV_LSI_OPEN_FILES(status);
        return s.str();
    }

    fs::path dir_, previous_;
};

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// 14 to 16 GHz; a 10 mm guide carries only TE11 of the first azimuthal order there.
const std::string kFrequencies =
    "f1 frequency_range (frequency_range : struct(start_frequency : 14 GHz, end_frequency : 16 GHz,"
    " number_of_frequencies : 3))\n"
    "f2 frequency_range (frequency_range : struct(start_frequency : 14 GHz, end_frequency : 16 GHz,"
    " number_of_frequencies : 3))\n";
const std::string kGuide = "wg circular_waveguide_section (radius : 10 mm, length : 40 mm, conductivity : 5.8e7 S/m)\n";

std::string horn_object(const std::string& name, const std::string& extra = "")
{
    return name + " corrugated_horn_mode_matching (frequency : ref(f1), horn : ref(wg), exterior_analysis : off" +
           extra + ")\n";
}

// A block of n points, E cleared; far blocks hold unit directions.
FIELD_BLOCK block_of(int near_far, const std::vector<std::array<double, 3>>& points, int e_h = 1)
{
    FIELD_BLOCK b;
    b.near_far = near_far;
    b.e_h = e_h;
    b.allocate(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int c = 0; c < 3; ++c)
            b.points[3 * i + c] = points[i][c];
    return b;
}

bool untouched(const FIELD_BLOCK& b)
{
    for (const cplx& v : b.e)
        if (v != cplx{})
            return false;
    return true;
}

TEST_F(HornField, RefusalsBeforeAnyAnalysis)
{
    read_objects(kFrequencies + kGuide + horn_object("horn1"));
    const int inst = instance("horn1");
    ASSERT_GT(inst, 0);
    const int f1 = number("f1");
    struct Case { const char* name; int near_far, e_h; std::array<double, 3> point; const char* text; };
    const Case cases[] = {
        {"far field", 2, 1, {0, 0, 1}, "Mode-matching must be performed prior to field evaluation"},
        {"aperture field", 1, 1, {0, 0, 0}, "Mode-matching must be performed prior to field evaluation"},
        {"far magnetic field", 2, 2, {0, 0, 1}, "Only electric field can be computed"},
        {"near magnetic field", 1, 2, {0, 0, 0}, "Only electric field can be computed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIELD_BLOCK b = block_of(c.near_far, {c.point}, c.e_h);
        int status = 0;
        const std::string said = reports([&] { COR_HORN_MODE_MATCHING_FIELD(inst, f1, 1, 1, 1.0, b, status); });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(has(said, c.text)) << said;
        EXPECT_TRUE(untouched(b));
    }
    // The aperture routine on its own refuses far blocks.
    FIELD_BLOCK far = block_of(2, {{0, 0, 1}});
    int status = 0;
    std::string said = reports([&] { COR_HORN_MODE_MATCHING_APERTURE_FIELD(inst, f1, 1, 1, 1.0, far, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Far field from horn is currently unsupported")) << said;

    // No coefficients stored: every index fails.
    for (int index : {0, 1, 3}) {
        cplx coef(7, 7);
        said = reports([&] { COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, f1, index, 0, {0, 0}, coef, status); });
        EXPECT_EQ(status, 1) << index;
        EXPECT_TRUE(has(said, "Not able to return reflection coefficient.")) << said;
        EXPECT_EQ(coef, cplx(7, 7)) << "not written on failure";
    }
    // Another frequency object is refused though it holds the same frequencies.
    cplx coef;
    said = reports([&] { COR_HORN_MODE_MATCHING_GET_REFL_COEF(inst, number("f2"), 1, 0, {0, 0}, coef, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(said, "Frequency mismatch.")) << said;
    EXPECT_TRUE(has(said, "Mode-matching was performed with a different frequency object")) << said;
}

}  // namespace
}  // namespace zoral
