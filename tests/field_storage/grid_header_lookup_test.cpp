// grid_header_lookup_test.cpp — the legacy grid file's opening looks up the names and the frequency
// text its header carries, and a lookup that fails ends the opening with its report before any file
// is touched: no grid file, no temporary beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "class/field_storage/field_storage.h"
#include "class/field_storage/field_storage_internal.h"
#include "module_harness.h"

namespace zoral {
namespace {

namespace fs = std::filesystem;

class GridHeaderLookups : public test::ClassModuleTest {
protected:
    GridHeaderLookups() : ClassModuleTest("zoral_grid_header_lookups_") {}
    void SetUp() override
    {
        ClassModuleTest::SetUp();
        field_storage_reset_for_tests();
        read_objects(
            "f2 frequency (frequency_list : sequence(14 GHz, 15 GHz))\n"
            "cs1 coor_sys ()\n"
            "g spherical_grid (file_name : \"" +
            (dir_ / "g.grd").string() +
            "\", file_format : kavro, grid_type : theta_phi,"
            " x_range : struct(start : 0, end : 90, np : 3), y_range : struct(start : 0, end : 30, np : 2),"
            " polarisation_modification : struct(status : off, coor_sys : ref(cs1)))\n");
    }
    // Every entry of the scratch directory but the out and log files and the objects read.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("t.out", 0) != 0 && name.rfind("t.log", 0) != 0 && name != "objects.tor")
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(GridHeaderLookups, AFailedLookupEndsTheOpeningBeforeAnyFileIsTouched)
{
    ASSERT_TRUE(complete("g"));
    const int grid = number("g");
    constexpr int kUnused = 9999;  // no object has this number
    struct Case {
        const char* name;
        int frequency, polarisation_frame, source;
        std::string report;
    };
    // A report on behalf of an object, and the notice that follows one that input cannot cause.
    const auto report = [](const std::string& object, const std::string& text) {
        return " ERROR: Message from object " + object + "\n " + text + "\n \n";
    };
    const std::string internal =
        " An internal error has occured in the program.\n"
        " Please report the error to KAVRO (email: support@kavro.com)\n \n \n";
    const Case cases[] = {
        {"no frequency object", 0, number("cs1"), 0,
         report("g", "Frequency object must be specified in field_storage")},
        // The count's own refusal is the command's first report, which the screen shows alone.
        {"the frequency is not a frequency object", number("cs1"), number("cs1"), 0,
         report("cs1", "Invalid class name")},
        {"the polarisation frame has no name", number("f2"), kUnused, 0,
         report("g", "Name of polarisation coor sys not found") + internal},
        {"the source has no name", number("f2"), number("cs1"), kUnused, report("g", "Illegal class.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIELD_STORAGE_RECORD& rec = *field_storage_record(grid);
        rec.frequency = c.frequency;
        rec.pol_mod_coor_sys = c.polarisation_frame;
        int status = 0;
        const std::string got =
            reports([&] { FIELD_STORAGE_IO_FILE(rec, 0, 0, 0, false, field_work_block(), c.source, status); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(got, c.report);
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace zoral
