// chan.h — the analysis side of the GUI channel: a TCP client to the GUI on the loopback
// interface, length-prefixed messages, the send buffer that gathers each reply, and small queues.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/report/reply_port.h"

namespace zoral {

// The environment variable through which the GUI hands over the one-time token that the
// connection's first message must carry; without it (a peer of our own, a test) nothing is sent.
inline constexpr const char* kChannelTokenVariable = "ZORAL_CHANNEL_TOKEN";

// The GUI's address, "host:port", as given after "background" (up to 100 characters).
std::string& chan_host_port();
// Set by whoever writes its own reply; while set no "ok" record is added. Cleared on sending.
bool& chan_reply_sent();

// Socket level; status 0 on success.
// Connects to host:port. Status 1 without ':'; an unknown host, a host that is not a loopback
// address or a refused connection ends the process with exit status 1.
void chan_connect(std::string_view host_port, int& status);
void chan_write(const void* bytes, std::size_t n, int& status);  // appends to the send buffer
void chan_write_record(std::string_view text, int& status);      // text blank-padded to 132
void chan_write_double(double value, int& status);               // 8-byte little-endian IEEE
void chan_send(int& status);                                     // the whole buffer as one message
void chan_poll(int seconds, int& status);                        // 0 data ready, 1 time-out/error
void chan_wait(int& length, int& status);                        // blocks, reads the 4-byte length
void chan_read(int n, char* buffer, int& status);                // exactly n bytes
void chan_noop(int& status);
// The result of a message that could not be held (its memory was not there): its bytes were read
// and dropped, so the channel stands at the next message.
inline constexpr int kChanMessageRefused = -3;
// Waits for the next message and reads it whole into `message`, which is then its one copy (the
// channel keeps none): reserved at its announced length, up to 256 MiB, and filled as its bytes
// arrive, so a length announced and never sent costs no memory. 0; -1 the wait failed or the
// connection closed; -2 a length that is no length or a read that failed; kChanMessageRefused.
// chan_failure() then says why, naming the peer.
int chan_receive_message(std::string& message);
std::size_t chan_buffer_capacity();  // of the send buffer, in bytes
std::size_t chan_buffer_count();
// Forgets the connection and the buffers (tests).
void chan_reset();

// Command level. Result 0 with the next command; -1 connection or wait failed (also a closed
// connection); -2 read failed, bad length, or an unexpected message was waiting;
// kChanMessageRefused: the command could not be held, and the channel goes on with the next one.
int CHAN_GET_COMMAND(std::optional<std::string>& command);
// Why CHAN_GET_COMMAND last failed, naming the peer ("the GUI at 127.0.0.1:4711 announced a message
// of -5 bytes"); the system's reason where it gave one.
const std::string& chan_failure();
// -1 when a "break" request has arrived, else 0 (other requests go onto input queue 0).
int CHAN_POLL_COMMAND();

// The channel as the report layer's reply port (installed by the program at start).
ReplyPort chan_reply_port();

// Input queues 0..2 for requests that arrive during a run.
void CHAN_QUEUE_INIT(int queue, int& status);
void CHAN_QUEUE_PUSH(int queue, const std::optional<std::string>& text);
void CHAN_QUEUE_POP(int queue, std::optional<std::string>& text);
bool CHAN_QUEUE_EMPTY(int queue);

}  // namespace zoral
