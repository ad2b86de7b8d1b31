// reply_port.h — where the program's answers to the GUI go: the reply of the running command.
// The report layer and everything above it write through this port; the GUI channel (main/channel)
// installs itself as the port at start, and tests install a capturing port instead. Without a
// port nothing is connected: writes fail with status 1 and sends do nothing.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

struct ReplyPort {
    std::function<bool()> gui_mode;                    // true while a GUI client is connected
    std::function<int(std::string_view bytes)> write;  // append to the reply (chan_write); 0 = ok
    std::function<void()> mark_written;                // the reply is written: no "ok" record follows
    std::function<int()> send;                         // pass the reply on as one message now (chan_send); 0 = ok
    std::function<bool()> poll_break;                  // true when the GUI has asked to break the running command
    std::function<std::size_t()> pending;              // bytes written to the reply and not yet sent
    // The next request the GUI sent while the command runs ("break" included), if one is waiting.
    std::function<std::optional<std::string>()> take_request;
    // Removes `length` bytes at `offset` from the reply not yet sent (bytes of a failed command).
    std::function<void(std::size_t offset, std::size_t length)> discard;
};

// Installs a port; a port without a writer leaves nothing connected.
void set_reply_port(ReplyPort port);

bool reply_gui_mode();
int reply_write(std::string_view bytes);
void reply_mark_written();
int reply_send();  // status 0 also when no sender is installed
bool reply_poll_break();
std::size_t reply_pending();                      // 0 when no port tells
std::optional<std::string> reply_take_request();  // none when nothing waits or no port

// The channel's fixed encodings: a text blank-padded (or cut) to a 132-byte record, and a double as
// 8 little-endian IEEE bytes.
std::string reply_record_bytes(std::string_view text);
std::string reply_double_bytes(double value);
int reply_write_record(std::string_view text);
int reply_write_double(double value);

// Staging buffer for bulk records: passed on to the reply when it would exceed 1 MiB and at
// CHAN_BUF_FLUSH; CHAN_BUF_END discards what is staged and takes back out of the reply what was
// passed on since the last flush, so a failed command's reply holds its reports and no record.
// status 0, or the port's write status.
void CHAN_BUF_WRITE(const void* bytes, std::size_t n, int& status);
void CHAN_BUF_FLUSH(int& status);
void CHAN_BUF_END(int& status);

}  // namespace zoral
