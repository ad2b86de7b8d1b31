// reply_port.cpp — the installed GUI reply port and its defaults (console: no channel).
#include "reply_port.h"

namespace zoral {
namespace {
ReplyPort& port()
{
    static ReplyPort p;
    return p;
}
}  // namespace

void set_reply_port(ReplyPort p) { port() = std::move(p); }

bool reply_gui_mode() { return port().gui_mode && port().gui_mode(); }

int reply_write(std::string_view bytes) { return port().write ? port().write(bytes) : 1; }

void reply_mark_written()
{
    if (port().mark_written)
        port().mark_written();
}

}  // namespace zoral
