// navigator_test.cpp — the category table's two sources and the project tree sent to the GUI.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/report/reply_port.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "main/navigator/nav_table.h"
#include "main/navigator/navigator.h"
#include "test_support.h"

namespace zoral {
namespace {

// Packs a double as its 8 bytes in the machine's own order, the form in which the expected
// messages carry counts, text lengths and states alike.
std::string d(double v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// Pads the text with blanks to the fixed 132 characters of a message's leading field; a longer
// text would be cut there.
std::string record(const std::string& text)
{
    std::string r = text;
    r.resize(132, ' ');
    return r;
}

struct Gui {
    std::string bytes;
    bool written = false;
    Gui()
    {
        // The callbacks capture this, so the port must be emptied before the object goes; the
        // destructor does that, and a Gui must not be copied or moved while it is registered.
        set_reply_port({[] { return true; },
                        [this](std::string_view b) {
                            bytes += b;
                            return 0;
                        },
                        [this] { written = true; }});
    }
    ~Gui() { set_reply_port({}); }
    void clear()
    {
        bytes.clear();
        written = false;
    }
};

class Navigator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table and the file name outlive a test, and a loaded table ignores a second message,
        // so each test starts from a reset.
        ASSERT_EQ(test::load_fixture_idl(), 0);
        navigator_reset();
        om_object_file_name().reset();
    }
    void TearDown() override { om_object_file_name().reset(); }
};

TEST_F(Navigator, EmptyProjectInGuiMode)
{
    Gui gui;
    // After the count come, for one row, the text's length and characters, a second text in the
    // same form (empty here) and the number of children.
    NAV_SET_FROM_CHANNEL(record("set_navigator") + d(1) + d(9) + "Geom.Obj." + d(0) + d(0));
    ASSERT_TRUE(nav_table_loaded());
    NAVIGATOR_INIT("project");
    // A node is a 1 followed by two length-prefixed texts, and a 0 ends the tree: 8 + 8 + 14 + 8 +
    // 5 + 8 = 51 bytes.
    EXPECT_EQ(gui.bytes, d(1) + d(14) + "Empty project!" + d(5) + "fixed" + d(0));
    EXPECT_EQ(gui.bytes.size(), 51u);
    EXPECT_TRUE(gui.written);
    gui.clear();
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(1));
    EXPECT_FALSE(gui.written);  // the command loop adds its "ok"
}

TEST_F(Navigator, StatesFollowTheClient)
{
    Gui gui;
    NAV_SET_FROM_CHANNEL(record("set_navigator") + d(0));
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(0));  // before any tree
    // The fixture defines no function: a message without rows leaves the table unloaded.
    EXPECT_FALSE(nav_table_loaded());
    const std::string warned = test::reports_of([] { NAVIGATOR_INIT("project"); });
    EXPECT_NE(warned.find("Missing VELD class tree!"), std::string::npos);

    navigator_reset();
    NAV_SET_FROM_CHANNEL(record("set_navigator") + d(1) + d(5) + "frame" + d(3) + "xyz" + d(0));
    ASSERT_TRUE(nav_table_loaded());
    EXPECT_EQ(nav_table_top_count(), 2);  // "frame" becomes "Frame" and counts as a top-level row
    EXPECT_EQ(nav_table_texts(), std::vector<std::string>{"Frame"});

    om_object_file_name() = "proj.kob";
    gui.clear();
    NAVIGATOR_INIT("project");
    // Three nodes this time, each opened by its own 1, which is why the status replies below begin
    // with 3.
    EXPECT_EQ(gui.bytes, d(1) + d(5) + "Files" + d(5) + "fixed" + d(1) + d(23) + "KAVRO Object Repository" + d(5) +
                             "fixed" + d(1) + d(8) + "proj.kob" + d(4) + "file" + d(0));
    gui.clear();
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(3) + d(-1) + d(-1) + d(-1));
    EXPECT_TRUE(gui.written);

    // The leading blanks do not count as states: the three characters left match the three nodes,
    // "0" giving 0 and "x" giving 1.
    NAVIGATOR_INIT("oc_status_set", std::string("  00x"));
    NAVIGATOR_INIT("project");
    // Rebuilding the tree sends it as well, so those bytes are dropped before the states are asked
    // for.
    gui.clear();
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(3) + d(0) + d(0) + d(1));

    // Another mode word opens every node, whatever was stored.
    NAVIGATOR_INIT("frames");
    gui.clear();
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(3) + d(1) + d(1) + d(1));

    // A status text that does not fit the tree leaves no states.
    NAVIGATOR_INIT("oc_status_set", std::string("0"));
    // The mode word is the same as last time, so the stored text is consulted instead of opening
    // every node; one state for three nodes leaves each at -1.
    NAVIGATOR_INIT("frames");
    gui.clear();
    NAVIGATOR_INIT("oc_status_get");
    EXPECT_EQ(gui.bytes, d(3) + d(-1) + d(-1) + d(-1));
}

TEST_F(Navigator, DecodingDropsRowsAndNeverReadsPastTheMessage)
{
    Gui gui;
    // The last row announces a text of 1e12 characters with a single byte left, so its length has
    // to be checked before anything is copied; "Antennas", its parent, still stays.
    std::string message = record("set_navigator") + d(2) + d(6) + "Design" + d(0) + d(0) + d(16) + "Single reflector" +
                          d(0) + d(0) + d(8) + "Antennas" + d(0) + d(1) + d(1e12) + "x";
    NAV_SET_FROM_CHANNEL(message);
    ASSERT_TRUE(nav_table_loaded());
    EXPECT_EQ(nav_table_top_count(), 1);
    EXPECT_EQ(nav_table_texts(), std::vector<std::string>{"Antennas"});
    // Loaded once: a second message changes nothing.
    NAV_SET_FROM_CHANNEL(record("set_navigator") + d(1) + d(5) + "Other" + d(0) + d(0));
    EXPECT_EQ(nav_table_texts(), std::vector<std::string>{"Antennas"});
}

TEST_F(Navigator, TableFileColumns)
{
    const auto old = std::filesystem::current_path();
    // The table file is looked up in the working directory, which the whole process shares; it is
    // put back before the first ASSERT, since a failing one would leave the test early.
    std::filesystem::current_path(test::temp_dir());
    std::string row1 = "Geometrical Objects";
    // The child count stands in a three-wide column after 76 characters of text. A row without
    // that column, such as "coor_sys", reads as having 0 children.
    row1.resize(76, ' ');
    row1 += "  2";
    test::write_temp_file("NAV_CLS_TAB.DAT", "  1\n" + row1 + "\ncoor_sys\nfrequency\n");
    NAV_LOAD_TABLE();
    std::filesystem::current_path(old);
    ASSERT_TRUE(nav_table_loaded());
    EXPECT_EQ(nav_table_top_count(), 1);
    std::string text;
    int children = -1;
    ASSERT_TRUE(nav_table_next_row(text, children));
    EXPECT_EQ(text, "Geometrical Objects");
    EXPECT_EQ(children, 2);
    // Each call moves on one row, in file order, so a parent comes just before its children.
    ASSERT_TRUE(nav_table_next_row(text, children));
    EXPECT_EQ(text, "coor_sys");
    EXPECT_EQ(children, 0);
}

}  // namespace
}  // namespace zoral
