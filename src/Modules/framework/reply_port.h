// reply_port.h — where the framework's answers to the GUI go: the reply of the running command.
// By default the answers go into the shell's channel send buffer whenever the program runs in GUI
// mode; tests install a capturing port instead.
#pragma once
#include <functional>
#include <string_view>

namespace zoral {

struct ReplyPort {
    std::function<bool()> gui_mode;                    // true while a GUI client is connected
    std::function<int(std::string_view bytes)> write;  // append to the reply (chan_write); 0 = ok
    std::function<void()> mark_written;                // the reply is written: no "ok" record follows
};

// Installs a port; a port without a writer puts the shell's channel back.
void set_reply_port(ReplyPort port);

bool reply_gui_mode();
int reply_write(std::string_view bytes);
void reply_mark_written();

}  // namespace zoral
