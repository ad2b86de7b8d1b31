// startup.h — the start-up steps of zoral-analysis that stand alone: thread count, arguments,
// project files and the search for the definition files.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

class TextInputFile;

// Counts the threads of the parallel environment; with two or more and OMP_NUM_THREADS blank
// or unset, sets it to that count.
void KAV_PARALLEL_INIT(int& thread_count);

struct ArgumentResult {
    bool definitions_from_gui = false;  // background mode: the GUI named the definition directory
};
// Reads arguments 1..n-1 into the run settings, the message state and the interface state.
ArgumentResult read_arguments();

// True for the six section lines of a project file ("[Default units]" may carry its content on
// the same line).
bool IS_PROJECT_SECTION(std::string_view line);
// Reads a project file: sets the title, the object file name and (when given) the command file.
// Relative names found in the project's data folder ("<file>_data") are taken from there.
void READ_PROJECT_FILE(const std::string& file_name, std::string& command_file_name, std::string& object_file_name,
                       bool& project);
// The same for the file already open as `in` (named file_name), read from where it stands to its
// end; a file that could not be opened is no project.
void READ_PROJECT_FILE(TextInputFile& in, const std::string& file_name, std::string& command_file_name,
                       std::string& object_file_name, bool& project);

// Where the class-definition file was looked for, as its report names it when it is found nowhere.
struct DefinitionSearch {
    std::string file;            // "zoral.idl"
    std::string beside_program;  // the folder of the program's file ("" when it cannot be told)
    std::string current_folder;
    std::optional<std::string> path;  // PATH as the program found it; none when it is not set
    std::string reason;               // why it was not found: no such file, or a place that could not be looked into
};

// Locates zoral.cmd and zoral.idl, each on its own, beside the program, then in the current folder,
// then in each folder of PATH; names the vocabulary file and loads the class definitions. Status 0
// loaded, 1 not found (search says where it was looked for and why), 2 the class-definition file
// was unreadable (its reader has reported why).
void FIND_DEFINITION_FILES(const std::string& lower_name, int& status, DefinitionSearch& search);

}  // namespace zoral
