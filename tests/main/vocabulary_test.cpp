// vocabulary_test.cpp — the vocabulary tree (ring order, prefix matching, hidden words, a full
// table) and the word reader's walk through a line, driven from a small command file.
#include "base/report/kav_lsi.h"
#include "main/console/kav_cui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zoral;

namespace {

// Sisters form a closed ring, so the walk ends when it comes back to the first child; without that
// check it would never stop. A parent without children gives 0 at once and so an empty list.
std::vector<std::string> ring(int parent)
{
    std::vector<std::string> names;
    const int first = CMD_TREE_CHILD(parent);
    for (int c = first; c != 0;) {
        names.push_back(CMD_TREE_NAME(c));
        c = CMD_TREE_SISTER(c);
        if (c == first)
            break;
    }
    return names;
}

// The tree and the console state are global, so both are reset before and after each test;
// otherwise words or open files of one test would reach the next. The process id in the directory
// name keeps test processes running side by side apart.
class Vocabulary : public testing::Test {
protected:
    void SetUp() override
    {
        KAV_LSI_RESET_STATE();
        cui_reset();
        cui().prompt = "ZORAL";
        dir_ = std::filesystem::temp_directory_path() / ("zoral_voc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        KAV_LSI_RESET_STATE();
        cui_reset();
        std::filesystem::remove_all(dir_);
    }
    // Loads a vocabulary file and opens a command file, as the start-up does.
    void start(const std::string& vocabulary, const std::string& commands)
    {
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // the file is opened for reading below.
        std::ofstream(dir_ / "v.cmd") << vocabulary;
        std::ofstream(dir_ / "c.kmd") << commands;
        cui().vocabulary.open(dir_ / "v.cmd");
        cui().vocabulary_open = true;
        cui().command_file.open(dir_ / "c.kmd");
        cui().command_file_open = true;
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(Vocabulary, RingOrderDecidesAbbreviations)
{
    CMD_TREE_RESET();
    CMD_TREE_ROOT("ZORAL");
    const int root = cmd_tree_root();
    for (const char* w : {"COMMAND", "COMPUTE", "COPY"})
        CMD_TREE_ADD_CHILD(root, w);
    // COPY was added last but stands before COMPUTE: ring order is not the order of adding.
    EXPECT_EQ(ring(root), (std::vector<std::string>{"COMMAND", "COPY", "COMPUTE"}));
    struct Typed {
        const char* typed;
        const char* full;
    };
    // Several words may begin with the typed letters, and the first in the ring wins with a count
    // of 1: "COM" fits COMMAND and COMPUTE and gives COMMAND, while COMPUTE needs "COMP".
    for (const Typed& t :
         {Typed{"CO", "COMMAND"}, Typed{"COM", "COMMAND"}, Typed{"COMP", "COMPUTE"}, Typed{"COP", "COPY"}}) {
        // The match writes the full word over its argument, so each row needs a fresh copy.
        std::string word = t.typed;
        int found = 0, count = 0;
        CMD_TREE_MATCH(root, word, found, count);
        EXPECT_EQ(word, t.full);
        EXPECT_EQ(count, 1);
    }
    std::string word = "XY";
    int found = 0, count = 0;
    CMD_TREE_MATCH(root, word, found, count);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(word, "XY");
}

TEST_F(Vocabulary, AFullTableAddsNothingMore)
{
    CMD_TREE_RESET();
    CMD_TREE_ROOT("ZORAL");
    int added = 0;
    // The loop ends only when adding returns 0; the running number makes every word a new one.
    while (CMD_TREE_ADD_CHILD(cmd_tree_root(), "W" + std::to_string(added)) != 0)
        ++added;
    // The root takes one entry of the table itself.
    EXPECT_EQ(added, kCmdTreeSize - 1);
    EXPECT_TRUE(CMD_TREE_FULL());
}

TEST_F(Vocabulary, TooLargeAVocabularyIsReported)
{
    std::string big;
    for (int i = 0; i < kCmdTreeSize + 5; ++i)
        big += "WORD" + std::to_string(i) + "\n";
    start(big, "quit\n");
    testing::internal::CaptureStdout();
    KAV_CUI_LOAD_CMDS();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: (Internal) Command file format error"), std::string::npos);
}

TEST_F(Vocabulary, CommentsHiddenWordsAndReusedWords)
{
    // Case does not matter, and a word met again is reused: the mark on the second line hides READ
    // but not FILES, which already existed, and BROWSE stays hidden although its second line has
    // no mark.
    start("# a comment line\n\nfiles write\nFILES READ <no_display>\nbrowse <NO_DISPLAY>\nbrowse class\n", "");
    KAV_CUI_LOAD_CMDS();
    const int root = cmd_tree_root();
    EXPECT_EQ(ring(root), (std::vector<std::string>{"FILES", "BROWSE"}));
    testing::internal::CaptureStdout();
    CMD_TREE_LIST(root, false);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find(" FILES              (Nesting Loop)"), std::string::npos);
    EXPECT_EQ(listing.find("BROWSE"), std::string::npos);  // created hidden
    std::string files = "FILES";
    int node = 0, count = 0;
    CMD_TREE_MATCH(root, files, node, count);
    testing::internal::CaptureStdout();
    CMD_TREE_LIST(node, false);
    const std::string under_files = testing::internal::GetCapturedStdout();
    EXPECT_NE(under_files.find(" WRITE                (Final Data)"), std::string::npos);
    EXPECT_EQ(under_files.find("READ"), std::string::npos);
}

TEST_F(Vocabulary, WordReaderWalksALineLevelByLevel)
{
    start("command object\ncommand function\nquit\n", "command object a create\nquit\n");
    struct Step {
        const char* keyword;
        const char* rest;
    };
    // One command line takes three calls: two find a keyword each, the third finds none since
    // nothing lies below OBJECT, and the fourth reads the next line.
    const Step steps[] = {{"COMMAND", "object a create  "}, {"OBJECT", "a create  "}, {"", ""}, {"QUIT", ""}};
    testing::internal::CaptureStdout();
    for (const Step& s : steps) {
        KAV_CUI_MANAGER();
        EXPECT_EQ(cui().keyword, s.keyword);
        // Only as many characters as expected are compared, so the two trailing blanks prove that
        // the rest ends after "create", and an empty expectation checks nothing.
        EXPECT_EQ(std::string(cui().rest->substr(0, std::string(s.rest).size())), s.rest);
    }
    testing::internal::GetCapturedStdout();
}
