// plot_capture.h — GUI mode in-process for the plot primitive tests: a reply port that keeps every
// byte the primitives send and a fresh plot output state.
#pragma once
#include <string>
#include <vector>

#include "base/report/reply_port.h"
#include "class/plot/plot_output.h"
#include "framework/name_aliases.h"

namespace zoral {

// GUI mode with a reply port that keeps every byte and counts the writes.
class ChannelCapture {
public:
    ChannelCapture()
    {
        ReplyPort port;
        port.gui_mode = [] { return true; };
        port.write = [this](std::string_view bytes) {
            m_bytes.append(bytes);
            return 0;
        };
        port.mark_written = [] {};
        set_reply_port(port);
        GUI_MODE_FLAG() = true;
        int st = 0;
        CHAN_BUF_END(st);
        plot_counters() = {};
        plot_output_state() = PLOT_OUTPUT_STATE{};
    }
    ~ChannelCapture()
    {
        GUI_MODE_FLAG() = false;
        set_reply_port(ReplyPort{});
        plot_output_state() = PLOT_OUTPUT_STATE{};
    }
    std::string flushed()
    {
        int st = 0;
        CHAN_BUF_FLUSH(st);
        return m_bytes;
    }
    std::vector<PlotRecord> records()
    {
        const std::string b = flushed();
        std::vector<PlotRecord> r;
        for (std::size_t i = 0; i + kPlotRecordBytes <= b.size(); i += kPlotRecordBytes)
            r.push_back(plot_record_from_bytes(b.data() + i));
        return r;
    }

private:
    std::string m_bytes;
};

}  // namespace zoral
