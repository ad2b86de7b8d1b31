// om_readall_fuzz.cpp — "files read all" on arbitrary object files: the three passes over the
// items, ghosts and pending objects, foreign objects, then writing, listing and deleting them all.
// What the program writes it must read back as it was: the objects read are written, read back
// and written again, and both writes must be the same bytes, the second read without an error;
// the objects read back must be the objects read, each attribute given as it was and each value
// held as it was (a member that had no value has none again).
//
// The classes are those the program ships (its zoral.idl, so that the real classes' attributes,
// defaults, items, units and tables are met) and a small table of the target's own below them,
// which holds the reference kinds the shipped classes leave out. Every object is kept by the
// foreign-object module, as an object of a class without a module of its own is.
//
// A command that is refused changes nothing: before that round trip, each object of the class
// every_kind is given sets its class refuses (its check below: a negative len): the refused value
// alone, values that would be taken beside it, a reference to a new name (a ghost), a struct that
// holds a reference and a sequence of references beside it; and the objects read are read once
// more under a prefix, and a small file read, each with an object the class refuses among good
// ones. Every refusal must leave the object file the objects write byte for byte as before, and
// the object table as it was: each entry's name, class, state, completeness, saved mark, time
// stamps and references both ways, the ghosts and the clock. Then a set that is taken ("note",
// which the round trip must carry). The check holds for those sets and reads only: the files read
// keep every value, as the foreign-object module keeps them, so that a file given a negative len
// reads back as it was written.
//
// With ZORAL_FUZZ_ROUND_TRIP_REPORT set in the environment, each input is not stopped on but
// named with its outcome on standard error ("input refused", "round trip holds", "written file
// refused", "reads back changed", "does not settle"), so that a corpus can be counted: run the
// target with -runs=0.
// With ZORAL_FUZZ_SHOW set, the program's reports stay on standard output, to see why.
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/foreign/foreign.h"
#include "class/function/function.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "framework/parser/item_storage.h"

namespace {

std::string temp_path(const char* name) { return "/tmp/zoral_om_fuzz_" + std::to_string(::getpid()) + "_" + name; }

// References of every kind: single, sequence, "all", a derived class and a self-typed one; and a
// class with an attribute of every other kind (struct, sequences, table, item, text, units). Loaded
// after the shipped classes.
const char* kOwnClasses =
    "class base root\n2\n"
    "next                            _ generic\nreference                       _ base blank\n"
    "size                            _ generic\nunit                            _ 1.0\nlength                          "
    "_ mm\n"
    "class derived base\n0\n"
    "class holder root\n2\n"
    "members                         _ sequence\ngeneric\nreference                       _ base\n"
    "every                           _ generic\nreference                       _ base all\n"
    "class meta root [M]\n0\n"
    "class every_kind root\n12\n"
    "n                               _ generic\ninteger                         _ 7\n"
    "len                             _ generic\nunit                            _ 0.5\nlength                          "
    "_ mm\n"
    "s                               _ struct\n2\nx                               _ generic\nreal\n"
    "y                               _ generic\nstring                          _ a\n"
    "q                               _ sequence\nstruct\n2\nv                               _ generic\ninteger\n"
    "w                               _ generic\nstring\n"
    "t                               _ table\n3\n*\nstring\nreal\ninteger\n"
    "m                               _ generic\nitem                            _ on off\n"
    "note                            _ generic\nstring\n"
    "o                               _ sequence _ 0\ngeneric\nreal\n"
    "words                           _ sequence\ngeneric\nstring\n"
    "r                               _ generic\nreference                       _ base blank\n"
    "sr                              _ struct\n2\nto                              _ generic\n"
    "reference                       _ base blank\nk                               _ generic\nreal\n"
    "rs                              _ sequence _ 0\ngeneric\nreference                       _ base\n";

void om(const char* keyword, const std::string& rest)
{
    zoral::OBJECT_MANAGER(keyword, rest, static_cast<int>(std::string(keyword).size()));
}

// The module of every_kind: the foreign module keeps the objects, and a set is checked as a class
// module checks it: a negative len is refused. The tree is handed to the object manager, as every
// class module hands its own.
bool g_sets_checked = false;  // while the sets of this target are given, not while files are read

void every_kind_message(int number, std::string_view name, std::string_view class_name, std::string_view message,
                        int& status)
{
    const std::string_view word = zoral::trimmed(message);
    if (word == "get_object_data") {
        status = 0;
        const zoral::ATTRIBUTE_TREE* tree = zoral::foreign_tree(number);
        if (!tree)
            status = 1;
        else
            zoral::OM_PUT_OBJECT_DATA(const_cast<zoral::ATTRIBUTE_TREE&>(*tree));
        return;
    }
    zoral::FOREIGN_MESSAGE(number, name, class_name, message, status);
    if (status != 0 || word != "set" || !g_sets_checked)
        return;
    const zoral::ATTRIBUTE_TREE* tree = zoral::foreign_tree(number);
    const int len = tree ? tree->find("len") : -1;
    if (len >= 0 && tree->entries[static_cast<std::size_t>(len)].generic &&
        tree->entries[static_cast<std::size_t>(len)].generic->real < 0)
        zoral::set_failed(status, number, "EVERY_KIND_SET", "len must not be negative");
}

// The names of the defined objects of a class.
std::vector<std::string> objects_of(const std::string& wanted)
{
    std::vector<std::string> names;
    for (int number = 1; number <= zoral::OM_COUNT(); ++number) {
        std::string name, class_name;
        int status = 0;
        zoral::OM_GET_NAME(number, name, status);
        zoral::OM_GET_CLASS(number, class_name, status);
        if (zoral::OM_IS_DEFINED(number) && zoral::trimmed(class_name) == wanted)
            names.push_back(std::string(zoral::trimmed(name)));
    }
    return names;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the file into an empty object table; true when no error was reported.
bool read_all(const std::string& path)
{
    zoral::LsiState& reports = zoral::lsi();
    reports.fatal_state = false;
    reports.error_seen = false;
    om("readall", path);
    return !reports.error_seen;
}

// A comment as the object holds it, where it holds one: its text, without the line ends and blanks
// around it (the writer may put a comment read at a line's end on a line of its own).
void comment(const std::string& text, std::string& out)
{
    if (!zoral::comment_counts(text))
        return;
    std::string t = text;
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string edge : {"%&%", " "}) {
            if (t.starts_with(edge))
                t.erase(0, edge.size()), trimmed = true;
            if (t.ends_with(edge))
                t.erase(t.size() - edge.size()), trimmed = true;
        }
    }
    out += "[" + t + "]";
}

void held(const zoral::GENERIC_VALUE& g, std::string& out)
{
    comment(g.comment, out);
    out += g.has_value ? 'v' : '-';
}

void held(const zoral::STRUCT_VALUE& s, std::string& out)
{
    comment(s.comment, out);
    comment(s.open_comment, out);
    out += '(';
    for (const zoral::ATTRIBUTE_ENTRY& m : s.members) {
        comment(m.comment, out);
        if (m.generic)
            held(*m.generic, out);
    }
    comment(s.last_comment, out);
    out += ')';
}

// The objects of the table, each with its class, which attributes are given and which of their
// values hold a value (a struct member no input gave holds none): what the written text must give
// back beyond its bytes.
std::string held_values()
{
    std::vector<std::string> objects;  // in name order: a file read back may number them otherwise
    for (int number = 1; number <= zoral::OM_COUNT(); ++number) {
        if (!zoral::OM_IS_DEFINED(number))
            continue;
        std::string name, class_name;
        int status = 0;
        zoral::OM_GET_NAME(number, name, status);
        zoral::OM_GET_CLASS(number, class_name, status);
        std::string out = name + " " + class_name + ":";
        const zoral::ATTRIBUTE_TREE* tree = zoral::foreign_tree(number);
        if (tree)
            comment(tree->comment, out);
        for (int i = 0; tree && i < tree->count(); ++i) {
            const zoral::ATTRIBUTE_ENTRY& e = tree->entries[static_cast<std::size_t>(i)];
            out +=
                " " + tree->names[static_cast<std::size_t>(i)] + (tree->given[static_cast<std::size_t>(i)] ? "=" : "~");
            comment(e.comment, out);
            if (e.generic)
                held(*e.generic, out);
            if (e.structure)
                held(*e.structure, out);
            if (e.sequence) {
                comment(e.sequence->comment, out);
                comment(e.sequence->open_comment, out);
            }
            if (e.sequence && e.element_kind == zoral::att::sequence) {
                for (const zoral::GENERIC_VALUE& g : e.sequence->generics)
                    held(g, out);
                for (const zoral::STRUCT_VALUE& element : e.sequence->structs)
                    held(element, out);
            }
            if (e.sequence)
                comment(e.sequence->last_comment, out);
        }
        // What the class does not define, kept as read, and the comment after the file's last object.
        // (A kept value written in double quotes that it was read without is the same value, and a
        // table's last row ends with the table whether or not a line end came before its ")".)
        const std::vector<std::string> no_items;
        const std::vector<std::string>& kept = tree ? tree->kept_items : no_items;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const std::string& item = kept[k];
            if (item == zoral::kQuoteMarker)
                continue;
            if (item == zoral::kTableNewLine && k + 1 < kept.size() && kept[k + 1] == "table_end")
                continue;
            if (zoral::item_is_comment(item))
                comment(item, out);
            else
                out += " " + item;
        }
        if (tree)
            comment(tree->closing_comment, out);
        objects.push_back(out + "\n");
    }
    std::sort(objects.begin(), objects.end());
    std::string all;
    for (const std::string& o : objects)
        all += o;
    return all;
}

// The object table as the listings and the change checks see it: every entry in slot order with its
// name, class, state, completeness, saved mark, time stamps and references both ways, and the clock.
std::string table_state()
{
    std::string all = "clock " + std::to_string(zoral::OM_GET_CLOCK()) + "\n";
    for (int number = 1; number <= zoral::OM_COUNT(); ++number) {
        std::string name, class_name;
        int status = 0, instance = 0;
        zoral::OM_GET_NAME(number, name, status);
        if (status == 1)
            continue;
        zoral::OM_GET_CLASS(number, class_name, status);
        zoral::OM_GET_INSTANCE_RAW(number, instance, status);
        bool complete = false;
        zoral::OM_GET_COMPLETE(number, complete, status);
        int own = 0, references = 0, level = 0;
        zoral::OM_GET_TIMES(number, own, references, status);
        zoral::OM_GET_CHECK_LEVEL(number, level, status);
        all += std::to_string(number) + " " + std::string(zoral::trimmed(name)) + " " +
               std::string(zoral::trimmed(class_name)) +
               (instance > 0     ? " defined"
                : instance == -1 ? " ghost"
                                 : " pending") +
               (complete ? " complete" : "") + (zoral::OM_GET_SAVED(number) ? " saved" : "") + " t" +
               std::to_string(own) + " r" + std::to_string(references) + " l" + std::to_string(level);
        for (const bool to : {true, false})
            for (const zoral::OmReference& n : zoral::om_references(number, to))
                all += std::string(to ? " >" : " <") + n.kind + std::to_string(n.number) + "." +
                       std::to_string(n.index) + ":" + n.class_text + (n.mark ? "*" : "");
        all += "\n";
    }
    return all;
}

// What the session holds: the table, the values of every object, and the file it writes.
struct Session {
    std::string table, values, file;
    bool operator==(const Session&) const = default;
};

Session session(const std::string& path)
{
    const std::string table = table_state();  // before the write, which marks the objects saved
    const std::string values = held_values();
    om("writeall", path);
    return {table, values, file_text(path)};
}

// A command that must be refused: true when it was, and the session is as it was before.
bool refused_whole(const char* keyword, const std::string& rest, const std::string& path, const Session& before,
                   bool& was_refused)
{
    zoral::LsiState& reports = zoral::lsi();
    reports.fatal_state = false;
    reports.error_seen = false;
    om(keyword, rest);
    was_refused = reports.error_seen;
    return session(path) == before;
}

void written(const char* what, const std::string& path)
{
    std::fprintf(stderr, "---- %s:\n%s\n---- end\n", what, file_text(path).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::getenv("ZORAL_FUZZ_SHOW"))
        std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    const std::string shipped = file_text(ZORAL_SHIPPED_IDL);
    if (shipped.find("class ") == std::string::npos) {
        std::fprintf(stderr, "The shipped class definitions %s are not there.\n", ZORAL_SHIPPED_IDL);
        std::abort();
    }
    const std::string path = temp_path("classes.idl");
    std::ofstream(path) << shipped << (shipped.ends_with("\n") ? "" : "\n") << kOwnClasses;
    int status = 0;
    zoral::IDL_LOAD(path, status);
    if (status != 0) {  // every object would be foreign: the run would prove nothing
        std::fprintf(stderr, "The fuzz target's class definitions do not load.\n");
        std::abort();
    }
    zoral::OM_REGISTER_FOREIGN_MODULE(zoral::FOREIGN_MESSAGE);
    zoral::OM_REGISTER_FUNCTION_MODULE(zoral::FUNCTION_MESSAGE);
    zoral::OM_REGISTER_CLASS_MODULE("every_kind", every_kind_message);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    static const bool report = std::getenv("ZORAL_FUZZ_ROUND_TRIP_REPORT") != nullptr;
    const std::string in = temp_path("in.kob"), first = temp_path("first.kob"), second = temp_path("second.kob");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const bool input_read = read_all(in);
    bool refusals_kept_nothing = true, reads_refused_kept_nothing = true;
    std::string what_was_kept;
    const std::string before = temp_path("before.kob"), refused = temp_path("refused.kob");
    const std::string bad_file = temp_path("bad.kob");
    if (input_read) {
        const Session start = session(before);
        g_sets_checked = true;
        const std::vector<std::string> kinds = objects_of("every_kind");
        std::vector<std::string> others = objects_of("base");
        const std::string other = others.empty() ? std::string("fuzz_new_base") : others.front();
        const std::vector<std::string> sets = {
            " set ( len : -1 mm )",
            " set ( m : off, note : refused, len : -2 mm )",
            " set ( r : ref(fuzz_ghost_r), len : -3 mm )",
            " set ( r : ref(" + other + "), len : -3 mm )",
            " set ( sr : struct(to: ref(fuzz_ghost_s), k: 5), len : -4 mm )",
            " set ( rs : sequence(ref(" + other + "),ref(fuzz_ghost_q)), note : refused, len : -5 mm )"};
        for (const std::string& name : kinds)
            for (const std::string& set : sets) {
                bool was_refused = false;
                if (!refused_whole("object", name + set, refused, start, was_refused) || !was_refused) {
                    refusals_kept_nothing = false;
                    what_was_kept = name + set + (was_refused ? "" : " (taken)");
                }
            }
        // Reads with an object the class refuses among good ones: the objects read under a prefix,
        // and a small file whose good objects refer to each other, to the session's and to new names.
        std::string bad = file_text(before);
        const std::string bad_object = "fuzz_bad every_kind ( r : ref(fuzz_good), len : -1 mm )\n";
        std::ofstream(bad_file, std::ios::binary) << bad << "\n" << bad_object;
        const std::string small = "fuzz_good every_kind ( n : 3, r : ref(fuzz_later), rs : sequence(ref(" + other +
                                  ")) )\n" + bad_object + "fuzz_later base ( size : 2 mm )\n";
        for (const auto& [keyword, rest, text] :
             {std::tuple<const char*, std::string, std::string>{"readprefixall", "fz_ " + bad_file, ""},
              {"readall", bad_file, small}}) {
            if (!text.empty())
                std::ofstream(bad_file, std::ios::binary) << text;
            bool was_refused = false;
            if (!refused_whole(keyword, rest, refused, start, was_refused) || !was_refused) {
                reads_refused_kept_nothing = false;
                what_was_kept = std::string(keyword) + " " + rest + (was_refused ? "" : " (taken)");
            }
        }
        for (const std::string& name : objects_of("every_kind"))
            om("object", name + " set ( note : taken )");
        g_sets_checked = false;
    }
    const std::string read_in = held_values();
    om("browseobject", "");
    om("browseghost", "");
    om("writeall", first);
    om("listall", first);
    om("deleteall", "");
    const bool first_read = read_all(first);
    const std::string read_back = held_values();
    om("writeall", second);
    om("deleteall", "");
    const bool settled = file_text(first) == file_text(second);
    const bool same = read_in == read_back;
    if (report) {
        const char* outcome = !input_read                   ? "input refused"
                              : !refusals_kept_nothing      ? "a refused set kept"
                              : !reads_refused_kept_nothing ? "a refused read kept"
                              : !first_read                 ? "written file refused"
                              : !same                       ? "reads back changed"
                              : !settled                    ? "does not settle"
                                                            : "round trip holds";
        std::fprintf(stderr, "round trip: %s\n", outcome);
        return 0;
    }
    if (!refusals_kept_nothing || !reads_refused_kept_nothing) {
        std::fprintf(stderr, "%s changed the session: %s\n",
                     !refusals_kept_nothing ? "A refused set" : "A refused read", what_was_kept.c_str());
        written("before the refusals", before);
        written("after one", refused);
        __builtin_trap();
    }
    if (!first_read || !same || !settled) {
        std::fprintf(stderr, "%s\n",
                     !first_read ? "The written file is refused."
                     : !same     ? "The objects read back hold other values."
                                 : "The second write differs.");
        if (!same)
            std::fprintf(stderr, "---- read:\n%s---- read back:\n%s---- end\n", read_in.c_str(), read_back.c_str());
        written("first write", first);
        written("second write", second);
        __builtin_trap();
    }
    return 0;
}
