// class_tree.cpp — the process-wide class tree, its tables, cursor and iterators.
#include "framework/idl/class_tree.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/idl/idl_scanner.h"

namespace zoral {
namespace {

// Holds one process-wide tree of classes, functions and members, and serves the calls that build
// it, search it and walk it. Nodes name each other by number, 0 meaning none, while separate rows
// map class and function names to their nodes. Building creates nodes and adds rows that give a
// parent or class as text; the link passes then turn those texts into links, so they need the rows
// and aliases in place first. Many queries and setters act on the node under one shared cursor,
// and finds and walks move it, so a caller that needs its place must save and restore it.
struct Row {
    std::string name, other;  // (class, parent) or (function, class)
    int node = 0;
};

// A flag of true lets the descendants of the named class count as members too; false admits that
// class alone.
struct PseudoClass {
    std::string name;
    std::vector<std::pair<std::string, bool>> members;  // (class name, subclasses flag)
};

// With restart set, the next call begins at the first alias row. next_alias sets it again when the
// rows run out, so a finished iteration can be repeated without a reset.
struct AliasIterator {
    bool restart = true;
    size_t position = 0;
};

struct Tree {
    // Each node is allocated on its own, so a CLASS_NODE pointer stays valid while the vector
    // grows.
    std::vector<std::unique_ptr<CLASS_NODE>> nodes;  // nodes[n - 1] is node n
    std::vector<Row> classes, functions;
    // Pairs of (alias, target). An absent table means no alias was ever added, and searches then
    // end after the plain name.
    std::optional<std::vector<std::pair<std::string, std::string>>> class_aliases, function_aliases;
    std::vector<PseudoClass> pseudo;
    int cursor = 0;
    // Index into pseudo, or -1 when none is selected.
    int selected_pseudo = -1;
    size_t pseudo_member = 0;
    AliasIterator class_it, function_it, member_it;
    // Owner of the members whose aliases are being listed, fixed when the iteration starts so that
    // moving the cursor midway does not switch tables.
    int member_it_owner = 0;
    bool duplicates_allowed = false;
};

Tree& tree()
{
    static Tree t;
    return t;
}

// Gives null for 0 and for numbers outside the table, which is what ends the loops that follow
// parent and sister links.
CLASS_NODE* node_at(int number)
{
    Tree& t = tree();
    if (number < 1 || number > static_cast<int>(t.nodes.size()))
        return nullptr;
    return t.nodes[number - 1].get();
}

CLASS_NODE* cur() { return node_at(tree().cursor); }

// Finds a row by name in a table, resolving aliases; the search the reader's linking uses too.
const Row* find_row(const std::vector<Row>& rows,
                    const std::optional<std::vector<std::pair<std::string, std::string>>>& aliases, std::string name,
                    std::string& resolved)
{
    resolved.clear();
    // An alias chain that loops would never end: each alias may be taken once.
    for (size_t hops = 0; hops <= (aliases ? aliases->size() : 0); ++hops) {
        // Names are compared exactly, and with two rows of one name the earlier one wins.
        for (const Row& r : rows)
            if (r.name == name)
                return &r;
        if (!aliases)
            return nullptr;
        bool replaced = false;
        for (const auto& [alias, target] : *aliases) {
            // An empty alias ends this scan, so entries behind it are not reached; next_alias
            // steps over such an entry instead.
            if (alias.empty())
                break;
            if (alias == name) {
                // The search starts again with the target, so aliases may chain. With A to B, B to
                // C and a class row C, looking up A takes two replacements and matches on the
                // third pass, which is why the loop allows one pass more than there are aliases.
                // resolved ends as C; it stays empty when the name matched directly, and the link
                // passes rely on that.
                name = target;
                resolved = target;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            return nullptr;
    }
    return nullptr;
}

// Returns 0 with the next alias of the name, or 1 when there is none left. The position is not
// tied to the name: asking for another name before the end goes on from the current row and misses
// earlier ones.
int next_alias(const std::optional<std::vector<std::pair<std::string, std::string>>>& table, AliasIterator& it,
               std::string_view name, std::string& alias)
{
    if (!table)
        return 1;
    const std::string key = idl_name(name);
    if (it.restart) {
        it.position = 0;
        it.restart = false;
    }
    while (it.position < table->size()) {
        // The position moves past the row before it is tested, so the next call resumes behind the
        // alias just returned.
        const auto& row = (*table)[it.position++];
        if (!row.first.empty() && row.second == key) {
            alias = row.first;
            return 0;
        }
    }
    it.restart = true;
    return 1;
}

// The target comes first in the arguments but second in the stored pair.
void add_alias(std::optional<std::vector<std::pair<std::string, std::string>>>& table, std::string_view target,
               std::string_view alias)
{
    if (!table)
        table.emplace();
    table->emplace_back(idl_name(alias), idl_name(target));
}

// Follows parent links from the node upwards, comparing stored names exactly; aliases are not
// resolved.
bool is_ancestor_or_self(int node, std::string_view name)
{
    // Parent links of a hand-made file may loop; no chain is longer than the node table.
    size_t steps = tree().nodes.size() + 1;
    for (CLASS_NODE* n = node_at(node); n && steps-- > 0; n = node_at(n->parent))
        if (n->name == name)
            return true;
    return false;
}

}  // namespace

// Brings a name to the form the tables store: at most 132 characters, then without trailing blanks
// and NULs. Leading blanks stay. Stored and searched names must both pass through here, or equal
// names would fail to match.
std::string idl_name(std::string_view text)
{
    std::string s(text.substr(0, 132));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Status 0 means the cursor moved; on 1 it stays where it was. The first member can be a function
// when the class has no attributes.
void IDL_TO_CHILD(int& status)
{
    CLASS_NODE* n = cur();
    status = (n && n->first_member) ? 0 : 1;
    if (status == 0)
        tree().cursor = n->first_member;
}

// For a member the sister is the next member of its owner; for a class it is another subclass of
// the same parent, as IDL_LINK_CLASSES chains them.
void IDL_TO_SISTER(int& status)
{
    CLASS_NODE* n = cur();
    status = (n && n->sister) ? 0 : 1;
    if (status == 0)
        tree().cursor = n->sister;
}

void IDL_TO_PARENT(int& status)
{
    CLASS_NODE* n = cur();
    status = (n && n->parent) ? 0 : 1;
    if (status == 0)
        tree().cursor = n->parent;
}

// Unlike IDL_TO_PARENT, this leaves the cursor on no node when the current one has no parent.
void IDL_UP()
{
    if (CLASS_NODE* n = cur())
        tree().cursor = n->parent;
}

void IDL_GET_NAME(std::string& name) { name = cur() ? cur()->name : std::string(); }
void IDL_GET_KIND(int& kind) { kind = cur() ? cur()->kind : 0; }
void IDL_GET_INDEX(int& number) { number = cur() ? cur()->number : 0; }
void IDL_GET_DEFAULT(double& value) { value = cur() ? cur()->default_value : kUnsetDefault; }

void IDL_GET_DEFAULT_INT(int& value)
{
    const double d = cur() ? cur()->default_value : kUnsetDefault;
    value = static_cast<int>(std::lround(d));  // lround rounds halves away from zero
}

bool IDL_HAS_PARENT() { return cur() && cur()->parent != 0; }

// The name is left untouched when there is no parent, so the status must be tested first.
void IDL_GET_PARENT_NAME(std::string& name, int& status)
{
    CLASS_NODE* p = cur() ? node_at(cur()->parent) : nullptr;
    status = p ? 0 : 1;
    if (p)
        name = p->name;
}

void IDL_GET_PARENT_KIND(int& kind, int& status)
{
    CLASS_NODE* p = cur() ? node_at(cur()->parent) : nullptr;
    status = p ? 0 : 1;
    if (p)
        kind = p->kind;
}

bool IDL_IS_METACLASS() { return cur() && cur()->metaclass; }

std::string idl_type_name_of_kind(int kind)
{
    // Class nodes have no fixed kind: linking lowers a class's kind by one for each direct
    // subclass, so zero and all negative values mean a class.
    if (kind <= 0)
        return "Class";
    switch (kind) {
    case 11:
        return "Integer";
    case 12:
        return "Real";
    case 13:
        return "String";
    case 14:
        return "Reference";
    case 16:
        return "RealWithUnit";
    case 17:
        return "Item";
    case 21:
        return "Struct";
    case 22:
        return "Sequence";
    case 23:
        return "Table";
    case 24:
        return "TableColumnType";
    case 31:
        return "Length";
    case 32:
        return "Frequency";
    case 33:
        return "Conductivity";
    case 34:
        return "Voltage";
    case 41:
        return "ItemListElement";
    case 42:
        return "ItemListCommmon";
    case 43:
        return "Target";
    case 44:
        return "TargetBlank";
    case 45:
        return "TargetAll";
    case 47:
        return "DefaultStringValue";
    case 48:
        return "FileName";
    case 49:
        return "OptionalFileName";
    case 51:
        return "Function";
    default:
        return "UnknownType";
    }
}

void IDL_TYPE_NAME(std::string& word) { word = idl_type_name_of_kind(cur() ? cur()->kind : 0); }

void IDL_MARK()
{
    if (cur())
        cur()->mark = true;
}
void IDL_UNMARK()
{
    if (cur())
        cur()->mark = false;
}
bool IDL_IS_MARKED() { return cur() && cur()->mark; }

// Looks at the first member of the node and leaves the cursor on it. Without a member, both the
// name and the cursor keep their values, and no status tells the caller.
void IDL_TYPE_NAME_OF(int node, std::string& name)
{
    CLASS_NODE* n = node_at(node);
    if (n && node_at(n->first_member)) {
        tree().cursor = n->first_member;
        name = cur()->name;
    }
}

void IDL_TYPE_KIND_OF(int node, int& kind)
{
    CLASS_NODE* n = node_at(node);
    if (n && node_at(n->first_member)) {
        tree().cursor = n->first_member;
        kind = cur()->kind;
    }
}

// Moves the cursor only when the class is found. resolved receives the alias target, if one was
// taken.
void IDL_FIND_CLASS(std::string_view name, bool& found, std::string& resolved)
{
    Tree& t = tree();
    const Row* r = find_row(t.classes, t.class_aliases, idl_name(name), resolved);
    found = r != nullptr;
    if (found)
        t.cursor = r->node;
}

void IDL_FIND_FUNCTION(std::string_view name, std::string& class_name, bool& found, std::string& resolved)
{
    Tree& t = tree();
    const Row* r = find_row(t.functions, t.function_aliases, idl_name(name), resolved);
    found = r != nullptr;
    if (found) {
        // Once IDL_LINK_FUNCTIONS has run, this is the class's own name even if the function was
        // declared under an alias.
        class_name = r->other;
        t.cursor = r->node;
    }
}

// Searches the members of the cursor's parent, so the cursor must stand on a member of the class,
// not on the class itself. On success it moves to the member found; otherwise it stays.
void IDL_FIND_ATTRIBUTE(std::string_view name_in, int& kind, int& not_found, std::string& resolved, bool lower_case,
                        int* position)
{
    resolved.clear();
    not_found = 1;
    kind = kLeafMarkerInt;
    CLASS_NODE* n = cur();
    CLASS_NODE* owner = n ? node_at(n->parent) : nullptr;
    if (!owner)
        return;
    std::string name = idl_name(name_in);
    // One pass for the name as given and one for each alias that may replace it, so a loop of
    // aliases ends too.
    const size_t hop_limit = owner->member_aliases ? owner->member_aliases->size() + 1 : 1;
    for (size_t hops = 0; hops < hop_limit; ++hops) {
        if (lower_case)
            name = to_lower(name);
        int count = 0;
        // Functions follow the attributes in the same chain, so the first function ends the search
        // and is not counted.
        for (CLASS_NODE* m = node_at(owner->first_member); m && m->kind != idl_kind::function; m = node_at(m->sister)) {
            ++count;
            if ((lower_case ? to_lower(m->name) : m->name) == name) {
                not_found = 0;
                tree().cursor = m->number;
                kind = m->kind;
                // Positions count from 1: the third attribute gives 3. When nothing matches,
                // position receives the number of attributes instead.
                if (position)
                    *position = count;
                return;
            }
        }
        if (position)
            *position = count;
        if (!owner->member_aliases)
            return;
        bool replaced = false;
        for (const auto& [alias, member] : *owner->member_aliases) {
            if (alias.empty())
                break;
            if ((lower_case ? to_lower(alias) : alias) == name) {
                name = member;
                resolved = member;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            return;
    }
}

// True when class_b is class_a, descends from it, or belongs to the pseudo class called class_a.
// class_b must be the name of a class row, since aliases are not followed here.
void IDL_CLASS_COMPATIBLE(std::string_view class_a, std::string_view class_b, bool& result)
{
    result = false;
    const std::string a = idl_name(class_a), b = idl_name(class_b);
    const Row* row_b = nullptr;
    for (const Row& r : tree().classes)
        if (r.name == b) {
            row_b = &r;
            break;
        }
    if (!row_b)
        return;
    if (is_ancestor_or_self(row_b->node, a)) {
        result = true;
        return;
    }
    for (const PseudoClass& p : tree().pseudo) {
        if (p.name != a)
            continue;
        for (const auto& [member, subclasses] : p.members) {
            // With the flag set, class_b may be the member or any descendant of it; otherwise the
            // names must be equal.
            if (subclasses ? is_ancestor_or_self(row_b->node, member) : member == b) {
                result = true;
                return;
            }
        }
        // Only the first pseudo class of that name is consulted.
        return;
    }
}

// Steps depth first through the attributes under a class or function. level_change is -1 on
// entering a node's members, 0 on moving to a sister, and k after climbing k levels. After the
// last attribute the cursor is back on the class or function, and a further call would enter it
// again, so the caller must stop there.
void IDL_WALK_NEXT(std::string& name, int& length, int& kind, double& default_value, int& level_change)
{
    level_change = 0;
    CLASS_NODE* n = cur();
    if (!n) {
        name.clear();
        length = 0;
        kind = 0;
        default_value = kUnsetDefault;
        return;
    }
    CLASS_NODE* first = node_at(n->first_member);
    const bool is_container = n->kind <= 0 || n->kind == idl_kind::function;
    if (first) {
        // A node whose first member is a function has no attributes, so the cursor stays and
        // level_change is 0.
        if (first->kind != idl_kind::function) {
            tree().cursor = first->number;
            level_change = -1;
        }
    } else if (!is_container) {
        int k = 0;
        CLASS_NODE* at = n;
        // Climbs until an owner has a further attribute. From the last member of a struct that has
        // a sister, the cursor lands on that sister with level_change 1; if the struct is itself
        // the last attribute, it lands on the class with 2.
        while (true) {
            CLASS_NODE* s = node_at(at->sister);
            if (s && s->kind != idl_kind::function) {
                tree().cursor = s->number;
                level_change = k;
                break;
            }
            CLASS_NODE* owner = node_at(at->parent);
            if (!owner)
                break;
            ++k;
            tree().cursor = owner->number;
            level_change = k;
            at = owner;
            // The climb must end here: the sister of a class is another class, and going on would
            // walk into it.
            if (owner->kind <= 0 || owner->kind == idl_kind::function)
                break;
        }
    }
    CLASS_NODE* now = cur();
    name = now->name;
    length = static_cast<int>(name.size());
    // Hides the subclass count held in a class's kind, so every class is reported as -1; 0 is left
    // for a cursor on no node.
    kind = now->kind <= 0 ? -1 : now->kind;
    default_value = now->default_value;
}

void IDL_CLASS_NAMES(std::vector<std::string>& list, int& count)
{
    list.clear();
    for (const Row& r : tree().classes)
        list.push_back(r.name);
    count = static_cast<int>(list.size());
}

void IDL_FUNCTION_NAMES(std::vector<std::string>& list, int& count)
{
    list.clear();
    for (const Row& r : tree().functions)
        list.push_back(r.name);
    count = static_cast<int>(list.size());
}

void IDL_PSEUDO_CLASS_NAMES(std::vector<std::string>& list, int& count)
{
    list.clear();
    for (const PseudoClass& p : tree().pseudo)
        list.push_back(p.name);
    count = static_cast<int>(list.size());
}

int IDL_SELECT_PSEUDO_CLASS(std::string_view name_in, bool exact)
{
    Tree& t = tree();
    std::string_view v = name_in;
    // idl_name removes trailing blanks only, so leading ones are dropped here.
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    std::string name = idl_name(v);
    if (!exact)
        name = to_lower(name);
    // Cleared before the search, so a failed selection leaves none selected rather than the
    // previous one.
    t.selected_pseudo = -1;
    for (size_t i = 0; i < t.pseudo.size(); ++i) {
        if ((exact ? t.pseudo[i].name : to_lower(t.pseudo[i].name)) == name) {
            t.selected_pseudo = static_cast<int>(i);
            t.pseudo_member = 0;
            return 0;
        }
    }
    return 1;
}

int IDL_PSEUDO_CLASS_NAME(std::string& name)
{
    Tree& t = tree();
    if (t.selected_pseudo < 0)
        return 1;
    name = t.pseudo[t.selected_pseudo].name;
    return 0;
}

int IDL_PSEUDO_CLASS_SIZE(int& count)
{
    Tree& t = tree();
    if (t.selected_pseudo < 0)
        return 1;
    count = static_cast<int>(t.pseudo[t.selected_pseudo].members.size());
    return 0;
}

// The caller's restart flag and the shared position work together. For two members the calls
// return 0, 0 and then 1 with restart set, so the call after that begins again at the first
// member.
int IDL_PSEUDO_CLASS_NEXT_MEMBER(bool& restart, std::string& member, bool& subclasses)
{
    Tree& t = tree();
    if (t.selected_pseudo < 0)
        return 1;
    if (restart) {
        restart = false;
        t.pseudo_member = 0;
    }
    const auto& members = t.pseudo[t.selected_pseudo].members;
    if (t.pseudo_member >= members.size()) {
        restart = true;
        t.pseudo_member = 0;
        return 1;
    }
    member = members[t.pseudo_member].first;
    subclasses = members[t.pseudo_member].second;
    ++t.pseudo_member;
    return 0;
}

int IDL_NEXT_CLASS_ALIAS(std::string_view class_name, std::string& alias)
{
    return next_alias(tree().class_aliases, tree().class_it, class_name, alias);
}

int IDL_NEXT_FUNCTION_ALIAS(std::string_view function_name, std::string& alias)
{
    return next_alias(tree().function_aliases, tree().function_it, function_name, alias);
}

int IDL_NEXT_MEMBER_ALIAS(std::string_view member_name, std::string& alias)
{
    Tree& t = tree();
    // The cursor matters only at the start of an iteration; later calls use the remembered owner.
    if (t.member_it.restart)
        t.member_it_owner = cur() ? cur()->parent : 0;
    CLASS_NODE* owner = node_at(t.member_it_owner);
    static const std::optional<std::vector<std::pair<std::string, std::string>>> none;
    return next_alias(owner ? owner->member_aliases : none, t.member_it, member_name, alias);
}

// Gives the new node's number, or 0 when the table is full. The cursor does not move, so idl_go_to
// must select the node before the IDL_SET calls can fill it.
void IDL_NEW_NODE(int& node)
{
    Tree& t = tree();
    if (static_cast<int>(t.nodes.size()) >= kMaxNodes) {
        node = 0;
        IDLPARSER("NODE_TABLE overflow. Increase & recompile.", "N");
        return;
    }
    auto n = std::make_unique<CLASS_NODE>();
    // Taken before the node is stored, which keeps node n at index n - 1.
    n->number = static_cast<int>(t.nodes.size()) + 1;
    node = n->number;
    t.nodes.push_back(std::move(n));
}

// Puts the node at the end of the owner's member chain, so members keep the order in which they
// are appended. The node needs its name beforehand, because the duplicate check compares names.
void IDL_APPEND_MEMBER(int owner_number, int node_number, bool& appended)
{
    appended = false;
    CLASS_NODE* owner = node_at(owner_number);
    CLASS_NODE* n = node_at(node_number);
    if (!owner || !n)
        return;
    n->parent = owner_number;
    CLASS_NODE* last = nullptr;
    // One pass both looks for an equal name and finds the end of the chain. Attributes and
    // functions share the chain, so a function may not repeat an attribute's name either, unless
    // duplicates are allowed.
    for (CLASS_NODE* m = node_at(owner->first_member); m; m = node_at(m->sister)) {
        if (m->name == n->name && !tree().duplicates_allowed) {
            IDLPARSER("Dupplicate attribute names on same level!", "Y");
            return;
        }
        last = m;
    }
    if (last)
        last->sister = node_number;
    else
        owner->first_member = node_number;
    appended = true;
}

void IDL_SET_KIND(int kind)
{
    if (cur())
        cur()->kind = kind;
}
void IDL_SET_DEFAULT(double value)
{
    if (cur())
        cur()->default_value = value;
}
void IDL_SET_DEFAULT_INT(int value) { IDL_SET_DEFAULT(static_cast<double>(value)); }
void IDL_SET_METACLASS()
{
    if (cur())
        cur()->metaclass = true;
}
void IDL_SET_NAME(std::string_view name)
{
    if (cur())
        cur()->name = idl_name(name);
}

// The class is not looked up here, so an alias may be added before its class.
void IDL_ADD_CLASS_ALIAS(std::string_view class_name, std::string_view alias)
{
    add_alias(tree().class_aliases, class_name, alias);
}

void IDL_ADD_FUNCTION_ALIAS(std::string_view function_name, std::string_view alias)
{
    add_alias(tree().function_aliases, function_name, alias);
}

// The cursor must be on a member already appended to its owner, since the alias goes into the
// owner's table; without a parent nothing is added.
void IDL_ADD_MEMBER_ALIAS(std::string_view member_name, std::string_view alias)
{
    CLASS_NODE* n = cur();
    CLASS_NODE* owner = n ? node_at(n->parent) : nullptr;
    if (owner)
        add_alias(owner->member_aliases, member_name, alias);
}

// Empties the name tables and the cursor only. Nodes, aliases and pseudo classes stay, and new
// nodes go on from the existing numbers; idl_clear_all drops everything.
void IDL_RESET()
{
    Tree& t = tree();
    t.classes.clear();
    t.functions.clear();
    t.cursor = 0;
}

void idl_set_duplicates_allowed(bool allowed) { tree().duplicates_allowed = allowed; }

int idl_current() { return tree().cursor; }
// A number without a node puts the cursor on no node instead of leaving it in place.
void idl_go_to(int node) { tree().cursor = node_at(node) ? node : 0; }
void idl_set_current(int node) { idl_go_to(node); }
const CLASS_NODE* idl_node(int number) { return node_at(number); }
int idl_class_count() { return static_cast<int>(tree().classes.size()); }
int idl_function_count() { return static_cast<int>(tree().functions.size()); }

// The parent is kept as text, so a class may be added before its parent. Returns false, adding
// nothing, once the table is full.
bool idl_add_class_row(std::string_view name, std::string_view parent, int node)
{
    Tree& t = tree();
    if (static_cast<int>(t.classes.size()) >= kMaxClassRows)
        return false;
    t.classes.push_back(Row{idl_name(name), idl_name(parent), node});
    return true;
}

bool idl_add_function_row(std::string_view name, std::string_view class_name, int node)
{
    Tree& t = tree();
    if (static_cast<int>(t.functions.size()) >= kMaxFunctionRows)
        return false;
    t.functions.push_back(Row{idl_name(name), idl_name(class_name), node});
    return true;
}

void idl_add_pseudo_class(std::string_view name) { tree().pseudo.push_back({idl_name(name), {}}); }

// Adds to the pseudo class added last, and does nothing if there is none.
void idl_add_pseudo_member(std::string_view class_name, bool subclasses)
{
    if (!tree().pseudo.empty())
        tree().pseudo.back().members.emplace_back(idl_name(class_name), subclasses);
}

// Appends each function to its class's member chain. Attributes must be in place first, because
// attribute searches and walks stop at the first function. It stops at the first failure with
// status 1, and functions linked before that stay linked.
void IDL_LINK_FUNCTIONS(int& status)
{
    status = 0;
    Tree& t = tree();
    for (Row& f : t.functions) {
        std::string resolved;
        const Row* c = find_row(t.classes, t.class_aliases, f.other, resolved);
        if (!c) {
            IDLPARSER("Can't find class of function " + f.name, "N");
            lsi().fatal_state = false;  // the second line names the missing class: it must not be dropped
            IDLPARSER("Parent class specified " + f.other, "N");
            status = 1;
            return;
        }
        // Replaces an alias by the class's real name, which IDL_FIND_FUNCTION then reports.
        if (!resolved.empty())
            f.other = resolved;
        bool appended = false;
        IDL_APPEND_MEMBER(c->node, f.node, appended);
        if (!appended) {
            status = 1;
            return;
        }
    }
}

// Turns parent names into links and must run once per set of rows: a second run would chain the
// subclasses and lower the kinds again.
void IDL_LINK_CLASSES(int& status)
{
    status = 0;
    Tree& t = tree();
    for (Row& r : t.classes) {
        // A class directly under root gets no parent link, so upward walks end at it.
        if (r.other == "root")
            continue;
        std::string resolved;
        const Row* p = find_row(t.classes, t.class_aliases, r.other, resolved);
        if (!p) {
            IDLPARSER("Can't find parent of class " + r.name, "N");
            lsi().fatal_state = false;  // the second line names the missing parent: it must not be dropped
            IDLPARSER("Parent class specified " + r.other, "N");
            status = 1;
            return;
        }
        if (!resolved.empty())
            r.other = resolved;
        CLASS_NODE* child = node_at(r.node);
        CLASS_NODE* parent = node_at(p->node);
        if (child == parent)  // a class named as its own parent would make a loop
            continue;
        child->parent = p->node;
        // New subclasses go to the front of the chain, so they are listed in reverse: rows B then
        // C under A give A's first subclass as C, whose sister is B.
        child->sister = parent->first_subclass;
        parent->first_subclass = r.node;
        // Counts direct subclasses downwards: a class at 0 with two of them ends at -2, still in
        // the range that marks a class.
        parent->kind -= 1;
    }
}

// Needs the class rows and aliases in place, and stops at the first member name that leads to no
// class. It changes nothing in the tree.
void IDL_CHECK_PSEUDO_CLASSES(int& status)
{
    status = 0;
    Tree& t = tree();
    for (const PseudoClass& p : t.pseudo)
        for (const auto& [member, subclasses] : p.members) {
            std::string resolved;
            if (!find_row(t.classes, t.class_aliases, member, resolved)) {
                IDLPARSER(" Pseudo class " + p.name + ": Class " + member + " not found!", "N");
                status = 1;
                return;
            }
        }
}

// Frees all nodes, so pointers obtained from idl_node must not be used afterwards. The cursor,
// iterators, selection and duplicates setting return to their initial values as well.
void idl_clear_all() { tree() = Tree{}; }

}  // namespace zoral
