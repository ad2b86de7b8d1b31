// chan.cpp — the TCP client to the GUI: connection, framing, the reply buffer and the reading of
// one command per message with its acknowledgement.
#include "main/channel/chan.h"

#include "base/report/kav_lsi.h"
#include "base/report/text_queue.h"
#include "base/strings/vstr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace zoral {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// A length beyond this is a broken or hostile peer, never an allocation.
constexpr int kMaxMessage = 256 * 1024 * 1024;

// Room past a message's bytes for the few characters a reader ends its text with (the word reader's
// closing blanks), so that they never make the message copied into a larger block.
constexpr std::size_t kMessageSpare = 16;

struct Channel {
    int socket = -1;
    std::string host_port;
    bool first_read = true;
    std::vector<char> send;         // the gathered reply (the count is send.size())
    std::size_t send_capacity = 0;  // grows in whole MiB
    bool reply_sent = false;
    std::string failure;  // why the last command could not be read, naming the peer
    std::array<TextQueue, 3> queues;
    std::array<bool, 3> queue_ready{};
};
Channel& channel()
{
    static Channel c;
    return c;
}

void ensure_send_capacity(std::size_t needed)
{
    Channel& c = channel();
    if (c.send_capacity == 0)
        c.send_capacity = kMiB;
    if (needed > c.send_capacity)
        c.send_capacity = ((needed >> 20) + 1) << 20;  // the next whole MiB above the need
    c.send.reserve(c.send_capacity);
}

bool is_loopback(const sockaddr* addr)
{
    if (addr->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (addr->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// Receives exactly n bytes; a closed connection is a failure, not a reason to wait again.
int receive_all(char* buffer, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(channel().socket, buffer + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "Failed to receive! %d\n", errno);
            return errno ? errno : 1;
        }
        if (r == 0)
            return ECONNRESET;
        got += static_cast<std::size_t>(r);
    }
    return 0;
}

int send_all(const char* bytes, std::size_t n)
{
    std::size_t sent = 0;
    while (sent < n) {
        const ssize_t r = ::send(channel().socket, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : 1;
        }
        sent += static_cast<std::size_t>(r);
    }
    return 0;
}

// "the GUI at <host:port>", as the channel's failures name their peer.
std::string peer() { return "the GUI at " + std::string(trimmed(channel().host_port)); }

// Reads and drops n bytes, so that the stream stands at the next message; 0 or the error.
int drop_bytes(std::size_t n)
{
    char piece[64 * 1024];
    for (std::size_t left = n; left > 0;) {
        const std::size_t take = std::min(left, sizeof piece);
        if (const int status = receive_all(piece, take); status != 0)
            return status;
        left -= take;
    }
    return 0;
}

}  // namespace

int chan_receive_message(std::string& message)
{
    Channel& c = channel();
    message.clear();
    int status = 0, length = 0;
    chan_wait(length, status);
    if (status != 0) {
        c.failure = "Cannot read from " + peer() + ": " + std::strerror(status);
        return -1;
    }
    if (length < 0) {
        c.failure = "The" + peer().substr(3) + " announced a message of " + std::to_string(length) + " bytes";
        return -2;
    }
    if (length > kMaxMessage) {
        c.failure = "The" + peer().substr(3) + " announced a message of " + std::to_string(length) +
                    " bytes, more than the " + std::to_string(kMaxMessage) + " a message may hold";
        return -2;
    }
    // The message is held once, in the block the caller keeps: reserved whole (address space only)
    // and filled as its bytes arrive, so that a length announced and never sent costs no memory.
    std::string held;
    try {
        held.reserve(static_cast<std::size_t>(length) + kMessageSpare);
    } catch (const std::bad_alloc&) {
        if (const int dropped = drop_bytes(static_cast<std::size_t>(length)); dropped != 0) {
            c.failure = "Cannot read a message of " + std::to_string(length) + " bytes from " + peer() + ": " +
                        std::strerror(dropped);
            return -2;
        }
        c.failure = "Cannot hold the message of " + std::to_string(length) + " bytes from " + peer() + ": " +
                    std::strerror(ENOMEM);
        return kChanMessageRefused;
    }
    for (std::size_t have = 0, total = static_cast<std::size_t>(length); have < total;) {
        const std::size_t step = std::min(total - have, kMiB);
        held.resize(have + step);  // within the reserved block: nothing is allocated or copied
        status = receive_all(held.data() + have, step);
        if (status != 0) {
            c.failure = "Cannot read a message of " + std::to_string(length) + " bytes from " + peer() + ": " +
                        std::strerror(status);
            return -2;
        }
        have += step;
    }
    message = std::move(held);
    return 0;
}

namespace {

// Connects s to addr; 0 or -1 with errno set. A signal that arrives while connect waits makes it
// return EINTR with the connection still being made, and a repeated connect would fail with
// EALREADY: the outcome is then waited for and taken from the socket's pending error.
int connect_whole(int s, const sockaddr* addr, socklen_t length)
{
    if (::connect(s, addr, length) == 0)
        return 0;
    if (errno != EINTR)
        return -1;
    pollfd p{s, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, -1);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return -1;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

bool starts_with(const std::string& message, std::string_view word)
{
    return message.compare(0, word.size(), word) == 0;
}

}  // namespace

std::string& chan_host_port() { return channel().host_port; }
bool& chan_reply_sent() { return channel().reply_sent; }
std::size_t chan_buffer_capacity() { return channel().send_capacity; }
std::size_t chan_buffer_count() { return channel().send.size(); }

void chan_reset()
{
    Channel& c = channel();
    if (c.socket >= 0)
        ::close(c.socket);
    c = Channel{};
}

void chan_connect(std::string_view host_port, int& status)
{
    status = 0;
    const std::size_t colon = host_port.find(':');
    if (colon == std::string_view::npos) {
        status = 1;
        return;
    }
    const std::string host(host_port.substr(0, colon));
    int port = 0;
    for (std::size_t i = colon + 1; i < host_port.size() && CHAR_IS_DIGIT(host_port[i]) && port < 100000; ++i)
        port = port * 10 + (host_port[i] - '0');
    ensure_send_capacity(0);
    channel().send.clear();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "Unknown host %s.\n", host.c_str());
        std::exit(1);
    }
    // Only the GUI on this machine may drive the program: a host outside the loopback
    // interface is refused like a connection that fails.
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        if (!is_loopback(a->ai_addr))
            continue;
        sockaddr_storage addr{};
        std::memcpy(&addr, a->ai_addr, a->ai_addrlen);
        if (a->ai_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(static_cast<uint16_t>(port));
        else
            reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(static_cast<uint16_t>(port));
        const int s = ::socket(a->ai_family, SOCK_STREAM, IPPROTO_TCP);
        if (s < 0)
            continue;
        if (connect_whole(s, reinterpret_cast<sockaddr*>(&addr), a->ai_addrlen) == 0)
            fd = s;
        else
            ::close(s);
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        std::fprintf(stderr, "Failed to connect to %s:%d\n", host.c_str(), port);
        std::exit(1);
    }
    channel().socket = fd;
}

void chan_write(const void* bytes, std::size_t n, int& status)
{
    status = 0;
    Channel& c = channel();
    try {
        ensure_send_capacity(c.send.size() + n);
        const char* p = static_cast<const char*>(bytes);
        c.send.insert(c.send.end(), p, p + n);
    } catch (const std::bad_alloc&) {
        status = 1;
    }
}

void chan_write_record(std::string_view text, int& status)
{
    const std::string record = reply_record_bytes(text);
    chan_write(record.data(), record.size(), status);
}

void chan_write_double(double value, int& status)
{
    const std::string bytes = reply_double_bytes(value);
    chan_write(bytes.data(), bytes.size(), status);
}

ReplyPort chan_reply_port()
{
    return ReplyPort{
        [] { return lsi().gui_mode; },
        [](std::string_view bytes) {
            int status = 0;
            chan_write(bytes.data(), bytes.size(), status);
            return status;
        },
        [] { chan_reply_sent() = true; },
        [] {
            int status = 0;
            chan_send(status);
            chan_reply_sent() = false;
            return status;
        },
        [] { return CHAN_POLL_COMMAND() == -1; },
        [] { return channel().send.size(); },
        []() -> std::optional<std::string> {
            // Requests that arrived during the command wait in queue 0; then the socket.
            std::optional<std::string> text;
            if (CHAN_QUEUE_EMPTY(0) && CHAN_POLL_COMMAND() == -1)
                return std::string("break");
            if (!CHAN_QUEUE_EMPTY(0))
                CHAN_QUEUE_POP(0, text);
            return text;
        },
        [](std::size_t offset, std::size_t length) {
            std::vector<char>& send = channel().send;
            if (offset + length <= send.size())
                send.erase(send.begin() + static_cast<std::ptrdiff_t>(offset),
                           send.begin() + static_cast<std::ptrdiff_t>(offset + length));
        },
    };
}

void chan_send(int& status)
{
    Channel& c = channel();
    status = 0;
    const auto n = static_cast<std::uint32_t>(c.send.size());
    char prefix[4];
    for (int i = 0; i < 4; ++i)
        prefix[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    if (c.socket < 0) {
        status = ENOTCONN;
    } else {
        // Length and body leave in one write: two small writes make the peer's delayed
        // acknowledgement hold the body back for tens of milliseconds per message.
        c.send.insert(c.send.begin(), prefix, prefix + 4);
        status = send_all(c.send.data(), c.send.size());
    }
    c.send.clear();
}

void chan_poll(int seconds, int& status)
{
    status = 1;
    if (channel().socket < 0)
        return;
    pollfd p{channel().socket, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, seconds * 1000);
    while (r < 0 && errno == EINTR);
    status = (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) ? 0 : 1;
}

void chan_wait(int& length, int& status)
{
    length = 0;
    status = 0;
    if (channel().socket < 0) {
        status = ENOTCONN;
        return;
    }
    pollfd p{channel().socket, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, -1);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
        status = errno;
        std::fprintf(stderr, "Failed to receive stuff from the peer.. : %d\n", status);
        return;
    }
    unsigned char bytes[4];
    status = receive_all(reinterpret_cast<char*>(bytes), 4);
    if (status == 0)
        length = static_cast<int>(static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                  (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                  (static_cast<std::uint32_t>(bytes[3]) << 24));
}

void chan_read(int n, char* buffer, int& status)
{
    status = n < 0 ? 1 : receive_all(buffer, static_cast<std::size_t>(n));
}

void chan_noop(int& status) { status = 0; }

int CHAN_GET_COMMAND(std::optional<std::string>& command)
{
    Channel& c = channel();
    int status = 0;
    std::string message;
    if (c.first_read) {
        chan_connect(trimmed(c.host_port), status);
        if (status != 0) {
            c.failure = "Cannot connect to " + peer();
            return -1;
        }
        c.first_read = false;
        // The GUI accepts only the peer it started: it hands us a one-time token through the
        // environment (argv is visible to every user), and we prove ourselves with it first.
        if (const char* token = std::getenv(kChannelTokenVariable); token && *token) {
            chan_write(token, std::strlen(token), status);
            chan_send(status);
            ::unsetenv(kChannelTokenVariable);  // no child of ours inherits it
            if (status != 0) {
                c.failure = "Cannot send the token to " + peer();
                return -1;
            }
        }
    } else {
        chan_poll(0, status);
        if (status == 0) {
            // Only "break" may arrive while a command runs; it is consumed here.
            const int r = chan_receive_message(message);
            if (r != 0)
                return r == kChanMessageRefused ? -2 : r;
            if (!starts_with(message, "break")) {
                c.failure = "The" + peer().substr(3) + " sent a command while the last one was still being answered";
                return -2;
            }
        }
        if (!c.reply_sent)
            chan_write_record("ok", status);
        chan_send(status);
        c.reply_sent = false;
    }
    do {
        const int r = chan_receive_message(message);
        if (r != 0)
            return r;
    } while (starts_with(message, "break"));  // a late "break" is dropped
    const bool quit = starts_with(message, "quit");
    command = std::move(message);  // the command is the message's one copy
    if (quit) {
        chan_write_record("ok", status);
        chan_send(status);
    }
    return 0;
}

const std::string& chan_failure() { return channel().failure; }

int CHAN_POLL_COMMAND()
{
    int status = 0;
    chan_poll(0, status);
    if (status != 0)
        return 0;
    std::string message;
    if (chan_receive_message(message) != 0)
        return 0;
    const std::string text = fixed_text(message, 132);
    if (text.compare(0, 5, "break") == 0)
        return -1;
    if (trimmed(text) == "data_mode")
        return 0;
    CHAN_QUEUE_PUSH(0, text);
    return 0;
}

void CHAN_QUEUE_INIT(int queue, int& status)
{
    status = 1;
    if (queue < 0 || queue > 2)
        return;
    TEXT_QUEUE_INIT(channel().queues[static_cast<std::size_t>(queue)]);
    channel().queue_ready[static_cast<std::size_t>(queue)] = true;
    status = 0;
}

void CHAN_QUEUE_PUSH(int queue, const std::optional<std::string>& text)
{
    int status = 0;
    if (queue < 0 || queue > 2)
        return;
    if (!channel().queue_ready[static_cast<std::size_t>(queue)])
        CHAN_QUEUE_INIT(queue, status);
    if (status == 0)
        TEXT_QUEUE_PUSH(channel().queues[static_cast<std::size_t>(queue)], text);
}

void CHAN_QUEUE_POP(int queue, std::optional<std::string>& text)
{
    text.reset();
    if (queue < 0 || queue > 2 || !channel().queue_ready[static_cast<std::size_t>(queue)])
        return;
    TEXT_QUEUE_POP(channel().queues[static_cast<std::size_t>(queue)], text);
}

bool CHAN_QUEUE_EMPTY(int queue)
{
    if (queue < 0 || queue > 2)
        return true;
    return TEXT_QUEUE_IS_EMPTY(channel().queues[static_cast<std::size_t>(queue)]);
}

}  // namespace zoral
