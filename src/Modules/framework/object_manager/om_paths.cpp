// om_paths.cpp — "getpath"/"setpath" and "getsize"/"setsize": one value of an object's attribute by a
// path (name, name(member), name(i), name(i)(column), name(i,j)), and the element count of a
// sequence or table, read and set without the object's class module.
#include <charconv>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_writer.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace {

struct AttributePath {
    std::string name, second;
    int i = -1, j = -1;
    int form = 0;
    std::size_t end = 0;  // position after the path
};

std::optional<int> read_int(std::string_view t)
{
    const std::string s = trim(t, " \t");
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

AttributePath parse_path(std::string_view text)
{
    AttributePath p;
    std::size_t k = text.find_first_not_of(" \t");
    if (k == std::string_view::npos)
        return p;
    const std::size_t name_end = text.find_first_of(" \t(", k);
    p.name = std::string(text.substr(k, name_end == std::string_view::npos ? std::string_view::npos : name_end - k));
    p.end = name_end == std::string_view::npos ? text.size() : name_end;
    if (p.name.empty())
        return p;
    if (name_end == std::string_view::npos || text[name_end] != '(') {
        p.form = 1;
        return p;
    }
    const std::size_t second_start = name_end + 1;
    const std::size_t second_end = text.find_first_of(" ),", second_start);
    if (second_end == std::string_view::npos || second_end == second_start)
        return p;
    const std::string_view second = text.substr(second_start, second_end - second_start);
    if (text[second_end] == ',') {
        const std::size_t j_end = text.find_first_of(" )", second_end + 1);
        const std::size_t close = text.find(')', second_end + 1);
        const auto i = read_int(second);
        const auto j = j_end == std::string_view::npos ? std::nullopt
                                                       : read_int(text.substr(second_end + 1, j_end - second_end - 1));
        if (!i || !j || close == std::string_view::npos)
            return p;
        p.i = *i;
        p.j = *j;
        p.form = 5;
        p.end = close + 1;
        return p;
    }
    if (text[second_end] != ')')
        return p;
    p.end = second_end + 1;
    if (const auto i = read_int(second)) {
        p.i = *i;
        if (p.end < text.size() && text[p.end] == '(') {
            const std::size_t column_end = text.find_first_of(" )", p.end + 1);
            const std::size_t close = text.find(')', p.end + 1);
            if (column_end == std::string_view::npos || close == std::string_view::npos)
                return p;
            p.second = std::string(text.substr(p.end + 1, column_end - p.end - 1));
            p.end = close + 1;
            p.form = 4;
        } else {
            p.form = 3;
        }
        return p;
    }
    p.second = std::string(second);
    p.form = 2;
    return p;
}

void send_reply(std::string_view routine, const std::string& reply, bool ok, int&, bool size_reply)
{
    if (gui_mode()) {  // the record is the command's reply
        reply_record(trim(reply, " \t"));
        return;
    }
    lsi().display_threshold = -1;
    KAV_LSI_MESSAGE(routine, ok ? "INFORMATION" : "FATAL", (size_reply ? "Size: " : "") + reply);
    lsi().display_threshold = 1;
}

// The object's tree and the named attribute's entry, or nullptr.
ATTRIBUTE_ENTRY* attribute_of(std::string_view object_name, const std::string& attribute, ATTRIBUTE_TREE*& tree)
{
    int number = 0, st = 0;
    OM_FIND(object_name, number, st);
    if (st != 0)
        return nullptr;
    OM_GET_OBJECT_DATA(number, tree, st);
    if (st != 0 || !tree)
        return nullptr;
    const int k = tree->find(attribute);
    return k < 0 ? nullptr : &tree->entries[static_cast<std::size_t>(k)];
}

int position_of(const std::vector<std::string>& names, const std::string& name)
{
    for (std::size_t k = 0; k < names.size(); ++k)
        if (trim(names[k], " \t") == trim(name, " \t"))
            return static_cast<int>(k) + 1;
    return 0;
}

std::string value_text(double value, const std::string& text)
{
    return trim(real_text(value), " \t") + " " + trim(text, " \t");
}

// Whether the object, holding a value just set, still writes an object file that reads back;
// a refusal is reported in the words of the check a file's objects meet.
bool value_reads_back(std::string_view object_name, const ATTRIBUTE_TREE& tree)
{
    const std::string owner = trim(object_name, " \t");
    if (const std::optional<std::string> bad = control_character_attribute(tree)) {
        KAV_LSI_MESSAGE("OmUtilGetAttribValue", "FATAL", control_character_refusal(*bad, owner));
        return false;
    }
    int number = 0, st = 0;
    OM_FIND(owner, number, st);
    std::string cls;
    if (st == 0)
        OM_GET_CLASS(number, cls, st);
    return st != 0 || object_reads_back(owner, cls, tree);
}

bool class_takes_value(std::string_view object_name)
{
    const std::string owner = trim(object_name, " \t");
    int number = 0, st = 0;
    OM_FIND(owner, number, st);
    std::string cls;
    if (st == 0)
        OM_GET_CLASS(number, cls, st);
    return st != 0 || class_set_accepts(owner, cls, false);
}

// Before a value is set by path: the open command keeps the attribute's entry as it was.
void note_attribute(std::string_view object_name, ATTRIBUTE_TREE& tree, const std::string& attribute)
{
    int number = 0, st = 0;
    OM_FIND(object_name, number, st);
    if (st == 0)
        OM_NOTE_TREE_CHANGE(1, number, tree, tree.find(attribute));
}

}  // namespace

void OmUtilGetAttribValue(std::string_view object_name, std::string_view text, int& status, bool get)
{
    constexpr std::string_view routine = "OmUtilGetAttribValue";
    status = 0;
    const AttributePath path = parse_path(text);
    ATTRIBUTE_TREE* tree = nullptr;
    ATTRIBUTE_ENTRY* entry = path.form == 0 ? nullptr : attribute_of(object_name, path.name, tree);
    double new_value = 0.0;
    std::string new_text;
    bool ok = entry != nullptr;
    if (ok && !get) {
        std::size_t end = 0;
        const std::string token = first_word(text.substr(std::min(path.end, text.size())), &end);
        ok = !token.empty() && token.size() <= 1024;
        double v = 0.0;
        int rs = 0;
        STR_TO_REAL_TEXT(token, v, rs);
        if (ok && rs == 0) {
            new_value = v;
            new_text = first_word(text.substr(std::min(path.end + end, text.size())));
        } else {
            new_text = token;
        }
    }
    double value = 0.0;
    std::string value_txt;
    const std::string owner = trim(object_name, " \t");
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0, st = 0;
    // A value set here bypasses the class's checks, so the object is held to what its object file
    // may hold: a value the file would not read back (a length with a word that names no length
    // unit) is refused, which refuses the command: it puts the object back as it was.
    if (ok && !get)
        note_attribute(object_name, *tree, path.name);
    if (ok) {
        switch (path.form) {
        case 1:
            GET_GEN_UN(*tree, path.name, value, value_txt, st);
            ok = st == 0;
            if (ok && !get)
                ATT_SET_FROM_TEXT(owner, *tree, path.name, new_value, new_text, st);
            break;
        case 2:
        case 3: {
            ok = entry->element_kind == (path.form == 2 ? att::structure : att::sequence);
            if (!ok)
                break;
            GET_SEQ_UN(*tree, path.name, values, texts, n, st);
            const int p =
                path.form == 2 ? (entry->structure ? position_of(entry->structure->names, path.second) : 0) : path.i;
            ok = st == 0 && p >= 1 && p <= n;
            if (!ok)
                break;
            value = values[static_cast<std::size_t>(p) - 1];
            value_txt = texts[static_cast<std::size_t>(p) - 1];
            if (!get) {
                values[static_cast<std::size_t>(p) - 1] = new_value;
                texts[static_cast<std::size_t>(p) - 1] = new_text;
                ATT_SET_FROM_TEXT(owner, *tree, path.name, values, texts, n, st);
            }
            break;
        }
        case 4:
        case 5: {
            int rows = 0;
            GET_SEQ_SEQ_NEL(*tree, path.name, rows, st);
            ok = st == 0 && entry->sequence && path.i >= 1 && path.i <= rows;
            if (!ok)
                break;
            GET_SEQ_SEQ_UN(*tree, path.name, path.i, values, texts, n, st);
            const int p = path.form == 4 ? position_of(entry->sequence->struct_template.names, path.second) : path.j;
            ok = st == 0 && p >= 1 && p <= n;
            if (!ok)
                break;
            value = values[static_cast<std::size_t>(p) - 1];
            value_txt = texts[static_cast<std::size_t>(p) - 1];
            if (!get) {  // both row forms store the new value into the row
                values[static_cast<std::size_t>(p) - 1] = new_value;
                texts[static_cast<std::size_t>(p) - 1] = new_text;
                ATT_WRITE_SEQ_SEQ(owner, *tree, path.name, path.i, values, texts, st);
            }
            break;
        }
        default:
            ok = false;
        }
        if (!get && st != 0)
            ok = false;
        if (ok && !get && !value_reads_back(object_name, *tree))
            ok = false;
        // The class takes the new value as a "set" would, so that what it computes and the saved
        // mark follow the object; a value it refuses is put back.
        if (ok && !get && !class_takes_value(object_name))
            ok = false;
    }
    if (!ok) {
        if (!get)
            refuse_command();
        status = 1;
        lsi().fatal_state = false;  // the reply follows the cause reported first
        return send_reply(routine, "error", false, status, false);
    }
    if (get)
        return send_reply(routine, value_text(value, value_txt), true, status, false);
    send_reply(routine, gui_mode() ? std::string("ok") : "Updated: " + value_text(new_value, new_text), true, status,
               false);
}

void OmUtilGetOrSetSizes(std::string_view object_name, std::string_view text, int& status, bool get)
{
    constexpr std::string_view routine = "OmUtilGetOrSetSizes";
    status = 0;
    std::size_t end = 0;
    const std::string name = first_word(text, &end);
    ATTRIBUTE_TREE* tree = nullptr;
    const ATTRIBUTE_ENTRY* entry = name.empty() ? nullptr : attribute_of(object_name, name, tree);
    bool ok = entry && (entry->element_kind == att::sequence || entry->element_kind == att::table);
    int count = 0, st = 0;
    if (ok) {
        GET_SEQ_SEQ_NEL(*tree, name, count, st);
        ok = st == 0;
    }
    // A size cannot be changed by this command: saying "ok" without changing it would mislead.
    if (ok && !get)
        ok = false;
    if (!ok) {
        status = 1;
        return send_reply(routine, "error", false, status, true);
    }
    send_reply(routine, std::to_string(count), true, status, true);
}

}  // namespace zoral
