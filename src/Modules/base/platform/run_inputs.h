// run_inputs.h — the files of the run itself: those it reads its commands and definitions from, and
// its out and log files. No other output of the run may replace one of them: a command file
// overwritten while it runs loses the rest of its commands, and an out or log file replaced by
// another output loses what the run wrote, while the run's later lines go to a file no name leads
// to any more.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// Remembers the file `path` names now (by its identity, so that another spelling of the name or a
// later change of directory still finds it). A missing file, or one that is no regular file (a
// device such as /dev/null takes any number of writers), is not remembered.
void register_run_input(std::string_view path);
// The same for the run's out or log file, once it is open; what: "out" or "log".
void register_run_output(std::string_view path, std::string_view what);
// The out and log files are closed: from now on they are files like any other.
void forget_run_outputs();
// The refusal of an output over one of the files remembered: "Cannot write file <path>: it is an
// input of this run", "…: it is the out file of this run", "…: it is the log file of this run";
// nothing when path names none of them.
std::optional<std::string> run_file_refusal(std::string_view path);
// True when the two names lead to the same file: one existing regular file under both (a device
// such as /dev/null is not), or, for files still to be made, the same place once links and "." or
// ".." are resolved.
bool same_file(std::string_view a, std::string_view b);

}  // namespace zoral
