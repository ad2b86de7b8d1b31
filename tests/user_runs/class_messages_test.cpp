// class_messages_test.cpp — a message word that an object's class does not answer fails the run, for
// an object of every class the class definitions hold: the class's refusal in its own words, exit
// status 1, nothing after the line run. The words every class answers through the object manager
// (a comment set, the object written) still work on the same objects. The table of classes is held
// complete against the class-definition file the program reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "class/registry/unmade_classes.h"

using namespace zoral_test;

namespace {

// How a class refuses a word it does not answer.
enum class Refusal {
    illegal,                // "Illegal message" on behalf of the object
    invalid,                // "invalid message" on behalf of the object (frequencies, spheres, plots)
    illegal_then_not_able,  // the kind's "Illegal message", then the family's "Not able to execute message."
    foreign,                // a class kept as read: "Invalid message", no out-file block, no comment of its own
    no_object,              // no object of the class can be made: its create is refused
};

struct ClassRow {
    const char* class_name;
    const char* object;      // the object of the class in the fixture; "" for no_object
    const char* attributes;  // its attributes, all it needs to be complete
    Refusal refusal;
    const char* not_made = "";  // no_object: the refusal of a create of the class, as one line
};

// One complete object of every class that can have objects, each referring only to objects of the
// fixture, so that the check before a message (no object incomplete, none missing) lets every
// message through to the class.
const ClassRow kClasses[] = {
    {"coor_sys", "cs", "( origin : struct(x : 0 mm, y : 0 mm, z : 1 mm) )", Refusal::illegal},
    {"wavelength", "wl", "( wavelength_list : sequence(20 mm) )", Refusal::invalid},
    {"wavelength_range", "wr",
     "( wavelength_range : struct(start_wavelength : 19 mm, end_wavelength : 21 mm, number_of_wavelengths : 2) )",
     Refusal::invalid},
    {"frequency", "f1", "( frequency_list : sequence(15 GHz) )", Refusal::invalid},
    {"frequency_range", "fr",
     "( frequency_range : struct(start_frequency : 14 GHz, end_frequency : 16 GHz, number_of_frequencies : 3) )",
     Refusal::invalid},
    {"frame", "fm", "( )", Refusal::foreign},
    {"horn_profile", "hp", "( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )", Refusal::illegal},
    {"linear_profile", "lin", "( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )", Refusal::illegal},
    {"exponential_profile", "exp", "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm )",
     Refusal::illegal},
    {"hyperbolic_profile", "hyp", "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm )", Refusal::illegal},
    {"sinusoidal_profile", "sin",
     "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm, exponent : 1, weight : 0.5 )", Refusal::illegal},
    {"tangential_profile", "tan",
     "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm, exponent : 1, weight : 0.5 )", Refusal::illegal},
    {"simple_polynomial_profile", "spp",
     "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm, exponent : 2, weight : 0.5 )", Refusal::illegal},
    {"polynomial_profile", "pol", "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm, exponent : 2 )",
     Refusal::illegal},
    {"asymmetric_sine_squared_profile", "ass", "( input_radius : 9.5 mm, output_radius : 12 mm, length : 20 mm )",
     Refusal::illegal},
    {"spline_profile", "spl", "( z_unit : mm, rho_unit : mm, data_points : table(0 9.5 5 9.8 10 10 20 10.5) )",
     Refusal::illegal_then_not_able},
    {"source", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class source, the root of its family; objects"
     " are made of the class derived from it, corrugated_horn_mode_matching."},
    {"mode_matching", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class mode_matching of the source family; "
     "objects are made of the class derived from it, corrugated_horn_mode_matching."},
    {"corrugated_horn_mode_matching", "horn1",
     "( frequency : ref(f1), horn : ref(horn), exterior_analysis : off, output_file_name : \"horn1.edi\", "
     "coef_file_name : \"horn1.bin\" )",
     Refusal::illegal_then_not_able},
    {"field_storage", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class field_storage, the root of its family; "
     "objects are made of the classes derived from it: spherical_cut, planar_cut and spherical_grid."},
    {"cut", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class cut of the field_storage family; "
     "objects are made of the classes derived from it: spherical_cut and planar_cut."},
    {"spherical_cut", "sc",
     "( file_name : \"sc.edi\", theta_range : struct(start : 0, end : 90, np : 91), "
     "phi_range : struct(start : 0, end : 90, np : 3) )",
     Refusal::illegal},
    {"planar_cut", "pc",
     "( file_name : \"pc.edi\", near_dist : 1 m, rho_range : struct(start : 0, end : 50, np : 11, rho_unit : mm), "
     "phi_range : struct(start : 0, end : 90, np : 3) )",
     Refusal::illegal},
    {"grid", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class grid of the field_storage family; "
     "objects are made of the class derived from it, spherical_grid."},
    {"spherical_grid", "sg",
     "( file_name : \"sg.edi\", x_range : struct(start : -0.5, end : 0.5, np : 11), "
     "y_range : struct(start : -0.5, end : 0.5, np : 11) )",
     Refusal::illegal},
    {"horn_section", "hs", "( )", Refusal::illegal},
    {"circular_symmetric_horn_section", "chs", "( conductivity : 5.8e7 S/m )", Refusal::illegal},
    {"smooth_walled_section", "sws", "( conductivity : 5.8e7 S/m, profile : ref(lin) )", Refusal::illegal},
    {"corrugated_circ_sym_section", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class corrugated_circ_sym_section of the "
     "horn_section family; objects are made of the classes derived from it: "
     "single_depth_corrugated_section, dual_depth_corrugated_section and single_depth_mode_converter."},
    {"single_depth_corrugated_section", "sdc",
     "( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, profile : ref(lin), start_depth : 5.9 mm, "
     "end_depth : 5.3 mm, number_of_slots : 6 )",
     Refusal::illegal},
    {"dual_depth_corrugated_section", "ddc",
     "( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, profile : ref(lin), deep_start_depth : 6 mm, "
     "deep_end_depth : 5.5 mm, shallow_start_depth : 4 mm, shallow_end_depth : 3.5 mm, number_of_slot_pairs : 3 )",
     Refusal::illegal},
    {"single_depth_mode_converter", "conv",
     "( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, profile : ref(lin), design_frequency : 15 GHz, "
     "output_frequency : 15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6 )",
     Refusal::illegal},
    {"corrugation_list", "cl",
     "( length_unit : mm, conductivity : 5.8e7 S/m, corrugations : table(10 12 15 5 10 10 1 1 1) )", Refusal::illegal},
    {"section_step", "st",
     "( conductivity : 5.8e7 S/m, input_radius : 10 mm, output_radius : 15 mm, l1 : 5 mm, l2 : 7 mm )",
     Refusal::illegal},
    {"circular_waveguide_section", "feed", "( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )",
     Refusal::illegal},
    {"simple_axial_corrugated_section", "sac",
     "( conductivity : 5.8e7 S/m, input_radius : 10 mm, slot_width : 1 mm, slot_depth : 3 mm, "
     "ridge_thickness : 1 mm, axial_distance : 2 mm, number_of_axial_slots : 2 )",
     Refusal::illegal},
    {"horn_tolerance", "tol",
     "( source : ref(horn1), longitudinal_tolerance : 0.1 mm, radial_tolerance : 0.2 mm, no_of_samples : 2 )",
     Refusal::illegal},
    {"circular_symmetric_reflector", "csr", "( z_offset : 0 mm )", Refusal::illegal},
    {"tabulated_circ_sym_reflector", "tab",
     "( file_name : \"refl.dat\", r_unit : mm, z_unit : mm, n_points : 3, thickness : 1 mm )", Refusal::illegal},
    {"piecewise_linear_reflector", "plr", "( length_unit : mm, nodes : table(20 0 25 30 40 0) )", Refusal::illegal},
    {"spline_circ_sym_reflector", "scr", "( nodes : table(0 0.1 0.05 0.11 0.1 0.14), thickness : 2 mm )",
     Refusal::illegal},
    {"piecewise_linear_exterior", "outside", "( length_unit : mm, snap_to_aperture : on, nodes : table(0 12 -20 12) )",
     Refusal::illegal},
    {"swe", "sw", "( frequency : ref(f1), sphere_sample : struct(n_phi : 8, n_theta : 121), file_name : \"sw.edi\" )",
     Refusal::invalid},
    {"combined_horn_section", "horn", "( horn_sections : sequence(ref(feed)), horn_exterior : ref(outside) )",
     Refusal::illegal},
    {"optimisation_manager", "om", "( variables : ref(vars), goals : sequence(ref(hpg)) )", Refusal::illegal},
    {"optimisation_variables", "vars", "( explicit_variables : table(\"a\" \"lin\" \"output_radius\" 10 12) )",
     Refusal::illegal},
    {"optimisation_template", "ot", "( )", Refusal::illegal},
    {"pattern_template", "mask", "( template : table(0 0 10 -3) )", Refusal::illegal},
    {"optimisation_goals", "og", "( )", Refusal::illegal},
    {"optimisation_goals_horn_parameters", "hpg",
     "( source : ref(horn1), total_length : struct(status : on, goal : 150 mm, weight : 1, action : target) )",
     Refusal::illegal},
    {"optimisation_goals_reflection_coefficient", "rc", "( source : ref(horn1), goals : table(-1 -20 1 minimise) )",
     Refusal::illegal},
    {"goals_2_sources", "g2s", "( )", Refusal::illegal},
    {"goals_source_return_loss", "rl", "( source : ref(horn1), goal_spec : table(-1 40 1 maximise) )",
     Refusal::illegal},
    {"goals_2_beams", "g2b", "( )", Refusal::illegal},
    {"goals_beam_directivity", "dir", "( source : ref(horn1), goal_spec : table(-1 10 90 CX -30 1 minimise) )",
     Refusal::illegal},
    {"goals_beam_dir_on_axis", "axis", "( source : ref(horn1), goal_spec : table(-1 17 1 maximise) )",
     Refusal::illegal},
    {"goals_beam_efficiency", "eff", "( source : ref(horn1), goal_spec : table(-1 75 1 target) )", Refusal::illegal},
    {"goals_beam_cx_max", "cx", "( source : ref(horn1), goal_spec : table(-1 30 -40 1 minimise) )", Refusal::illegal},
    {"goals_beam_xpd_min", "xpd", "( source : ref(horn1), goal_spec : table(-1 10 30 1 maximise) )", Refusal::illegal},
    {"goals_beam_phase_centre", "pcg", "( source : ref(horn1), goal_spec : table(-1 20 0 1 minimise) )",
     Refusal::illegal},
    {"goals_beam_tracking_lobe_dir", "tld", "( source : ref(horn1), goal_spec : table(-1 40 20 1 target) )",
     Refusal::illegal},
    {"goals_beam_tracking_lobe_max", "tlm",
     "( source : ref(horn1), goal_spec : table(1 40 -3 1 maximise), "
     "ref_beam_source : struct(source : ref(horn1), frequency_index : 1) )",
     Refusal::illegal},
    {"optimisation_goals_radiation_pattern", "rp",
     "( source : ref(horn1), goals_on_axis_directivity : table(-1 17 1 maximise) )", Refusal::illegal},
    {"optimisation_goals_tracking_pattern", "tp", "( source : ref(horn1), lobe_direction : table(-1 40 20 1 target) )",
     Refusal::illegal},
    {"goals_beam_phase_centre_var", "pcv", "( source : sequence(ref(horn1)), goal_spec : table(-10 0.01 1 minimise) )",
     Refusal::illegal},
    {"plot_settings", "ps", "( file_name : \"p.ogl\" )", Refusal::invalid},
    {"obj_plot", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class obj_plot, the root of its family; "
     "objects are made of the classes derived from it: horn_section_plot, radiation_pattern_3d, "
     "corrugated_horn_mode_matching_plot, currents_colour_plot, mode_matching_field_plot and "
     "gaussian_beam_tube."},
    {"horn_section_plot", "hsp", "( horn_section_names : sequence(ref(horn)) )", Refusal::invalid},
    {"radiation_pattern_3d", "r3", "( source_names : sequence(ref(horn1)), max_radius : 10 mm )", Refusal::invalid},
    {"corrugated_horn_mode_matching_plot", "mmp", "( )", Refusal::invalid},
    {"currents_colour_plot", "ccp", "( )", Refusal::invalid},
    {"mode_matching_field_plot", "mfp", "( )", Refusal::invalid},
    {"mom_plot", "", "", Refusal::no_object,
     "Object o not created: no object can be made of the class mom_plot of the obj_plot family: this "
     "program has no drawing for it."},
    {"plot_window", "pw", "( )", Refusal::foreign},
    {"gaussian_beam_tube", "gbt", "( )", Refusal::foreign},
};

std::string fixture()
{
    std::string text;
    for (const ClassRow& row : kClasses)
        if (row.refusal != Refusal::no_object)
            text += std::string(row.object) + " " + row.class_name + " " + row.attributes + "\n";
    return text;
}

// The classes of the class-definition file zoral-analysis reads: every line "class <name> <parent>".
std::set<std::string> defined_classes()
{
    std::ifstream in(std::string(ZORAL_BIN_DIR) + "/zoral.idl");
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, name, parent, more;
        if (words >> keyword >> name >> parent && keyword == "class" && !(words >> more))
            names.insert(name);
    }
    return names;
}

// The screen after the core count, with the run's total time masked.
std::vector<std::string> screen_after_banner(const std::string& out)
{
    std::vector<std::string> shown;
    bool started = false;
    for (const std::string& line : lines(out)) {
        if (started)
            shown.push_back(line.rfind(" Total time was ", 0) == 0 ? " Total time was <t>" : line);
        if (line.rfind(" ZORAL found ", 0) == 0)
            started = true;
    }
    return shown;
}

// The lines with one report's text as one line: from line `from` up to the blank line that ends it,
// the screen's lines (wrapped at its width, each starting with a blank) are joined to the first.
std::vector<std::string> text_joined(std::vector<std::string> lines, std::size_t from)
{
    while (from + 1 < lines.size() && lines[from + 1].find_first_not_of(' ') != std::string::npos) {
        lines[from] += lines[from + 1];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
    return lines;
}

// Lines after the failing one: none of them may run.
const std::string kRest = "calculate 6*7 dummy 0\nfiles write all after.kob\n";

TEST(ClassMessages, TheTableHoldsEveryDefinedClass)
{
    std::set<std::string> listed;
    for (const ClassRow& row : kClasses)
        EXPECT_TRUE(listed.insert(row.class_name).second) << row.class_name << " is listed twice";
    const std::set<std::string> defined = defined_classes();
    ASSERT_FALSE(defined.empty()) << "no classes read from " << ZORAL_BIN_DIR << "/zoral.idl";
    EXPECT_EQ(listed, defined);
}

// The fixture itself: every object is read, complete, and no attribute is left over, so that a row's
// message reaches its class.
TEST(ClassMessages, TheFixtureIsReadWholeAndComplete)
{
    ScratchDir dir("zoral_class_messages_");
    dir.write("all.kob", fixture());
    dir.write("t.kmd", "files read all all.kob\nbrowse incomplete\n");
    const RunResult r = run_t_kmd(dir);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(screen_after_banner(r.out),
              (std::vector<std::string>{" INFO: No such objects found.", " ", " Total time was <t>"}));
}

// A word that no class answers, sent from a command file to an object of each class: the class's
// refusal, exit status 1 and nothing after the line run. Before it, the object takes a comment and
// is written with the others, through the words every class answers; a class kept as read has no
// comment of its own and is only written. A class no object can be made of refuses the create.
TEST(ClassMessages, AWordTheClassDoesNotAnswerFailsTheRun)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.class_name);
        ScratchDir dir("zoral_class_messages_");
        dir.write("all.kob", fixture());
        const std::string object = row.object;
        if (row.refusal == Refusal::no_object) {
            dir.write("t.kmd", std::string("command object o create ") + row.class_name + "\n" + kRest);
            const RunResult r = run_t_kmd(dir);
            EXPECT_EQ(r.exit_status, 1) << r.out;
            EXPECT_EQ(
                text_joined(screen_after_banner(r.out), 1),
                (std::vector<std::string>{" ERROR: Command file t.kmd line 1", std::string(" ") + row.not_made, " ",
                                          " Total time was <t>",
                                          " The run failed at line 1 of t.kmd; the lines after it were not run."}));
            EXPECT_FALSE(dir.exists("after.kob"));
            continue;
        }
        const bool common = row.refusal != Refusal::foreign;
        const std::string before = "files read all all.kob\n" +
                                   (common ? "command object " + object + " set_comment checked here\n" : "") +
                                   "files write all written.kob\n";
        const int n = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
        dir.write("t.kmd", before + "command object " + object + " no_such_msg\n" + kRest);
        const RunResult r = run_t_kmd(dir);
        EXPECT_EQ(r.exit_status, 1) << r.out;

        const std::string at = " Command file t.kmd line " + std::to_string(n);
        const std::string from = " ERROR: Message from object " + object;
        // Every class refuses it the same way: the report names the word sent, and the out file's
        // block names it with the object and its class.
        const std::string word = " Message not answered: no_such_msg";
        std::vector<std::string> screen;
        switch (row.refusal) {
        case Refusal::illegal:
            screen = {from, " Illegal message", word, at, " "};
            break;
        case Refusal::foreign:
            screen = {from, " Invalid message", word, at, " "};
            break;
        case Refusal::invalid:
            screen = {from, " invalid message", word, at, " "};
            break;
        case Refusal::illegal_then_not_able:
            screen = {from, " Illegal message", word, at, " ", from, " Not able to execute message.", at, " "};
            break;
        case Refusal::no_object:
            break;
        }
        screen.insert(screen.end(), {" Total time was <t>", " The run failed at line " + std::to_string(n) +
                                                                " of t.kmd; the lines after it were not run."});
        EXPECT_EQ(screen_after_banner(r.out), screen);
        EXPECT_FALSE(dir.exists("after.kob"));
        const std::string block = " \n \n  Illegal message   : no_such_msg\n  received by object: " + object +
                                  "\n  of class          : " + row.class_name + "\n \n";
        EXPECT_NE(dir.read("t.out").find(block), std::string::npos) << dir.read("t.out");

        // The shared words reached the object: its comment stands before it in the file written.
        const std::string written = dir.read("written.kob");
        const std::string head = object + "  " + row.class_name + "  \n(";
        EXPECT_NE(written.find(common ? "/*checked here*/ \n" + head : "\n" + head), std::string::npos) << written;
    }
}

// The pieces of a console run's screen between its prompts, each as lines (the first piece is what
// the command file showed before the console).
std::vector<std::vector<std::string>> console_pieces(const std::string& out)
{
    std::vector<std::vector<std::string>> pieces(1);
    bool started = false;
    for (std::string line : lines(out)) {
        if (!started) {
            started = line.rfind(" ZORAL found ", 0) == 0;
            continue;
        }
        for (std::size_t at = line.find("ZORAL> "); at != std::string::npos; at = line.find("ZORAL> ")) {
            if (at > 1)
                pieces.back().push_back(line.substr(0, at));
            pieces.emplace_back();
            line.erase(0, at + 7);
        }
        pieces.back().push_back(line.rfind(" Total time was ", 0) == 0 ? " Total time was <t>" : line);
    }
    return pieces;
}

// A create of a class no object can be made of, at the console, where the run goes on after it: its
// one report, and nothing made or changed: no object, the ghost of the name as it was (a reference
// names it, as a horn section), the listings and the file written the same as before.
TEST(ClassMessages, ACreateNoObjectCanBeMadeOfLeavesNothingBehind)
{
    // The classes the program refuses are those of its one list, each with its row here.
    std::set<std::string> refused_rows, listed;
    for (const ClassRow& row : kClasses)
        if (row.refusal == Refusal::no_object)
            refused_rows.insert(row.class_name);
    for (const zoral::UnmadeClass& u : zoral::kUnmadeClasses)
        listed.insert(std::string(u.class_name));
    EXPECT_EQ(refused_rows, listed);
    for (const zoral::UnmadeClass& unmade : zoral::kUnmadeClasses) {
        const auto found = std::find_if(std::begin(kClasses), std::end(kClasses),
                                        [&](const ClassRow& c) { return c.class_name == unmade.class_name; });
        ASSERT_NE(found, std::end(kClasses)) << unmade.class_name;
        const ClassRow& row = *found;
        SCOPED_TRACE(row.class_name);
        const std::string not_made = row.not_made;
        EXPECT_TRUE(not_made.ends_with(unmade.reason.empty() ? std::string(".") : std::string(unmade.reason) + "."));
        ScratchDir dir("zoral_class_messages_");
        dir.write("all.kob", fixture());
        dir.write("t.kmd",
                  "files read all all.kob\ncommand object hsp set ( horn_section_names : sequence(ref(horn), ref(o)) "
                  ")\nprompt\n");
        const std::string listings = "browse objects\nbrowse ghosts\nbrowse references to o\n";
        const RunResult r = run_t_kmd(dir, "files write all before.kob\n" + listings + "command object o create " +
                                               row.class_name + "\n" + listings + "files write all after.kob\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;  // a command failed, though the run went on
        const std::vector<std::vector<std::string>> shown = console_pieces(r.out);
        ASSERT_EQ(shown.size(), 11u) << r.out;
        EXPECT_EQ(text_joined(shown[5], 0), (std::vector<std::string>{std::string("ERROR: ") + row.not_made, " "}));
        for (std::size_t k = 2; k <= 4; ++k)  // each listing, line for line
            EXPECT_EQ(shown[k + 4], shown[k]) << "listing " << k - 1;
        ASSERT_EQ(shown[3].size(), 7u) << r.out;  // the ghost is listed after the fixture's objects
        const std::string number =
            std::to_string(std::count_if(std::begin(kClasses), std::end(kClasses),
                                         [](const ClassRow& c) { return c.refusal != Refusal::no_object; }) +
                           1);
        EXPECT_EQ(shown[3][3], " " + number + std::string(5 - number.size(), ' ') +
                                   "o                          horn_section             not existing");
        EXPECT_EQ(dir.read("after.kob"), dir.read("before.kob"));
    }
}

// The manual's rule names exactly the classes of the one list: those that only gather the classes
// derived from them, and those it gives a reason for.
TEST(ClassMessages, TheManualNamesTheClassesNoObjectIsMadeOf)
{
    const std::string manual = read_text(std::string(ZORAL_SOURCE_DIR) + "/docs/commands.ms");
    const std::size_t from = manual.find("a create of a class no object is made of");
    const std::size_t to = manual.find("in one\nreport that names the classes objects are made of", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string rule = manual.substr(from, to - from);
    std::set<std::string> named, listed;
    for (std::size_t at = rule.find("\\fI"); at != std::string::npos; at = rule.find("\\fI", at + 1))
        named.insert(rule.substr(at + 3, rule.find("\\fP", at) - at - 3));
    for (const zoral::UnmadeClass& u : zoral::kUnmadeClasses)
        listed.insert(std::string(u.class_name));
    EXPECT_EQ(named, listed) << rule;
}

}  // namespace
