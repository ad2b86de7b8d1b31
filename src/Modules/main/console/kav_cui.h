// kav_cui.h — the console command interface: the vocabulary tree and word reader, the sources
// of command lines (internal queue, GUI channel, command file, console), "customize", and the
// set-up and shut-down of the interface.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/platform/text_input.h"

namespace zoral {

using VString = std::optional<std::string>;

struct CuiState {
    std::string vocabulary_file_name = "kav_cui.cmd";
    std::string command_file_name = "kav_cui.lgi";
    std::string prompt = "KAVCUI";  // "ZORAL>", "ZORAL>COMMAND>", ...
    bool vocabulary_open = false;
    bool command_file_open = false;
    bool first_call = true;  // the word reader still has to build its tree
    std::string keyword;     // the matched word's full name, upper case; blank: none
    // The rest of the line after the word, left-adjusted: a view into the word reader's line, the
    // line's one copy, valid until the next word is read. Unset before the first word.
    std::optional<std::string_view> rest;
    bool ready = true;         // commands can be read
    bool prompt_mode = false;  // end of the command file continues at the console
    int line_counter = 0;      // lines read from the command file, never reset
    int failed_line = 0;       // the command file's line whose failure ended the file; 0: none did
    // The word reader refused a word of the line being run (Command error): the line's handlers
    // unwind, and the command file's failure is then told and handled where its next line is read.
    bool word_refused = false;
    bool project = false;  // the run belongs to a project: end of file means quit
    // The project names no command file of its own: it runs the default one of its data folder.
    bool project_default_commands = false;
    int argument_count = 0;     // positional and option arguments the program was given
    bool end_of_input = false;  // the source ran dry and made up "QUIT": the run ends
    bool at_file_start = true;  // the next line read from the command file is its first
    // Each opened once, a regular file only. The command file named on the command line is the one
    // the project check read; a project's function instances are read from the open command file.
    TextInputFile vocabulary, command_file;
};
CuiState& cui();
void cui_reset();  // start values, tree forgotten (tests)

// ---- vocabulary tree (200 nodes, 1-based; 0 = none) ------------------------------------------
constexpr int kCmdTreeSize = 200;
void CMD_TREE_RESET();
void CMD_TREE_ROOT(std::string_view name);
bool CMD_TREE_FULL();
// The new node, or 0 when the table is full or the parent is not a node.
int CMD_TREE_ADD_CHILD(int parent, std::string_view name, std::optional<bool> shown = std::nullopt);
// Matches word among node's children (prefix, or exact); on a match word becomes the full name.
void CMD_TREE_MATCH(int node, std::string& word, int& found, int& count, bool exact = false);
int CMD_TREE_CHILD(int node);
int CMD_TREE_PARENT(int node);
int CMD_TREE_SISTER(int node);
std::string CMD_TREE_NAME(int node);  // trimmed
// The "?" listing of node's shown children, on the screen (to_log false) or into the log.
void CMD_TREE_LIST(int node, bool to_log);
int cmd_tree_root();

// ---- word reader -------------------------------------------------------------------------------
// Puts the next word into cui().keyword (blank: no further word at this level) and the rest of
// the line into cui().rest.
void KAV_CUI_MANAGER();
// The same, returning the keyword in lower case, trimmed.
std::string cui_next_word();
// Forgets the rest of the line being read (after a command that ended by an exception): the next
// word comes from the next line.
void cui_drop_line();
void KAV_CUI_MAN_INIT();
void KAV_CUI_LOAD_CMDS();
void KAV_CUI_ADD_PATH(std::string_view path);
void KAV_CUI_PROMPT(int node, int base);
void KAV_CUI_HELP(int node);
int cui_current_node();
// True when the word just returned has words under it (it opened a level of the line).
bool cui_word_has_children();

// ---- command sources ---------------------------------------------------------------------------
void KAV_CUI_DEFAULTS(bool& ready, bool& second);
void KAV_CUI_CHAIN_FILE(bool& ready, bool second, int& status);
void KAV_CUI_GET_COMLINE(VString& line);
void KAV_CUI_CUSTOMIZE();
void KAV_CUI_CLOSE();
void CHANGE_DIRECTORY(std::string_view path, int& status);
// The command file from its first line again, after a project's function instances were read
// from it: the file is not opened a second time.
bool cui_rewind_command_file();

}  // namespace zoral
