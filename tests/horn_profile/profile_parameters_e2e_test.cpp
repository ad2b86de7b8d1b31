// zoral-analysis run on object files: shape parameters for which a profile would miss its own end
// radii are refused at the set; the accepted edge values reach both ends, as the mesh shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

std::string profile(const std::string& kind, const std::string& parameter)
{
    return "p " + kind + "\n(\n input_radius : 10 mm,\n output_radius : 20 mm,\n length : 200 mm,\n " + parameter +
           "\n)\nw smooth_walled_section\n(\n conductivity : 5.8e7 S/m,\n profile : ref(p)\n)\n";
}

TEST(ProfileParameterRun, ValuesThatMissTheEndRadiiAreRefused)
{
    const struct {
        const char* kind;
        const char* parameter;
        const char* reason;
    } cases[] = {
        {"polynomial_profile", "exponent : -1", "  The exponent in a polynomial profile must be larger than zero"},
        {"polynomial_profile", "exponent : 0", "  The exponent in a polynomial profile must be larger than zero"},
        {"polynomial_profile", "exponent : -0.5", "  The exponent in a polynomial profile must be larger than zero"},
        {"tangential_profile", "exponent : 0", "  The exponent in a tangential profile must be larger than zero"},
        {"simple_polynomial_profile", "exponent : -2",
         "  The exponent in a simple polynomial profile must be larger than zero"},
        {"sinusoidal_profile", "exponent : 0", "  The exponent in a sinusoidal profile must be larger than zero"},
        {"asymmetric_sine_squared_profile", "length_ratio : -0.5", "  The length ratio must not be negative"},
        {"asymmetric_sine_squared_profile", "length_ratio : -1", "  The length ratio must not be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        zoral_test::ScratchDir dir("zoral_profile_parameters_e2e_");
        const zoral_test::CommandRun r = zoral_test::run_on_objects(dir, "horn.tor", profile(c.kind, c.parameter), "");
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const std::string line = " Command file t.kmd line 1\n";
        EXPECT_NE(r.screen.find(" ERROR: Message from object p\n" + std::string(c.reason) + "\n" + line +
                                " \n ERROR: Message from object p\n Not able to execute message.\n" + line),
                  std::string::npos)
            << r.screen;
        EXPECT_NE(r.screen.find(" ERROR: The kob-file has not been read!\n"), std::string::npos) << r.screen;
    }
}

// The printed staircase: one line of ten numbers per module after the module count.
std::vector<std::vector<double>> mesh_rows(const std::string& screen)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(screen);
    std::string text;
    while (std::getline(lines, text)) {
        std::istringstream numbers(text);
        std::vector<double> row;
        double v = 0.0;
        while (numbers >> v)
            row.push_back(v);
        if (row.size() == 10 && numbers.eof())
            rows.push_back(row);
    }
    return rows;
}

// At the edge of what is accepted each shape still runs from 10 mm to 20 mm over 200 mm: the first
// module starts at the input radius, the last ends at the output radius, the lengths add up.
TEST(ProfileParameterRun, EdgeValuesStillMeetBothEnds)
{
    const struct {
        const char* kind;
        const char* parameter;
    } cases[] = {{"polynomial_profile", "exponent : 0.5"},
                 {"tangential_profile", "exponent : 0.5"},
                 {"simple_polynomial_profile", "exponent : 0.5"},
                 {"asymmetric_sine_squared_profile", "length_ratio : 0"},
                 {"asymmetric_sine_squared_profile", "length_ratio : 0.3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        zoral_test::ScratchDir dir("zoral_profile_parameters_e2e_ok_");
        const zoral_test::CommandRun r = zoral_test::run_on_objects(
            dir, "horn.tor", profile(c.kind, c.parameter), "command object w get_horn_section_mesh ( unit: mm)\n");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        const auto rows = mesh_rows(r.screen);
        ASSERT_FALSE(rows.empty()) << r.screen;
        EXPECT_NEAR(rows.front()[0], 10.0, 0.05);
        EXPECT_NEAR(rows.back()[2], 20.0, 0.05);
        double length = 0.0;
        for (const auto& row : rows)
            length += row[4] + row[5];
        EXPECT_NEAR(length, 200.0, 0.5 * rows.size());  // printed to two decimals per module
    }
}

}  // namespace
