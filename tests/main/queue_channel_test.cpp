// queue_channel_test.cpp — text queues, the internal command queue, the reply buffer's growth,
// the UTF-8 check and the channel's connect.
#include "base/report/text_queue.h"
#include "base/strings/utf8.h"
#include "main/channel/chan.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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
    struct Case {
        std::string in;
        bool valid;
        std::string out;
    };
    const Case cases[] = {
        {"Ca\xE9", false, "Cae"},
        {"Ca\xC3\xA9", true, "Ca\xC3\xA9"},
        {"", true, ""},
        {"\x80x\xFF", false, "*xy"},               // a stray continuation byte; 0xFF, y with diaeresis
        {"\xD7\xDE\xDF\xF7\xFE", false, "*****"},  // the signs and the letters without a plain form
        {"\xC3", false, "A"},                      // a lead byte cut short by the end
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

namespace {

// The connect of the test below in a process of its own; its exit status: 0 when connected.
int connect_interrupted_by_a_signal()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 0) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return 3;
    const int queued = ::socket(AF_INET, SOCK_STREAM, 0);  // fills the accept queue
    if (::connect(queued, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return 4;
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART: a waiting call returns EINTR
    const itimerval once{{0, 0}, {0, 200000}};
    ::setitimer(ITIMER_REAL, &once, nullptr);
    std::thread gui([listener] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int taken = 0; taken < 2;) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                std::_Exit(5);
            if (::accept(listener, nullptr, nullptr) >= 0)
                ++taken;
        }
    });
    int status = -1;
    chan_connect("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), status);
    gui.join();
    chan_reset();
    return status == 0 ? 0 : 6;
}

}  // namespace

// A signal that arrives while the connect to the GUI waits must not end the program: the connect
// is finished. The GUI's accept queue is kept full, so that the connect waits for the listener
// (the kernel retries the dropped handshake after a second); a timer's signal, installed without
// restarting, comes in meanwhile, and the queue is emptied after it.
TEST(ChannelConnect, ASignalWhileConnectingDoesNotEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(connect_interrupted_by_a_signal()), ::testing::ExitedWithCode(0), "");
}
