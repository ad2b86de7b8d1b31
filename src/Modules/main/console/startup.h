// startup.h — the start-up steps of zoral-analysis that stand alone: thread count, arguments,
// project files and the search for the definition files.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Lets go of the project's lock, which read_arguments took to read the project named first on the
// command line (project_replacement.h: open_project_for_reading) and which is held until its object
// file and command file are read.
void end_project_read();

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

// Where the definition files were looked for, as the report names them when they are found in no
// place, and the file refused when the pair was found but could not be taken.
struct DefinitionSearch {
    std::string cmd, idl;  // "zoral.cmd", "zoral.idl"
    struct Place {
        std::string label;  // "Beside the program", "In the current folder", "Where PATH finds ..."
        std::string folder;
        std::string missing;  // what of the pair it lacks ("no zoral.idl"), or why it could not be looked into
    };
    std::vector<Place> places;   // in the order they were looked in
    std::string not_along_path;  // why no place along PATH was looked in ("" when one was)
    std::string file;            // status 2: the class-definition file refused
    std::string reason;          // status 2: why
};

// Locates zoral.cmd and zoral.idl as a pair: in the first place that holds both, of beside the
// program, the current folder and the folder where PATH finds the program. Names the vocabulary
// file and loads the class definitions. Status 0 loaded, 1 no place holds both (search says where
// it was looked for and what each place lacks), 2 the class-definition file of the pair could not
// be taken (search names it and the reason: unreadable, not text, defines no class).
void FIND_DEFINITION_FILES(const std::string& lower_name, int& status, DefinitionSearch& search);

}  // namespace zoral
