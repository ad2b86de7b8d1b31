// cmd_tree.cpp — the vocabulary tree: a fixed table of nodes whose children form a ring, with
// prefix matching in ring order, and the "?" listing.
#include "main/console/kav_cui.h"

#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"

#include <array>

namespace zoral {
namespace {

// Keeps the command words in one fixed array whose nodes refer to each other by index, with 0
// standing for no node. Unused nodes form a free list through first_child, and adding a word takes
// its head; single nodes are never given back, only a reset frees them, all at once. The reset
// must run before the tree is built, because a fresh Tree has no free-list links and would count
// as full after one node. Matching and listing then walk a parent's ring of children from
// first_child until they return to it.
struct Node {
    int parent = 0;
    int first_child = 0;  // for a free node: the next free node
    int next_sister = 0;
    std::string name;  // upper case, at most 80 characters
    bool shown = true;
};

struct Tree {
    std::array<Node, kCmdTreeSize + 1> nodes{};  // index 0 unused
    int free_head = 1;
    int root = 0;
    bool exists = false;
};
Tree& tree()
{
    static Tree t;
    return t;
}

// Checks the range only: a free node passes too, and its first_child would then be read as a
// child, so callers must pass indices of nodes in use.
bool valid(int node) { return node >= 1 && node <= kCmdTreeSize; }

}  // namespace

int cmd_tree_root() { return tree().root; }

void CMD_TREE_RESET()
{
    Tree& t = tree();
    // Chains 1 to 2, 2 to 3 and so on; the last node gets 0, which marks the end of the free list.
    for (int i = 1; i <= kCmdTreeSize; ++i)
        t.nodes[static_cast<std::size_t>(i)] = Node{0, i < kCmdTreeSize ? i + 1 : 0, 0, "", true};
    t.free_head = 1;
    t.root = 0;
    t.exists = false;
}

bool CMD_TREE_FULL() { return tree().free_head == 0; }

static int CMD_TREE_ALLOC()
{
    Tree& t = tree();
    const int node = t.free_head;
    if (node != 0)
        t.free_head = t.nodes[static_cast<std::size_t>(node)].first_child;
    return node;
}

void CMD_TREE_ROOT(std::string_view name)
{
    Tree& t = tree();
    const int node = CMD_TREE_ALLOC();
    if (node == 0)
        return;
    // The root is its own parent and its own sister, so a climb by parent stays at the root and
    // never reaches 0.
    t.nodes[static_cast<std::size_t>(node)] = Node{node, 0, node, to_upper(trimmed(name.substr(0, 80))), false};
    t.root = node;
    t.exists = true;
}

// Returns 0 when the parent is out of range or no node is free. The name is stored in the case
// given, and matching compares case, so callers pass upper case.
int CMD_TREE_ADD_CHILD(int parent, std::string_view name, std::optional<bool> shown)
{
    Tree& t = tree();
    if (!valid(parent) || CMD_TREE_FULL())
        return 0;
    const int node = CMD_TREE_ALLOC();
    Node& n = t.nodes[static_cast<std::size_t>(node)];
    n = Node{parent, 0, node, std::string(trimmed(name.substr(0, std::min<std::size_t>(name.size(), 80)))),
             shown.value_or(true)};
    Node& p = t.nodes[static_cast<std::size_t>(parent)];
    if (p.first_child == 0) {
        p.first_child = node;  // a ring of one
    } else {
        // Inserted directly after the first child: the ring reads first, then newest first.
        Node& first = t.nodes[static_cast<std::size_t>(p.first_child)];
        // Adding A, B, C gives the ring A, C, B: C takes over A's link to B before A is pointed at
        // C.
        n.next_sister = first.next_sister;
        first.next_sister = node;
    }
    return node;
}

// The first hit in ring order wins, so count is 0 or 1 and an ambiguous abbreviation is not
// reported. Without exact, a blank word matches the first child. On a hit word becomes the full
// name; otherwise it is left as it was.
void CMD_TREE_MATCH(int node, std::string& word, int& found, int& count, bool exact)
{
    found = 0;
    count = 0;
    if (!valid(node))
        return;
    const Tree& t = tree();
    const int first = t.nodes[static_cast<std::size_t>(node)].first_child;
    if (first == 0)
        return;
    const std::string_view w = trimmed(word);
    int child = first;
    do {
        const std::string& name = t.nodes[static_cast<std::size_t>(child)].name;
        const bool match = exact ? name == w : (name.compare(0, w.size(), w) == 0 && name.size() >= w.size());
        if (match) {
            count = 1;
            found = child;
            word = name;
            return;
        }
        child = t.nodes[static_cast<std::size_t>(child)].next_sister;
    } while (child != first && child != 0);
}

int CMD_TREE_CHILD(int node) { return valid(node) ? tree().nodes[static_cast<std::size_t>(node)].first_child : 0; }
int CMD_TREE_PARENT(int node) { return valid(node) ? tree().nodes[static_cast<std::size_t>(node)].parent : 0; }
int CMD_TREE_SISTER(int node) { return valid(node) ? tree().nodes[static_cast<std::size_t>(node)].next_sister : 0; }
std::string CMD_TREE_NAME(int node)
{
    return valid(node) ? tree().nodes[static_cast<std::size_t>(node)].name : std::string();
}

void CMD_TREE_LIST(int node, bool to_log)
{
    const int first = CMD_TREE_CHILD(node);
    if (first == 0)
        return;
    auto put = [&](const std::string& line) {
        if (to_log)
            kav_lsi_write_log_raw(line);
        else
            KAV_LSI_PROGRESS_LINE(line);
    };
    const std::string rule(78, '-');
    put(rule);
    put("Available Commands");
    put("");
    put(rule);
    int child = first;
    do {
        const Node& n = tree().nodes[static_cast<std::size_t>(child)];
        // Hidden words are left out of the listing only; CMD_TREE_MATCH still finds them.
        if (n.shown && n.name.find("CUI_MODE") == std::string::npos && n.name.find("DATA_MODE") == std::string::npos)
            put(fixed_text(n.name, 19) + (n.first_child != 0 ? "(Nesting Loop)" : "  (Final Data)"));
        child = n.next_sister;
    } while (child != first && child != 0);
}

}  // namespace zoral
