// run_inputs.h — the files a run reads its commands and definitions from. No output of the run may
// replace one of them: a command file overwritten while it runs loses the rest of its commands.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// Remembers the file `path` names now (by its identity, so that another spelling of the name or a
// later change of directory still finds it). A missing file is not remembered.
void register_run_input(std::string_view path);
// True when `path` names a remembered input.
bool is_run_input(std::string_view path);
// The refusal text for writing over an input: "Cannot write file <path>: it is an input of this run".
std::string run_input_refusal(std::string_view path);
// True when the two names lead to the same file: one existing regular file under both (a device
// such as /dev/null is not), or, for files still to be made, the same place once links and "." or
// ".." are resolved.
bool same_file(std::string_view a, std::string_view b);

}  // namespace zoral
