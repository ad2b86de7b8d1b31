// project_replacement_test.cpp — the record of a project replacement reads back as written, a
// copy of a folder holds what the folder holds, and a data folder that went aside and could not
// be renamed back is reported as stranded, never as put back.
#include "base/platform/project_replacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zoral;

namespace {

struct Folder {
    Folder()
    {
        char name[] = "/tmp/zoral_replacement_XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(path + "/" + name).parent_path());
        std::ofstream(path + "/" + name) << text;
    }
    std::string path;
};

}  // namespace

TEST(ReplacementRecord, ReadsBackAsWrittenAndRefusesWhatIsNotWhole)
{
    ReplacementRecord r;
    r.suffix = "Ab3dE9";
    r.file = {true, 2049, 77};
    r.data = {true, 2049, 78};
    r.earlier = {true, 2049, 12};
    r.file_sum = 0x0123456789abcdefull;
    r.data_sum = 1;
    r.earlier_sum = 0xffffffffffffffffull;
    r.mode = 0644;
    const std::string text = replacement_record_text(r);
    const std::optional<ReplacementRecord> back = parse_replacement_record(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(replacement_record_text(*back), text);
    // One without an earlier data folder, and one of an earlier version without sums.
    r.earlier = {};
    r.earlier_sum = 0;
    ASSERT_TRUE(parse_replacement_record(replacement_record_text(r)));
    EXPECT_FALSE(parse_replacement_record(replacement_record_text(r))->earlier.present);
    const std::string old =
        "ZORAL project replacement\nstaged Ab3dE9\nfile 1 2\ndata 1 3\nearlier none\nmode 644\nend\n";
    ASSERT_TRUE(parse_replacement_record(old));
    EXPECT_EQ(parse_replacement_record(old)->file_sum, 0u);
    // Cut off at every byte: never a record.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(parse_replacement_record(text.substr(0, cut)));
    }
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"a suffix not of the temporaries' form",
         "ZORAL project replacement\nstaged ab/d.f\nfile 1 2\ndata 1 3\nearlier "
         "none\nmode 644\nend\n"},
        {"a mode past 07777",
         "ZORAL project replacement\nstaged Ab3dE9\nfile 1 2\ndata 1 3\nearlier none\nmode "
         "17777\nend\n"},
        {"no staged file",
         "ZORAL project replacement\nstaged Ab3dE9\nfile none\ndata 1 3\nearlier none\nmode "
         "644\nend\n"},
        {"a sum that is no number",
         "ZORAL project replacement\nstaged Ab3dE9\nfile 1 2\ndata 1 3\nearlier "
         "none\nmode 644\nsums x 1 2\nend\n"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(parse_replacement_record(b.text));
    }
}

// What tells the saved data folder from the earlier one in a copy of the project's folder.
TEST(ReplacementRecord, ACopyHoldsWhatTheFolderHoldsAndTwoSavesDiffer)
{
    Folder f;
    f.write("saved/geometry.kob", "radius : 9.5 mm\n");
    f.write("saved/zoral.kmd", "quit\n");
    f.write("saved/run1/horn1.edi", "0123456789");
    f.write("earlier/geometry.kob", "radius : 9.6 mm\n");
    f.write("earlier/zoral.kmd", "quit\n");
    f.write("earlier/run1/horn1.edi", "0123456789");
    ASSERT_EQ(std::system(("cp -a " + f.path + "/saved " + f.path + "/copy").c_str()), 0);
    const std::uint64_t saved = content_sum(f.path + "/saved");
    EXPECT_NE(saved, 0u);
    EXPECT_EQ(content_sum(f.path + "/copy"), saved);
    EXPECT_NE(content_sum(f.path + "/earlier"), saved);
    EXPECT_EQ(content_sum(f.path + "/gone"), 0u);
    // A result of another size below it is another folder too.
    f.write("copy/run1/horn1.edi", "01234567890");
    EXPECT_NE(content_sum(f.path + "/copy"), saved);
}

// Where names cannot be exchanged in one step, the earlier data folder goes aside first. When the
// staged folder then cannot take its name, the earlier one is renamed back; when that fails too,
// it waits under the aside's name, which the record names: stranded, not put back.
TEST(ReplacementRecord, AnEarlierDataFolderThatCannotBeRenamedBackIsStranded)
{
    struct Case {
        const char* name;
        bool back_fails;
    };
    for (const Case c : {Case{"renamed back", false}, Case{"not renamed back", true}}) {
        SCOPED_TRACE(c.name);
        Folder f;
        f.write("kill.zoral_data/geometry.kob", "earlier");
        const ReplacementNames n = replacement_names(f.path + "/kill.zoral", "Ab3dE9");
        std::string earlier_now;
        bool stranded = false;
        const auto rename = [&](const std::string& from, const std::string& to, bool exchange) {
            if (exchange)
                return EINVAL;  // a file system that exchanges no two names in one step
            if (from == n.staged_data)
                return EACCES;  // the staged folder cannot take the target's name
            if (from == n.aside && c.back_fails)
                return EIO;
            return rename_no_replace(from, to);
        };
        EXPECT_EQ(put_data_in_place(n, true, earlier_now, stranded, rename), EACCES);
        EXPECT_EQ(stranded, c.back_fails);
        EXPECT_EQ(fs::exists(n.data + "/geometry.kob"), !c.back_fails);
        EXPECT_EQ(fs::exists(n.aside + "/geometry.kob"), c.back_fails);
        EXPECT_EQ(earlier_now, c.back_fails ? n.aside : "");
    }
}
