// reply_port.h — where the framework's answers to the GUI go: the reply of the running command.
// The shell installs its channel here at start-up; until then the framework answers on files and
// the console only.
#pragma once
#include <functional>
#include <string_view>

namespace zoral {

struct ReplyPort {
    std::function<bool()> gui_mode;                    // true while a GUI client is connected
    std::function<int(std::string_view bytes)> write;  // append to the reply (chan_write); 0 = ok
    std::function<void()> mark_written;                // the reply is written: no "ok" record follows
};

// Installs the port (the shell calls it once; tests install a capturing one).
void set_reply_port(ReplyPort port);

bool reply_gui_mode();
int reply_write(std::string_view bytes);
void reply_mark_written();

}  // namespace zoral
