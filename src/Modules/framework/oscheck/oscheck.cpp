// oscheck.cpp — the attribute checker. It walks the items of one object level by level against the
// class tree, rewrites a few items into canonical form (synonyms, single-value sequences, "all",
// legacy item designations) and reports the first error with the object's context.
#include "framework/oscheck/oscheck.h"
#include "framework/oscheck/oscheck_state.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/report/kav_lsi.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_input.h"
#include "framework/idl/class_tree.h"
#include "framework/parser/item_storage.h"

namespace zoral {
namespace {

using namespace oscheck_detail;

// Declared ahead because the check is recursive: a struct or sequence value leads back to this
// walk one level further down.
void OSCHECK_ATTRIBUTES(const std::string& end_word, int& status);

// The registered bound lines, by class and attribute.
std::map<std::pair<std::string, std::string>, RealBoundLine>& real_bounds()
{
    // Built at the first call, so a bound can be registered at any time without regard to
    // initialisation order between source files.
    static std::map<std::pair<std::string, std::string>, RealBoundLine> bounds;
    return bounds;
}

// The bound line of the attribute of the object being checked, "" when none is registered.
std::string real_bound_line(const std::string& attribute, const std::string& value)
{
    const Check& c = chk();
    // The key holds a class name. For functions and commands c.definition is a function name,
    // which must not be looked up among classes.
    if (c.context != Context::object)
        return "";
    const auto found = real_bounds().find({c.definition, attribute});
    return found == real_bounds().end() ? std::string() : found->second(value);
}

// Integer, real and string values: "string", the value, "generic_end".
void check_generic(const std::string& attribute, int kind, int& status)
{
    status = 0;
    std::string first, value, raw, end;
    // The three words are read in storage order, and the first failed read ends the check with
    // status 1 and no message from here.
    if (!read_word(first) || !read_word(value, &raw) || !read_word(end)) {
        status = 1;
        return;
    }
    double v = 0.0;
    bool ok = first == "string" && end == "generic_end";
    if (ok && kind == idl_kind::string && text_too_long(attribute, raw)) {
        status = 1;
        return;
    }
    std::string text;
    if (kind == idl_kind::integer) {
        // The value must lie within 1e-10 of a whole number, so 1.5, at a distance of 0.5, is
        // refused even if it reads as a number.
        ok = ok && reads_as_number(value, "+-1234567890", v) &&
             std::fabs(v - static_cast<double>(std::llround(v))) <= 1.0e-10;
        text = "Attribute must be an INTEGER without unit!";
    } else if (kind == idl_kind::real) {
        ok = ok && reads_as_number(value, "+-.1234567890", v);
        text = "Attribute must be a REAL without unit!";
    } else {
        text = "Attribute must be a string!";
    }
    if (!ok) {
        // Only a REAL can have a registered bound; it is added to the error as an extra line and
        // has no part in deciding whether the value is valid.
        const std::string bound = kind == idl_kind::real ? real_bound_line(attribute, value) : std::string();
        OSCHECK_ATTR_ERROR('E', attribute, text, bound);
        status = 1;
    }
}

// Marks or unmarks the members of a struct that have no default and so must be given. The current
// node is moved for each one and put back on the struct at the end.
void mark_members(int struct_node, bool mark)
{
    const CLASS_NODE* s = idl_node(struct_node);
    for (const CLASS_NODE* m = s ? idl_node(s->first_member) : nullptr; m; m = idl_node(m->sister)) {
        if (std::llround(m->default_value) != kUnsetDefaultInt)
            continue;
        idl_go_to(m->number);
        mark ? IDL_MARK() : IDL_UNMARK();
    }
    idl_go_to(struct_node);
}

// Expects the current node to be the struct's member node and returns to it after the members were
// checked, whatever the result.
void OSCHECK_STRUCT(const std::string& attribute, int& status)
{
    status = 0;
    const int node = idl_current();
    std::string word;
    if (!read_word(word)) {
        status = 1;
        return;
    }
    if (word != "struct_begin") {
        OSCHECK_ATTR_ERROR('E', attribute, "Attribute must be a STRUCT");
        status = 1;
        return;
    }
    // Inside a sequence each element owes its own required members. They are marked again for
    // every element, since checking the previous one cleared the marks; a mark still set
    // afterwards shows a member that was left out.
    const bool element = chk().sequence_element_mode;
    if (element)
        mark_members(node, true);
    OSCHECK_ATTRIBUTES("struct_end", status);
    idl_go_to(node);
    if (status == 0 && chk().sequence_element_mode) {
        const CLASS_NODE* s = idl_node(node);
        for (const CLASS_NODE* m = s ? idl_node(s->first_member) : nullptr; m; m = idl_node(m->sister))
            if (m->mark) {
                // The mark is cleared and the position put back on the struct before the error is
                // raised, and only the first missing member is reported.
                idl_go_to(m->number);
                IDL_UNMARK();
                idl_go_to(node);
                OSCHECK_ERROR('E', "Value required for member " + trim(m->name.substr(0, 80)));
                status = 1;
                break;
            }
    }
    if (status != 0) {
        // Added after the message of the member itself, so nested structs give a trail from the
        // innermost error outwards.
        OSCHECK_ATTR_ERROR('E', attribute, "Error in struct member");
        status = 1;
    }
}

// Right-aligns to four columns: 7 becomes three blanks and "7", while 12345 is kept whole.
std::string right4(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}

// Accepts an announced sequence or a single bare value. Both end up in storage in the same form,
// so later readers need to handle only that one.
void OSCHECK_SEQUENCE(const std::string& attribute, int& status)
{
    status = 0;
    Check& c = chk();
    const int node = idl_current();
    std::string word;
    if (!read_word(word)) {
        status = 1;
        return;
    }
    if (word != "sequence_begin") {
        // One value given without the sequence form: it becomes a sequence of one element.
        int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        // The count is right-aligned in 24 characters, and the word already read is kept for
        // insertion after it, because replacing the current item overwrites it. A value starting
        // with "struct_begin" then reads "sequence_begin", the count 1, "struct_begin".
        std::optional<std::string> count = std::string(23, ' ') + "1";
        std::optional<std::string> again = word;
        PARSER_REPLACE_ITEM("sequence_begin", s1);
        PARSER_INSERT_ITEM(count, s2);
        PARSER_INSERT_ITEM(again, s3);
        PARSER_REREAD_CURRENT(s4);
        if (s1 || s2 || s3 || s4) {
            OSCHECK_ATTR_ERROR('E', attribute, "Failed to ammend OQL-storage");
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        c.sequence_count = 1;
        // The end word "sequence_x" does not occur in the input; it tells the walk to stop after
        // one element. The real "sequence_end" is inserted only once that element has passed and
        // its items have been read.
        OSCHECK_ATTRIBUTES("sequence_x", status);
        if (status == 0) {
            std::optional<std::string> end = std::string("sequence_end");
            PARSER_INSERT_ITEM(end, s1);
        }
    } else {
        std::string count;
        double v = 0.0;
        if (!read_word(count)) {
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        // Only whole counts from 0 to 1e9 pass, which also keeps the conversion to int below from
        // overflowing.
        if (!reads_as_number(count, "+-1234567890", v) || v != std::round(v) || v < 0 || v > 1e9) {
            OSCHECK_ATTR_ERROR('E', attribute, "Illegal no. of sequence elements (internal)");
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        c.sequence_count = static_cast<int>(v);
        OSCHECK_ATTRIBUTES("sequence_end", status);
    }
    idl_go_to(node);
    if (status != 0) {
        // On a failed element status carries its number, so an error in the third one is shown as
        // "no.   3". It is then brought down to 1, as callers above expect a plain error flag.
        OSCHECK_ATTR_ERROR('E', attribute, "Error in sequence element no." + right4(status));
        status = 1;
    }
    c.sequence_element_mode = false;
}

// Expects the current node to be the member named by word, since the checkers for structs and
// sequences take their definition from that position. A kind without a case is reported as an
// internal error.
void check_value(const std::string& word, int kind, int& status)
{
    switch (kind) {
    case idl_kind::integer:
    case idl_kind::real:
    case idl_kind::string:
        check_generic(word, kind, status);
        break;
    case idl_kind::structure:
        OSCHECK_STRUCT(word, status);
        break;
    case idl_kind::sequence:
        OSCHECK_SEQUENCE(word, status);
        break;
    case idl_kind::reference:
        OSCHECK_REF(word, status);
        break;
    case idl_kind::real_unit:
        OSCHECK_UNIT(word, status);
        break;
    case idl_kind::item:
        OSCHECK_ITEM(word, status);
        break;
    case idl_kind::table:
        OSCHECK_TABLE(word, status);
        break;
    default:
        OSCHECK_ATTR_ERROR('E', word, "Incorrect attrb.type (internal)");
        status = 1;
    }
}

void OSCHECK_ATTRIBUTES(const std::string& end_word, int& status)
{
    Check& c = chk();
    struct Level {  // the level entered, left again on every way out
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
    } level(c.depth);
    status = 0;
    const int container = idl_current();
    const bool sequence_level = end_word == "sequence_end" || end_word == "sequence_x";
    // Taken once at entry: a sequence nested in an element overwrites c.sequence_count, and the
    // outer level must still know its own count.
    const int expected = end_word == "sequence_x" ? 1 : c.sequence_count;
    int elements = 0;
    std::string word;
    if (sequence_level) {
        // Elements carry no name in the input, so the walk supplies the name under which the class
        // tree holds the element definition.
        word = "sequence_element";
        c.sequence_element_mode = true;
        if (expected == 0) {  // an announced count of 0: the end word follows at once
            c.sequence_element_mode = false;
            if (!read_word(word)) {
                status = 1;
                return;
            }
        }
    } else if (!read_word(word)) {
        status = 1;
        return;
    }
    int st = 0;
    IDL_TO_CHILD(st);
    // Without child nodes no lookup is made, and each word is handled as an unknown attribute.
    const bool has_members = st == 0;
    std::set<std::string> seen;
    const bool check_polar = c.definition == "tabulated_rim_xy";
    while (word != end_word) {
        int kind = 0, not_found = 1;
        std::string resolved;
        if (has_members)
            IDL_FIND_ATTRIBUTE(word, kind, not_found, resolved);
        if (not_found) {
            // Arguments of functions and commands form a closed set, so an unknown one is refused
            // at once; for objects the decision is left to the steps below.
            if (c.context != Context::object) {
                KAV_LSI_MESSAGE("OSCHECK_ATTRIBUTES", "FATAL", "Illegal function argument >" + word + "<");
                c.report_started = true;
                status = 1;
                break;
            }
            if (c.set_to && !OBJECT_KEEPS_ATTRIBUTE(*c.set_to, word)) {
                // A command that names an attribute its class does not have (a typo, "radiux") would
                // set nothing: it is refused. An object file keeps such an attribute as it is, and a
                // later set may give the attribute its file brought a new value.
                OSCHECK_ERROR('E', "Attribute >" + word + "< is not defined for this class!");
                status = 1;
                break;
            }
            OSCHECK_FOREIGN(word, status);
            if (status != 0)
                break;
        } else {
            // A synonym is replaced by its proper name in storage before the duplicate test, so
            // giving an attribute once under each name is also caught as a repetition.
            if (!resolved.empty()) {
                word = resolved;
                int rs = 0;
                PARSER_REPLACE_ITEM(word, rs);
                if (rs != 0) {
                    OSCHECK_ERROR('E', "Attribute >Synonym update " + c.name + " failed!");
                    status = 1;
                    break;
                }
            }
            // The element name returns for each element and is therefore exempt from the duplicate
            // test.
            if (word != "sequence_element") {
                if (seen.count(word)) {
                    OSCHECK_ERROR('E', "Attribute >" + word + "< is defined more than once!");
                    status = 1;
                    break;
                }
                seen.insert(word);
            }
            // The value check may move the current node. It is brought back so that the unmarking
            // below hits this member and the next lookup starts on the right level.
            const int member = idl_current();
            // The flag is raised only while the value of polar_origin is checked, then set back to
            // what it was, so it cannot carry over to the next attribute.
            const bool was_polar = c.polar_origin;
            if (check_polar && word == "polar_origin")
                c.polar_origin = true;
            check_value(word, kind, status);
            c.polar_origin = was_polar;
            idl_go_to(member);
            // With three expected elements the mode stays on after the first two and goes off
            // after the third (2 + 1 >= 3), before the end word is read.
            if (word == "sequence_element" && elements + 1 >= expected)
                c.sequence_element_mode = false;
            if (status != 0) {
                // A sequence reports which element failed, counted from 1; the other levels report
                // plain 1.
                if (sequence_level)
                    status = elements + 1;
                else
                    status = 1;
                break;
            }
            // A value was given and accepted, so the member is no longer owed. OSCHECK_STRUCT and
            // OSCHECK_REQUIRED look for the marks that remain.
            IDL_UNMARK();
        }
        if (sequence_level) {
            ++elements;
            // The end word of a converted single value is not in storage yet; reading on would
            // swallow the item that follows the value.
            if (end_word == "sequence_x")
                break;
            if (elements < expected)
                continue;  // the next element, under the same word
        }
        if (!read_word(word)) {
            status = 1;
            break;
        }
    }
    // Leaves the position where the caller had it, after errors too; OSCHECK_STRUCT and others
    // read their node from it.
    idl_go_to(container);
}

// Visits the nodes below a definition until the walk is back at its start or visit returns false.
// The walk goes on from the current node, so a visitor must leave the position on the node it was
// given.
void walk_from(int definition, const std::function<bool(int node, int level_change)>& visit)
{
    idl_go_to(definition);
    // A definition has fewer nodes than the node table; the bound keeps a broken tree finite.
    for (int steps = 0; steps <= kMaxNodes; ++steps) {
        std::string name;
        int length = 0, kind = 0, change = 0;
        double value = 0.0;
        IDL_WALK_NEXT(name, length, kind, value, change);
        const int now = idl_current();
        if (now == definition)
            return;
        if (!visit(now, change))
            return;
    }
}

// Has to run before the attributes are checked. Nodes with a default are unmarked explicitly, so
// marks left from an earlier check of the same definition cannot count as missing values.
void OSCHECK_MARK_REQUIRED(int definition)
{
    walk_from(definition, [](int node, int) {
        const CLASS_NODE* n = idl_node(node);
        idl_go_to(node);
        if (n && std::llround(n->default_value) == kUnsetDefaultInt)
            IDL_MARK();
        else
            IDL_UNMARK();
        return true;
    });
}

// Whether the object a set goes to holds a value for the member `node` already: an attribute, or a
// member of a struct attribute. Members of sequence elements and table rows come whole with each
// input and are owed by it.
bool held_value(const ATTRIBUTE_TREE* held, int node)
{
    if (!held)
        return false;
    std::vector<std::string> path;  // the attribute's name, then the member's
    // Climbs from the node to its attribute, putting each name in front: member "x" of struct
    // "origin" gives the path "origin", "x". The climb ends below the class or function node, and
    // a parent other than a struct on the way means the value is not held.
    for (const CLASS_NODE* n = idl_node(node); n; n = idl_node(n->parent)) {
        const CLASS_NODE* up = idl_node(n->parent);
        if (!up)
            return false;
        path.insert(path.begin(), trim(n->name));
        if (up->kind <= 0 || up->kind == idl_kind::function)
            break;
        if (up->kind != idl_kind::structure)
            return false;
    }
    // Only an attribute or a direct member of a struct attribute can be found; a struct within a
    // struct gives three names and counts as not held.
    const int index = held->find(path.front());
    if (index < 0 || path.size() > 2)
        return false;
    const ATTRIBUTE_ENTRY& entry = held->entries[static_cast<std::size_t>(index)];
    const GENERIC_VALUE* value = nullptr;
    if (path.size() == 1) {
        value = entry.generic.get();
    } else if (entry.structure) {
        const STRUCT_VALUE& s = *entry.structure;
        // Names and values are parallel lists, so the loop stops at the shorter one.
        for (std::size_t k = 0; k < s.names.size() && k < s.members.size(); ++k)
            if (trim(s.names[k]) == path.back())
                value = s.members[k].generic.get();
    }
    return value && value->has_value;
}

// Finds the first mark that the attribute check left and the held tree does not answer for. Marks
// are cleared on the way up to that node; those behind it stay until OSCHECK_MARK_REQUIRED runs
// again.
void OSCHECK_REQUIRED(int definition, int& required, const ATTRIBUTE_TREE* held)
{
    required = 0;
    int missing = 0;
    int skip_depth = 0;  // inside an optional sequence while below 0
    bool skipping = false;
    walk_from(definition, [&](int node, int change) {
        // The level change is negative going down. From an optional sequence at 0 the first child
        // gives -1, its sister stays at -1, and the step back up gives 0, which ends the skipping
        // in time for that node to be tested.
        if (skipping) {
            skip_depth += change;
            if (skip_depth >= 0)
                skipping = false;
        }
        const CLASS_NODE* n = idl_node(node);
        idl_go_to(node);
        if (n && n->mark) {
            IDL_UNMARK();
            if (!skipping && !held_value(held, node)) {
                missing = node;
                return false;
            }
        }
        // A default of 0 elements means the sequence may be absent, and then nothing inside it is
        // owed. Elements that are given had their members checked in OSCHECK_STRUCT.
        if (!skipping && n && n->kind == idl_kind::sequence && std::llround(n->default_value) == 0) {
            skipping = true;
            skip_depth = 0;
        }
        return true;
    });
    if (missing == 0)
        return;
    required = 1;
    const CLASS_NODE* m = idl_node(missing);
    OSCHECK_ATTR_ERROR('W', m->name, "Value required for attribute (no default)");
    // Lists the surrounding structs and sequences from the inside out. A struct that is itself a
    // sequence element gets a blank name, and the line for its sequence identifies it.
    for (const CLASS_NODE* up = idl_node(m->parent); up && up->kind > 0 && up->kind != idl_kind::function;
         up = idl_node(up->parent)) {
        if (up->kind == idl_kind::structure) {
            const CLASS_NODE* owner = idl_node(up->parent);
            const bool element = owner && owner->kind == idl_kind::sequence;
            add_line("In struct  : " + (element ? std::string() : up->name));
        } else if (up->kind == idl_kind::sequence) {
            add_line("In sequence: " + up->name);
        }
    }
}

}  // namespace

void OSCHECK_NAME_REAL_BOUND(std::string_view class_name, std::string_view attribute, RealBoundLine line)
{
    // Assignment through the key means a second registration for the same class and attribute
    // replaces the first.
    real_bounds()[{std::string(class_name), std::string(attribute)}] = line;
}

// Checks one object, function or command: reset the shared state, find the definition, mark what
// is required, walk the items, then look for marks left over. Status is -1 for an unknown class
// and 1 for other errors. A missing required value is only a warning and leaves status at 0.
void OSCHECK_CONTEXT(std::string_view name, std::string_view definition, bool check_required, char kind_letter,
                     int& status, const ATTRIBUTE_TREE* held)
{
    Check& c = chk();
    // The Check record is shared by all checks, so everything the previous one may have left has
    // to be reset before the first lookup.
    c.report_started = false;
    c.warning_issued = false;
    c.sequence_element_mode = false;
    c.name = trim(name);
    c.definition = trim(definition);
    c.owner_class.clear();
    c.polar_origin = false;
    c.set_to = kind_letter == 'O' ? held : nullptr;  // only a command's set gives the object it goes to
    c.depth = 0;
    bool found = false;
    std::string resolved;
    if (kind_letter == 'O') {
        IDL_FIND_CLASS(c.definition, found, resolved);
        if (!found) {
            status = -1;
            return;
        }
        c.context = Context::object;
    } else {
        IDL_FIND_FUNCTION(c.definition, c.owner_class, found, resolved);
        if (!found) {
            status = 1;
            return;
        }
        // A command's arguments are told by their kind, not by the pseudo name they are parsed
        // under, which a function instance may also have.
        c.context = kind_letter == 'C' ? Context::command : Context::function;
    }
    c.multi_reflector = c.context == Context::object && c.definition == "multi_reflector_gtd";
    // The lookup above left the current node on the definition; its number is kept because the
    // passes that follow start from it and move away.
    const int definition_node = idl_current();
    if (check_required)
        OSCHECK_MARK_REQUIRED(definition_node);
    c.references.clear();
    idl_go_to(definition_node);
    OSCHECK_ATTRIBUTES("end_of_object", status);
    int required = 0;
    if (status == 0 && check_required)
        OSCHECK_REQUIRED(definition_node, required, held);
    idl_go_to(definition_node);
    // The lines naming the object or function come last, after the error and its nested context,
    // and the final one flushes the whole message.
    if (status != 0 || required != 0 || c.warning_issued) {
        switch (c.context) {
        case Context::object:
            add_line("In object  : " + c.name);
            KAV_LSI_MESSAGE_PART("", "", "Of class   : " + c.definition, "flush");
            break;
        case Context::function:
            // A command's arguments may be checked under a pseudo name that would tell the user
            // nothing, so that case falls through to the wording for commands.
            if (c.name != kUnnamedCommandInstance) {
                add_line("In function: " + c.name);
                KAV_LSI_MESSAGE_PART("", "", "Of class   : " + c.definition, "flush");
                break;
            }
            [[fallthrough]];
        case Context::command:
            add_line("In arguments to function: " + c.definition);
            KAV_LSI_MESSAGE_PART("", "", "Of class : " + c.owner_class, "flush");
            break;
        }
        c.references.clear();  // a check that reported anything hands no references on
    }
    // Brings any failure down to 1, so that -1 keeps its one meaning, a class that was not found.
    if (status != 0)
        status = 1;
}

// Hands out the references gathered by the last check one per call, the latest first, and removes
// each. Callers repeat until status is -1; the other outputs are then left unchanged.
void OSCHECK_NEXT_REFERENCE(std::string& object_name, std::string& class_name, int& attribute_index,
                            std::string& referenced_name, std::string& target_class, int& status)
{
    Check& c = chk();
    if (c.references.empty()) {
        status = -1;
        return;
    }
    // Copied before the removal, since pop_back destroys the element that back() refers to.
    const Reference r = c.references.back();
    c.references.pop_back();
    object_name = r.object;
    class_name = r.class_name;
    attribute_index = r.index;
    referenced_name = r.referenced;
    target_class = r.target;
    status = 0;
}

}  // namespace zoral
