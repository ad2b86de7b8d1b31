// idl_reader.cpp — IDL_LOAD: the grammar of the class-definition file over the scanner's tokens,
// building the class tree. The first error ends the load; nothing is resynchronised.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "base/report/kav_lsi.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"
#include "framework/idl/idl_scanner.h"
#include "framework/parser/token_form.h"
#include "util/units.h"

namespace zoral {
namespace {

// Parses the class-definition file by recursive descent with one token of look-ahead, building the
// tree as it goes. load_set_file loops over the definitions; a class or function passes its
// members to member_list, which calls the type rules, and structures lead back to member_list. On
// success a rule leaves the first token it did not use as the current one. The rules share the
// scanner's token and the tree's cursor, so a rule returns the cursor to its own node after adding
// children. An error sets the token status, which callers test through failed() to unwind.
struct ReaderState {
    std::string path;
    // rule_generic sets this afresh for each generic type; rule_string then uses it to choose the
    // kind of the leaf that holds the default.
    int file_mark = 0;  // 0 none, 1 file, 2 optional file (string defaults)
    bool tables_reset = false;
};

ReaderState& reader()
{
    static ReaderState r;
    return r;
}

IdlTokenState& tok() { return idl_token(); }
// The status sticks: reading a token can set it but does not clear it, so a failure noticed late
// is not lost. load_set_file clears it for a new load.
bool failed() { return tok().status != 0; }
// At the end the token's kind is blank, but its text and numbers are still those of the token
// before. Test this or the kind, not the text.
bool at_eof() { return tok().end_of_file != 0; }
void next() { IDL_NEXT_TOKEN(); }
void error(std::string_view text) { IDLPARSER(text, "Y"); }

// Compares the prefix, so string_name and string_name_unitid both count as names.
bool is_name() { return tok().kind.rfind("string_name", 0) == 0; }
// Keywords pass too, so a class or member may be called "table" or "all". Alias lists use
// is_name() instead, because there a keyword has to end the list.
bool is_identifier() { return is_name() || IDL_IS_KEYWORD(tok().kind); }
bool is_nonneg_int() { return tok().kind == "number_int_nonneg"; }
// Takes in number_int_nonneg as well, because number_int is its prefix.
bool is_int() { return tok().kind.rfind("number_int", 0) == 0; }
bool is_text_value() { return tok().kind.rfind("string_", 0) == 0 || IDL_IS_KEYWORD(tok().kind); }
bool is_unit_name() { return tok().kind.find("_unitid") != std::string::npos; }
bool token_is(std::string_view word) { return tok().kind == word; }

// Too many classes or functions cannot be held: a reported stop, then the program ends.
[[noreturn]] void stop_table_full(std::string_view what)
{
    KAV_LSI_MESSAGE("IDL_LOAD", "STOP", std::string("More than 500 ") + std::string(what) + " in the IDL file");
    std::exit(1);
}

void ensure_reset()
{
    // Runs IDL_RESET once per load, just before the first class or function node is made. A second
    // run in the same load would hit a tree that is already being filled.
    if (!reader().tables_reset) {
        IDL_RESET();
        reader().tables_reset = true;
    }
}

void member_list(int owner, int count);
void member_type(int member);

// Creates a node named name, appends it under owner and makes it current. false: already reported.
bool new_member(int owner, std::string_view name, int kind, double default_value)
{
    int node = 0;
    IDL_NEW_NODE(node);
    if (node == 0)
        return false;
    idl_go_to(node);
    IDL_SET_NAME(name);
    IDL_SET_KIND(kind);
    IDL_SET_DEFAULT(default_value);
    bool appended = false;
    IDL_APPEND_MEMBER(owner, node, appended);
    return appended;
}

// A class or function node named name, made current, once the tables are reset and only while the
// class (or function) table has room. 0: the node table is full (already reported).
int new_definition_node(std::string_view name, bool function)
{
    ensure_reset();
    // Checked before a node is made. The closing "root" node passes through here too and needs a
    // free class row like the others: with 500 rows taken, the program stops at the root.
    if (function ? idl_function_count() >= kMaxFunctionRows : idl_class_count() >= kMaxClassRows)
        stop_table_full(function ? "functions" : "classes");
    int node = 0;
    IDL_NEW_NODE(node);
    if (node == 0)
        return 0;
    idl_go_to(node);
    IDL_SET_NAME(name);
    return node;
}

// Reads the next token and, when it is the "_" that opens a default or a list, the token after it.
// true when a "_" was passed and both reads went well; failed() tells a failed read from no "_".
bool next_after_marker()
{
    next();
    // When there is no "_", the token just read stays current, and the caller carries on with it
    // as the next element of the grammar.
    if (failed() || !token_is("_"))
        return false;
    next();
    return !failed();
}

// Reads the next token and, after a "_", the names that follow it as aliases, each handed to add;
// the first token that is not a name is left current. false when a read failed.
template <typename AddAlias>
bool next_aliases(const AddAlias& add)
{
    if (next_after_marker()) {
        // Keywords and numbers are not names, so "generic", "[M]" or a member count ends the list
        // without any closing mark.
        while (!at_eof() && is_name()) {
            add(tok().text);
            next();
            if (failed())
                return false;
        }
    }
    return !failed();
}

// Reads the next token, which must be an identifier, and returns its text. nullopt when the read
// failed, or when the token is no identifier: reported as message, or as eof_message (when given)
// at the end of the file.
std::optional<std::string> next_identifier(std::string_view message, std::string_view eof_message = {})
{
    next();
    if (failed())
        return std::nullopt;
    // Without an eof_message the end of the file falls through to the test below, where the blank
    // kind is no identifier and message is reported.
    if (at_eof() && !eof_message.empty()) {
        error(eof_message);
        return std::nullopt;
    }
    if (!is_identifier()) {
        error(message);
        return std::nullopt;
    }
    // Returned as a copy, since the next read overwrites the token.
    return tok().text;
}

// The member count of a class or function, at the current token: 0 closes the definition, more
// read the members (a metaclass has none). count_error reports a token that is no count.
void definition_members(int node, std::string_view count_error, bool metaclass)
{
    if (!is_nonneg_int())
        return error(count_error);
    // member_list reads past the count by itself. With no members that step is done here, so in
    // both cases the token after the definition ends up current.
    if (tok().int_value == 0) {
        IDL_SET_DEFAULT_INT(0);
        next();
        return;
    }
    if (metaclass)
        return error("Metaclass must have 0 members");
    member_list(node, tok().int_value);
}

void rule_integer_or_real(bool real)
{
    IDL_SET_KIND(real ? idl_kind::real : idl_kind::integer);
    // false means either no default or a failed read, and both end the rule. Without a default the
    // member keeps the kUnsetDefault it was created with.
    if (!next_after_marker())
        return;
    if (at_eof())
        return error("Missing default value");
    // A real also takes a whole number: "5" gives 5.0. An integer refuses "5.0", whose kind is
    // number_dp.
    if (is_int())
        IDL_SET_DEFAULT_INT(tok().int_value);
    else if (real && tok().kind == "number_dp")
        IDL_SET_DEFAULT(tok().real_value);
    else
        return error(real ? "Illegal default real value" : "Illegal default integer value");
    next();
}

void rule_string(int member)
{
    IDL_SET_KIND(idl_kind::string);
    if (!next_after_marker())
        return;
    // A default is a value the object writer writes as it stands: one it could not write back
    // (a double quote, which the definition file does not strip, a keyword, a comment) is refused.
    if (!is_text_value() || !value_token(tok().text).writable)
        return error("Illegal default string value");
    // The 1.0 says that a default exists. Its text becomes the name of a leaf below the member,
    // and the leaf's kind tells a plain string from a file name.
    IDL_SET_DEFAULT(1.0);
    const int kind = reader().file_mark == 1   ? idl_kind::file_name
                     : reader().file_mark == 2 ? idl_kind::optional_file_name
                                               : idl_kind::default_string;
    if (!new_member(member, tok().text, kind, kLeafMarker))
        return;
    idl_go_to(member);
    next();
}

void rule_reference(int member)
{
    IDL_SET_KIND(idl_kind::reference);
    next();
    if (failed())
        return;
    if (at_eof())
        return error("Missing target spec.");
    if (!token_is("_"))
        return error("Missing \"_\"");
    const std::optional<std::string> target =
        next_identifier("Illegal or missing ref. class name", "Missing target spec.");
    if (!target)
        return;
    IDL_SET_DEFAULT(kUnsetDefault);
    if (!new_member(member, *target, idl_kind::target, kLeafMarker))
        return;
    next();
    if (failed())
        return;
    // The cursor is still on the target leaf that new_member made, so the new kind goes to the
    // leaf. Only after the move back does the 1.0 go to the reference member itself.
    if (token_is("blank") || token_is("all")) {
        IDL_SET_KIND(token_is("blank") ? idl_kind::target_blank : idl_kind::target_all);
        idl_go_to(member);
        IDL_SET_DEFAULT(1.0);
        next();
    }
    idl_go_to(member);
}

void rule_unit(int member)
{
    // A unit begins like a real, with an optional default value. The kind set there is replaced
    // below, and the series word is left as the current token.
    rule_integer_or_real(true);
    if (failed())
        return;
    if (at_eof())
        return error("Missing unit type spec.");
    IDL_SET_KIND(idl_kind::real_unit);
    const std::string series = tok().text;
    int series_kind = 0;
    if (series == "length")
        series_kind = idl_kind::length;
    else if (series == "frequency")
        series_kind = idl_kind::frequency;
    else if (series == "conductivity")
        series_kind = idl_kind::conductivity;
    else if (series == "voltage")
        series_kind = idl_kind::voltage;
    else
        return error("Illegal or missing unit type spec.");
    // The leaf stays nameless unless a default unit follows. "length" with "_" and "mm" gives a
    // leaf of kind 31 named "mm"; the cursor stays on the leaf until that name is set.
    if (!new_member(member, "", series_kind, kLeafMarker))
        return;
    const bool marked = next_after_marker();
    if (failed())
        return;
    if (!marked)
        return idl_go_to(member);
    if (at_eof())
        return error("Missing default spec.");
    if (!is_unit_name())
        return error("Illegal or missing unit spec.");
    IDL_SET_NAME(tok().text);
    next();
    idl_go_to(member);
}

void rule_item(int member)
{
    IDL_SET_KIND(idl_kind::item);
    next();
    if (failed())
        return;
    if (at_eof() || !token_is("_"))
        return error("Missing \"_\"");
    next();
    if (failed())
        return;
    if (at_eof() || token_is("_end_of_item_list"))
        return error("Missing item list");
    int items = 0;
    // The scanner adds the end word after the last word of an item line, so the loop needs no
    // count.
    while (!token_is("_end_of_item_list")) {
        if (at_eof())
            return error("Missing item list");
        const std::string text = tok().text;
        if (text.find("...") != std::string::npos) {
            // "length_..." stands for every unit of that series, in the unit table's order.
            std::string series = text.substr(0, text.find('_'));
            if (series.size() > 20)
                series.resize(20);
            // Units are numbered from 1, and the first number that UNIT_NAME turns down ends the
            // series. An entry that bears the series name itself is passed over and not counted.
            for (int k = 1;; ++k) {
                std::string unit;
                int status = 0;
                UNIT_NAME(series, k, unit, status);
                if (status != 0)
                    break;
                if (unit == series)
                    continue;
                if (!new_member(member, unit, idl_kind::item_element, kLeafMarker))
                    return;
                ++items;
            }
        } else {
            if (!new_member(member, text, idl_kind::item_element, kLeafMarker))
                return;
            ++items;
        }
        idl_go_to(member);
        next();
        if (failed())
            return;
    }
    next();
    if (failed())
        return;
    // This can happen even though the list had words: a "..." entry whose series yields no units
    // adds no element.
    if (items == 0)
        return error("Item list is empty!");
    // The default of an item member is its number of elements, with each "..." entry counted as
    // the units it expanded to. It must be set on the member, hence the cursor move first.
    idl_go_to(member);
    IDL_SET_DEFAULT_INT(items);
}

void rule_struct(int member)
{
    IDL_SET_KIND(idl_kind::structure);
    next();
    if (failed())
        return;
    if (at_eof())
        return error("Missing no. of struct memb. spec.");
    // Unlike a class or function, a structure needs at least one member. The count is handed on
    // unread-past, because member_list reads the token after it.
    if (!is_nonneg_int() || tok().int_value <= 0)
        return error("Illegal spec. of no. of struct memb.");
    member_list(member, tok().int_value);
}

void rule_table(int member)
{
    IDL_SET_KIND(idl_kind::table);
    const bool marked = next_after_marker();
    if (failed())
        return;
    if (marked) {
        // The number after "_" is checked but not kept; the column count is the token that follows
        // it.
        if (!is_nonneg_int())
            return error("Default spec. for table!");
        next();
        if (failed())
            return;
    }
    if (!is_nonneg_int())
        return error("Incorrect no. of columns!");
    const int columns = tok().int_value;
    // One more than the columns, because the leaf for the rows comes first among the children: 3
    // columns give 4 leaves and a default of 4.
    IDL_SET_DEFAULT_INT(columns + 1);
    next();
    if (failed())
        return;
    std::string rows;
    if (is_nonneg_int()) {
        // A fixed row count is right-aligned in 5 places, so 12 is stored as "   12". A word in
        // its place gives "*".
        rows = std::to_string(tok().int_value);
        if (rows.size() < 5)
            rows.insert(0, 5 - rows.size(), ' ');
    } else if (tok().kind.find("string") != std::string::npos) {
        rows = "*";
    } else {
        return error("Incorrect spec of ROWS!");
    }
    if (!new_member(member, rows, idl_kind::table_column, kLeafMarker))
        return;
    idl_go_to(member);
    next();
    if (failed())
        return;
    if (columns > 0) {
        // Column leaves are named after their type, so two "real" columns share a name. The
        // permission is a switch in the tree, not tied to this table, so each way out of the loop
        // turns it off again; left on, it would also cover the members that follow.
        idl_set_duplicates_allowed(true);
        for (int c = 0; c < columns; ++c) {
            if (!(token_is("string") || token_is("real") || token_is("integer"))) {
                idl_set_duplicates_allowed(false);
                return error("Illegal column type!");
            }
            if (!new_member(member, tok().text, idl_kind::table_column, kLeafMarker)) {
                idl_set_duplicates_allowed(false);
                return;
            }
            idl_go_to(member);
            next();
            if (failed()) {
                idl_set_duplicates_allowed(false);
                return;
            }
        }
        idl_set_duplicates_allowed(false);
    }
}

void rule_generic(int member)
{
    next();
    if (failed())
        return;
    if (at_eof())
        return error("Missing generic type");
    // Cleared for each generic type; otherwise the "file" of one member would carry over to the
    // string defaults of later ones.
    reader().file_mark = 0;
    if (token_is("_")) {
        next();
        if (failed())
            return;
        if (at_eof())
            return error("Missing specs.");
        if (tok().text == "file")
            reader().file_mark = 1;
        else if (tok().text == "optional_file")
            reader().file_mark = 2;
        // A type word may follow "_" directly and is then used as it is. Another word, such as
        // "file", is stepped over to reach the type.
        if (!(token_is("integer") || token_is("real") || token_is("string") || token_is("reference") ||
              token_is("unit") || token_is("item"))) {
            next();
            if (failed())
                return;
        }
    }
    idl_go_to(member);
    if (token_is("integer"))
        rule_integer_or_real(false);
    else if (token_is("real"))
        rule_integer_or_real(true);
    else if (token_is("string"))
        rule_string(member);
    else if (token_is("reference"))
        rule_reference(member);
    else if (token_is("unit"))
        rule_unit(member);
    else if (token_is("item"))
        rule_item(member);
    else
        error("Illegal generic type");
}

void rule_sequence(int member)
{
    IDL_SET_KIND(idl_kind::sequence);
    // The default of a sequence is 1.0, or 0.0 when "_" and a zero follow; no other number is
    // accepted there.
    IDL_SET_DEFAULT(1.0);
    const bool marked = next_after_marker();
    if (failed())
        return;
    if (marked) {
        if (at_eof())
            return error("Missing zero-spec.");
        if (!is_int() || tok().int_value != 0 || tok().real_value != 0.0)
            return error("Illegal default integer value");
        IDL_SET_DEFAULT(0.0);
        next();
        if (failed())
            return;
    }
    // The element type hangs below the sequence as one child with a fixed name. Its kind 0 is a
    // placeholder until the type rule sets the real one.
    if (!new_member(member, "sequence_element", 0, kUnsetDefault))
        return;
    const int element = idl_current();
    if (at_eof())
        return error("Missing attribute type");
    // member_type knows generic, struct and table only, so a sequence directly inside a sequence
    // is refused. A structure in between makes it possible, since its members go through
    // member_list.
    member_type(element);
    idl_go_to(member);
}

void member_type(int member)
{
    idl_go_to(member);
    if (token_is("generic"))
        rule_generic(member);
    else if (token_is("struct"))
        rule_struct(member);
    else if (token_is("table"))
        rule_table(member);
    else
        error("Illegal member specification");
    idl_go_to(member);
}

void member_list(int owner, int count)
{
    idl_go_to(owner);
    // The owner's default holds its member count as stated in the file. This is done first,
    // because creating members moves the cursor.
    IDL_SET_DEFAULT_INT(count);
    next();
    for (int i = 0; i < count; ++i) {
        if (failed())
            return;
        if (at_eof())
            return error("EOF reached while parsing members");
        if (!is_identifier())
            return error("Illegal attribute identifier");
        if (!new_member(owner, tok().text, 0, kUnsetDefault))
            return;
        const int member = idl_current();
        // Aliases belong to the member's name as the tree stores it, which may be cut. The copy is
        // needed because reading the aliases overwrites the token, and the cursor is put back on
        // the member before each one is added.
        const std::string member_name = idl_node(member)->name;
        if (!next_aliases([&](const std::string& alias) {
                idl_go_to(member);
                IDL_ADD_MEMBER_ALIAS(member_name, alias);
            }))
            return;
        if (token_is("generic") || token_is("struct") || token_is("table"))
            member_type(member);
        else if (token_is("sequence"))
            rule_sequence(member);
        else if (at_eof())
            return error("EOF reached while parsing members");
        else
            return error("Illegal attribute type");
        if (failed())
            return;
        // Reaching the end is an error only while members are still due. After the last one it is
        // normal, because every type rule reads one token ahead.
        if (at_eof() && i + 1 < count)
            return error("EOF reached while parsing members");
        idl_go_to(owner);
    }
}

void class_definition()
{
    const std::optional<std::string> name = next_identifier("Illegal or missing class identifier");
    if (!name)
        return;
    const std::optional<std::string> parent = next_identifier("Illegal or missing parent identifier");
    if (!parent)
        return;
    const int node = new_definition_node(*name, false);
    if (node == 0)
        return;
    // The parent is recorded by name only. The link is made by IDL_LINK_CLASSES at the end of the
    // load, when every class of the file has its row.
    idl_add_class_row(*name, *parent, node);
    if (!next_aliases([&](const std::string& alias) { IDL_ADD_CLASS_ALIAS(*name, alias); }))
        return;
    // Puts the cursor back on the class before its flag and member count are set, whatever adding
    // the aliases did to it.
    idl_go_to(node);
    bool metaclass = false;
    if (token_is("[M]")) {
        IDL_SET_METACLASS();
        metaclass = true;
        next();
        if (failed())
            return;
    }
    definition_members(node, "Illegal no. of class members spec.", metaclass);
}

void function_definition()
{
    const std::optional<std::string> name = next_identifier("Illegal or missing func. identifier");
    if (!name)
        return;
    const std::optional<std::string> class_name = next_identifier("Illegal or missing class identifier");
    if (!class_name)
        return;
    const int node = new_definition_node(*name, true);
    if (node == 0)
        return;
    // Set while the cursor is still on the new node; a class keeps kind 0 at this point.
    IDL_SET_KIND(idl_kind::function);
    idl_add_function_row(*name, *class_name, node);
    if (!next_aliases([&](const std::string& alias) { IDL_ADD_FUNCTION_ALIAS(*name, alias); }))
        return;
    idl_go_to(node);
    definition_members(node, "Illegal no. of function arguments", false);
}

void pseudo_class_definition()
{
    const std::optional<std::string> name = next_identifier("Illegal or missing psudo_class identifier");
    if (!name)
        return;
    // Synonyms: names up to the member count.
    if (next_after_marker()) {
        // Stricter than next_aliases: whatever is neither a name nor the member count is an error
        // here. The synonyms go in as class aliases.
        while (!at_eof() && !is_nonneg_int()) {
            if (!is_name())
                return error("Illegal pseudo_class synonym spec.");
            IDL_ADD_CLASS_ALIAS(*name, tok().text);
            next();
            if (failed())
                return;
        }
    }
    if (failed())
        return;
    if (!is_nonneg_int() || tok().int_value <= 0)
        return error("Illegal no. of pseudo-class members spec.");
    const int count = tok().int_value;
    idl_add_pseudo_class(*name);
    next();
    for (int i = 0; i < count; ++i) {
        if (failed())
            return;
        if (!is_name())
            return error("Illegal pseudo-class members spec.");
        const std::string member = tok().text;
        next();
        if (failed())
            return;
        bool subclasses = false;
        // A "+" after a member name asks for its subclasses as well. Without it the token just
        // read is already the next member, or what follows the definition.
        if (token_is("+")) {
            subclasses = true;
            next();
        }
        idl_add_pseudo_member(member, subclasses);
    }
}

// The load of the file that IDL_SET_FILE has set.
void load_set_file(const std::string& path, int& status)
{
    IdlTokenState& t = idl_token();
    // The old status must go before the first read, or a failed earlier load would end this one at
    // once. The path is stored after the reader's reset, which blanks it.
    t = IdlTokenState{};
    reader() = ReaderState{};
    reader().path = path;
    next();
    while (true) {
        // Tested at the top of each pass, so an error from any definition ends the load before
        // another token is looked at. A definition that succeeds has read at least its own
        // keyword's successor, so the loop always advances or stops.
        if (failed()) {
            status = 1;
            return;
        }
        if (at_eof())
            break;
        if (token_is("class"))
            class_definition();
        else if (token_is("function"))
            function_definition();
        else if (token_is("pseudo_class"))
            pseudo_class_definition();
        else
            error("Missing class or function spec.");
    }
    // The root is added after the file's own classes and is its own parent. It has to be there
    // before the linking steps below run.
    const int root = new_definition_node("root", false);
    if (root == 0) {
        status = 1;
        return;
    }
    IDL_SET_DEFAULT(0.0);
    idl_add_class_row("root", "root", root);
    int link_status = 0;
    IDL_LINK_FUNCTIONS(link_status);
    if (link_status != 0) {
        status = 1;
        return;
    }
    IDL_LINK_CLASSES(link_status);
    IDL_CHECK_PSEUDO_CLASSES(link_status);
    status = t.status != 0 ? 1 : 0;
}

}  // namespace

void IDL_LOAD(const std::string& path, int& status)
{
    // The old tree is dropped before anything is read, so a load that fails does not leave the
    // earlier classes in place.
    idl_clear_all();
    IDL_SET_FILE(path);
    load_set_file(path, status);
}

void IDL_LOAD(const std::string& path, TextInputFile&& opened, int& status)
{
    idl_clear_all();
    IDL_SET_FILE(path, std::move(opened));
    load_set_file(path, status);
}

// Holds the path of the latest load even if that load failed; empty before the first one.
const std::string& idl_file_path() { return reader().path; }

}  // namespace zoral
