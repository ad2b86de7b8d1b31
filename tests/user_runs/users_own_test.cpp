// users_own_test.cpp — what is the user's stays the user's: a command held under a name never takes
// the user's function instance of that name, a set the class refuses leaves the object as it was
// (written, it reads back), a reference never makes an object under a name no object may have, and
// a file the user may not write is not replaced by one of the user's. zoral-analysis is driven by
// command files and at its console, as root and as another user; whole screens and files compared.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis_run.h"
#include "text_checks.h"

using namespace zoral_test;

namespace {

// The screen from the core count on, without the closing total time (at the console it follows
// the last prompts on their line) and the line after it that says that a failed run failed.
std::vector<std::string> run_screen(const std::string& text)
{
    std::vector<std::string> screen = lines_after(text, " ZORAL found ");
    if (!screen.empty() && screen.back().rfind(" The run failed", 0) == 0)
        screen.pop_back();
    if (!screen.empty())
        if (const std::size_t at = screen.back().find(" Total time was "); at != std::string::npos)
            screen.back().erase(at);
    return screen;
}

const std::vector<std::string> kKeepmeListed = {
    " No.  Name                       Class                    Status",
    " ------------------------------------------------------------------------------",
    " 1    keepme                     get_coor_sys             compl./act.",
    " End of list",
};

// The refusal's lines, then the listing that follows them.
std::vector<std::string> with_listing(std::vector<std::string> report)
{
    report.insert(report.end(), kKeepmeListed.begin(), kKeepmeListed.end());
    return report;
}

}  // namespace

// A message with arguments from a command file is held under the name written after it while the
// reference check runs. The user's own instance of that name (loaded from a command file) is not
// taken for it: the creation refuses the name and the command is not run, in a command file and at
// the console alike. Under a name of its own the command runs and the user's instance stays as the
// user made it: listed, and written to a command file with its own arguments, not the command's.
TEST(NamedCommands, AHeldCommandNeverTakesTheUsersInstanceOfItsName)
{
    struct Row {
        const char* what;
        std::string commands;  // after keepme is loaded
        std::string console;
        int exit_status;
        std::vector<std::string> screen;  // in this order
        bool ran;                         // the command ran (its task is shown), and the held commands were written
    };
    const std::string line = "command object c1 get_coor_sys ( base : ref(c0) )";
    const std::string listed_and_written = "browse functions all\nfiles write kmd_all held.kmd\nquit\n";
    const Row rows[] = {
        {"command file, the user's name",
         line + " keepme\nbrowse functions all\nquit\n",
         "",
         1,
         {" ERROR: Duplicate command names!", " A command named keepme", " has already been loaded.", " "},
         false},
        {"command file, a name of its own", line + " other\n" + listed_and_written, "", 0, kKeepmeListed, true},
        // One rule at the console: the name is the user's held command's, and the line is refused
        // there too (nothing runs, the instance stays); under a name of its own it runs.
        {"console, the user's name", "prompt\n", line + " keepme\n" + listed_and_written, 1,
         with_listing({" A command named keepme", " has already been loaded.", " "}), false},
        {"console, a name of its own", "prompt\n", line + " other\n" + listed_and_written, 0, kKeepmeListed, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_named_command_");
        dir.write("k.kmd", "COMMAND OBJECT c1 get_coor_sys () keepme\n");
        dir.write("t.kmd",
                  "command object c0 create coor_sys\ncommand object c1 create coor_sys\nfiles read kmd k.kmd\n" +
                      row.commands);
        const RunResult r = run_t_kmd(dir, row.console);
        EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
        EXPECT_TRUE(has_in_order(run_screen(r.out), row.screen));
        EXPECT_FALSE(has(r.out, "No functions found!")) << r.out;
        EXPECT_EQ(has_in_order(run_screen(r.out), {" c1 get_coor_sys ( base : ref(c0) )"}), row.ran) << r.out;
        if (!row.ran)
            continue;
        EXPECT_EQ(dir.read("held.kmd"), "COMMAND OBJECT c1 get_coor_sys () keepme \nQUIT\n");
    }
}

// A set that the class refuses changes nothing: the values it refused and those it gave beside them
// (checked together with the refused one: references too, alone, in a struct or in a sequence, a
// ghost made for a new name among them) are not what the object holds afterwards. A later set is
// taken, the object file written then holds the earlier values, and it reads back and writes the
// same bytes again.
TEST(RefusedSets, ARefusedSetLeavesTheObjectAsItWasAndItsFileReadsBack)
{
    struct Row {
        const char* what;
        std::string made;     // command-file lines before the console
        std::string refused;  // at the console, then taken, then the write
        std::vector<std::string> refusal;
        std::string taken;
        std::string written;
    };
    const std::string feed =
        "command object feed create circular_waveguide_section\n"
        "command object feed set ( conductivity : 5.8e7 S/m, radius : 9 mm, length : 50 mm )\n";
    auto feed_refusal = [](const std::string& reason) {
        return std::vector<std::string>{" ZORAL> ERROR: Message from object feed",
                                        " " + reason,
                                        " ",
                                        " ERROR: Message from object feed",
                                        " Not able to execute message.",
                                        " ",
                                        " ZORAL> ZORAL> ZORAL>"};
    };
    const std::vector<std::string> generations_refusal = {" ZORAL> ERROR: Message from object m",
                                                          " Number of GA generations must be positive",
                                                          " ga_generations 0 is less than 1",
                                                          " ",
                                                          " ERROR: Message from object m",
                                                          " Not able to execute message.",
                                                          " ",
                                                          " ZORAL> ZORAL> ZORAL>"};
    auto refusal = [](const std::string& object, const std::vector<std::string>& reason) {
        std::vector<std::string> screen = {" ZORAL> ERROR: Message from object " + object};
        for (const std::string& line : reason)
            screen.push_back(" " + line);
        for (const std::string& line :
             {std::string(" "), " ERROR: Message from object " + object, std::string(" Not able to execute message."),
              std::string(" "), std::string(" ZORAL> ZORAL> ZORAL>")})
            screen.push_back(line);
        return screen;
    };
    const std::string converter =
        "command object lp create linear_profile\n"
        "command object lp set ( input_radius : 9.5 mm, output_radius : 10.5 mm, length : 20 mm )\n"
        "command object c create single_depth_mode_converter\n"
        "command object c set ( conductivity : 5.8e7 S/m, width_to_pitch_ratio : 0.8, profile : ref(lp), "
        "design_frequency : 15 GHz, output_frequency : 15 GHz, number_of_slots : 6, number_of_slots_mode_converter : 6 "
        ")\n";
    const std::string tracking =
        "command object f1 create frequency_range\n"
        "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
        "number_of_frequencies: 3) )\n"
        "command object wg create circular_waveguide_section\n"
        "command object wg set ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n"
        "command object h create corrugated_horn_mode_matching\n"
        "command object h set ( frequency : ref(f1), horn : ref(wg), output_file_name : h.edi, coef_file_name : h.bin "
        ")\n"
        "command object g create optimisation_goals_tracking_pattern\n"
        "command object g set ( source : ref(h), ref_beam_source : struct(source: ref(h), frequency_index: 2), "
        "lobe_direction : table(-1 30 0 1 target) )\n";
    const std::string feed_written =
        "feed  circular_waveguide_section  \n(\n  conductivity     : 58000000.0 S/m,\n"
        "  radius           : 9.5 mm,\n  length           : 50.0 mm\n)\n \n";
    const Row rows[] = {
        {"a negative length", feed, "command object feed set ( length : -5 mm )",
         feed_refusal("The waveguide length must be positive."), "command object feed set ( radius : 9.5 mm )",
         feed_written},
        {"a negative conductivity", feed, "command object feed set ( conductivity : -3 S/m )",
         feed_refusal("The conductivity must be positive"), "command object feed set ( radius : 9.5 mm )",
         feed_written},
        {"a radius taken before the length is refused", feed,
         "command object feed set ( radius : 7 mm, length : -5 mm )",
         feed_refusal("The waveguide length must be positive."), "command object feed set ( radius : 9.5 mm )",
         feed_written},
        {"no frequencies",
         "command object f1 create frequency_range\n"
         "command object f1 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
         "number_of_frequencies: 3) )\n",
         "command object f1 set ( frequency_range : struct(start_frequency: 9 GHz, end_frequency: 12 GHz, "
         "number_of_frequencies: 0) )",
         {" ZORAL> ERROR: Message from object f1", " Less than one frequency", " ", " ERROR: Message from object f1",
          " invalid message", " ", " ZORAL> ZORAL> ZORAL>"},
         "command object f1 set ( frequency_range : struct(end_frequency: 10 GHz) )",
         "f1  frequency_range  \n(\n  frequency_range  : struct(start_frequency: 8.0 GHz, "
         "end_frequency: 10.0 GHz, number_of_frequencies: 3.0)\n)\n \n"},
        {"no GA generations",
         "command object m create optimisation_manager\ncommand object m set ( ga_generations : 20 )\n",
         "command object m set ( ga_generations : 0 )", generations_refusal, "command object m set ( ga_seed : 5 )",
         "m  optimisation_manager  \n(\n  ga_generations   : 20.0,\n  ga_seed          : 5.0\n)\n \n"},
        {"a GA population given with the bits of a refused set",
         "command object m create optimisation_manager\n"
         "command object m set ( ga_population_size : 100, ga_number_bits : 64 )\n",
         "command object m set ( ga_population_size : 500, ga_number_bits : 8, ga_generations : 0 )",
         generations_refusal, "command object m set ( ga_seed : 5 )",
         "m  optimisation_manager  \n(\n  ga_population_size : 100.0,\n  ga_number_bits   : 64.0,\n"
         "  ga_seed          : 5.0\n)\n \n"},
        {"a reference to a new name beside a refused value", converter,
         "command object c set ( profile : ref(nosuch), conductivity : -3 S/m )",
         refusal("c", {"The conductivity must be positive"}), "command object c set ( number_of_slots : 8 )",
         "lp  linear_profile  \n(\n  input_radius     : 9.5 mm,\n  output_radius    : 10.5 mm,\n"
         "  length           : 20.0 mm\n)\n \n"
         "c  single_depth_mode_converter  \n(\n  conductivity     : 58000000.0 S/m,\n  width_to_pitch_ratio : 0.8,\n"
         "  profile          : ref(lp),\n  design_frequency : 15.0 GHz,\n  output_frequency : 15.0 GHz,\n"
         "  number_of_slots  : 8.0,\n  number_of_slots_mode_converter : 6.0\n)\n \n"},
        {"a struct of a reference to a new name and a refused value", tracking,
         "command object g set ( ref_beam_source : struct(source: ref(src), frequency_index: 0) )",
         refusal("g", {"The frequency index must be positive in the attribute ref_beam_source."}),
         "command object g set ( lobe_direction : table(-1 20 0 1 target) )",
         "f1  frequency_range  \n(\n  frequency_range  : struct(start_frequency: 14.0 GHz, end_frequency: 16.0 GHz, "
         "number_of_frequencies: 3.0)\n)\n \n"
         "wg  circular_waveguide_section  \n(\n  conductivity     : 58000000.0 S/m,\n  radius           : 9.5 mm,\n"
         "  length           : 20.0 mm\n)\n \n"
         "h  corrugated_horn_mode_matching  \n(\n  frequency        : ref(f1),\n  horn             : ref(wg),\n"
         "  output_file_name : h.edi,\n  coef_file_name   : h.bin\n)\n \n"
         "g  optimisation_goals_tracking_pattern  \n(\n  source           : ref(h),\n"
         "  ref_beam_source  : struct(source: ref(h), frequency_index: 2.0),\n  lobe_direction   : table\n    (\n"
         "     -1.00000E+00    2.00000E+01    0.00000E+00    1.00000E+00  target  \n    )\n)\n \n"},
        {"a sequence of references, one to a new name, beside a refused value",
         "command object g create optimisation_goals_tracking_pattern\n"
         "command object m create optimisation_manager\n"
         "command object m set ( goals : sequence(ref(g)), ga_generations : 20 )\n",
         "command object m set ( goals : sequence(ref(g),ref(newgoal)), ga_generations : 0 )", generations_refusal,
         "command object m set ( ga_seed : 5 )",
         "g  optimisation_goals_tracking_pattern  \n(\n)\n \n"
         "m  optimisation_manager  \n(\n  goals            : sequence(ref(g)),\n  ga_generations   : 20.0,\n"
         "  ga_seed          : 5.0\n)\n \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir("zoral_refused_set_");
        dir.write("t.kmd", row.made + "prompt\n");
        const RunResult r = run_t_kmd(dir, row.refused + "\n" + row.taken + "\nfiles write all w.kob\nquit\n");
        EXPECT_EQ(run_screen(r.out), row.refusal);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_EQ(dir.read("w.kob"), row.written);
        // Every writer has its reader: the file reads back and writes the same bytes.
        dir.write("t.kmd", "files read all w.kob\nfiles write all again.kob\nquit\n");
        const RunResult back = run_t_kmd(dir);
        EXPECT_EQ(back.exit_status, 0) << back.out;
        EXPECT_EQ(dir.read("again.kob"), row.written);
    }
}

// "all" in a reference stands for every object of a class. Where an attribute takes only one
// object it cannot name a ghost: no object could ever be created under that name, so the reference
// is refused as create refuses the name, in a command file, at the console and for a command's
// target, and nothing is made or written.
TEST(GhostNames, AReferenceNamesOnlyAnObjectThatCouldBeCreated)
{
    const std::vector<std::string> illegal = {" Illegal object name: all",
                                              " In a reference, all stands for every object of a class", " "};
    {
        SCOPED_TRACE("command file");
        const ScratchDir dir("zoral_ghost_name_");
        dir.write("t.kmd", "command object c1 create coor_sys\ncommand object c1 set ( base : ref(all) )\nquit\n");
        const RunResult r = run_t_kmd(dir);
        EXPECT_EQ(r.exit_status, 1) << r.out;
        std::vector<std::string> screen = {" ERROR: Command file t.kmd line 2"};
        screen.insert(screen.end(), illegal.begin(), illegal.end());
        EXPECT_EQ(run_screen(r.out), screen);
    }
    {
        SCOPED_TRACE("console, a command's target and a class's own look-up");
        const ScratchDir dir("zoral_ghost_name_console_");
        dir.write("t.kmd",
                  "command object c1 create coor_sys\n"
                  "command object g create optimisation_goals_tracking_pattern\nprompt\n");
        const RunResult r = run_t_kmd(dir,
                                      "command object c1 set ( base : ref(all) )\n"
                                      "command function g1 create get_coor_sys all\n"
                                      "command object g set ( lobe_template : table( 1 all 1.0 target ) )\n"
                                      "browse ghosts\nfiles write all w.kob\nquit\n");
        EXPECT_EQ(r.exit_status, 1) << r.out;
        std::vector<std::string> screen;
        for (int line = 0; line < 2; ++line) {  // the reference, then the command's target
            screen.push_back(" ZORAL> ERROR:" + illegal[0]);
            screen.insert(screen.end(), illegal.begin() + 1, illegal.end());
        }
        screen.insert(screen.end(), {" ZORAL> WARNING:", " Value required for attribute (no default)",
                                     " Attribute  : source", " In object  : g",
                                     " Of class   : optimisation_goals_tracking_pattern", " ", " ERROR:" + illegal[0]});
        screen.insert(screen.end(), illegal.begin() + 1, illegal.end());
        screen.insert(screen.end(), {" ERROR: Message from object g", " Not able to execute message.", " ",
                                     " ZORAL> INFO: No ghost objects found.", " "});
        EXPECT_TRUE(has_in_order(run_screen(r.out), screen));
        EXPECT_EQ(dir.read("w.kob"), "c1  coor_sys  \n(\n)\n \ng  optimisation_goals_tracking_pattern  \n(\n)\n \n");
    }
}

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody, and its group nogroup of the same number

// "zoral-analysis t.kmd" in dir as the user `user` (this process's own: as it is), with an empty
// standard input, its error stream merged into the screen, its out and log files /dev/null (a
// folder the user may not write takes none).
RunResult run_t_kmd_as(const ScratchDir& dir, uid_t user)
{
    RunOptions options;
    options.err = Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_NUM_THREADS=1", "OMP_WAIT_POLICY=passive"};
    options.user = user == ::geteuid() ? 0 : user;
    return run_in(dir.path(), {"t.kmd", "/dev/null", "/dev/null"}, options);
}

unsigned current_umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

struct Stat {
    bool exists = false;
    unsigned mode = 0;
    uid_t owner = 0;
    ino_t inode = 0;
};
Stat stat_of(const std::filesystem::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_mode & 07777u, st.st_uid, st.st_ino};
}

}  // namespace

// A file the user may not write (its mode, the owner's or the others' bits) is not replaced by a
// write of the user's, in a folder the user may write, where a rename would be allowed: the write is
// refused naming the file and the reason, and the file keeps its contents, its mode, its owner and
// itself, as when the folder takes no file of the user's. A file the user may write (another user's
// of mode 666, or one the user may write only through its group's or the others' bits) or none at
// all is written, and is then the user's own, with the earlier mode but for its owner's bits, which
// take what the user had through the group's or the others' bits: the same user's next write is
// taken too. Root gives the file back its owner, and its mode. Run as root, the program runs as
// another user over files of root's; run as any other user, over the user's own files.
TEST(UsersFiles, AFileTheUserMayNotWriteIsNotReplaced)
{
    const bool as_root = ::geteuid() == 0;
    // The user the program runs as, and another user, whose files the test makes as root.
    const uid_t user = as_root ? kOtherUser : ::geteuid();
    const gid_t user_group = as_root ? kOtherUser : ::getegid();
    enum class Who { user, other, root };
    struct Row {
        const char* what;
        Who writer;              // who runs the program
        bool there;              // ro.kob is there before
        Who owner;               // its owner
        Who group;               // and group
        unsigned mode;           // and mode
        bool replaced;           // false: refused, the file as it was
        unsigned written = 0;    // the mode of the file written
        unsigned folder = 0777;  // the folder's mode
    };
    const Row rows[] = {
        {"another user's file of mode 444", Who::user, true, Who::other, Who::other, 0444, false},
        {"another user's file of mode 644", Who::user, true, Who::other, Who::other, 0644, false},
        {"another user's file of mode 464, its group not the user's", Who::user, true, Who::other, Who::other, 0464,
         false},
        {"the user's own file of mode 444", Who::user, true, Who::user, Who::user, 0444, false},
        {"the user's own file of mode 464", Who::user, true, Who::user, Who::user, 0464, false},
        {"another user's file of mode 666", Who::user, true, Who::other, Who::other, 0666, true, 0666},
        {"another user's file of mode 464, its group the user's", Who::user, true, Who::other, Who::user, 0464, true,
         0664},
        {"another user's file of mode 446, its group not the user's", Who::user, true, Who::other, Who::other, 0446,
         true, 0646},
        {"another user's file of mode 674, its group the user's", Who::user, true, Who::other, Who::user, 0674, true,
         0774},
        {"the user's own file of mode 604", Who::user, true, Who::user, Who::user, 0604, true, 0604},
        {"no file yet", Who::user, false, Who::user, Who::user, 0, true, 0666 & ~current_umask()},
        {"no file yet, in a folder the user may not write", Who::user, false, Who::user, Who::user, 0, false, 0, 0555},
        {"the user's own file of mode 644, in a folder the user may not write", Who::user, true, Who::user, Who::user,
         0644, false, 0, 0555},
        {"another user's file of mode 666, in a folder the user may not write", Who::user, true, Who::other, Who::other,
         0666, false, 0, 0555},
        {"root, over another user's file of mode 444", Who::root, true, Who::user, Who::user, 0444, true, 0444},
        {"root, over its own file of mode 444", Who::root, true, Who::root, Who::root, 0444, true, 0444},
    };
    const auto id = [&](Who who, bool group) -> unsigned {
        return who == Who::user ? (group ? user_group : user) : 0u;  // the other user is root
    };
    const std::string earlier = "the earlier objects\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Another user's file, and a run as root, are made by a test that runs as root.
        if (!as_root && (row.writer == Who::root || row.owner != Who::user || row.group != Who::user))
            continue;
        const uid_t writer = row.writer == Who::root ? 0 : user;
        const ScratchDir dir("zoral_users_files_");
        // Mostly a folder every user may write, and no sticky bit: the folder alone would let anyone
        // rename a file over another's.
        dir.write("t.kmd", "command object c1 create coor_sys\nfiles write all ro.kob\nquit\n");
        const std::filesystem::path target = dir.path() / "ro.kob";
        if (row.there) {
            dir.write("ro.kob", earlier);
            if (as_root)
                ASSERT_EQ(::chown(target.c_str(), id(row.owner, false), id(row.group, true)), 0);
            ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
        }
        dir.write(".stdin", "");  // there before the folder may take no new file
        ASSERT_EQ(::chmod(dir.path().c_str(), row.folder), 0);
        const Stat before = stat_of(target);
        for (const char* write : {"first write", "second write"}) {
            SCOPED_TRACE(write);
            const RunResult r = run_t_kmd_as(dir, writer);
            ASSERT_TRUE(r.started);
            ASSERT_NE(r.exit_status, 127) << "the program could not be run as user " << writer << " in "
                                          << dir.path().string() << ": is every folder on the way open to that user?";
            const std::vector<std::string> screen = lines_after(r.out, " ZORAL found ");
            const Stat after = stat_of(target);
            if (!row.replaced) {
                EXPECT_EQ(r.exit_status, 1) << r.out;
                EXPECT_EQ(screen, (std::vector<std::string>{" ERROR: Output file could not be opened!",
                                                            " Cannot open file ro.kob: Permission denied", " "}))
                    << r.out;
                EXPECT_TRUE(has(r.out, " The run failed at line 2 of t.kmd; the lines after it were not run.\n"));
                EXPECT_EQ(after.exists, row.there);
                if (row.there)  // read as the test's user, whom the mode may not let read it
                    EXPECT_EQ(read_text(target), earlier);
                EXPECT_EQ(after.mode, before.mode);
                EXPECT_EQ(after.owner, before.owner);
                EXPECT_EQ(after.inode, before.inode);
            } else {
                EXPECT_EQ(r.exit_status, 0) << r.out;
                EXPECT_EQ(screen, std::vector<std::string>{}) << r.out;
                EXPECT_TRUE(has(read_text(target), "c1  coor_sys")) << read_text(target);
                EXPECT_EQ(after.owner, row.writer == Who::root && row.there ? before.owner : writer);
                EXPECT_EQ(after.mode, row.written);
            }
        }
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
        EXPECT_EQ(leftover_files(dir), std::vector<std::string>{});
    }
}
