// cui_reader.cpp — the word reader: every command line is read word by word against the
// vocabulary tree, with abbreviations, sub-modes, the prompt and "?" help.
#include "main/console/kav_cui.h"

#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"

#include <algorithm>

namespace zoral {
namespace {

// The longest part of a word the reader looks at.
constexpr std::size_t kShownWord = 600;

struct Reader {
    VString line;
    int pos = 0;          // where the next word starts; 0: a new line is needed
    int open_levels = 0;  // matched words of this line whose callers still wait for sub-words
    int line_length = 0;
    int current = 0, base = 0, cursor = 0;
};
Reader& reader()
{
    static Reader r;
    return r;
}

// Reports a table that cannot hold the vocabulary rather than dropping words without a word.
void report_format_error() { KAV_LSI_MESSAGE("KAV_CUI_LOAD_CMDS.", "FATAL", "(Internal) Command file format error"); }

// Walks one path of words from the root, adding missing words. exact: look words up by full
// name (the vocabulary file); otherwise by prefix (the built-in paths). False when the table is full.
bool add_path(std::string_view path, bool exact, bool shown)
{
    int node = cmd_tree_root();
    int pos = 1, count = 0;
    VString word;
    for (VSTR_NEXT_TOKEN_VSTR(path, " ", pos, word, count); count > 0;
         VSTR_NEXT_TOKEN_VSTR(path, " ", pos, word, count)) {
        std::string w = to_upper(word->substr(0, 80));
        int found = 0, n = 0;
        CMD_TREE_MATCH(node, w, found, n, exact);
        if (found == 0) {
            found = CMD_TREE_ADD_CHILD(node, w, shown);
            if (found == 0)
                return false;
        }
        node = found;
    }
    return true;
}

bool further_word(const Reader& r)
{
    if (!r.line || r.pos < 1)
        return false;
    for (int i = r.pos; i <= static_cast<int>(r.line->size()); ++i)
        if ((*r.line)[static_cast<std::size_t>(i - 1)] != ' ' && (*r.line)[static_cast<std::size_t>(i - 1)] != '\t')
            return true;
    return false;
}

// The line after the word just read, left-adjusted: a view into the reader's line, which is the
// line's one copy. A rest of blanks alone reads as spaces: its tabs become spaces in the line
// itself, where they only ever separate words.
std::string_view rest_of_line(Reader& r)
{
    if (!r.line || r.pos < 1 || r.pos > r.line_length)
        return {};
    const std::size_t from = static_cast<std::size_t>(r.pos - 1);
    const std::size_t length = static_cast<std::size_t>(r.line_length - r.pos + 1);
    std::string& line = *r.line;
    const std::size_t first = std::string_view(line).substr(from, length).find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        std::replace(line.begin() + static_cast<std::ptrdiff_t>(from),
                     line.begin() + static_cast<std::ptrdiff_t>(from + length), '\t', ' ');
        return std::string_view(line).substr(from, length);
    }
    return std::string_view(line).substr(from + first, length - first);
}

}  // namespace

int cui_current_node() { return reader().current; }

bool cui_word_has_children() { return CMD_TREE_CHILD(reader().cursor) != 0; }

void KAV_CUI_ADD_PATH(std::string_view path)
{
    if (cmd_tree_root() == 0)
        CMD_TREE_ROOT(trimmed(cui().prompt));
    if (!add_path(path, false, true))
        report_format_error();
}

void KAV_CUI_LOAD_CMDS()
{
    CuiState& c = cui();
    CMD_TREE_RESET();
    CMD_TREE_ROOT(trimmed(c.prompt));
    VString line;
    bool eof = false;
    int status = 0;
    while (true) {
        VSTR_READ_LINE(c.vocabulary, line, eof, status);
        if (eof)
            break;
        if (status != 0) {
            report_format_error();
            break;
        }
        if (!line || line->empty() || (*line)[0] == '#')
            continue;
        std::string text = to_upper(*line);
        bool shown = true;
        if (const std::size_t at = text.rfind("<NO_DISPLAY>"); at != std::string::npos) {
            text.replace(at, 12, 12, ' ');
            shown = false;
        }
        if (!add_path(text, true, shown)) {
            report_format_error();
            break;
        }
    }
    c.vocabulary.close();
    c.vocabulary_open = false;
}

void KAV_CUI_MAN_INIT()
{
    CuiState& c = cui();
    if (c.vocabulary_open) {
        KAV_CUI_LOAD_CMDS();
        for (const char* path :
             {"CUSTOMIZE LSI INFORMATION ENABLE", "CUSTOMIZE LSI INFORMATION DISABLE", "CUSTOMIZE LSI THRESHOLD",
              "CUSTOMIZE LSI FATAL ENABLE", "CUSTOMIZE LSI FATAL DISABLE", "CUSTOMIZE LSI WARNING ENABLE",
              "CUSTOMIZE LSI WARNING DISABLE", "CUSTOMIZE LSI MESSAGE ENABLE", "CUSTOMIZE LSI MESSAGE DISABLE",
              "CUSTOMIZE COM_WINDOW_WIDTH", "CUSTOMIZE DIRECTORY"})
            KAV_CUI_ADD_PATH(path);
    } else {
        lsi().general_threshold = 0;
        KAV_LSI_MESSAGE("KAV_CUI_MAN._INIT", "FATAL", "CUI CRIPPLED - IMPROPER INITIALISATION");
        CMD_TREE_RESET();
        KAV_CUI_ADD_PATH("QUIT");
    }
    Reader& r = reader();
    r = Reader{};
    r.current = r.base = r.cursor = cmd_tree_root();
    KAV_CUI_PROMPT(r.current, r.base);
    c.first_call = false;
    c.prompt_mode = false;
}

void KAV_CUI_PROMPT(int node, int base)
{
    std::string prompt;
    int n = node;
    for (int guard = 0; n != 0 && guard <= kCmdTreeSize; ++guard) {
        prompt = CMD_TREE_NAME(n) + ">" + prompt;
        if (n == base)
            break;
        n = CMD_TREE_PARENT(n);
    }
    cui().prompt = prompt.substr(0, 80);
}

void KAV_CUI_HELP(int node)
{
    // Whether a word follows is all that counts: its first character is taken, not the word.
    std::string first(1, ' ');
    int pos = 1, count = 0;
    STR_NEXT_TOKEN(cui().rest.value_or(std::string_view()), " ", pos, first, count);
    if (count > 0) {
        KAV_LSI_PROGRESS_LINE("Query on specific subject not implemented!");
        return;
    }
    CMD_TREE_LIST(node, false);
    if (lsi().log_open)
        CMD_TREE_LIST(node, true);
}

void KAV_CUI_MANAGER()
{
    CuiState& c = cui();
    if (c.first_call) {
        KAV_LSI_TIME_HEADER("started", true);
        KAV_CUI_MAN_INIT();
    }
    Reader& r = reader();
    while (true) {
        if (r.pos == 0) {
            r.line.reset();
            c.rest.reset();  // it was a view into the line
            r.pos = 1;
            if (r.open_levels == 0) {
                if (c.end_of_input) {
                    // The input has run dry: empty words unwind every handler back to the
                    // command loop, which then ends the run.
                    r.pos = 0;
                    c.keyword.clear();
                    c.rest = std::string_view();
                    return;
                }
                KAV_CUI_GET_COMLINE(r.line);
                if (c.end_of_input) {
                    // A "QUIT" made up at the end of the input must end the run from any
                    // sub-mode, or the reader would ask a dry source again for ever.
                    r.current = r.base;
                    KAV_CUI_PROMPT(r.current, r.base);
                }
                VSTR_APPEND(r.line, "  ", 2);
                r.line_length = VSTR_LEN(r.line);
                r.cursor = r.current;
            }
        }
        // The word's first characters only: no word of the vocabulary is longer, and its error
        // shows no more (a message holds 600), so that a line of one huge word is not copied.
        std::string token(kShownWord, ' ');
        int count = 0;
        VSTR_NEXT_TOKEN_CHAR(r.line, " ", r.pos, token, count);
        const std::string word = to_upper(token.substr(0, static_cast<std::size_t>(count)));
        c.keyword = word.substr(0, 80);
        c.rest = rest_of_line(r);
        if (word.empty()) {
            if (r.open_levels > 0) {
                --r.open_levels;
            } else {
                if (CMD_TREE_PARENT(r.current) != 0)  // the root is its own parent
                    r.current = CMD_TREE_PARENT(r.current);
                KAV_CUI_PROMPT(r.current, r.base);
            }
            r.pos = 0;
            c.keyword.clear();
            return;
        }
        std::string full = c.keyword;
        int found = 0, n = 0;
        CMD_TREE_MATCH(r.cursor, full, found, n);
        if (found != 0) {
            c.keyword = full;
            r.cursor = found;
            ++r.open_levels;
            if (CMD_TREE_CHILD(found) == 0) {
                --r.open_levels;  // a leaf: the rest of the line belongs to the caller
                r.pos = 0;
            } else if (!further_word(r)) {
                r.current = found;  // a word with children alone on its line: a sub-mode
                KAV_CUI_PROMPT(r.current, r.base);
                r.open_levels = 0;
                r.pos = 0;
            }
            return;
        }
        if (word[0] == '?') {
            if (!lsi().gui_mode)
                KAV_CUI_HELP(r.current);
        } else if (word != "HELP") {
            KAV_LSI_MESSAGE("KAV_CUI_MANAGER", "FATAL", "Command error >" + word + "<");
            c.word_refused = true;
        }
        r.pos = 0;  // the rest of the line is dropped
    }
}

void cui_drop_line()
{
    Reader& r = reader();
    r.pos = 0;
    r.open_levels = 0;
}

std::string cui_next_word()
{
    KAV_CUI_MANAGER();
    return to_lower(trimmed(cui().keyword));
}

}  // namespace zoral
