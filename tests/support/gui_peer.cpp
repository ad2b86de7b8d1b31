// gui_peer.cpp — a loopback server standing in for the GUI in the channel tests.
#include "gui_peer.h"

#include "analysis_run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace zoral_test {

// Plays the listening end of a loopback TCP channel and runs the program that connects to it. The
// constructor opens the listener and learns its port, start() launches the child with that port in
// its arguments, accept() takes the connection and checks the token, then send(), receive() and
// ask() exchange length-prefixed messages, and wait_exit() reaps the child. These calls depend on
// that order through conn_ and pid_, where -1 stands for no connection and no child.
std::string record(const std::string& text)
{
    std::string r = text;
    // Longer text is cut to 132 characters, not rejected.
    r.resize(132, ' ');
    return r;
}

std::string dbl(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string out(8, '\0');
    // Shifting fixes the byte order whatever the host's own: 1.0 is 0x3FF0000000000000, so it
    // gives six zero bytes, then F0 and 3F.
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return out;
}

int connect_to(const std::string& host_port)
{
    const std::size_t colon = host_port.find(':');
    if (colon == std::string::npos)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(std::atoi(host_port.c_str() + colon + 1)));
    ::inet_pton(AF_INET, host_port.substr(0, colon).c_str(), &addr.sin_addr);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::string frame(const std::string& payload)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out(4, '\0');
    // A payload of 300 bytes (0x12C) gets the prefix 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    return out + payload;
}

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& digits)
{
    std::string out;
    // An odd last digit is dropped: "4a0" gives the single byte 0x4A.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

GuiPeer::GuiPeer(GuiPeerOptions options) : options_(std::move(options))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays zero, so bind picks a free one and getsockname has to read it back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

GuiPeer::~GuiPeer()
{
    if (conn_ >= 0)
        ::close(conn_);
    ::close(listener_);
    // The guard matters: kill() with -1 would signal every process the tests may signal. A child
    // still running is killed and then waited for, so no zombie remains.
    if (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_of(status, options_.program);
        } else {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
}

void GuiPeer::start(const std::filesystem::path& dir)
{
    std::vector<std::string> arg_strings{options_.program, "background", "127.0.0.1:" + std::to_string(port_),
                                         "dummy.kmd",      "g.out",      "g.log"};
    std::vector<std::string> changes = options_.env;
    // With an empty token the bare name removes the variable, so one set in the tests' own
    // environment is not inherited.
    changes.push_back(options_.token.empty() ? std::string("ZORAL_CHANNEL_TOKEN")
                                             : "ZORAL_CHANNEL_TOKEN=" + options_.token);
    std::vector<std::string> env_strings = child_environment(changes);
    const std::vector<char*> argv = c_pointers(arg_strings), envp = c_pointers(env_strings);
    if (options_.address_space_limit >= 0) {
        // A resource limit needs a child of our own; it makes only async-signal-safe calls.
        const rlimit limit{static_cast<rlim_t>(options_.address_space_limit),
                           static_cast<rlim_t>(options_.address_space_limit)};
        pid_ = ::fork();
        if (pid_ == 0) {
            if (options_.quiet_stdout)
                ::dup2(::open("/dev/null", O_WRONLY), 1);
            // Limits survive execve, so this one binds the program and not the test process. A
            // failure here or in execve shows as exit status 127.
            if (::chdir(dir.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(127);
            ::execve(options_.program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (options_.quiet_stdout)
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (::posix_spawn(&pid_, options_.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;  // no program: the test's accept sees no peer
    ::posix_spawn_file_actions_destroy(&actions);
}

bool GuiPeer::accept(int timeout_ms)
{
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
        return false;
    conn_ = ::accept(listener_, nullptr, nullptr);
    if (conn_ < 0)
        return false;
    if (options_.token.empty())
        return true;
    // This wait starts its own timeout after the one for the connection. On a wrong or missing
    // token conn_ stays open, so connected() is true although accept() returned false.
    const std::optional<std::string> token = receive(timeout_ms);
    return token && *token == options_.token;
}

void GuiPeer::send_raw(const std::string& bytes)
{
    // MSG_NOSIGNAL turns a closed peer into a failed assertion instead of a SIGPIPE that ends the
    // tests. The assertion leaves only this function, so ask() still goes on to wait for a reply.
    ASSERT_EQ(::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

void GuiPeer::send(const std::string& payload) { send_raw(frame(payload)); }

std::optional<std::string> GuiPeer::receive(int timeout_ms)
{
    if (timeout_ms < 0)
        timeout_ms = options_.reply_timeout_ms;
    unsigned char prefix[4];
    if (!read_exact(reinterpret_cast<char*>(prefix), 4, timeout_ms))
        return std::nullopt;
    // The top byte is cast before its shift because, promoted to int, a value from 0x80 up would
    // overflow.
    const std::uint32_t n =
        prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<std::uint32_t>(prefix[3]) << 24);
    std::string payload(n, '\0');
    // A zero length is a valid message and returns an empty string, distinct from nullopt.
    if (n > 0 && !read_exact(payload.data(), n, timeout_ms))
        return std::nullopt;
    return payload;
}

std::optional<std::string> GuiPeer::ask(const std::string& command)
{
    send(command);
    return receive();
}

void GuiPeer::close_connection()
{
    ::close(conn_);
    conn_ = -1;
}

int GuiPeer::wait_exit(int timeout_ms)
{
    long sampled_kb = -1;
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        int status = 0;
        rusage usage{};
        // Sampled before wait4, since a reaped child's pid no longer refers to it.
        sampled_kb = std::max(sampled_kb, resident_high_water_kb(pid_, options_.program));
        if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            // Clearing the pid keeps the destructor from signalling a process that has since been
            // given the same number.
            pid_ = -1;
            peak_rss_kb_ = own_peak_kb(usage.ru_maxrss, sampled_kb);
            return exit_status_of(status, options_.program);
        }
        ::usleep(20000);
    }
    // pid_ is kept, so the caller may wait again, or the destructor ends the child.
    return -2;
}

bool GuiPeer::read_exact(char* buffer, std::size_t n, int timeout_ms)
{
    std::size_t got = 0;
    while (got < n) {
        // The timeout starts afresh for each piece, so it bounds the silence between pieces, not
        // the whole read.
        pollfd p{conn_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) != 1)
            return false;
        const ssize_t r = ::recv(conn_, buffer + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace zoral_test
