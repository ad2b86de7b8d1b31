// kav_progress.cpp — screen lines and progress lines on the console, progress reports to the GUI.
#include "base/report/kav_progress.h"

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"

#include <iostream>

namespace zoral {

void KAV_LSI_PROGRESS_LINE(std::string_view text)
{
    LsiState& st = lsi();
    if (st.gui_mode) {
        if (st.compute_running) {
            KAV_LSI_MESSAGE("", "PROGRESS", "\n" + std::string(trimmed(text)));
            CHAN_SYNC();
        }
        return;
    }
    if (st.progress_open) {
        st.progress_open = false;
        std::cout << '\n';
    }
    std::cout << ' ' << trimmed(text) << '\n' << std::flush;
}

void KAV_LSI_PROGRESS(std::string_view text, bool final)
{
    LsiState& st = lsi();
    if (st.gui_mode && !st.compute_running)
        return;
    const std::string_view t = trimmed(text);
    std::string line = "\r " + std::string(t);
    const int len = static_cast<int>(t.size());
    const bool padded = st.progress_length > len;
    if (padded)
        line.append(static_cast<std::size_t>(st.progress_length - len), ' ');
    if (!st.gui_mode) {
        std::cout << line;
        if (final)
            std::cout << '\n';
        std::cout << std::flush;
    } else {
        if (!padded && !st.progress_open)
            KAV_LSI_MESSAGE("", "PROGRESS", "\n" + std::string(t));
        else
            KAV_LSI_MESSAGE("", "PROGRESS", line);
        if (final)
            KAV_LSI_MESSAGE("", "PROGRESS", " ");
        CHAN_SYNC();
    }
    st.progress_open = !final;
    st.progress_length = final ? 0 : len;
}

void KAV_LSI_PROGRESS_END()
{
    LsiState& st = lsi();
    st.progress_open = false;
    if (!st.gui_mode)
        std::cout << '\n' << std::flush;
}

void KAV_LSI_PROGRESS_TEXT(std::string_view text)
{
    LsiState& st = lsi();
    if (!st.gui_mode) {
        std::cout << trimmed(text) << std::flush;
    } else if (st.compute_running) {
        KAV_LSI_MESSAGE("", "PROGRESS", trimmed(text));
        CHAN_SYNC();
    }
}

void CHAN_SYNC()
{
    reply_send();
    KAV_LSI_NEW_REPLY();
    // The channel hands a "break" over once: it stays requested until the run that it ends takes
    // it, however many reports the run makes before it next looks.
    if (reply_poll_break())
        lsi().break_requested = true;
}

}  // namespace zoral
