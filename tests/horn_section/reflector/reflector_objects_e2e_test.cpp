// zoral-analysis run on object files holding subreflectors: each kind is created and set with its
// echo lines, and its own checks refuse bad nodes and values.
#include <gtest/gtest.h>

#include <string>

#include "analysis_run.h"
#include "text_checks.h"

namespace {

using zoral_test::CommandRun;

// Each call gets a scratch directory with the case name in its prefix, so a directory can be
// traced back to its case.
CommandRun run(const std::string& name, const std::string& objects)
{
    zoral_test::ScratchDir dir("zoral_reflector_e2e_" + name + "_");
    // The text holds no arc table, yet the first test expects a clean exit: creating and setting
    // the tabulated kind has to succeed on the file's name alone.
    dir.write("surface.rsf", "a small surface\n");
    return zoral_test::run_on_objects(dir, "reflector.tor", objects, "");
}

using zoral_test::has;

TEST(ReflectorObjects, EachKindIsCreatedAndSetWithItsEchoLines)
{
    // The pwl table gives node 20 0 twice in a row and must still be accepted, while the spline
    // kind refuses a repeated rho in the next test.
    const CommandRun r = run("kinds",
                             "pwl piecewise_linear_reflector\n(\n length_unit : mm,\n coor_order : z_rho,\n"
                             " nodes : table\n (\n  20 0\n  20 0\n  25 30\n  40 0\n ),\n z_offset : 5 mm,\n"
                             " grow_thickness : struct(status : OFF, thickness : 1 mm)\n)\n"
                             "spl spline_circ_sym_reflector\n(\n length_unit : cm,\n"
                             " nodes : table\n (\n  0 0.1\n  0.05 0.11\n  0.1 0.14\n ),\n thickness : 2 mm\n)\n"
                             "tab tabulated_circ_sym_reflector\n(\n thickness : 3 mm,\n file_name : surface.rsf,\n"
                             " r_unit : mm,\n z_factor : 2,\n n_points : 40,\n tip : off,\n list : on\n)\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // Lengths given with a unit are echoed in metres: 5 mm as 0.500000E-02, 2 mm as 0.200000E-02.
    // The newline after 2.00000 checks that nothing follows the factor.
    for (const char* line : {
             "Translation of reflector along z axis :   0.500000E-02",
             "The length unit of the piecewise linear reflector curve: mm",
             "Order of coordinates in the table with nodes: z_rho",
             "Grow thickness - status : OFF",
             "The length unit of the spline reflector curve: cm",
             "Reflector thickness :   0.200000E-02",
             "File name : surface.rsf",
             "The unit of the radial values in the file is: mm",
             "Scaling factor on the z values :    2.00000\n",
             "The arc is redefined in 40 equidistant points",
             "The tip option of the arc is: off",
             "The list of the arc points is: on",
         })
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
    EXPECT_FALSE(has(r.out, "FATAL")) << r.out;
}

// One refusal of each kind, the first node off the axis by more than the table tolerance.
TEST(ReflectorObjects, EachKindRefusesItsBadInput)
{
    struct Case {
        const char* name;
        const char* objects;
        const char* refusal;
    };
    // In spl, nodes 3 and 4 share rho 0.06, so equality is enough for a refusal, and nodes count
    // from 1. In splz, z_rho makes the first pair z 0 and rho 0.1, off the axis; the same pair
    // passes in the first test, where no order is given. The grow case differs from the accepted
    // struct there by its status, on instead of OFF.
    const Case cases[] = {
        {"pwl", "r piecewise_linear_reflector\n(\n nodes : table\n (\n  0.02 0\n  0.03 0.02\n  0.04 2e-5\n )\n)\n",
         " The last node must be on the horn axis (rho=0)."},
        {"grow",
         "r piecewise_linear_reflector\n(\n nodes : table\n (\n  0.02 0\n  0.04 0\n ),\n"
         " grow_thickness : struct(status : on, thickness : 1 mm)\n)\n",
         " Grow-thickness functionality not implemented yet."},
        {
            "spl",
            "r spline_circ_sym_reflector\n(\n nodes : table\n (\n  0 0.1\n  0.05 0.11\n  0.06 0.12\n"
            "  0.06 0.13\n ),\n thickness : 1 mm\n)\n",
            " The rho-value of node No. 4 must be larger than the rho-value of the preceeding",
        },
        {"splz",
         "r spline_circ_sym_reflector\n(\n coor_order : z_rho,\n nodes : table\n (\n  0 0.1\n"
         "  0.05 0.11\n  0.1 0.14\n ),\n thickness : 1 mm\n)\n",
         " The first node must be on the horn axis (rho=0)."},
        {"tab",
         "r tabulated_circ_sym_reflector\n(\n thickness : 1 mm,\n file_name : surface.rsf,\n"
         " n_points : 2\n)\n",
         "Number of radial points must be larger than 2"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run(c.name, c.objects);
        // The refusal may appear on the screen or in the out file; the test accepts either.
        const std::string all = r.screen + r.out;
        // A report line longer than the screen is wrapped: the refusal is looked for in the joined lines.
        std::string joined = all;
        // Only the line break goes and the space after it stays, so a refusal that begins with a
        // space still matches at the start of a line. Each pass shortens the text by one
        // character, so the loop ends.
        for (std::size_t at = joined.find("\n "); at != std::string::npos; at = joined.find("\n ", at))
            joined.replace(at, 2, " ");
        EXPECT_TRUE(has(joined, c.refusal)) << c.name << "\n" << all;
        // This is searched in the unjoined text, so the message must stand unwrapped on one line.
        EXPECT_TRUE(has(all, "The kob-file has not been read!")) << c.name << "\n" << all;
    }
}

}  // namespace
