// gui_peer.h — the GUI's end of the loopback channel: a listening socket, zoral-analysis started in
// background mode against it, and length-prefixed messages both ways.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace zoral_test {

// One 132-character record: the text padded with blanks.
std::string record(const std::string& text);
// A double as the channel carries it: its eight bytes, least significant first.
std::string dbl(double v);
// A message as it travels: its four-byte little-endian length, then the payload.
std::string frame(const std::string& payload);
// A socket connected to "host:port" (IPv4 loopback as the GUI listens), or -1.
int connect_to(const std::string& host_port);
// Bytes as lower-case hex digits and back (for records kept in text files).
std::string hex(const std::string& bytes);
std::string unhex(const std::string& digits);

struct GuiPeerOptions {
    std::string program = zoral_test::program();
    bool quiet_stdout = false;  // the program's screen output goes to /dev/null
    // How long receive() waits by default. A wait only ends a test that would otherwise hang: a
    // program under the sanitizers on a busy machine may take many seconds over a reply.
    int reply_timeout_ms = 60000;
    // Handed to the program in ZORAL_CHANNEL_TOKEN; accept() then wants it as the first message.
    // Empty: no token is handed over and none is expected.
    std::string token = "peer-token-0123456789abcdef";
    // Changes to the program's environment ("NAME=value" sets, a bare "NAME" removes).
    std::vector<std::string> env;
    // An address-space limit (RLIMIT_AS, bytes) for the program, as "ulimit -v" sets; negative: none.
    long long address_space_limit = -1;
};

class GuiPeer {
public:
    // Listens on a free loopback port; start() then runs the program.
    explicit GuiPeer(GuiPeerOptions options = {});
    ~GuiPeer();
    GuiPeer(const GuiPeer&) = delete;
    GuiPeer& operator=(const GuiPeer&) = delete;

    // Runs "zoral-analysis background 127.0.0.1:<port> dummy.kmd g.out g.log" in dir.
    void start(const std::filesystem::path& dir);
    // Waits for the program's connection and, with a token, for the token as its first message.
    bool accept(int timeout_ms = 60000);
    bool connected() const { return conn_ >= 0; }
    int port() const { return port_; }  // where the program connects to
    pid_t pid() const { return pid_; }  // the running program; -1 before start() or after its end

    void send_raw(const std::string& bytes);
    void send(const std::string& payload);  // with its four-byte length in front
    // The next message, or nothing when none arrives in time (negative: the default time).
    std::optional<std::string> receive(int timeout_ms = -1);
    std::optional<std::string> ask(const std::string& command);  // send, then receive
    void close_connection();
    // The program's exit status; -1 when it did not end normally, -2 when it has not ended in time.
    int wait_exit(int timeout_ms = 60000);
    // The ended program's peak resident memory in KiB, as wait_exit found it; -1 before.
    long peak_rss_kb() const { return peak_rss_kb_; }

private:
    bool read_exact(char* buffer, std::size_t n, int timeout_ms);

    GuiPeerOptions options_;
    int listener_ = -1, conn_ = -1;
    int port_ = 0;
    pid_t pid_ = -1;
    long peak_rss_kb_ = -1;
};

}  // namespace zoral_test
