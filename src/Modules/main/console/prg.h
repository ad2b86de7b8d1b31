// prg.h — the program level of zoral-analysis: identity, run settings, the command loop and its
// keyword handlers.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

constexpr std::string_view PRG_NAME = "ZORAL";
constexpr std::string_view PRG_VERSION = "2.1.0";
constexpr std::string_view PRG_PLATFORM = "(Linux x86_64 64-bit)";

struct RunSettings {
    std::string upper_name = "ZORAL";  // prompt, vocabulary root, banner
    std::string lower_name = "zoral";  // stem of every default file name
    std::string object_file_name;      // the project's "[KOB file]"
    bool project = false;
    std::string title;  // the project's "[Comment]", else the first argument
    bool press_enter = false;
    bool delete_input = false;
    std::string first_argument;  // the file named by the first positional argument
    int status = 0;              // the run's status: not 0 ends the run with exit status 1
    int thread_count = 1;
    double start_time = 0.0;  // seconds, for "Total time was"
    // Why the run stops before its first command: the definition files named by the GUI could not
    // be read, or the project is left half replaced by a Save As that cannot be completed.
    std::string definitions_error;
    std::string project_notice;  // a Save As over the project that was cut off, and completed now
};
RunSettings& run_settings();

// The command loop: one keyword at a time at the root until a quit keyword, or until a command
// read from the command file fails on the console.
void PRG_COMMAND_LOOP();

void PRG_FILES();
void PRG_BROWSE();
void PRG_SHOW();
void PRG_NAVIGATE();
void PRG_IDL();
void PRG_CONFIG();
void PRG_CALCULATE(std::string_view text);
void PRG_DATA_MODE();
// The text a "calculate" value is shown with.
std::string prg_real_text(double value);

}  // namespace zoral
