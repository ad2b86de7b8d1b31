// queue_channel_test.cpp — text queues, the internal command queue, the reply buffer's growth
// and the UTF-8 check.
#include "base/report/text_queue.h"
#include "base/strings/utf8.h"
#include "main/channel/chan.h"

#include <gtest/gtest.h>

using namespace zoral;

TEST(InternQueue, FirstInFirstOutWithStatuses)
{
    intern_queue_reset();
    std::optional<std::string> line = std::string("unchanged");
    int status = 0;
    INTERN_QUEUE_TAKE(line, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(*line, "unchanged");
    INTERN_QUEUE_CLEAR(status);
    EXPECT_EQ(status, 1);  // never used
    EXPECT_TRUE(INTERN_QUEUE_IS_EMPTY());

    INTERN_QUEUE_ADD(std::nullopt, status);
    EXPECT_EQ(status, 1);
    std::optional<std::string> mine = std::string("a");
    for (const char* text : {"a", "b", "c"}) {
        mine = std::string(text);
        INTERN_QUEUE_ADD(mine, status);
        EXPECT_EQ(status, 0);
    }
    *mine = "changed after adding";
    for (const char* text : {"a", "b", "c"}) {
        INTERN_QUEUE_TAKE(line, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(*line, text);
    }
    INTERN_QUEUE_TAKE(line, status);
    EXPECT_EQ(status, 1);
    INTERN_QUEUE_ADD(std::string("d"), status);
    INTERN_QUEUE_CLEAR(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(INTERN_QUEUE_IS_EMPTY());
    INTERN_QUEUE_TAKE(line, status);
    EXPECT_EQ(status, 1);
}

TEST(ChannelQueues, PushPopAndBadNumbers)
{
    chan_reset();
    int status = 0;
    CHAN_QUEUE_INIT(3, status);
    EXPECT_EQ(status, 1);
    CHAN_QUEUE_PUSH(1, std::string("x"));
    EXPECT_FALSE(CHAN_QUEUE_EMPTY(1));
    std::optional<std::string> text = std::string("old");
    CHAN_QUEUE_POP(1, text);
    EXPECT_EQ(*text, "x");
    CHAN_QUEUE_POP(1, text);
    EXPECT_FALSE(text.has_value());
    EXPECT_TRUE(CHAN_QUEUE_EMPTY(2));
}

TEST(ChannelBuffer, GrowsToTheNextWholeMebibyte)
{
    chan_reset();
    int status = 1;
    const std::string part(1536 * 1024, 'x');  // 1.5 MiB
    chan_write(part.data(), part.size(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(chan_buffer_count(), part.size());
    EXPECT_EQ(chan_buffer_capacity(), std::size_t{2} << 20);
    chan_write(part.data(), 512 * 1024, status);  // exactly 2 MiB still fits
    EXPECT_EQ(chan_buffer_capacity(), std::size_t{2} << 20);
    chan_write(part.data(), 1, status);  // one byte more: the next whole MiB above the need
    EXPECT_EQ(chan_buffer_capacity(), std::size_t{3} << 20);
    chan_send(status);  // not connected: an error, and the reply is gone all the same
    EXPECT_NE(status, 0);
    EXPECT_EQ(chan_buffer_count(), 0u);
    chan_reset();
}

TEST(Utf8, InvalidBytesAreFoundAndReplaced)
{
    struct Case { std::string in; bool valid; std::string out; };
    const Case cases[] = {
        {"Ca\xE9", false, "Cae"},
        {"Ca\xC3\xA9", true, "Ca\xC3\xA9"},
        {"", true, ""},
        {"\x80x\xFF", false, "*x*"},
        {"\xC3", false, "A"},  // a lead byte cut short by the end
        {"\xE2\x82\xAC ok", true, "\xE2\x82\xAC ok"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        bool valid = !c.valid;
        TEXT_UTF8_CHECK(text, text.size(), true, valid);
        EXPECT_EQ(valid, c.valid) << c.in;
        EXPECT_EQ(text, c.out);
    }
    std::string keep = "Ca\xE9";
    bool valid = true;
    TEXT_UTF8_CHECK(keep, keep.size(), false, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(keep, "Ca\xE9");
}
