// plot_channel_test.cpp — the GUI's view of a plot: the real zoral-analysis answers "get_ogl_plot"
// with all plot records in one reply message and no "ok" record, and a refused plot with an error
// reply that holds no record, also when the plot failed after more than 1 MiB of records.
#include <gtest/gtest.h>

#include <cstring>

#include "gui_peer.h"
#include "plot_support.h"

namespace {

using namespace zoral_test;

struct Record {
    float x, y, z, r, g, b;
    std::int32_t code, flag;
};

TEST(PlotChannel, RecordsArriveAsOneReply)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    ASSERT_EQ(gui.receive(), record("ok"));
    std::string horn = plot_test::kGuideHorn +
                       "command object hp create horn_section_plot\n"
                       "command object ps create plot_settings\n";
    for (std::size_t at = 0, next; at < horn.size(); at = next + 1) {
        next = horn.find('\n', at);
        gui.send(horn.substr(at, next - at));
        ASSERT_TRUE(gui.receive());
    }
    gui.send("command object ps get_ogl_plot  (plot_objects:sequence(ref(hp)))");
    const std::optional<std::string> reply = gui.receive(60000);
    ASSERT_TRUE(reply);
    ASSERT_GT(reply->size(), 0u);
    ASSERT_EQ(reply->size() % 32, 0u) << "whole records only";
    std::vector<Record> records(reply->size() / 32);
    std::memcpy(records.data(), reply->data(), reply->size());
    int faces = 0, lines = 0;
    for (const Record& r : records) {
        faces += r.code == 33 ? 1 : 0;
        lines += r.code == 3 ? 1 : 0;
        ASSERT_TRUE(r.code == 2 || r.code == 3 || r.code == 12 || r.code == 13 || r.code == 32 || r.code == 33)
            << r.code;
    }
    EXPECT_EQ(faces % 64, 0);
    EXPECT_GT(faces, 0);
    EXPECT_GT(lines, 1);
    EXPECT_EQ(records.front().code, 3) << "the horn's label first";
    EXPECT_FALSE(gui.receive(500)) << "no second message, no ok record";

    gui.send("command object ps get_ogl_plot  (plot_objects:sequence(ref(nosuch)))");
    const std::optional<std::string> refused = gui.receive(60000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->substr(0, 5), "error") << *refused;

    // More than 1 MiB of records leave the staging buffer for the reply before the last object
    // fails: the reply must still be the error alone, never records followed by the error.
    // The wall currents of an analysis that has not run yet are refused.
    for (const char* line :
         {"command object f1 create frequency", "command object f1 set ( frequency_list : sequence(15 GHz) )",
          "command object g1 create corrugated_horn_mode_matching",
          "command object g1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off )",
          "command object cp create currents_colour_plot",
          "command object cp set ( current_objects : sequence(ref(g1)) )"}) {
        gui.send(line);
        const std::optional<std::string> answer = gui.receive();
        ASSERT_TRUE(answer);
        ASSERT_NE(answer->substr(0, 5), "error") << line << ": " << *answer;
    }
    const std::size_t repeats = (3u << 19) / reply->size() + 1;  // about 1.5 MiB of records
    std::string objects;
    for (std::size_t i = 0; i < repeats; ++i)
        objects += "ref(hp),";
    gui.send("command object ps get_ogl_plot  (plot_objects:sequence(" + objects + "ref(cp)))");
    const std::optional<std::string> late = gui.receive(120000);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->substr(0, 5), "error") << late->substr(0, 64);
    EXPECT_LT(late->size(), 4096u) << "only the error records";
    EXPECT_NE(late->find("Mode-matching must be performed prior to plotting currents"), std::string::npos) << *late;
    EXPECT_FALSE(gui.receive(500));

    // The channel still works: the next plot arrives whole.
    gui.send("command object ps get_ogl_plot  (plot_objects:sequence(ref(hp)))");
    const std::optional<std::string> again = gui.receive(60000);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *reply);
    gui.send("quit");
    EXPECT_EQ(gui.wait_exit(), 1);  // an error was reported during the run
}

// The GUI writes every attribute of an object: the empty names list of a plot object no list was
// given to is its default, taken as it is; once names were given, an empty list is refused with
// the reason and the object keeps its names.
TEST(PlotChannel, AnEmptyListOfNamesIsTakenOnlyAsAFreshObjectsDefault)
{
    ScratchDir dir;
    GuiPeer gui;
    gui.start(dir.path());
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    ASSERT_EQ(gui.receive(), record("ok"));
    const std::string horn = plot_test::kGuideHorn + "command object hp create horn_section_plot\n";
    for (std::size_t at = 0, next; at < horn.size(); at = next + 1) {
        next = horn.find('\n', at);
        ASSERT_EQ(gui.ask(horn.substr(at, next - at)), record("ok"));
    }
    const auto write_empty = [&] {
        EXPECT_EQ(gui.ask("data_mode"), record("ok"));
        const std::optional<std::string> member =
            gui.ask(record("set_object") + record("hp") + record("horn_section_names") + dbl(0.0));
        const std::optional<std::string> update = gui.ask(record("update_object") + record("hp"));
        EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
        return std::make_pair(member.value_or("(none)"), update.value_or("(none)"));
    };
    const auto fresh = write_empty();
    EXPECT_EQ(fresh.first, record("ok"));
    EXPECT_EQ(fresh.second, record("ok"));
    ASSERT_EQ(gui.ask("command object hp set ( horn_section_names : sequence(ref(h)) )"), record("ok"));
    const auto named = write_empty();
    const std::string refused = named.first.substr(0, 5) == "error" ? named.first : named.second;
    EXPECT_EQ(refused.substr(0, 5), "error") << named.first << named.second;
    EXPECT_NE(refused.find("The number of objects must be positive"), std::string::npos) << refused;
    EXPECT_EQ(gui.ask("files write object hp w.kob"), record("ok"));
    EXPECT_EQ(dir.read("w.kob"), "hp  horn_section_plot  \n(\n  horn_section_names : sequence(ref(h))\n)\n \n");
    gui.send("quit");
    EXPECT_EQ(gui.wait_exit(), 1);  // the refusal
}

}  // namespace
