// navigator.cpp — the project tree for the GUI: categories with their objects, the commands grouped
// by function, and the files, with the open/closed states the client reported last.
#include "main/navigator/navigator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/object_manager.h"
#include "main/navigator/nav_table.h"

namespace zoral {
namespace {

// Builds the project tree as a flat pre-order list of nodes and sends it to the GUI, or prints it
// when there is none. build_and_send rewinds the category table, collects the objects sorted by
// class key, and then lets the category, command and file steps append nodes; these steps share
// the table's cursor, so their order is fixed. NAV_ORDER_TREE then restores open and closed states
// from what the client last reported through NAV_STATUS_SET. Everything lives in one Navigator
// object, which lets a later status request refer to the tree sent before.
struct Node {
    std::string text, kind;
    int children = 0;
    int state = -1;  // 1 open, 0 closed, -1 unknown
};

struct Listed {
    std::string name, key;
    int status = 0;  // 2 complete, 1 incomplete, -1 ghost
};

// nodes, expandable and stored belong together: a status string is read against the nodes of the
// last tree, and the stored states are matched against the next one.
struct Navigator {
    std::vector<Node> nodes;  // the last tree, in pre-order
    int top = 0;
    int sent = 0;
    int expandable = 0;
    std::string mode, previous_mode;
    std::vector<std::pair<std::string, int>> stored;  // (name, state) in tree order
    bool all_closed = false;
    bool lookup = false;
    std::vector<Listed> objects;  // ascending keys
};

Navigator& nav()
{
    static Navigator n;
    return n;
}

// Keys compare trimmed and cut to 80 characters.
std::string key_of(const std::string& s) { return trim_right(s).substr(0, 80); }

bool expandable(const Node& n) { return n.kind == "fixed" || n.kind == "class"; }

// Keeps the list ascending, which NAV_ADD_CATEGORY relies on to stop early. Among equal keys the
// newest comes first: A and then B of one class are listed as B, A.
void insert_object(Listed e)
{
    auto& list = nav().objects;
    e.key = key_of(e.key);
    // In front of the elements with an equal key.
    auto at = std::lower_bound(list.begin(), list.end(), e.key,
                               [](const Listed& l, const std::string& k) { return l.key < k; });
    list.insert(at, std::move(e));
}

// The category a ghost belongs to: its class, or the nearest ancestor that has a row.
std::string ghost_key(std::string q, const std::vector<std::string>& rows)
{
    // Climbs the class tree one parent per pass, and the guard bounds the climb. Names compare
    // without case, and underscores may stand for blanks, so "plot_data" matches a row "Plot Data"
    // and returns the row's spelling in lower case.
    for (int guard = 0; guard <= kMaxNodes; ++guard) {
        const std::string lq = to_lower(trim_right(q));
        std::string blanked = lq;
        std::replace(blanked.begin(), blanked.end(), '_', ' ');
        for (const std::string& row : rows) {
            const std::string lr = to_lower(trim_right(row));
            if (lr == lq)
                return q;
            if (lr == blanked)
                return lr;
        }
        bool found = false;
        std::string resolved;
        IDL_FIND_CLASS(q, found, resolved);
        int st = 1;
        if (found)
            IDL_TO_PARENT(st);
        // With no class or no parent left, the last name is returned although no row matches; the
        // object then ends up under "Other objects".
        if (st != 0)
            return q;
        IDL_GET_NAME(q);
    }
    return q;
}

void NAV_BUILD_OBJECT_LIST()
{
    Navigator& n = nav();
    n.objects.clear();
    // Element 0 is a placeholder; the loops that read the list start at index 1.
    n.objects.push_back({"springboard", "A" + std::string(31, '0'), 0});
    const std::vector<std::string> rows = nav_table_texts();
    for (int i = 1; i <= OM_COUNT(); ++i) {
        int state = 0, st = 0;
        OM_GET_STATE(i, state, st);
        if (st == 1 || state < 2)
            continue;
        std::string name, class_name;
        OM_GET_NAME(i, name, st);
        if (trim_right(name).empty())
            continue;
        OM_GET_CLASS(i, class_name, st);
        if (st == 0) {
            bool complete = false;
            int cs = 0;
            OM_GET_COMPLETE(i, complete, cs);
            insert_object({trim_right(name), trim_right(class_name), complete ? 2 : 1});
        } else if (st == -1) {
            insert_object({trim_right(name), ghost_key(trim_right(class_name), rows), -1});
        }
    }
}

const char* status_word(int status) { return status == 2 ? "complete" : status == 1 ? "incomplete" : "ghost"; }

// Consumes one table row and, by recursion, its whole subtree, even when nothing is kept;
// otherwise the cursor would stand inside this subtree for the next category. A category with
// neither subcategories nor objects is removed. With two child rows, one of them empty, and two
// objects of its own, it reports 1 + 2 = 3 children.
bool NAV_ADD_CATEGORY(bool top_level)
{
    Navigator& n = nav();
    std::string text;
    int rows = 0;
    if (!nav_table_next_row(text, rows))
        return false;
    // The node is remembered by index because later push_backs can move the vector's storage.
    const size_t at = n.nodes.size();
    n.nodes.push_back({text, "class", rows});
    int k = 0;
    for (int r = 0; r < rows; ++r)
        if (NAV_ADD_CATEGORY(false))
            ++k;
    int m = 0;
    const std::string key = key_of(to_lower(text));
    auto& list = n.objects;
    for (size_t i = 1; i < list.size();) {
        if (list[i].key > key)
            break;
        if (list[i].key == key) {
            n.nodes.push_back({list[i].name, status_word(list[i].status), 0});
            // Listed objects leave the list, so each appears once and the remainder forms "Other
            // objects". The index stays put, since the next element moves into this place.
            list.erase(list.begin() + static_cast<long>(i));
            ++m;
            continue;
        }
        ++i;
    }
    if (k + m == 0) {
        // Empty subcategories have already removed themselves, so only this node is cut off.
        n.nodes.resize(at);
        return false;
    }
    n.nodes[at].kind = top_level ? "fixed" : "class";
    n.nodes[at].children = k + m;
    return true;
}

// Must run after all categories, as it takes whatever objects they left behind.
bool NAV_ADD_OTHER_OBJECTS()
{
    Navigator& n = nav();
    if (n.objects.size() <= 1)
        return false;
    n.nodes.push_back({"Other objects", "fixed", static_cast<int>(n.objects.size() - 1)});
    for (size_t i = 1; i < n.objects.size(); ++i)
        n.nodes.push_back({n.objects[i].name, status_word(n.objects[i].status), 0});
    n.objects.resize(1);
    return true;
}

// Works like NAV_ADD_CATEGORY, but a row without children is a function name, under which the
// commands of that function are listed. One call consumes one group of the table, so the active
// and inactive calls must follow the order of the groups.
bool NAV_ADD_COMMANDS(bool active)
{
    Navigator& n = nav();
    std::string text;
    int rows = 0;
    if (!nav_table_next_row(text, rows))
        return false;
    const size_t at = n.nodes.size();
    n.nodes.push_back({text, "class", rows});
    int k = 0;
    if (rows >= 1) {
        for (int r = 0; r < rows; ++r)
            if (NAV_ADD_COMMANDS(active))
                ++k;
    } else {
        for (int i = 1; i <= OMFNCI_COUNT(); ++i) {
            std::string function, name;
            int st = 0;
            OMFNCI_GET_FUNCTION(i, function, st);
            if (st != 0 || trim_right(function) != trim_right(text) || OMFNCI_GET_ACTIVE(i) != active)
                continue;
            OMFNCI_GET_NAME(i, name, st);
            n.nodes.push_back({trim_right(name), "command", 0});
            ++k;
        }
    }
    if (k == 0) {
        n.nodes.resize(at);
        return false;
    }
    n.nodes[at].kind = "fixed";
    n.nodes[at].children = k;
    return true;
}

bool NAV_ADD_FILES()
{
    Navigator& n = nav();
    int d = 0, length = 200;
    std::string names;
    OM_SHOW_FILES_USED(true, true, d, length, names);
    const std::string f = trim_right(om_object_file_name().value_or(""));
    // Counts the direct children of "Files", not the files: a repository and three data files give
    // 2.
    const int count = (d >= 1 ? 1 : 0) + (f.empty() ? 0 : 1);
    if (count == 0)
        return false;
    n.nodes.push_back({"Files", "fixed", count});
    if (!f.empty()) {
        n.nodes.push_back({"KAVRO Object Repository", "fixed", 1});
        n.nodes.push_back({f, "file", 0});
    }
    if (d >= 1) {
        n.nodes.push_back({"Data files", "fixed", d});
        // Each entry is the owner's name followed by the file name in its last `length` characters.
        const size_t entry = names.size() / static_cast<size_t>(d);
        // With 3 entries in 840 characters an entry is 280 long; for a length of 200 the file name
        // starts at 80, so the second one is read from 360.
        const size_t file_at = entry > static_cast<size_t>(length) ? entry - static_cast<size_t>(length) : 0;
        for (int i = 0; i < d; ++i) {
            const size_t from = static_cast<size_t>(i) * entry + file_at;
            // The bounds test matters because substr throws when its start lies past the end.
            n.nodes.push_back(
                {from < names.size() ? trim_right(names.substr(from, length)) : std::string(), "file", 0});
        }
    }
    return true;
}

// The first stored node with this name decides, so nodes of equal name share one state. A name not
// stored follows the rest: closed if everything was closed, otherwise open.
int stored_state_of(const std::string& text)
{
    Navigator& n = nav();
    if (n.stored.empty())
        return -1;
    for (const auto& [name, state] : n.stored)
        if (name == text)
            return state;
    return n.all_closed ? 0 : 1;
}

// Sets the first guess of all states and decides whether send_tree must look them up by name.
// After a change of mode the stored states are not applied: with stored states all nodes are open,
// without them unknown.
void NAV_ORDER_TREE()
{
    Navigator& n = nav();
    const bool mode_changed = n.mode != n.previous_mode;
    n.expandable = 0;
    if (n.stored.empty()) {
        for (Node& node : n.nodes)
            node.state = -1;
        n.lookup = true;
    } else {
        for (Node& node : n.nodes)
            node.state = 1;
        n.lookup = mode_changed;
    }
    // The stored names are compared from the end of the tree backwards, position by position.
    long position = static_cast<long>(n.stored.size()) - 1;
    // With stored A=1, B=0, C=1 and a new node X between B and C, C matches, X meets B and sets
    // lookup. send_tree then assigns by name: A=1, B=0, C=1, and X=1 because not everything was
    // closed.
    for (auto it = n.nodes.rbegin(); it != n.nodes.rend(); ++it) {
        if (!expandable(*it))
            continue;
        ++n.expandable;
        if (n.stored.empty())
            continue;
        if (!n.lookup) {
            if (position < 0) {
                n.lookup = true;
            } else {
                it->state = n.stored[position].second;
                if (it->text != n.stored[position].first)
                    n.lookup = true;
                --position;
                continue;
            }
        }
        if (!mode_changed && n.all_closed)
            it->state = 0;
    }
    if (mode_changed)
        n.lookup = false;
}

void send_tree()
{
    Navigator& n = nav();
    if (n.lookup)
        for (Node& node : n.nodes)
            if (expandable(node))
                node.state = stored_state_of(node.text);
    if (!reply_gui_mode()) {
        // Without a GUI the tree goes to the out file, one node per line.
        std::vector<int> left;
        for (const Node& node : n.nodes) {
            KAV_LSI_WRITE_OUT(std::string(2 * left.size(), ' ') + node.text + " (" + node.kind + ")");
            // The node is taken off its parent's count before its own children are pushed, so
            // after the last child the parent reaches 0 and is popped.
            if (!left.empty())
                --left.back();
            if (node.children > 0)
                left.push_back(node.children);
            while (!left.empty() && left.back() == 0)
                left.pop_back();
        }
        n.sent = static_cast<int>(n.nodes.size());
        return;
    }
    std::string out;
    auto number = [&](double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        out.append(b, 8);
    };
    // The layout is the top count, then for each node the text length, text, kind length, kind and
    // child count, numbers being 8-byte doubles. The states are not included; send_states delivers
    // them on request.
    number(n.top);
    for (const Node& node : n.nodes) {
        const std::string text = trim_right(node.text), kind = trim_right(node.kind);
        number(static_cast<double>(text.size()));
        out += text;
        number(static_cast<double>(kind.size()));
        out += kind;
        number(node.children);
    }
    reply_write(out);
    reply_mark_written();
    n.sent = static_cast<int>(n.nodes.size());
}

void build_and_send(std::string_view word)
{
    Navigator& n = nav();
    NAV_LOAD_TABLE();
    if (!nav_table_loaded()) {
        KAV_LSI_MESSAGE("NAVIGATOR_INIT", "WARNING", "Missing VELD class tree!");
        return;
    }
    n.nodes.clear();
    NAV_BUILD_OBJECT_LIST();
    // From here on the order is bound to the table: categories first, then the objects left over,
    // then the two command groups.
    n.top = 0;
    n.expandable = 0;
    n.mode = word == "frames" ? "frames" : "project";
    for (int i = 0; i < nav_table_top_count(); ++i)
        if (NAV_ADD_CATEGORY(true))
            ++n.top;
    if (NAV_ADD_OTHER_OBJECTS())
        ++n.top;
    n.objects.clear();
    if (NAV_ADD_COMMANDS(true))
        ++n.top;
    if (NAV_ADD_COMMANDS(false))
        ++n.top;
    if (NAV_ADD_FILES())
        ++n.top;
    if (n.nodes.empty()) {
        // NAV_ORDER_TREE is skipped here, so expandable stays 0 and NAV_STATUS_SET ignores any
        // states for this tree. Clearing lookup keeps send_tree from changing the state -1.
        n.nodes.push_back({"Empty project!", "fixed", 0, -1});
        n.top = 1;
        n.lookup = false;
    } else {
        NAV_ORDER_TREE();
    }
    send_tree();
    // Set only after a tree went out, so a failed load does not count as a change of mode.
    n.previous_mode = n.mode;
}

// The string has one character per node in tree order, and those of objects, commands and files
// are passed over. For a category, an object and "Files", "1x0" stores category=1 and Files=0. A
// character other than '0' means open.
void NAV_STATUS_SET(const std::string& s)
{
    Navigator& n = nav();
    n.stored.clear();
    const size_t start = s.find_first_not_of(' ');
    if (n.nodes.empty() || n.expandable == 0 || start == std::string::npos)
        return;
    n.all_closed = true;
    size_t at = start;
    std::vector<std::pair<std::string, int>> stored;
    for (const Node& node : n.nodes) {
        if (expandable(node)) {
            // A string too short for the tree is dropped as a whole, which leaves no stored
            // states.
            if (static_cast<int>(stored.size()) >= n.expandable || at >= s.size()) {
                n.stored.clear();
                return;
            }
            const int state = s[at] == '0' ? 0 : 1;
            if (state == 1)
                n.all_closed = false;
            stored.emplace_back(node.text, state);
        }
        ++at;
    }
    n.stored = std::move(stored);
}

void send_states()
{
    Navigator& n = nav();
    // Trees of fewer than two nodes are answered with the count alone; otherwise one state per
    // node follows, leaves included.
    const int count = n.nodes.empty() ? 0 : n.sent;
    if (!reply_gui_mode())
        return;
    std::string out;
    auto number = [&](double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        out.append(b, 8);
    };
    number(count);
    if (count >= 2)
        for (const Node& node : n.nodes)
            number(node.state);
    reply_write(out);
    if (count >= 2)
        reply_mark_written();
}

}  // namespace

void NAVIGATOR_INIT(std::string_view word, const std::optional<std::string>& text)
{
    if (word == "oc_status_set") {
        if (text)
            NAV_STATUS_SET(*text);
        return;
    }
    if (word == "oc_status_get")
        return send_states();
    build_and_send(word);
}

void NAV_SET_FROM_CHANNEL(std::string_view message)
{
    // The message is kept even when the table is already loaded and the decoding returns at once.
    nav_table_keep_message(message);
    NAV_DECODE_TABLE();
}

void navigator_reset()
{
    nav() = Navigator{};
    nav_table_reset();
}

}  // namespace zoral
