// om_kmd.cpp — the command file (.kmd) as the text form of the function instances: reading it into
// instances, writing instances back with comments, active marks and names, and "compute", which
// queues the active instances as command lines.
#include <algorithm>
#include <cctype>
#include <istream>
#include <utility>

#include "base/platform/atomic_file.h"
#include "base/platform/file_faults.h"
#include "base/platform/text_input.h"
#include "base/platform/text_lines.h"
#include "base/report/kav_lsi.h"
#include "base/report/text_queue.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace {

// w is an abbreviation of keyword of at least min characters.
bool abbrev(std::string_view w, std::string_view keyword, std::size_t min)
{
    const std::string u = to_upper(w);
    return u.size() >= min && u.size() <= keyword.size() && keyword.compare(0, u.size(), u) == 0;
}

const std::vector<std::string_view> kBatchWords = {
    "create",      "cr",    "delete",      "del",   "set",      "get", "set_target", "set_t", "get_target", "get_t",
    "set_comment", "set_c", "get_comment", "get_c", "activate", "act", "deactivate", "deact", "get_active", "get_a"};

struct LineClass {
    std::string kind;  // class_command, batch_only_command, delete_all, files_read_all, quit_command,
                       // copy_command, compute_command, other_data
    std::string target, function;
    std::size_t argument_start = std::string::npos;  // in the classified text
    std::size_t function_end = std::string::npos;
};

LineClass classify(std::string_view text)
{
    LineClass c;
    c.kind = "other_data";
    std::vector<std::pair<std::size_t, std::string>> w;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            w.emplace_back(start, std::string(text.substr(start, i - start)));
    }
    if (w.empty())
        return c;
    const std::string& w0 = w[0].second;
    if (abbrev(w0, "COMMAND", 2)) {
        if (w.size() >= 2 && abbrev(w[1].second, "OBJECT", 1)) {
            if (w.size() < 4)
                return c;
            std::string fw = w[3].second;
            const std::size_t paren = fw.find('(');
            if (paren == 0)
                return c;
            c.target = w[2].second;
            if (paren != std::string::npos) {
                c.function = fw.substr(0, paren);
                c.argument_start = text.find('(');
            } else {
                c.function = fw;
                c.argument_start = w[3].first + fw.size();
            }
            c.function_end = w[3].first + fw.size();
            const std::string f11 = to_lower(c.function.substr(0, std::min<std::size_t>(c.function.size(), 11)));
            c.kind = std::find(kBatchWords.begin(), kBatchWords.end(), f11) != kBatchWords.end() ? "batch_only_command"
                                                                                                 : "class_command";
            return c;
        }
        if (w.size() >= 2 && abbrev(w[1].second, "DELETEALL", 9))
            c.kind = "delete_all";
        return c;
    }
    if (abbrev(w0, "FILES", 1)) {
        if (w.size() >= 3 && abbrev(w[1].second, "READ", 1) && abbrev(w[2].second, "ALL", 1))
            c.kind = "files_read_all";
        return c;
    }
    if (abbrev(w0, "QUIT", 1)) {
        c.kind = "quit_command";
        return c;
    }
    if (abbrev(w0, "COPY", 3)) {
        if (w.size() >= 2 && legal_name(w[1].second))
            c.kind = "copy_command";
        return c;
    }
    if (abbrev(w0, "COMPUTE", 1))
        c.kind = "compute_command";
    return c;
}

struct KmdLine {
    std::string text;
    int last_record = 0;  // physical record number of the line's last record
};

// Walks the file's logical lines, physical records joined where a last non-blank "&" continues (not
// on "#" lines), handing each to visit until it returns false; the file is read a line at a time,
// so that its length costs time alone. A record past the bound of text lines, or one that would
// take the joined line past it, ends the walk: the result is then its number, else 0.
template <class Visit>
int each_line(std::istream& in, Visit&& visit)
{
    std::string record;
    KmdLine current;
    bool have = false, continuing = false, stopped = false;
    int n = 0;
    auto hand_on = [&] {
        if (have && !stopped)
            stopped = !visit(std::as_const(current));
        have = false;
    };
    for (TextLine got; !stopped && (got = read_text_line(in, record)) != TextLine::end;) {
        ++n;
        if (got == TextLine::too_long)
            return n;
        if (n == 1)
            pass_byte_order_mark(record);
        if (continuing) {
            if (trim(record, " \t").empty()) {
                continuing = false;
                hand_on();
                current = {"", n};
                have = true;
                continue;
            }
            if (record.compare(0, 2, "//") == 0)
                record.replace(0, 2, "  ");
            if (!joined_line_fits(current.text.size(), record.size()))
                return n;
            current.text += record;
            current.last_record = n;
        } else {
            hand_on();
            if (stopped)
                break;
            current = {record, n};
            have = true;
        }
        std::string& t = current.text;
        const std::size_t last = t.find_last_not_of(" \t");
        continuing = last != std::string::npos && t[last] == '&' && t[0] != '#';
        if (continuing)
            t[last] = ' ';
    }
    hand_on();
    return 0;
}

bool is_comment(const std::string& t) { return !t.empty() && t[0] == '#'; }
bool is_inactive(const std::string& t) { return t.compare(0, 2, "//") == 0; }
std::string body(const std::string& t) { return is_inactive(t) ? t.substr(2) : t; }

// What kind of command file it is, seen line by line: "static" when every command up to the
// first active quit is a class command, "static_g8" when a "files read all" comes first, else
// "dynamic".
struct KindScan {
    bool first = true, g8 = false, all_class = true, done = false;
    void see(const std::string& text)
    {
        const std::string t = trim(text, " \t");
        if (done || t.empty() || is_comment(t))
            return;
        const LineClass c = classify(body(t));
        if (is_inactive(t) && c.kind == "other_data")
            return;
        if (c.kind == "quit_command" && !is_inactive(t)) {
            done = true;
            return;
        }
        if (first && c.kind == "files_read_all") {
            g8 = true;
            first = false;
            return;
        }
        first = false;
        if (c.kind != "class_command" && c.kind != "quit_command")
            all_class = false;
    }
    std::string kind() const { return !all_class ? "dynamic" : g8 ? "static_g8" : "static"; }
};

// One more than the largest "CMD_<number>" before the first line that begins with "QUIT": the
// first number an instance named automatically may take.
struct HintScan {
    int largest = 0;
    bool done = false;
    void see(const std::string& text)
    {
        if (done)
            return;
        const std::string u = to_upper(trim(text, " \t"));
        if (u.rfind("QUIT", 0) == 0) {
            done = true;
            return;
        }
        const std::size_t at = u.rfind("CMD_");
        if (at == std::string::npos || at < 1 || at + 4 >= u.size())
            return;
        std::size_t k = at + 4;
        long long v = 0;
        bool digits = false;
        while (k < u.size() && std::isdigit(static_cast<unsigned char>(u[k])) && v < 100000000) {
            v = v * 10 + (u[k++] - '0');
            digits = true;
        }
        if (digits && v < 100000000)
            largest = std::max(largest, static_cast<int>(v));
    }
    int hint() const { return largest + 1; }
};

// An active line that is no command: reading the instances stops there with its report.
bool illegal_command(const std::string& text)
{
    const std::string t = trim(text, " \t");
    return !t.empty() && !is_comment(t) && !is_inactive(t) && classify(t).kind == "other_data";
}

std::string line_field(int n)
{
    std::string t = std::to_string(n);
    return std::string(t.size() < 4 ? 4 - t.size() : 0, ' ') + t;
}

void delete_all_instances()
{
    int st = 0;
    for (int i = 1; i <= OMFNCI_COUNT(); ++i)
        if (const FnciRecord* f = fnci(i)) {
            const std::string name = f->name, function = f->function;
            OM_CLASS_MESSAGE(i, name, function, "delete", 'F', st);
        }
}

void set_command_string(int number, const std::string& line)
{
    ATTRIBUTE_TREE* record = nullptr;
    int st = 0;
    OMFNCI_GET_FUNCTION_DATA(number, record, st);
    if (st != 0 || !record)
        return;
    if (const int index = record->find("command_string"); index >= 0)
        OM_NOTE_TREE_CHANGE(2, number, *record, index);
    ATT_SET_FROM_TEXT(fnci(number)->name, *record, "command_string", 0.0, line, st);
}

}  // namespace

void OM_KMD_BATCH_NOTE(std::string_view severity)
{
    KAV_LSI_ADD_LINE("Commands can be inspected in the pre-processor but can't");
    KAV_LSI_ADD_LINE(std::string("be submitted. The KMD-file may be executed by ZORAL").substr(0, 80));
    KAV_LSI_ADD_LINE("in batch mode by running the program from");
    KAV_LSI_ADD_LINE("the command line with the KMD-file as the first argument.");
    KAV_LSI_MESSAGE("OM_READKMD", severity, "Illegal commands in the KMD-file!");
}

void OM_READKMD(std::string_view file)
{
    TextInputFile in;
    if (const FileFault fault = in.open(std::string(file)); fault.error != 0) {
        KAV_LSI_ADD_LINE(file_fault_text("KMD file", std::string(file), fault));
        return KAV_LSI_MESSAGE("OM_READKMD", "FATAL", "Can't open KMD-file " + std::string(file));
    }
    OM_READKMD(file, in);
}

void OM_READKMD(std::string_view file, std::istream& in)
{
    constexpr std::string_view routine = "OM_READKMD";
    in.clear();
    in.seekg(0);
    delete_all_instances();
    auto too_long_report = [&](int record) {
        KAV_LSI_MESSAGE(routine, "FATAL",
                        "Command file " + std::string(file) + " line " + std::to_string(record) + " is longer than " +
                            std::to_string(kMaxTextLine) + " characters");
    };
    // The first walk finds the kind of file and the names taken. It ends where reading the
    // instances would end (an active quit, an illegal command) or where a project's file is known
    // not to be static, so that an endless file (a device) is not read for ever.
    KindScan kinds;
    HintScan hints;
    const int too_long = each_line(in, [&](const KmdLine& l) {
        kinds.see(l.text);
        hints.see(l.text);
        return !kinds.done && !illegal_command(l.text) && !(project_mode() && kinds.kind() != "static");
    });
    if (too_long > 0)
        return too_long_report(too_long);
    const int hint = hints.hint();
    const std::string kind = kinds.kind();
    // A project's commands are held and run as they stand, so its file may hold class commands
    // only; any other file is run by giving it to the program as its first argument.
    if (project_mode() && kind != "static") {
        for (std::string_view l :
             {"Format error OR non-static set of", "objects during specified tasks.", "If non-static, run program from",
              "command line with KMD-file name", "as first cmd-line argument!"})
            KAV_LSI_ADD_LINE(l);
        return KAV_LSI_MESSAGE(routine, "FATAL", "Error in KMD-file!");
    }
    if (kind == "dynamic")
        OM_KMD_BATCH_NOTE("WARNING");
    std::optional<std::string> comment;
    // Appended in place: a run of many comment lines costs time in proportion to their number.
    auto add_comment = [&](const std::string& piece) {
        if (comment) {
            comment->append("%&%");
            comment->append(piece);
        } else {
            comment = piece;
        }
    };
    bool taken = false;
    in.clear();  // the second walk reads the same file again, without opening it again
    in.seekg(0);
    const int changed = each_line(in, [&](const KmdLine& l) {
        std::string text = l.text;
        const std::string t = trim(text, " \t");
        if (t.empty())
            return true;
        if (is_comment(t)) {
            // The comment keeps the blanks it ends with, as it was given and as it was written.
            const std::string piece = text.substr(text.find('#') + 1);
            add_comment(piece.empty() ? std::string(" ") : piece);
            return true;
        }
        const bool inactive = is_inactive(t);
        if (inactive && project_mode()) {
            comment.reset();
            return true;
        }
        std::string line = t;
        const LineClass c = classify(body(line));
        if (c.kind == "files_read_all" && kind == "static_g8" && !taken) {
            // A file written for submission starts by reading the object file its commands work
            // on: that line is no command to hold, and it is said so, not passed over silently.
            comment.reset();
            KAV_LSI_ADD_LINE(t);
            KAV_LSI_MESSAGE(routine, "MESSAGE",
                            "Line " + std::to_string(l.last_record) + " of KMD-file " + std::string(file) +
                                " is not held: it reads the object file the commands were written for");
            return true;
        }
        if (c.kind == "quit_command") {
            comment.reset();
            if (!inactive)
                return false;
            return true;
        }
        if (c.kind == "compute_command") {
            comment.reset();
            return true;
        }
        if (c.kind == "other_data") {
            if (!inactive) {
                const std::string msg =
                    "Illegal command in line " + line_field(l.last_record) + " of KMD-file " + std::string(file);
                KAV_LSI_MESSAGE(routine, "FATAL", msg.substr(0, 80));
                return false;
            }
            add_comment(line.substr(2));
            return true;
        }
        taken = true;
        std::string name;
        bool named = false;
        if (const std::size_t close = line.rfind(')'); close != std::string::npos) {
            name = trim(line.substr(close + 1), " \t");  // one past the limit is refused below, not cut
            line = line.substr(0, close + 1);
        } else if (c.kind == "class_command") {
            const std::string after = c.function_end == std::string::npos
                                          ? std::string()
                                          : body(line).substr(std::min(c.function_end, body(line).size()));
            name = first_word(after);
            if (!name.empty())
                line = line.substr(0, line.find(name, (inactive ? 2 : 0) + c.function_end));
            line += " ()";
        }
        named = !name.empty();
        if (name.empty())
            name = OMFNCI_AUTO_NAME(hint);
        std::string function = to_lower(c.function), target = c.target;
        if (c.kind == "class_command" || c.kind == "batch_only_command") {
            if (!legal_name(target) || !legal_name(function) || !legal_name(name)) {
                std::string msg = "Missing or illegal identifier in line " + line_field(l.last_record) +
                                  " of KMD-file " + std::string(file);
                KAV_LSI_MESSAGE(routine, "FATAL", msg.substr(0, 80));
                comment.reset();
                return true;
            }
        }
        if (c.kind != "class_command") {
            function = "general";
            target.clear();
        }
        int st = 0;
        OM_CREATE_FNCI(name, function + " " + target, st, named);
        if (st != 0) {
            comment.reset();
            return true;
        }
        int number = 0;
        OMFNCI_FIND(name, number, st);
        if (st != 0) {
            OMFNCI_DEL(number, st);
            comment.reset();
            return true;
        }
        if (function != "general") {
            const std::string b = body(line);
            const LineClass c2 = classify(b);
            const std::string args = c2.argument_start == std::string::npos
                                         ? std::string("()")
                                         : b.substr(std::min(c2.argument_start, b.size()));
            OM_PARSE_DATA(name, number, args, function, 'F', true, st);
            if (st == 0) {
                OMFNCI_SET_COMPLETE(number, true, st);
                OM_CLASS_MESSAGE(number, name, function, "set", 'F', st);
            }
        } else {
            set_command_string(number, line);
            int cs = 0;
            OMFNCI_SET_COMPLETE(number, true, cs);
        }
        OMFNCI_FIND(name, number, st);
        if (st != 0)
            return true;
        if (!inactive)
            OMFNCI_SET_ACTIVE(number, true, st);
        if (comment) {
            OMFNCI_SET_COMMENT(number, std::move(comment), st);
            comment.reset();
        }
        return true;
    });
    if (changed > 0)
        too_long_report(changed);
    om_last_command_file() = std::string(file);
}

namespace om {

std::string fnci_command_line(int number)
{
    const FnciRecord* f = fnci(number);
    if (!f)
        return {};
    std::optional<std::string> args;
    int st = 0;
    ATTRIBUTE_TREE* record = nullptr;
    OMFNCI_GET_FUNCTION_DATA(number, record, st);
    if (st == 0 && record)
        FNCI_ARG_TEXT(f->name, f->function, *record, args);
    const std::string a = st == 0 && args ? *args : std::string("()");
    if (f->function == "general") {
        const std::size_t q1 = a.find('"'), q2 = a.rfind('"');
        const std::string command = q1 != std::string::npos && q2 > q1 ? a.substr(q1 + 1, q2 - q1 - 1) : std::string();
        return trim(command, " \t");
    }
    std::string line = "COMMAND OBJECT " + f->target + " " + f->function + " " + trim(a.empty() ? "()" : a, " \t");
    if (f->named)
        line += " " + f->name;
    return line;
}

}  // namespace om

void OM_INTERN_SUBMIT(std::string_view rest)
{
    constexpr std::string_view routine = "OM_INTERN_SUBMIT";
    std::vector<int> numbers;
    const std::vector<std::string> names = words(rest);
    if (names.empty()) {
        for (int i = 1; i <= OMFNCI_COUNT(); ++i)
            numbers.push_back(i);
    } else {
        for (const std::string& n : names) {
            int number = 0, st = 0;
            OMFNCI_FIND(n, number, st);
            if (st != 0)  // a named command that is not there: nothing is run
                return OM_REPORT_NOT_FOUND(routine, n, 'F');
            numbers.push_back(number);
        }
    }
    // Every line is looked at before any is queued: a submission that refuses one runs none.
    std::vector<std::string> lines;
    for (int n : numbers) {
        if (!OMFNCI_IS_ACTIVE(n))
            continue;
        const std::string line = fnci_command_line(n);
        if (fnci(n)->function == "general") {
            // A held line runs only if it is one of the commands a command file may hold; any other
            // text (a system command, say) set into the argument is not run on the user's behalf.
            const std::string kind = classify(body(line)).kind;
            if (kind != "batch_only_command" && kind != "copy_command" && kind != "delete_all" &&
                kind != "files_read_all")
                return KAV_LSI_MESSAGE(routine, "FATAL",
                                       "Command " + fnci(n)->name + " not submitted - not a held command: " + line);
        }
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        int st = 0;
        INTERN_QUEUE_ADD(line, st);
    }
    if (INTERN_QUEUE_IS_EMPTY())
        KAV_LSI_MESSAGE(routine, "FATAL", "No commands found!");
}

namespace {

// Splits the line into words (quoted parts keep their blanks, a comma before the end cuts a word)
// and writes records of at most 79 characters, each but the last ending in " &".
void write_wrapped(std::ostream& out, const std::string& line)
{
    std::vector<std::string> w;
    std::string cur;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        if (!quoted && (ch == ' ' || ch == '\t')) {
            if (!cur.empty())
                w.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty())
        w.push_back(cur);
    std::vector<std::string> pieces;
    for (std::string word : w) {
        while (true) {
            const std::size_t q1 = word.find('"'), q2 = word.rfind('"');
            const std::size_t comma = word.find(',');
            if (q1 == q2 && comma != std::string::npos && comma + 1 < word.size()) {
                pieces.push_back(word.substr(0, comma + 1));
                word = word.substr(comma + 1);
                continue;
            }
            pieces.push_back(word);
            break;
        }
    }
    const bool inactive = line.compare(0, 2, "//") == 0;
    std::string record;
    for (const std::string& p : pieces) {
        if (record.size() + p.size() > 79) {
            out << record << " &\n";
            record = inactive ? "//" : "";
        }
        record += p + " ";
    }
    out << record << "\n";
}

}  // namespace

void OM_WRITEKMD(std::string_view file, std::string_view rest, bool submit, bool all)
{
    constexpr std::string_view routine = "OM_WRITEKMD";
    std::string object_file;
    std::string names_text;
    if (const std::size_t q = rest.find('"'); q != std::string_view::npos) {
        const std::size_t q2 = rest.find('"', q + 1);
        if (q2 != std::string_view::npos && q2 > q + 1) {
            object_file = std::string(rest.substr(q, q2 - q + 1));
            names_text = std::string(rest.substr(q2 + 1));
        }
    } else {
        std::size_t end = 0;
        object_file = first_word(rest, &end);
        names_text = std::string(rest.substr(std::min(end, rest.size())));
    }
    if (!all && object_file.empty())
        return KAV_LSI_MESSAGE(routine, "FATAL", "Missing or illegal file-name and function names!");
    std::vector<int> numbers;
    for (const std::string& n : words(names_text)) {
        if (n == "submit_kmd")
            break;
        int number = 0, st = 0;
        OMFNCI_FIND(n, number, st);
        if (st != 0) {
            if (!all)
                return KAV_LSI_MESSAGE(routine, "FATAL", "Unknown function >" + n + "<");
            continue;
        }
        numbers.push_back(number);
    }
    if (all && words(names_text).empty())
        for (int i = 1; i <= OMFNCI_COUNT(); ++i)
            if (fnci(i))
                numbers.push_back(i);
    if (project_mode() || submit) {
        for (int n : numbers)
            if (fnci(n)->function == "general")
                return OM_KMD_BATCH_NOTE("FATAL");
        OM_REF_CHECK(false);
        if (!om_references_ok())
            return;
    }
    AtomicFile kmd;
    std::string error;
    if (kmd.open(trim(file, " \t"), error) != 0)
        return KAV_LSI_MESSAGE(routine, "FATAL", error);
    std::ostream& out = kmd.stream();
    if (submit && !project_mode())
        out << "FILES READ ALL " << object_file << "\n";
    for (int n : numbers) {
        const FnciRecord* f = fnci(n);
        if (f->comment) {
            std::size_t start = 0;
            const std::string& c = *f->comment;
            while (true) {
                const std::size_t mark = c.find("%&%", start);
                out << "#" << c.substr(start, mark == std::string::npos ? std::string::npos : mark - start) << "\n";
                if (mark == std::string::npos)
                    break;
                start = mark + 3;
            }
        }
        std::string line = f->active ? "" : "//";
        line += fnci_command_line(n);
        if (f->function == "general") {
            const std::size_t a = line.find_first_not_of(' ');
            line = a == std::string::npos ? std::string() : line.substr(a);
        }
        write_wrapped(out, line);
    }
    out << "QUIT\n";
    if (kmd.commit(error) != 0)
        KAV_LSI_MESSAGE(routine, "FATAL", error);
}

}  // namespace zoral
