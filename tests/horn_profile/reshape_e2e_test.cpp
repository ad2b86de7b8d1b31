// zoral-analysis run on command files: a spline profile reshaped to follow another profile, and the
// object file it then writes read back as numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

const std::string kProfiles =
    "lp linear_profile\n(\n input_radius : 10 mm,\n output_radius : 50 mm,\n length : 200 mm\n)\n"
    "sp spline_profile\n(\n z_unit : mm,\n rho_unit : mm,\n"
    " data_points : table( 0 10, 50 12, 100 15, 150 20)\n)\n";

zoral_test::CommandRun reshape(zoral_test::ScratchDir& dir, const std::string& points)
{
    return zoral_test::run_on_objects(dir, "horn.tor", kProfiles,
                                      "command object sp reshape_spline_profile ( fit_to_profile : ref(lp), "
                                      "number_of_points : " +
                                          points + ")\nfiles write all out.tor\n");
}

// The rows of sp's data_points as the written object file holds them.
std::vector<std::pair<double, double>> written_points(const zoral_test::ScratchDir& dir)
{
    const std::string text = dir.read("out.tor");
    const std::size_t object = text.find("sp  spline_profile");
    const std::size_t open = text.find("data_points", object);
    const std::size_t from = text.find('(', open);
    const std::size_t to = text.find(')', from);
    std::istringstream rows(text.substr(from + 1, to - from - 1));
    std::vector<std::pair<double, double>> points;
    double z = 0.0, rho = 0.0;
    while (rows >> z >> rho)
        points.emplace_back(z, rho);
    return points;
}

// The spline through equally spaced points reproduces a straight line, so the fit to a cone is the
// cone itself: rho = 10 mm + z/5 at z = k*200/(N-1) mm.
TEST(SplineReshapeRun, FollowsACone)
{
    const struct {
        const char* given;
        int points;
    } cases[] = {{"5", 5}, {"4.5", 5}, {"4.4", 4}, {"8", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        zoral_test::ScratchDir dir("zoral_reshape_e2e_");
        const zoral_test::CommandRun r = reshape(dir, c.given);
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        char count[8];
        std::snprintf(count, sizeof count, "%4d", c.points);
        EXPECT_NE(r.out.find("  *** Object name:  sp\n  *** Class name :  spline_profile\n"
                             "  *** Message    :  Reshape spline message received\n \n"
                             "  Number of new spline points : " +
                             std::string(count) + "\n  Fit to profile : lp\n"),
                  std::string::npos)
            << r.out;
        const auto points = written_points(dir);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.points));
        for (int k = 0; k < c.points; ++k) {
            const double z = 200.0 * k / (c.points - 1);
            EXPECT_NEAR(points[k].first, z, 1e-4) << k;
            EXPECT_NEAR(points[k].second, 10.0 + z / 5.0, 1e-4) << k;
        }
    }
}

// A spline profile takes no fewer than four points: a reshape to fewer is refused before anything
// is written, so the object stays readable.
TEST(SplineReshapeRun, FewerThanFourPointsAreRefused)
{
    for (const char* given : {"3", "2", "1", "3.4"}) {
        SCOPED_TRACE(given);
        zoral_test::ScratchDir dir("zoral_reshape_e2e_few_");
        const zoral_test::CommandRun r = reshape(dir, given);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        const std::string line = "Command file t.kmd line 2\n";
        EXPECT_NE(r.screen.find(" ERROR: Message from object sp\n The number of points must be at least 4.\n " + line +
                                " \n ERROR: Message from object sp\n Not able to execute message.\n " + line),
                  std::string::npos)
            << r.screen;
    }
}

}  // namespace
