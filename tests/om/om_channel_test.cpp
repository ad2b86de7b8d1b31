// om_channel_test.cpp — the object manager's answers to the GUI: listing records, data-mode requests
// on objects, comments and function-instance replies, through a loopback connection.
#include "e2e_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

using namespace zoral_test;

namespace {

// Pads with spaces to the fixed 132-byte field used for names and headers in the channel's
// messages. The text must have at most 132 characters, since the unsigned subtraction would wrap
// on a longer one.
std::string record(const std::string& text) { return text + std::string(132 - text.size(), ' '); }

// Encodes a double as its eight IEEE bytes, lowest first. Shifting the bit pattern instead of
// copying memory keeps the order independent of the host: 1.0 becomes six zero bytes, then F0 and
// 3F.
std::string dbl(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return out;
}

// A string of variable length: its size as a double, then the unpadded characters, so "mm" takes 8
// + 2 = 10 bytes.
std::string text(const std::string& t) { return dbl(static_cast<double>(t.size())) + t; }

// The GUI's end: a listening socket, the program in background mode, one connection.
class Gui {
public:
    // Listens before forking, so the child's connection is queued even if it arrives before
    // accept. The port is left at zero, which lets the kernel pick a free one; getsockname then
    // reads it back for the child's command line.
    explicit Gui(const ScratchDir& dir)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        const std::string address = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
        pid_ = ::fork();
        // The child changes directory first, so relative names such as g.log and the later g.kob
        // resolve inside the scratch directory. It leaves through _exit so that the test process's
        // exit handlers and buffered output are not run a second time.
        if (pid_ == 0) {
            if (::chdir(dir.path().c_str()) != 0)
                ::_exit(127);
            const std::string prog = program();
            ::execl(prog.c_str(), prog.c_str(), "background", address.c_str(), "dummy.kmd", "g.out", "g.log",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pollfd p{listener_, POLLIN, 0};
        // Waits at most ten seconds. If nobody connects, conn_ stays -1 and connected() tells the
        // test to give up.
        if (::poll(&p, 1, 10000) == 1)
            conn_ = ::accept(listener_, nullptr, nullptr);
    }
    // Kills and reaps the child, so it is gone before the ScratchDir, declared earlier in each
    // test, is destroyed.
    ~Gui()
    {
        if (conn_ >= 0)
            ::close(conn_);
        ::close(listener_);
        // The guard matters after a failed fork: kill with pid -1 would signal every process the
        // user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool connected() const { return conn_ >= 0; }
    // Frames a message as a four-byte length, lowest byte first and not counting itself, then the
    // payload; 258 bytes give the prefix 02 01 00 00. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of a SIGPIPE that would end the test run.
    void send(const std::string& payload)
    {
        const auto n = static_cast<std::uint32_t>(payload.size());
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
        bytes += payload;
        ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Returns nullopt on timeout, error or a closed connection, which differs from an empty
    // payload, returned as an empty string.
    std::optional<std::string> receive()
    {
        unsigned char prefix[4];
        if (!read_exact(reinterpret_cast<char*>(prefix), 4))
            return std::nullopt;
        // The top byte is widened to unsigned before the shift, because a value of 128 or more
        // would reach the sign bit of an int.
        const std::uint32_t n =
            prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<std::uint32_t>(prefix[3]) << 24);
        std::string payload(n, '\0');
        if (n > 0 && !read_exact(payload.data(), n))
            return std::nullopt;
        return payload;
    }
    // Reads exactly one message. A command answered with two needs a further receive(), or the
    // leftover is taken for the next command's reply.
    std::optional<std::string> ask(const std::string& command)
    {
        send(command);
        return receive();
    }

private:
    // TCP may deliver a message in pieces, so this loops until n bytes are in. The ten seconds
    // apply to each wait, not to the whole message.
    bool read_exact(char* buffer, std::size_t n)
    {
        std::size_t got = 0;
        while (got < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1)
                return false;
            const ssize_t r = ::recv(conn_, buffer + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    int listener_ = -1, conn_ = -1;
    pid_t pid_ = -1;
};

}  // namespace

TEST(GuiChannel, ListingRecordsAndSavedMarks)
{
    ScratchDir dir;
    Gui gui(dir);
    ASSERT_TRUE(gui.connected());
    EXPECT_EQ(gui.ask(ZORAL_BIN_DIR), record("ok"));
    for (const char* name : {"cs1", "cs2", "cs3"})
        EXPECT_EQ(gui.ask(std::string("command object ") + name + " create coor_sys"), record("ok"));
    // Listing layout: header record, count as a double, then name, type and a saved mark per
    // object. The mark is 0 here and 1 once "files write all" has run.
    std::string expected = record("objects") + dbl(3.0);
    for (const char* name : {"cs1", "cs2", "cs3"})
        expected += record(name) + record("coor_sys") + dbl(0.0);
    // 132 + 8 for the header and count, plus 3 * (132 + 132 + 8) for the objects, makes 956.
    EXPECT_EQ(expected.size(), 956u);
    EXPECT_EQ(gui.ask("browse real objects"), expected);
    EXPECT_EQ(gui.ask("files write all g.kob"), record("ok"));
    std::string saved = record("objects") + dbl(3.0);
    for (const char* name : {"cs1", "cs2", "cs3"})
        saved += record(name) + record("coor_sys") + dbl(1.0);
    EXPECT_EQ(gui.ask("browse objects"), saved);
    // An unknown category is no error: the reply is an empty list whose header is the word without
    // its last letter.
    EXPECT_EQ(gui.ask("browse ghosts"), record("ghost") + dbl(0.0));
    // Numbering starts at 1, so 2 is cs2. This reply and the error below are plain text without
    // padding.
    EXPECT_EQ(gui.ask("browse number 2"), "info \"cs2\" ");
    EXPECT_EQ(gui.ask("browse number 2 x"), "error Illegal format (must be positive integer)!");
    // Saving has not emptied the change list, but reading it does: the second request finds none.
    EXPECT_EQ(gui.ask("browse changed"), record("changed_objects") + dbl(3.0) + record("cs1") + record("cs2") +
                                             record("cs3"));
    EXPECT_EQ(gui.ask("browse changed"), record("changed_objects") + dbl(0.0));
}

TEST(GuiChannel, DataModeAndCommentsOfObjectsAndFunctionReplies)
{
    ScratchDir dir;
    Gui gui(dir);
    ASSERT_TRUE(gui.connected());
    EXPECT_EQ(gui.ask(ZORAL_BIN_DIR), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 create coor_sys"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 set (origin: struct(x: 12.5 mm, y: 0 mm, z: 0 mm))"), record("ok"));
    // In data mode a request is a row of padded records instead of a command line; cui_mode below
    // switches back before the text commands resume.
    EXPECT_EQ(gui.ask("data_mode"), record("ok"));
    // The struct comes back flattened, each member as a number followed by its unit, without
    // member names.
    const std::string origin = record("answer") + dbl(12.5) + text("mm") + dbl(0.0) + text("mm") + dbl(0.0) + text("mm");
    EXPECT_EQ(gui.ask(record("get_object") + record("cs1") + record("origin")), origin);
    // A new value through "set_object", read back with "get_object".
    const std::string value = dbl(7.0) + text("mm") + dbl(1.0) + text("mm") + dbl(2.0) + text("mm");
    EXPECT_EQ(gui.ask(record("set_object") + record("cs1") + record("origin") + value), record("ok"));
    EXPECT_EQ(gui.ask(record("get_object") + record("cs1") + record("origin")), record("answer") + value);
    EXPECT_EQ(gui.ask("cui_mode"), record("ok"));
    EXPECT_EQ(gui.ask("command object cs1 set_comment hello"), record("ok"));
    // An object's comment follows the header in the same message, with the line separator %&%
    // added at the end.
    EXPECT_EQ(gui.ask("command object cs1 get_comment"), record("answer") + "hello%&%");
    EXPECT_EQ(gui.ask("command function f1 create get_coor_sys cs1"), record("ok"));
    EXPECT_EQ(gui.ask("command function f1 activate"), record("ok"));
    EXPECT_EQ(gui.ask("command function f1 get_active"), record("fnc_active_status") + "active  ");
    EXPECT_EQ(gui.ask("command function f1 get_target"), record("function instance target") + record("cs1"));
    EXPECT_EQ(gui.ask("command function f1 get_comment"), record("no_comm"));
    EXPECT_EQ(gui.ask("command function f1 set_c first%&%second"), record("ok"));
    // A function's comment arrives as two messages, header first and text second, here without a
    // separator added at the end.
    EXPECT_EQ(gui.ask("command function f1 get_comment"), record("fnc_comm"));
    EXPECT_EQ(gui.receive(), "first%&%second");
    // f1 counts as a reference because cs1 is its target.
    EXPECT_EQ(gui.ask("browse references to cs1"),
              record("object_refs") + dbl(1.0) + record("f1") + record("get_coor_sys"));
    EXPECT_EQ(gui.ask("browse functions all"), record("functions") + dbl(1.0) + record("f1") + record("get_coor_sys"));
}
