// kav_lsi.h — the one door through which every routine reports errors, warnings, information and
// progress, and writes result lines to the out file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// One report: routine name (cut to 32 characters), severity word ("FATAL", "WARNING",
// "INFORMATION", "INFO", "STOP", "MESSAGE", "PROGRESS", "PROGRESS2", blank), text (cut to
// 600 characters). Modes 0, 1 and 2 are used only by KAV_LSI_MESSAGE_PART.
void KAV_LSI_MESSAGE(std::string_view routine, std::string_view word, std::string_view text,
                     std::optional<int> mode = std::nullopt);

// One line of a report made in parts; part "flush"/"FLUSH" ends it, any other word continues it.
void KAV_LSI_MESSAGE_PART(std::string_view routine, std::string_view word, std::string_view text,
                          std::string_view part);

// A result line for the out file.
void KAV_LSI_WRITE_OUT(std::string_view line);

// Sets status and reports once under the routine's name: `return fail(status, routine, text);`.
inline void fail(int& status, std::string_view routine, const std::string& text, int code = 1)
{
    status = code;
    KAV_LSI_MESSAGE(routine, "FATAL", text);
}

}  // namespace zoral
