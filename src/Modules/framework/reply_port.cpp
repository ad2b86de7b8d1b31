// reply_port.cpp — the GUI reply port: by default the shell's channel send buffer.
#include "reply_port.h"

#include "chan.h"
#include "kav_lsi.h"

namespace zoral {
namespace {

// Each function in this port looks up the shell's state when it is called, so a later change of
// GUI mode is seen without installing the port again.
ReplyPort shell_channel()
{
    return {[] { return lsi().gui_mode; },
            [](std::string_view bytes) {
                int status = 0;
                chan_write(bytes.data(), bytes.size(), status);
                return status;
            },
            [] { chan_reply_sent() = true; }};
}

ReplyPort& port()
{
    // Built on first use with the shell's channel already in it, so a reply written before
    // set_reply_port is called has somewhere to go.
    static ReplyPort p = shell_channel();
    return p;
}

}  // namespace

void set_reply_port(ReplyPort p) { port() = p.write ? std::move(p) : shell_channel(); }

bool reply_gui_mode() { return port().gui_mode && port().gui_mode(); }

int reply_write(std::string_view bytes) { return port().write ? port().write(bytes) : 1; }

void reply_mark_written()
{
    if (port().mark_written)
        port().mark_written();
}

}  // namespace zoral
