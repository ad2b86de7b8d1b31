// reply_port.cpp — the GUI reply port and the staging buffer for bulk records written through it.
#include "base/report/reply_port.h"

#include "base/strings/vstr.h"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace zoral {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

ReplyPort& port()
{
    static ReplyPort p;
    return p;
}

std::vector<char>& staging()
{
    static std::vector<char> s;
    return s;
}

// Where staged bytes went into the reply since the last flush: offset and length of each block.
std::vector<std::pair<std::size_t, std::size_t>>& passed_on()
{
    static std::vector<std::pair<std::size_t, std::size_t>> p;
    return p;
}

// Moves the staged bytes into the reply; they stay staged when the write fails.
void pass_on_staged(int& status)
{
    std::vector<char>& s = staging();
    const std::size_t offset = reply_pending();
    reply_mark_written();
    status = reply_write(std::string_view(s.data(), s.size()));
    if (status == 0) {
        passed_on().emplace_back(offset, s.size());
        s.clear();
    }
}

}  // namespace

void set_reply_port(ReplyPort p) { port() = p.write ? std::move(p) : ReplyPort{}; }

bool reply_gui_mode() { return port().gui_mode && port().gui_mode(); }

int reply_write(std::string_view bytes) { return port().write ? port().write(bytes) : 1; }

void reply_mark_written()
{
    if (port().mark_written)
        port().mark_written();
}

int reply_send()
{
    passed_on().clear();  // what is sent cannot be taken back
    return port().send ? port().send() : 0;
}

bool reply_poll_break() { return port().poll_break && port().poll_break(); }

std::size_t reply_pending() { return port().pending ? port().pending() : 0; }

std::optional<std::string> reply_take_request() { return port().take_request ? port().take_request() : std::nullopt; }

std::string reply_record_bytes(std::string_view text) { return fixed_text(text, 132); }

std::string reply_double_bytes(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return bytes;
}

int reply_write_record(std::string_view text) { return reply_write(reply_record_bytes(text)); }

int reply_write_double(double value) { return reply_write(reply_double_bytes(value)); }

void CHAN_BUF_WRITE(const void* bytes, std::size_t n, int& status)
{
    status = 0;
    std::vector<char>& s = staging();
    if (s.size() + n > kMiB && !s.empty()) {
        pass_on_staged(status);
        if (status != 0)
            return;
    }
    const char* p = static_cast<const char*>(bytes);
    s.insert(s.end(), p, p + n);
}

void CHAN_BUF_FLUSH(int& status)
{
    status = 0;
    if (!staging().empty())
        pass_on_staged(status);
    passed_on().clear();
}

void CHAN_BUF_END(int& status)
{
    status = 0;
    staging().clear();
    // Last block first, so the offsets of the earlier ones still hold. A block the reply no
    // longer holds whole (the port cannot tell, or the reply went out) is left alone.
    std::vector<std::pair<std::size_t, std::size_t>>& p = passed_on();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        if (port().discard && port().pending && it->first + it->second <= reply_pending())
            port().discard(it->first, it->second);
    p.clear();
}

}  // namespace zoral
