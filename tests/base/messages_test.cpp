// messages_test.cpp — reports on the screen and in the log: tags, levels, thresholds, reports in
// parts, pending lines, the fatal state, wrapping, "customize" and the warning summary.
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zoral;

namespace {

// The report state behind lsi() is process-wide, so the fixture resets it on both sides of a test.
// Some tests also call SetUp and TearDown by hand for a fresh log halfway through, and gtest then
// runs TearDown once more. Both must therefore stay repeatable: an existing folder is accepted,
// and so is one already removed.
class Messages : public testing::Test {
protected:
    void SetUp() override
    {
        KAV_LSI_RESET_STATE();
        dir_ = std::filesystem::temp_directory_path() / ("zoral_msg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The names have to be set before KAV_LSI_OPEN_FILES, which opens the files by them.
        lsi().log_file_name = (dir_ / "t.log").string();
        lsi().out_file_name = (dir_ / "t.out").string();
        // Starts as a failure, so a call that never sets the status does not pass the assertion.
        int status = 1;
        KAV_LSI_OPEN_FILES(status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override
    {
        KAV_LSI_RESET_STATE();
        std::filesystem::remove_all(dir_);
    }
    // Reads the file afresh on each call and gives everything logged since SetUp; a missing file
    // gives an empty string. A report must have reached the file by the time its call returns.
    std::string log() const
    {
        std::ifstream in(dir_ / "t.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs f and returns what it wrote on the screen.
    template <class F>
    static std::string screen(F f)
    {
        // gtest allows one capture of stdout at a time, so f must not call screen() itself.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(Messages, SeverityWordsGiveTagsLevelsAndFlags)
{
    struct Case {
        const char* word;
        const char* screen;
        const char* log;
        bool error;
    };
    // On the screen each line starts with a blank, so the closing empty line is " \n" there and
    // "\n" in the log. STOP is tagged FATAL, while the word FATAL is tagged ERROR, as the next
    // test shows.
    const Case cases[] = {
        {"WARNING", " WARNING: t\n \n", "WARNING: t\n\n", false},
        {"Warning", " ERROR: t\n \n", "ERROR: t\n\n", true},  // mixed case is no known word
        {"INFO", "", "INFO: t\n\n", false},                   // log only at display level 1
        {"", "", "", false},                                  // a blank word vanishes entirely
        {"STOP", " FATAL: t\n \n", "FATAL: t\n\n", true},
        {"PROGRESS", " t\n", "t\n", false},  // no closing blank line
        {"PROGRESS2", " t\n \n", "t\n\n", false},
        {"MESSAGE", " MESSAGE: t\n \n", "MESSAGE: t\n\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Each row needs an empty log, since c.log is compared with the whole file, and a cleared
        // error_seen, which an earlier row may have set.
        SetUp();
        EXPECT_EQ(screen([&] { KAV_LSI_MESSAGE("R", c.word, "t"); }), c.screen);
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(lsi().error_seen, c.error);
        TearDown();
    }
}

TEST_F(Messages, OnlyTheFirstFatalReportOfACommandIsPutOut)
{
    // The first FATAL sets fatal_state, which holds back later FATAL reports from both screen and
    // log but lets the WARNING through.
    const std::string out = screen([] {
        KAV_LSI_MESSAGE("A", "FATAL", "first");
        KAV_LSI_MESSAGE("B", "FATAL", "second");
        KAV_LSI_MESSAGE("C", "WARNING", "still shown");
    });
    EXPECT_EQ(out, " ERROR: first\n \n WARNING: still shown\n \n");
    EXPECT_EQ(log().find("second"), std::string::npos);
    lsi().fatal_state = false;  // the next command
    EXPECT_EQ(screen([] { KAV_LSI_MESSAGE("B", "FATAL", "third"); }), " ERROR: third\n \n");
}

TEST_F(Messages, PendingLinesAndPartsComeInOrder)
{
    // Added lines wait for the next report and come after its text, before the closing blank line.
    // A $ breaks a line, so two calls give three lines here.
    KAV_LSI_ADD_LINE("extra one");
    KAV_LSI_ADD_LINE("two$three");
    EXPECT_EQ(screen([] { KAV_LSI_MESSAGE("R", "WARNING", "head"); }), " WARNING: head\n extra one\n two\n three\n \n");
    // The parts form one report: one tag, one closing blank line, and the second FATAL part is not
    // held back as a second fatal report would be.
    EXPECT_EQ(screen([] {
                  KAV_LSI_MESSAGE_PART("R", "FATAL", "Could not open command file!", "start");
                  KAV_LSI_MESSAGE_PART("R", "FATAL", "COMMAND FILE: x.cmd", "flush");
              }),
              " ERROR: Could not open command file!\n COMMAND FILE: x.cmd\n \n");
    EXPECT_TRUE(lsi().fatal_state);
}

TEST_F(Messages, InternalErrorNoticeFollowsTheNextReport)
{
    lsi().internal_error_pending = true;
    const std::string out = screen([] { KAV_LSI_MESSAGE("R", "WARNING", "x"); });
    // The search ends at "(email: ", so the address itself is not pinned down.
    EXPECT_NE(out.find(" An internal error has occured in the program.\n Please report the error to KAVRO (email: "),
              std::string::npos);
    EXPECT_FALSE(lsi().internal_error_pending);
}

TEST_F(Messages, WrappingKeepsLongWordsWhole)
{
    // A word wider than the line gets a line of its own, and what follows starts a new one; in the
    // next case even the tag is left alone on its line.
    const std::string word(120, 'w');
    EXPECT_EQ(screen([&] { KAV_LSI_MESSAGE("R", "MESSAGE", "short " + word + " end"); }),
              " MESSAGE: short\n " + word + "\n end\n \n");
    const std::string big(600, 'x');
    EXPECT_EQ(screen([&] { KAV_LSI_MESSAGE("R", "WARNING", big); }), " WARNING:\n " + big + "\n \n");
    // Past 600 characters a word is whole too, every letter of it (an a umlaut is two bytes).
    std::string path = "/";
    // Gives 1 + 400 * 2 = 801 bytes; a cut at a fixed byte count could also split a letter in two.
    for (int i = 0; i < 400; ++i)
        path += "\xc3\xa4";
    EXPECT_EQ(screen([&] { KAV_LSI_MESSAGE("R", "FATAL", "Cannot open file " + path + ": Permission denied"); }),
              " ERROR: Cannot open file\n " + path + ":\n Permission denied\n \n");
    EXPECT_NE(log().find("\n" + path + ":\n"), std::string::npos) << log();
}

TEST_F(Messages, CustomizeWidthThresholdAndSwitches)
{
    struct Width {
        const char* value;
        int width;
        bool error;
    };
    // Both ends of the range are tried: 78 and 301 are refused, 79 and 300 taken. The 14-digit
    // value does not fit a 32-bit int and must be refused, not wrapped into some other width.
    const Width widths[] = {
        {"78", 80, true},  {"301", 80, true},  {"abc", 80, true}, {"", 80, true}, {"99999999999999", 80, true},
        {"79", 79, false}, {"300", 300, false}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.value);
        // Back to 80, so that a refused value can be told from an accepted one. The flags are
        // cleared because a fatal_state left by one row would hold back a fatal report in the
        // next.
        lsi().window_width = 80;
        lsi().error_seen = lsi().fatal_state = false;
        const std::string out = screen([&] { KAV_LSI_CUSTOMIZE("com_window_width", w.value); });
        EXPECT_EQ(lsi().window_width, w.width);
        EXPECT_EQ(out.find("ERROR: Missing or illegal width ( 78<integer<301 )!") != std::string::npos, w.error);
    }
    // Unlike the width, a threshold out of range is clamped without being refused: 9 becomes 4,
    // and a large negative number becomes 0. Only text that is no number is an error.
    KAV_LSI_CUSTOMIZE("threshold", "9");
    EXPECT_EQ(lsi().general_threshold, 4);
    KAV_LSI_CUSTOMIZE("threshold", "-99999999999999");
    EXPECT_EQ(lsi().general_threshold, 0);
    EXPECT_NE(screen([] { KAV_LSI_CUSTOMIZE("threshold", "x"); }).find("ERROR: Missing or illegal threshold value!"),
              std::string::npos);  // the threshold stays as it was: the command failed
    // In GUI mode the command leaves the threshold alone: it stays 0 and does not become 3.
    lsi().gui_mode = true;
    KAV_LSI_CUSTOMIZE("threshold", "3");
    EXPECT_EQ(lsi().general_threshold, 0);
    lsi().gui_mode = false;

    // With the switch off an INFO report does not even reach the log, whatever the display
    // threshold.
    KAV_LSI_CUSTOMIZE("information", "off");
    lsi().display_threshold = -1;
    KAV_LSI_MESSAGE("R", "INFO", "gone");
    EXPECT_EQ(log().find("gone"), std::string::npos);
}

TEST_F(Messages, TimeHeaderBlanksLeadingZeros)
{
    // Only the hour and the day are padded with a blank to two places; minutes and seconds keep
    // their zeros, as in " 9:05:07".
    EXPECT_EQ(kav_lsi_time_header_text("started", 2025, 3, 7, 9, 5, 7), "Program started at  9:05:07 on  7 March 2025");
    EXPECT_EQ(kav_lsi_time_header_text("stopped", 2024, 12, 31, 23, 59, 0),
              "Program stopped at 23:59:00 on 31 December 2024");
}

TEST_F(Messages, ProgressLinesOverwriteAndPad)
{
    // \r goes back to the start of the line, so a shorter text must cover the longer one: 14
    // letters, then 4 letters and 10 blanks. An ordinary line first ends the open progress line.
    EXPECT_EQ(screen([] {
                  KAV_LSI_PROGRESS("abcdefghijklmn");
                  KAV_LSI_PROGRESS("abcd");
                  KAV_LSI_PROGRESS_LINE("after");
              }),
              "\r abcdefghijklmn\r abcd          \n after\n");
    // With true the line is ended at once, so the next text has nothing to cover and gets no
    // padding.
    EXPECT_EQ(screen([] {
                  KAV_LSI_PROGRESS("long text", true);
                  KAV_LSI_PROGRESS("x");
              }),
              "\r long text\n\r x");
}

// Warning summary at the end of a run.
namespace {
// Issues the given number of warnings, each from a routine of its own name, then an error if
// asked, and returns the screen output of the summary alone.
std::string summary_after(int warnings, bool with_error = false)
{
    for (int i = 1; i <= warnings; ++i)
        KAV_LSI_MESSAGE("ROUTINE_" + std::to_string(i), "WARNING", "text " + std::to_string(i));
    if (with_error)
        KAV_LSI_MESSAGE("R", "FATAL", "broken");
    // The summary is tagged INFO, which the threshold left by SetUp keeps off the screen.
    // Capturing starts only now, so the reports above are not part of the result.
    lsi().display_threshold = -1;
    testing::internal::CaptureStdout();
    KAV_LSI_WARNING_SUMMARY();
    return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST_F(Messages, SummaryOfOneWarning)
{
    const std::string out = summary_after(1);
    EXPECT_EQ(out,
              " INFO: 1 WARNING ENCOUNTERED.\n \n WARNING NO. 1\n Issued by routine: ROUTINE_1\n text 1\n \n \n \n");
    // The summary uses up the collected warning text.
    EXPECT_FALSE(lsi().warning_text.has_value());
}

TEST_F(Messages, SummaryOfSixAndSevenWarnings)
{
    // The texts of the first five warnings are listed and the rest only counted: 6 - 5 = 1 takes
    // the singular wording, 7 - 5 = 2 the plural.
    std::string six = summary_after(6);
    EXPECT_NE(six.find(" INFO: 6 WARNINGS ENCOUNTERED.\n THE FIRST 5 WARNINGS WERE:\n \n WARNING NO. 1"),
              std::string::npos);
    EXPECT_EQ(six.find("WARNING NO. 6"), std::string::npos);
    EXPECT_NE(six.find(" THERE WAS AN ADDITIONAL WARNING.\n"), std::string::npos);
    EXPECT_NE(six.find(" Inspect the log-file for further details.\n"), std::string::npos);
    // The hint to look in the log is for the screen only.
    EXPECT_EQ(log().find("Inspect the log-file"), std::string::npos);
    // A fresh state, so that the seven warnings are counted from zero.
    TearDown();
    SetUp();
    const std::string seven = summary_after(7);
    EXPECT_NE(seven.find(" THERE WERE 2 ADDITIONAL WARNINGS.\n"), std::string::npos);
}

TEST_F(Messages, SummaryAfterAnErrorGivesOnlyTheCount)
{
    // The count stays 2, as the FATAL report is not a warning; the warning texts are left out.
    const std::string out = summary_after(2, true);
    EXPECT_EQ(out, " INFO: 2 WARNINGS ENCOUNTERED.\n Inspect the log-file for further details.\n \n \n");
}

// Without warnings nothing at all is written, not even a count of zero or a blank line.
TEST_F(Messages, NoWarningsNoSummary) { EXPECT_EQ(summary_after(0), ""); }
