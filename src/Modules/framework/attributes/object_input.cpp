// object_input.cpp — OBJECT_INPUT and its readers: the item stream of one object into its tree,
// checking each value against the kind the class gave it.
#include "framework/attributes/object_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/object_writer.h"
#include "framework/object_manager/object_manager.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/value_items.h"
#include "util/units.h"

namespace zoral {
namespace {

struct Input {
    int element_index = 1;
};

Input& input()
{
    static Input i;
    return i;
}

bool next_item(std::string& item)
{
    std::optional<std::string> it;
    int status = 0;
    PARSER_NEXT_ITEM(it, status);
    item = it.value_or("");
    return status == 0;
}

bool next_word(std::string& item)
{
    while (next_item(item))
        if (!OBJECT_ITEM_IS_COMMENT(item))
            return true;
    return false;
}

bool read_real(const std::string& text, double& value)
{
    const std::string t = trim_right(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    std::string c = t;
    for (char& ch : c)
        if (ch == 'd' || ch == 'D')
            ch = 'e';
    value = std::strtod(c.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// The count item after a sequence's or a table's begin item, with the comment that stood between
// the word and its "(" before it, which goes to open_comment.
bool next_count(std::string& item, std::string& open_comment)
{
    if (!next_item(item))
        return false;
    if (OBJECT_ITEM_IS_COMMENT(item) && parser_last_item_opening()) {
        open_comment = item;
        return next_item(item);
    }
    return true;
}

void fail(std::string_view routine, const std::string& text, int& status)
{
    KAV_LSI_MESSAGE(routine, "FATAL", text.substr(0, 80));
    status = 1;
}

void GEN_INPUT(GENERIC_VALUE& g, bool& changed, int& status)
{
    constexpr std::string_view routine = "GEN_INPUT";
    status = 0;
    std::string lead;
    while (true) {
        if (!next_item(lead))
            return fail(routine, "No data available for object", status);
        if (!OBJECT_ITEM_IS_COMMENT(lead))
            break;
        g.comment = lead;
    }
    lead = trim_right(lead);
    if (!g.is_default)
        changed = true;
    auto store = [&](bool differs) {
        if (g.is_default && differs) {
            changed = true;
            g.is_default = false;
        }
    };
    std::string value, end;
    switch (g.value_kind) {
    case att::integer: {
        double v = 0.0;
        if (lead != "string" || !next_item(value) || !read_real(value, v) ||
            std::fabs(v - std::round(v)) > 1.000000013351432e-10 || std::fabs(v) > 2147483647.0)
            return fail(routine, "Invalid integer number", status);
        const int i = static_cast<int>(codec_round(v));
        store(i != g.int_field);
        g.int_field = i;
        break;
    }
    case att::real: {
        double v = 0.0;
        if (lead != "string" || !next_item(value) || !read_real(value, v))
            return fail(routine, "Invalid real number", status);
        store(v < g.real || v > g.real);
        g.real = v;
        break;
    }
    case att::text:
        if (lead != "string" || !next_item(value))
            return fail(routine, "Invalid name", status);
        store(value != g.text);
        g.text = value;
        break;
    case att::reference: {
        if (lead != "reference" || !next_word(value) || !(trim_right(value).empty() || NAME_CHECK(value)))
            return fail(routine, "Invalid reference name", status);
        std::string name = trim_right(value);
        if (name.empty())
            name.assign(1, ' ');
        std::string old = g.text, now = name;
        old.resize(132, ' ');
        now.resize(132, ' ');
        store(old != now);
        g.text = name;
        const AttributeOwner& owner = attribute_owner();
        bool ok = true;
        int st = 0;
        const bool first = input().element_index == 1;
        if (owner.kind == 1)
            first ? OM_SET_REFERENCE(owner.number, g.int_field, g.text, ok, st)
                  : GEN_REFERENCE(owner.number, g.int_field, g.text, ok, st);
        else if (owner.kind == 2)
            first ? OMFNCI_SET_REFERENCE(owner.number, g.int_field, g.text, ok, st)
                  : OMFNCI_REFERENCE(owner.number, g.int_field, g.text, ok, st);
        if (!ok || st != 0) {
            int s2 = 0;
            if (owner.kind == 1)
                OM_SET_COMPLETE(owner.number, false, s2);
            else if (owner.kind == 2)
                OMFNCI_SET_ACTIVE(owner.number, false, s2);
            status = 1;
            return;
        }
        break;
    }
    case att::real_unit: {
        static const char* series[] = {"length", "frequency", "conductivity", "voltage"};
        double v = 0.0;
        std::string unit;
        if (lead != "string" || !next_item(value) || !read_real(value, v))
            return fail(routine, "Invalid real number", status);
        int flag = 1;
        if (next_word(unit) && UNIT_NAME_CHECK(unit) && g.int_field >= 1 && g.int_field <= 4)
            UNIT_FACTOR(series[g.int_field - 1], trim_right(unit), flag);
        if (flag != 0)
            return fail(routine, "Invalid measurement unit", status);
        store(v < g.real || v > g.real);
        g.real = v;
        std::string old = g.text, now = trim_right(unit);
        old.resize(132, ' ');
        now.resize(132, ' ');
        store(old != now);
        g.text = trim_right(unit);
        break;
    }
    default:
        return fail(routine, "No data available for object", status);
    }
    if (!next_word(end) || trim_right(end) != "generic_end")
        return fail(routine, "Invalid name", status);
    g.has_value = true;
}

void STRUCT_INPUT(STRUCT_VALUE& s, bool& changed, int& status)
{
    constexpr std::string_view routine = "STRUCT_INPUT";
    status = 0;
    std::string item;
    while (true) {
        if (!next_item(item))
            return fail(routine, "No struct available", status);
        if (!OBJECT_ITEM_IS_COMMENT(item))
            break;
        s.comment = item;
    }
    if (trim_right(item) != "struct_begin")
        return fail(routine, "No struct available", status);
    std::vector<bool> seen(s.members.size(), false);
    std::string pending;
    while (true) {
        if (!next_item(item))
            return fail(routine, "No struct available", status);
        if (OBJECT_ITEM_IS_COMMENT(item)) {
            (parser_last_item_opening() ? s.open_comment : pending) = item;
            continue;
        }
        const std::string name = trim_right(item);
        if (name == "struct_end") {
            if (!pending.empty())  // after the last field, before the ")"
                s.last_comment = pending;
            return;
        }
        int index = -1;
        for (size_t i = 0; i < s.names.size(); ++i)
            if (s.names[i] == name)
                index = static_cast<int>(i);
        if (index < 0)
            return fail(routine, "Invalid field name in struct: " + name, status);
        if (seen[index])
            return fail(routine, "A struct field is defined more than once: " + name, status);
        seen[index] = true;
        ATTRIBUTE_ENTRY& m = s.members[index];
        if (!pending.empty()) {
            m.comment = pending;
            pending.clear();
        }
        if (m.element_kind != att::generic || !m.generic)
            return fail(routine, "Error in struct", status);
        GEN_INPUT(*m.generic, changed, status);
        if (status != 0)
            return fail(routine, "Error in struct", status);
    }
}

long long read_count(const std::string& item, bool& ok)
{
    double v = 0.0;
    ok = read_real(item, v) && std::fabs(v) < 1e9;
    return ok ? codec_round(v) : 0;
}

void SEQ_INPUT(SEQUENCE_VALUE& q, bool& changed, int& status)
{
    constexpr std::string_view routine = "SEQ_INPUT";
    status = 0;
    std::string item;
    while (true) {
        if (!next_item(item))
            return fail(routine, "No sequence available", status);
        if (!OBJECT_ITEM_IS_COMMENT(item))
            break;
        q.comment = item;
    }
    if (trim_right(item) != "sequence_begin")
        return fail(routine, "No sequence available", status);
    bool ok = false;
    long long n = next_count(item, q.open_comment) ? read_count(item, ok) : 0;
    if (!ok || n < 1 || n > parser_items_count())  // never more elements than items were read
        return fail(routine, "No elements in sequence: ", status);
    SEQ_CLEAR_ELEMENTS(q, status);
    if (status != 0)
        return;
    if (q.element_type == att::elements_struct)
        q.structs.assign(static_cast<size_t>(n), q.struct_template);
    else
        q.generics.assign(static_cast<size_t>(n), q.generic_template);
    q.count = static_cast<int>(n);
    for (long long k = 0; k < n; ++k) {
        input().element_index = static_cast<int>(k + 1);
        if (q.element_type == att::elements_struct)
            STRUCT_INPUT(q.structs[k], changed, status);
        else
            GEN_INPUT(q.generics[k], changed, status);
        if (status != 0) {
            input().element_index = 1;
            return fail(routine, "Error in sequence", status);
        }
        if (q.may_be_empty)
            changed = true;
    }
    input().element_index = 1;
    std::string last;  // after the last element, before the ")"
    do {
        if (!next_item(item))
            return fail(routine, "No sequence available", status);
        if (OBJECT_ITEM_IS_COMMENT(item))
            last += item;
    } while (OBJECT_ITEM_IS_COMMENT(item));
    if (trim_right(item) != "sequence_end")
        return fail(routine, "No end of sequence", status);
    if (!last.empty())
        q.last_comment = last;
}

void TABLE_INPUT(SEQUENCE_VALUE& q, int& status)
{
    constexpr std::string_view routine = "TABLE_INPUT";
    status = 0;
    std::string item;
    while (true) {
        if (!next_item(item))
            return fail(routine, "No table available", status);
        if (!OBJECT_ITEM_IS_COMMENT(item))
            break;
        q.comment = item;
    }
    q.open_comment = " ";
    if (trim_right(item) != "table_begin" || !next_count(item, q.open_comment))
        return fail(routine, "No table available", status);
    bool ok = false;
    const long long cells = read_count(item, ok);
    // An empty table is a table: the object writer writes one for a list without rows.
    if (!ok || cells < 0 || cells > parser_items_count())
        return fail(routine, "No elements in table: ", status);
    const long long columns = q.struct_template.count();
    const long long rows = columns > 0 ? cells / columns : 0;
    SEQ_CLEAR_ELEMENTS(q, status);
    if (status != 0)
        return;
    q.structs.assign(static_cast<size_t>(rows), q.struct_template);
    q.count = static_cast<int>(rows);
    for (STRUCT_VALUE& row : q.structs) {
        std::string pending;
        for (ATTRIBUTE_ENTRY& cell : row.members) {
            // A cell in double quotes is a cell, whatever it reads like.
            bool mark = false;
            do {
                if (!next_item(item))
                    return fail(routine, "No table data available", status);
                mark = !parser_last_item_quoted() && (OBJECT_ITEM_IS_COMMENT(item) || item == kTableNewLine);
                if (mark && OBJECT_ITEM_IS_COMMENT(item))
                    pending += item;
            } while (mark);
            if (!pending.empty()) {
                cell.comment = pending;
                pending.clear();
            }
            if (cell.element_kind != att::generic || !cell.generic)
                return fail(routine, "Error in table", status);
            GENERIC_VALUE& g = *cell.generic;
            double v = 0.0;
            if (g.value_kind == att::integer) {
                if (!read_real(item, v) || v != std::trunc(v) || std::fabs(v) > 2147483647.0)
                    return fail(routine, "Error in table", status);
                g.int_field = static_cast<int>(v);
            } else if (g.value_kind == att::real) {
                if (!read_real(item, v))
                    return fail(routine, "Error in table", status);
                g.real = v;
            } else if (g.value_kind == att::text) {
                g.text = item;
            } else {
                return fail(routine, "Error in table", status);
            }
        }
    }
    // A comment after the last cell stays there.
    std::string last;
    bool mark = false;
    do {
        if (!next_item(item))
            return fail(routine, "No table available", status);
        mark = !parser_last_item_quoted() && (OBJECT_ITEM_IS_COMMENT(item) || item == kTableNewLine);
        if (mark && OBJECT_ITEM_IS_COMMENT(item))
            last += item;
    } while (mark);
    q.last_comment = last.empty() ? std::string(" ") : last;
    if (trim_right(item) != "table_end")
        return fail(routine, "No end of table", status);
}

// The attributes of a kept-item list, each with the comments before it, and the comments after
// the last of them.
struct KeptAttributes {
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;  // name, items
    std::vector<std::string> trailing;
    std::vector<std::string> references;  // the names their values refer to
};

KeptAttributes split_kept(const std::vector<std::string>& items)
{
    KeptAttributes out;
    std::size_t k = 0;
    auto fetch = [&](std::string& item, ItemMarks& marks) {
        marks = {};
        for (; k < items.size(); ++k) {
            if (items[k] == kQuoteMarker)
                marks.quoted = true;
            else if (items[k] == kOpeningCommentMarker)
                marks.opening = true;
            else
                break;
        }
        if (k >= items.size())
            return false;
        item = items[k++];
        return true;
    };
    while (k < items.size()) {
        std::vector<std::string> block;
        while (k < items.size() && OBJECT_ITEM_IS_COMMENT(items[k]))
            block.push_back(items[k++]);
        if (k == items.size()) {
            out.trailing = std::move(block);
            break;
        }
        const std::string name = trim_right(items[k]);
        block.push_back(items[k++]);
        ValueItems<decltype(fetch)> value(block, fetch);
        value.collect_references(out.references);
        std::string lead;
        bool quoted = false;
        if (value.word(lead, &quoted))
            value.read(lead, quoted);
        out.attributes.emplace_back(name, std::move(block));
    }
    return out;
}

// A text input stores the attributes it names and leaves the others as they were, so the
// attributes the class does not know that an earlier input kept for an object stay kept, unless
// this input gives one of them again; comments after the last attribute are those of the latest
// input that had any.
class KeptMerge {
public:
    explicit KeptMerge(ATTRIBUTE_TREE& tree) : tree_(tree)
    {
        if (tree.kind == att::tree_class)  // a command's arguments are given whole each time
            earlier_ = std::move(tree.kept_items);
        tree_.kept_items.clear();
    }
    ~KeptMerge()
    {
        if (earlier_.empty())
            return;
        KeptAttributes before = split_kept(earlier_), now = split_kept(tree_.kept_items);
        std::vector<std::string> merged;
        std::vector<bool> placed(now.attributes.size(), false);
        // An attribute given again keeps its place, with its new value; new ones follow.
        for (const auto& earlier : before.attributes) {
            const auto again = std::find_if(now.attributes.begin(), now.attributes.end(),
                                            [&](const auto& a) { return a.first == earlier.first; });
            const auto& items = again == now.attributes.end() ? earlier.second : again->second;
            if (again != now.attributes.end())
                placed[static_cast<std::size_t>(again - now.attributes.begin())] = true;
            merged.insert(merged.end(), items.begin(), items.end());
        }
        for (std::size_t i = 0; i < now.attributes.size(); ++i)
            if (!placed[i])
                merged.insert(merged.end(), now.attributes[i].second.begin(), now.attributes[i].second.end());
        const std::vector<std::string>& trailing = now.trailing.empty() ? before.trailing : now.trailing;
        merged.insert(merged.end(), trailing.begin(), trailing.end());
        tree_.kept_items = std::move(merged);
    }
    KeptMerge(const KeptMerge&) = delete;
    KeptMerge& operator=(const KeptMerge&) = delete;

private:
    ATTRIBUTE_TREE& tree_;
    std::vector<std::string> earlier_;
};

// Once an object's input has merged its kept attributes (a KeptMerge made after this ends first),
// the objects their values name are its kept references (OM_SET_KEPT_REFERENCES): it is their
// referrer, and a rename of one of them rewrites it.
class KeptReferences {
public:
    KeptReferences(const ATTRIBUTE_TREE& tree, int owner_kind, int number)
        : tree_(tree), object_(owner_kind == att::tree_class ? number : 0)
    {
    }
    ~KeptReferences()
    {
        if (object_ > 0)
            OM_SET_KEPT_REFERENCES(object_, split_kept(tree_.kept_items).references);
    }
    KeptReferences(const KeptReferences&) = delete;
    KeptReferences& operator=(const KeptReferences&) = delete;

private:
    const ATTRIBUTE_TREE& tree_;
    int object_;
};

}  // namespace

bool OBJECT_KEEPS_ATTRIBUTE(const ATTRIBUTE_TREE& tree, std::string_view name)
{
    const KeptAttributes kept = split_kept(tree.kept_items);
    return std::any_of(kept.attributes.begin(), kept.attributes.end(),
                       [&](const auto& attribute) { return attribute.first == name; });
}

std::vector<std::string> OBJECT_KEPT_ATTRIBUTES(const ATTRIBUTE_TREE& tree)
{
    std::vector<std::string> names;
    for (const auto& attribute : split_kept(tree.kept_items).attributes)
        names.push_back(attribute.first);
    return names;
}

bool& object_input_enabled()
{
    static bool enabled = true;
    return enabled;
}

void OBJECT_INPUT(std::string_view owner_name, ATTRIBUTE_TREE& tree, int& status)
{
    constexpr std::string_view routine = "OBJECT_INPUT";
    if (!object_input_enabled()) {
        object_input_enabled() = true;
        status = 0;
        return;
    }
    const std::string owner = trim_right(std::string(owner_name));
    // A function instance as the reports name it: the unnamed instance of a command's arguments by
    // its command.
    const std::string shown = tree.kind == att::tree_function ? OMFNCI_REPORT_NAME(owner) : owner;
    int number = 0, st = 0;
    if (tree.kind == att::tree_class)
        OM_FIND(owner, number, st);
    else if (tree.kind == att::tree_function)
        OMFNCI_FIND(owner, number, st);
    if (st != 0) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Object not created before set command: " + owner);
        status = st;
        return;
    }
    attribute_owner() = {tree.kind == 1 || tree.kind == 2 ? tree.kind : 0, number};
    const int owner_kind = attribute_owner().kind;
    status = 0;
    // What the input changes is kept by the command it belongs to, so that a refused command puts
    // it back: the tree's own fields first, then each attribute before its value is read.
    OM_NOTE_TREE_CHANGE(owner_kind, number, tree, -1);
    if (channel_input_switch() != 0) {  // one attribute the class defines: the kept ones stay
        if (const std::string& view = channel_view(); view.size() >= kHeaderLength) {
            const std::string named = view.substr(2 * kRecordLength, kRecordLength);
            for (int i = 0; i < tree.count(); ++i)
                if (fixed_text(tree.names[static_cast<std::size_t>(i)], kRecordLength) == named)
                    OM_NOTE_TREE_CHANGE(owner_kind, number, tree, i);
        }
        OBJECT_CHAN_INPUT(owner, tree, status);
        channel_input_switch() = 0;
        return;
    }
    KeptReferences kept_references(tree, owner_kind, number);
    KeptMerge keep_earlier(tree);
    auto missing = [&] {
        KAV_LSI_MESSAGE_PART(routine, "FATAL",
                             "No attribute available for object or command - perhaps a missing \"()\"", "append");
        KAV_LSI_MESSAGE_PART(routine, "FATAL", "Occured in object: " + shown, "flush");
        status = 1;
    };
    std::string item;
    // Head: the last comment before it becomes the tree's comment.
    while (true) {
        if (!next_item(item))
            return missing();
        if (OBJECT_ITEM_IS_COMMENT(item))
            tree.comment = item;
        else if (parser_last_item_is_header())
            break;
    }
    if (!next_word(item))
        return missing();  // the class name
    std::vector<bool> seen(tree.count(), false);
    std::string pending;
    while (true) {
        if (!next_item(item))
            return missing();
        if (OBJECT_ITEM_IS_COMMENT(item)) {
            pending += item;
            continue;
        }
        const std::string name = trim_right(item);
        if (name == "end_of_object") {
            // An object's comment after its last attribute is kept and written back before its ")".
            if (tree.kind == att::tree_class && comment_counts(pending))
                tree.kept_items.push_back(pending);
            // So is the comment after the last object of a file, behind the object's ")".
            if (tree.kind == att::tree_class)
                if (std::optional<std::string> closing = parser_closing_comment(); closing && comment_counts(*closing))
                    tree.closing_comment = std::move(*closing);
            return;
        }
        const int i = tree.find(name);
        if (i >= 0) {
            if (seen[i]) {
                KAV_LSI_MESSAGE_PART(routine, "FATAL", "An attribute is defined more than once: " + name, "append");
                KAV_LSI_MESSAGE_PART(routine, "FATAL", "Occured in object: " + shown, "flush");
                status = 1;
                return;
            }
            seen[i] = true;
            OM_NOTE_TREE_CHANGE(owner_kind, number, tree, i);
            ATTRIBUTE_ENTRY& e = tree.entries[i];
            // Put back, with its comment, when the value is refused below: a comment left without its
            // value would not be written.
            ATTRIBUTE_ENTRY before = e;
            if (!pending.empty()) {
                e.comment = pending;
                pending.clear();
            }
            bool changed = false;
            switch (e.element_kind) {
            case att::generic:
                GEN_INPUT(*e.generic, changed, status);
                break;
            case att::structure:
                STRUCT_INPUT(*e.structure, changed, status);
                break;
            case att::sequence:
                SEQ_INPUT(*e.sequence, changed, status);
                break;
            case att::table:
                changed = true;
                TABLE_INPUT(*e.sequence, status);
                break;
            default:
                status = 1;
            }
            if (status != 0) {
                KAV_LSI_MESSAGE("ATTRIBUTE_INPUT", "FATAL", ("Invalid data in attribute: " + name).substr(0, 80));
                KAV_LSI_MESSAGE(routine, "FATAL", ("Error in object: " + shown).substr(0, 80));
                status = 1;
                return;
            }
            // The same rule as for a value from the GUI: what an object file cannot hold is refused
            // here, before the object takes it; a function instance's argument is written back to
            // its command file alike.
            if ((tree.kind == att::tree_class || tree.kind == att::tree_function) && entry_has_control_character(e)) {
                e = std::move(before);
                KAV_LSI_MESSAGE(routine, "FATAL", control_character_refusal(name, shown));
                status = 1;
                return;
            }
            if (tree.kind == att::tree_class || tree.kind == att::tree_function) {
                if (const std::optional<WriteRefusal> refusal = ATTRIBUTE_WRITE_REFUSAL(tree.names[i], e)) {
                    e = std::move(before);
                    report_unwritable_value(routine, shown, *refusal);
                    status = 1;
                    return;
                }
            }
            // Given is what the text gave, its class default too: written back, the attribute and the
            // comment before it come back with it, and the class module sees it given again.
            tree.read[i] = true;
            tree.defined[i] = true;
            tree.given[i] = true;
            continue;
        }
        // An attribute the class does not know: kept with its items, to the end of its value.
        const std::size_t first = tree.kept_items.size();
        if (comment_counts(pending))
            tree.kept_items.push_back(pending);
        pending.clear();
        tree.kept_items.push_back(item);
        ValueItems<decltype(fetch_stored_item)> value(tree.kept_items, fetch_stored_item);
        std::string lead;
        bool quoted = false;
        if (!value.word(lead, &quoted) || !value.read(lead, quoted)) {
            KAV_LSI_MESSAGE(routine, "FATAL", ("Error in object: " + shown).substr(0, 80));
            status = 1;
            return;
        }
        // What an object file cannot hold is refused here, as a known attribute's value is.
        if (tree.kind == att::tree_class || tree.kind == att::tree_function) {
            if (const std::optional<WriteRefusal> refusal = KEPT_ATTRIBUTE_WRITE_REFUSAL(tree.kept_items, first)) {
                tree.kept_items.resize(first);
                report_unwritable_value(routine, shown, *refusal);
                status = 1;
                return;
            }
        }
    }
}

}  // namespace zoral
