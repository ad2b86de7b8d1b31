// count_refusals_test.cpp — counts a user writes from 2^31 up (and the other counts no run can
// take): each is refused as the user's value, never as a fault of the program, with the attribute,
// the value given and the bound or the reason, and with the values the same command sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "test_horns.h"

using namespace zoral_test;

namespace {

// The memory the runs may use: an address-space limit with one OpenMP thread, so that the memory a
// refusal names as available is nearly the limit on every machine (between the estimates the rows
// are made to lie on either side of).
constexpr long long kLimit = 4'000'000'000LL;

// What the program reports from its first error or warning to the run's total time, every line;
// the memory available (which the program's own mappings lower a little) and the clock masked.
std::string reports(const std::string& screen)
{
    static const std::regex available("the(\\s+)[0-9]+\\.[0-9](\\s+)GB(\\s+)available");
    return std::regex_replace(error_reports(screen, true), available, "the$1*$2GB$3available");
}

std::string frequency_range(const std::string& count)
{
    return "command object f1 create frequency_range\n"
           "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
           "number_of_frequencies: " +
           count + ") )\n";
}

std::string spherical_cut(const std::string& np)
{
    return "command object c1 create spherical_cut\n"
           "command object c1 set ( file_name : \"c.cut\", file_format : kavro, polarisation : theta_phi, "
           "near_far : far, e_h : e_field, theta_range : struct(start: 0.0, end: 180.0, np: " +
           np + "), phi_range : struct(start: 0.0, end: 90.0, np: 3), cut_type : polar )\n";
}

std::string reshape(const std::string& points)
{
    return "command object lp create linear_profile\n"
           "command object lp set ( input_radius : 10 mm, output_radius : 20 mm, length : 40 mm )\n"
           "command object sp create spline_profile\n"
           "command object sp set ( z_unit : mm, rho_unit : mm, data_points : table(0 10 50 12 100 15 150 20) )\n"
           "command object sp reshape_spline_profile ( fit_to_profile : ref(lp), number_of_points : " +
           points + " )\n";
}

// A 20 mm feed and a conical flare analysed at 15 GHz; the flare's output radius and length are
// the two variables, goals on the total length and the aperture radius.
const std::string kOptimisedHorn =
    zoral_test::feed_and_flare(zoral_test::kOneFrequency15GHz) +
    "command object vars create optimisation_variables\n"
    "command object vars set ( explicit_variables : table(\"a\" \"flare_profile\" \"output_radius\" 15 30 "
    "\"l\" \"flare_profile\" \"length\" 40 100) )\n"
    "command object g create optimisation_goals_horn_parameters\n"
    "command object g set ( source : ref(horn1), "
    "total_length : struct(status : on, goal : 100 mm, weight : 1, action : target), "
    "aperture_radius : struct(status : on, goal : 25 mm, weight : 1, action : target) )\n"
    "command object om create optimisation_manager\n";

std::string line_of_next(const std::string& commands)
{
    return std::to_string(std::count(commands.begin(), commands.end(), '\n') + 1);
}

// One refused object's two reports: its own, then the message routine's.
std::string refused(const std::string& object, const std::string& text, const std::string& line,
                    const std::string& then)
{
    return " ERROR: Message from object " + object + "\n" + text + " Command file t.kmd line " + line + "\n \n" +
           " ERROR: Message from object " + object + "\n " + then + "\n Command file t.kmd line " + line + "\n \n";
}

}  // namespace

// Every row fails (exit 1) with its whole report; no row is taken for an internal error.
TEST(CountRefusals, CountsBeyondTheBoundsNameTheAttributeTheValueAndTheBound)
{
    const std::string horn = kOptimisedHorn;
    const std::string om =
        "command object om set ( variables : ref(vars), goals : sequence(ref(g)), "
        "optimisation_algorithm : genetic_algorithm, ";
    // Set before the variables: 1e7 chromosomes of one 64-bit parameter (2.7 GB) fit, of the two
    // the run has (5.2 GB) do not.
    const std::string ga_set_first = horn +
                                     "command object om set ( optimisation_algorithm : genetic_algorithm, "
                                     "ga_population_size : 1e7, ga_number_bits : 64, ga_generations : 1 )\n"
                                     "command object om set ( variables : ref(vars), goals : sequence(ref(g)) )\n";
    struct Row {
        std::string what, before, command, report;
    };
    const auto frequencies = [](const std::string& count, const std::string& text) {
        return Row{count, "", frequency_range(count), refused("f1", text, "2", "invalid message")};
    };
    const std::vector<Row> rows = {
        frequencies("2147483648",
                    " The frequency range needs about 34411.3 GB of memory for 2147483648 frequencies\n"
                    " (number_of_frequencies), more than the * GB available\n"),
        frequencies("2.2e9",
                    " The frequency range needs about 35252.8 GB of memory for 2200000000 frequencies\n"
                    " (number_of_frequencies), more than the * GB available\n"),
        frequencies("1e300",
                    " The frequency range needs about 1.6e+292 TB of memory for 1e+300 frequencies\n"
                    " (number_of_frequencies), more than the * GB available\n"),
        frequencies("-5e9", " Less than one frequency\n"),
        {"np -4294967293", "", spherical_cut("-4294967293"),
         refused("c1", " The number of points of theta_range (np -4294967293) is less than 1\n", "2",
                 "Error in subroutine called from FIELD_STORAGE_MESSAGE")},
        {"np 4294967296", "", spherical_cut("4294967296"),
         refused("c1", " The number of points of theta_range (np 4294967296) is more than 2147483647\n", "2",
                 "Error in subroutine called from FIELD_STORAGE_MESSAGE")},
        {"ga_population_size 1e12", horn, "command object om set ( ga_population_size : 1e12 )\n",
         refused("om",
                 " The ga_population_size 1000000000000 is more than the largest population,\n"
                 " 1000000000\n",
                 line_of_next(horn), "Not able to execute message.")},
        {"ga_population_size 1e9 with the ga_number_bits of the same command", horn,
         om + "ga_population_size : 1e9, ga_number_bits : 8 )\n",
         refused("om",
                 " The genetic algorithm needs about 76.0 GB of memory for a population of\n"
                 " 1000000000 (ga_population_size) of 2 parameters of 8 bits (ga_number_bits),\n"
                 " more than the * GB available\n",
                 line_of_next(horn), "Not able to execute message.")},
        {"a population the run's parameters do not fit in", ga_set_first, "command object om get_optimum\n",
         refused("om",
                 " The genetic algorithm needs about 5.2 GB of memory for a population of 10000000\n"
                 " (ga_population_size) of 2 parameters of 64 bits (ga_number_bits), more than the\n"
                 " * GB available\n",
                 line_of_next(ga_set_first), "Not able to execute message.")},
        {"accuracy 0", horn, "command object om set ( accuracy : 0 )\n",
         refused("om", " Illegal negative required accuracy!\n accuracy 0 is not larger than 0\n", line_of_next(horn),
                 "Not able to execute message.")},
        {"reshape to 3e9 points", "", reshape("3e9"),
         refused("sp",
                 " The number_of_points 3000000000 is more than the largest number of points,\n"
                 " 1000000\n",
                 "5", "Not able to execute message.") +
             " \n ----- END OF TASKS -----     Completed at *\n \n"},
        {"reshape to 1e7 points", "", reshape("1e7"),
         refused("sp",
                 " The number_of_points 10000000 is more than the largest number of points,\n"
                 " 1000000\n",
                 "5", "Not able to execute message.") +
             " \n ----- END OF TASKS -----     Completed at *\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir("zoral_count_refusals_");
        dir.write("t.kmd", row.before + row.command + "quit\n");
        RunOptions options;
        options.err = Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
        options.address_space_limit = kLimit;
        const RunResult r = run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(reports(r.out), row.report) << r.out;
    }
}
