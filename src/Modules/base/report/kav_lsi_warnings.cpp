// kav_lsi_warnings.cpp — the record of the first five warnings of a run and the summary report
// that repeats them at its end.
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"

#include <iostream>

namespace zoral {

// A blank routine marks a continuation line of the warning before it: it is recorded under that
// warning and not counted.
void KAV_LSI_RECORD_WARNING(std::string_view routine, std::string_view text)
{
    LsiState& st = lsi();
    const bool heading = !trimmed(routine).empty();
    if (heading)
        ++st.warning_count;
    // The count stays above 5 once the sixth warning has raised it, so that warning's continuation
    // lines are dropped too, while those of the fifth (count still 5) are kept.
    if (st.warning_count > 5)
        return;
    // Each piece goes in behind a '$', the separator the summary splits on, so a '$' inside a
    // warning's text breaks it into two lines there.
    auto append = [&](const std::string& piece) {
        VSTR_APPEND(st.warning_text, piece, static_cast<int>(piece.size()));
    };
    if (heading) {
        append("$WARNING NO. " + std::to_string(st.warning_count));
        append("$Issued by routine: " + std::string(trimmed(routine)));
    }
    if (trimmed(text).empty() && !heading)
        append("$ $");
    else
        append("$" + std::string(trimmed(text)));
}

// The hint is no part of the report and never goes to the log.
static void log_file_hint()
{
    const std::string hint = "Inspect the log-file for further details.";
    LsiState& st = lsi();
    // In GUI mode outside a compute run the hint is not put out at all.
    if (!st.gui_mode) {
        if (st.progress_open)
            KAV_LSI_PROGRESS_END();
        std::cout << ' ' << hint << '\n' << std::flush;
    } else if (st.compute_running) {
        KAV_LSI_MESSAGE("", "PROGRESS", "\n" + hint);
        CHAN_SYNC();
    }
}

void KAV_LSI_WARNING_SUMMARY()
{
    LsiState& st = lsi();
    if (!st.warning_text)
        return;
    // With no report open this shows nothing, since a blank severity has level -2, below the
    // general threshold.
    KAV_LSI_MESSAGE_PART("", "", "", "flush");  // ends a report in parts that is still open
    const std::string routine = "SUMMARY OF WARNINGS";
    const int count = st.warning_count;
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION",
                         std::to_string(count) + (count == 1 ? " WARNING ENCOUNTERED. " : " WARNINGS ENCOUNTERED. "),
                         "start");
    // One FATAL or STOP report during the run is enough to replace the list of warnings by the
    // hint.
    if (st.errors_reported) {
        log_file_hint();
    } else {
        if (count > 5)
            KAV_LSI_MESSAGE_PART(routine, "INFORMATION", "THE FIRST 5 WARNINGS WERE:", "append");
        const VString recorded = st.warning_text;
        int pos = 1, n = 0;
        VString piece;
        for (VSTR_NEXT_TOKEN(recorded, "$", pos, piece, n); n > 0; VSTR_NEXT_TOKEN(recorded, "$", pos, piece, n)) {
            if (piece->find("WARNING NO.") != std::string::npos)
                KAV_LSI_MESSAGE_PART(routine, "INFORMATION", " ", "append");
            KAV_LSI_MESSAGE_PART(routine, "INFORMATION", *piece, "append");
        }
        if (count > 5) {
            KAV_LSI_MESSAGE_PART(routine, "INFORMATION", " ", "append");
            // Six warnings give 1 and the singular sentence; eight give "THERE WERE 3 ADDITIONAL
            // WARNINGS."
            const int more = count - 5;
            KAV_LSI_MESSAGE_PART(routine, "INFORMATION",
                                 more == 1 ? std::string("THERE WAS AN ADDITIONAL WARNING.")
                                           : "THERE WERE " + std::to_string(more) + " ADDITIONAL WARNINGS.",
                                 "append");
            log_file_hint();
        }
    }
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", " ", "flush");
    // Only the text is cleared: the count runs on, and a second call with nothing newly recorded
    // returns at once.
    st.warning_text.reset();
}

}  // namespace zoral
