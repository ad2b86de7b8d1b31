// Any bytes from the GUI's end of the channel: length-prefixed frames, read as commands, and in data
// mode as requests on the attributes of real objects. A peer thread plays the GUI: it sends the input,
// closes its sending side and takes every reply. The program's side must end and never crash.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "class/skeleton/class_module.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "main/channel/chan.h"
#include "main/console/prg.h"

namespace {

int listener = -1;
int port = 0;
std::atomic<bool> program_done{false};  // the program's side has read what it will read of this input

// Objects whose attributes the data-mode requests can reach.
const char* kObjects =
    "f1 frequency_range\n(\n  frequency_range : struct(start_frequency: 8 GHz, "
    "end_frequency: 12 GHz, number_of_frequencies: 3)\n)\n"
    "wg circular_waveguide_section\n(\n  conductivity : 58000000.0 S/m,\n  radius : 10 mm,\n"
    "  length : 50 mm\n)\n"
    "cs1 coor_sys\n(\n  origin : struct(x: 1 mm, y: 2 mm, z: 3 mm)\n)\n";

// Closes a connection with a reset instead of the orderly end. An orderly end leaves the side that
// closed first in TIME_WAIT for a minute; at hundreds of inputs a second those connections use up
// the loopback's ephemeral ports and the program's next connect fails, which ends a long campaign.
void close_without_time_wait(int s)
{
    const linger reset_on_close{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset_on_close, sizeof reset_on_close);
    ::close(s);
}

// Takes the program's replies until it closes the channel or has finished with the input, then
// resets the connection before the two ends exchange their closing handshakes.
void play_gui(const std::uint8_t* data, std::size_t size)
{
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0)
        return;
    // The input goes out while the replies are taken, so that neither side waits on a full buffer;
    // a program that stops reading before the end of the input ends the sending.
    char sink[65536];
    std::size_t sent = 0;
    bool open = true;
    while (open && sent < size && !program_done) {
        pollfd p{peer, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 1) <= 0)
            continue;
        if ((p.revents & POLLIN) && ::recv(peer, sink, sizeof sink, MSG_DONTWAIT) == 0)
            open = false;
        if (open && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                open = false;
        }
        if (p.revents & (POLLERR | POLLHUP))
            open = false;
    }
    ::shutdown(peer, SHUT_WR);
    while (open) {
        pollfd p{peer, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            if (::recv(peer, sink, sizeof sink, MSG_DONTWAIT) <= 0)
                open = false;
        } else if (program_done) {
            open = false;
        }
    }
    close_without_time_wait(peer);
}

// An input may make the program connect more than once (a read that ends the channel is followed by
// a fresh connect); connections nobody took are closed here, so that each input's GUI takes its own
// connection and the listener's queue never fills.
void drop_pending_connections()
{
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return;
        const int s = ::accept(listener, nullptr, nullptr);
        if (s < 0)
            return;
        close_without_time_wait(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    ::unsetenv(zoral::kChannelTokenVariable);
    zoral::KAV_LSI_INIT();
    zoral::lsi().gui_mode = true;
    zoral::set_reply_port(zoral::chan_reply_port());
    int status = 0;
    zoral::IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
    if (status != 0)
        std::abort();
    zoral::CLASS_MODULES_REGISTER();
    const std::string objects = "/tmp/zoral_channel_fuzz_" + std::to_string(::getpid()) + ".kob";
    std::ofstream(objects) << kObjects;
    zoral::OBJECT_MANAGER("readall", objects, 7);
    std::remove(objects.c_str());
    return 0;
}

namespace {

// A fresh listening port for every input, so that nothing of one input's connections is left for
// the next.
void open_listener()
{
    if (listener >= 0) {
        drop_pending_connections();
        ::close(listener);
    }
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 128) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        std::abort();
    port = ntohs(addr.sin_port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zoral::chan_reset();
    open_listener();
    zoral::chan_host_port() = "127.0.0.1:" + std::to_string(port);
    program_done = false;
    std::thread gui(play_gui, data, size);
    for (int i = 0; i < 64; ++i) {
        std::optional<std::string> command;
        if (zoral::CHAN_GET_COMMAND(command) != 0)
            break;
        zoral::KAV_LSI_NEW_REPLY();
        if (command && command->rfind("data_mode", 0) == 0)
            zoral::PRG_DATA_MODE();
    }
    // The GUI's side resets its connections while the program still holds its end, so that neither
    // end is left waiting out a closing handshake; then the program lets go of its socket.
    program_done = true;
    gui.join();
    drop_pending_connections();
    zoral::chan_reset();
    return 0;
}
