// om_internal.h — the object manager's own state (object table, function-instance table, the
// class-wide reference list) and the helpers its files share. Not for use outside the manager.
#pragma once
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/strings/vstr.h"
#include "framework/object_manager/object_manager.h"

namespace zoral::om {

constexpr int kTargetIndex = 9999;  // attribute index of a function instance's target
// The index of the references an object's kept attributes make (OM_SET_KEPT_REFERENCES): no
// attribute of the class definitions holds them.
constexpr int kKeptIndex = 1 << 29;
constexpr int kNameLength = 132;

struct RefNode {
    int number = 0;
    std::string class_text;  // trimmed
    char kind = 'O';
    int index = 0;
    bool mark = false;
};
// A node's key: no list holds two nodes of one key.
struct RefKey {
    int number = 0;
    char kind = 'O';
    int index = 0;
    bool operator==(const RefKey&) const = default;
};
struct RefKeyHash {
    std::size_t operator()(const RefKey& k) const noexcept
    {
        return std::hash<long long>()((static_cast<long long>(k.number) << 32) ^
                                      (static_cast<long long>(k.index) << 8) ^ static_cast<unsigned char>(k.kind));
    }
};
inline RefKey key_of(const RefNode& n) { return {n.number, n.kind, n.index}; }

// Nodes newest first. A long list (an object thousands of others refer to) is indexed by key, so
// that adding or dropping one node costs the same however long the list is. Writing through an
// iterator may change a key: the index is then built again at the next look-up by key.
class RefList {
public:
    using Nodes = std::list<RefNode>;
    using iterator = Nodes::iterator;
    using const_iterator = Nodes::const_iterator;

    RefList() = default;
    RefList(const RefList& other) : nodes_(other.nodes_) {}
    RefList& operator=(const RefList& other)
    {
        if (this != &other) {
            nodes_ = other.nodes_;
            drop_index();
        }
        return *this;
    }
    // A moved list keeps its nodes where they are, and so its index.
    RefList(RefList&& other) noexcept
        : nodes_(std::move(other.nodes_)), index_(std::move(other.index_)), indexed_(other.indexed_)
    {
        other.drop_index();
    }
    RefList& operator=(RefList&& other) noexcept
    {
        if (this != &other) {
            nodes_ = std::move(other.nodes_);
            index_ = std::move(other.index_);
            indexed_ = other.indexed_;
            other.drop_index();
        }
        return *this;
    }

    const_iterator begin() const { return nodes_.begin(); }
    const_iterator end() const { return nodes_.end(); }
    iterator begin()
    {
        drop_index();
        return nodes_.begin();
    }
    iterator end() { return nodes_.end(); }
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    const RefNode& front() const { return nodes_.front(); }
    void clear()
    {
        nodes_.clear();
        drop_index();
    }

    const RefNode* find(const RefKey& key) const;
    // Adds node as the newest, or before the node of key `before` (nullopt: as the oldest); false
    // when a node of its key is present.
    bool add(RefNode node);
    bool insert_before(const std::optional<RefKey>& before, RefNode node);
    // Drops the node of key; the node and the key of the next older one (nullopt: it was the oldest)
    // when there was one.
    std::optional<std::pair<RefNode, std::optional<RefKey>>> remove(const RefKey& key);
    iterator erase(const_iterator first, const_iterator last)
    {
        drop_index();
        return nodes_.erase(first, last);
    }
    template <class Predicate>
    void remove_if(Predicate drop)
    {
        nodes_.remove_if(drop);
        drop_index();
    }

private:
    static constexpr std::size_t kIndexedFrom = 16;
    const_iterator locate(const RefKey& key) const;  // end() when absent; builds the index when due
    void drop_index() const
    {
        index_.clear();
        indexed_ = false;
    }

    Nodes nodes_;
    // Built on a look-up, so a look-up of a list read only may build it.
    mutable std::unordered_map<RefKey, const_iterator, RefKeyHash> index_;
    mutable bool indexed_ = false;
};

// status 0 added, 1 an equal node (number, kind, index) is present.
int reflist_add(RefList& list, int number, std::string_view class_text, char kind, int index, bool mark = false);
int reflist_remove(RefList& list, int number, char kind, int index);
const RefNode* reflist_find_index(const RefList& list, char kind, int index);

struct ObjectRecord {
    std::string name;        // trimmed, case kept
    std::string class_name;  // trimmed, lower case
    int instance = 0;        // > 0 defined; 0 free; -1 ghost; -2 pending
    bool complete = false;
    int check_level = 5;
    int time = -1, check_time = -1;
    RefList references, referrers;
    // The lower-case names the object's kept attributes refer to (OM_SET_KEPT_REFERENCES): one
    // node of index kKeptIndex to each of them that is a defined object, none to any other.
    std::vector<std::string> kept_names;
    std::vector<char> data;
    bool saved = false;
};

struct FnciRecord {
    std::string name, function, target;  // trimmed; function lower case
    int instance = 0;                    // 0 = free slot
    bool active = false, complete = false, named = false;
    std::optional<std::string> comment;
    RefList references;
};

struct State {
    std::vector<ObjectRecord> objects = std::vector<ObjectRecord>(501);  // [0] unused; capacity 500
    // The lower-case name of every used slot to its number: a name is found without a walk over
    // the table, so reading thousands of objects takes time in proportion to their number.
    std::unordered_map<std::string, int> by_name;
    int top = 0, defined = 0, clock = 0, write_unit = 0, last_missing = 0;
    RefList class_refs;
    std::vector<FnciRecord> fnci = std::vector<FnciRecord>(101);  // [0] unused; capacity 100
    int fnci_top = 0, fnci_live = 0, auto_counter = 1;
    bool first_call = true;
    std::vector<std::string> extra_lines;  // lines for the next OM_OBJECT_MESSAGE
    std::optional<std::string> object_file_name;
    // The comments of the object files read that held no object (held comment text, line-break
    // marks and all), written at the end of every file of all objects.
    std::string objectless_comments;
    std::optional<std::string> last_command_file;  // the command file last read
    bool first_foreign = false;
    // The slots of objects that have held kept references since the program began (OM_SET_KEPT_REFERENCES):
    // only they can refer to an object made under a name; a slot whose object holds none now is passed.
    std::set<int> kept_owners;
    bool references_ok = true, complete_ok = true;
    int changed_console_time = 0, changed_gui_time = 0;
    std::string pending_command_name;
    std::string messaged_object;  // the object the current "object" request is sent to
    ATTRIBUTE_TREE* data_slot = nullptr;
    // While an object file is being made: the objects written to it, marked saved only once the
    // file is in place.
    std::vector<int>* written = nullptr;
};
State& state();

// ---- the open command's journal (om_journal.cpp) ----------------------------------------------
// Each change of the tables goes through these notes first: the first note of an entry keeps it as
// it was when the command began. Nothing is kept while no command is open, after a computing
// message took over the command, or while a refused command is being put back (trees only).
void note_object(int number);  // slot number, a free one about to be used included
void note_fnci(int number);
void note_class_refs();
// Before the class module of object or function instance `number` (kind 'O' or 'F') deletes it: its
// whole tree, as the command found it, so that a refusal can make it again.
void note_deletion(char kind, int number);
// Before the class module of object or function instance `number` runs a set: the record it keeps
// for the owner beside the tree, once per command, for an owner that existed when it began.
void note_record(char kind, int number);
// The routine that puts back the record a class module holds for the owner of this instance and
// tree (OM_REGISTER_RECORD_KEEPER); nothing when no module holds one.
std::function<void()> keep_class_record(int instance, const ATTRIBUTE_TREE* tree);
// The command is refused, whatever it reports.
void refuse_command();
// From here on the command is a class module's computation: what it changed so far is taken, and
// nothing more is kept (its out-file lines go out as they come).
void release_command();
// The out file of a refused command: the blocks it wrote ("New values in object", "Object created",
// "Object deleted") say that it was refused; these lines stand for them when it wrote none (the
// first command to give them, inside nested ones, names what was refused), and these follow its
// own lines in any case.
void refusal_out_lines(std::vector<std::string> lines);
void refusal_out_tail(std::vector<std::string> lines);
// Where an out-file block's message line begins in the held out-file text (npos while nothing is
// held for an open command), and the note of that line once written: OUT_OBJECT_MESSAGE's.
std::size_t held_out_size();
void note_out_message(std::size_t begin, std::string_view text);
// While a refused command is put back: the slot of the object (kind 'O') or function instance
// ('F') the class module is making again, which the new entry takes instead of a new one; 0 else.
int reentry_slot(char kind);

// A node added to or dropped from the referrers of object `number`, as reflist_add and
// reflist_remove do (status 0 done, 1 present or absent; 1 too when there is no object): the open
// command keeps the object's entry without its referrers and notes the node, so that keeping a
// command costs what it changes however many objects refer to the object.
int referrer_add(int number, int referrer, std::string_view class_text, char kind, int index, bool mark = false);
int referrer_remove(int number, int referrer, char kind, int index);

// A command's set on object `number` of a class the definitions do not know, kept as an object file
// gave it (the parser holds the set's items under the object's header): the set may give the
// attributes the object keeps new values, as a set of a known class may give those its file
// brought; one it does not keep is refused, as a known class refuses an attribute it does not
// define. status 0 when taken.
void kept_object_set(int number, std::string_view name, std::string_view class_name, int& status);

// Mutable access, noted first.
ObjectRecord* edit_object(int number);  // nullptr as object()
FnciRecord* edit_fnci(int number);      // nullptr as fnci()

// True when the object's text, as an object file would hold it, passes the checks of reading that
// file (class, units, items, names, numbers). Errors are reported; warnings are not.
bool object_reads_back(std::string_view name, std::string_view class_name, const ATTRIBUTE_TREE& tree);
// True when the object's class takes the values its tree now holds (its own "set", which stamps the
// object as changed); otherwise the class's refusal is reported and the command is refused, which
// puts the tree, the class's record and the object's marks back when it ends. part_way: the tree is
// one step of a transfer (the GUI's), whose passing state the set's warnings would tell of.
bool class_set_accepts(std::string_view name, std::string_view class_name, bool part_way = true);

const ObjectRecord* object(int number);  // nullptr unless 1 <= number <= top and the slot is not free
const FnciRecord* fnci(int number);      // nullptr unless the number denotes an instance

// Text helpers.
bool equal_nocase(std::string_view a, std::string_view b);  // trailing blanks ignored
bool legal_name(std::string_view text);                     // a letter, then letters, digits, "." and "_"
// Why a name given to a new object (created, renamed to, copied to, read from a file, or a ghost a
// reference or a class's look-up makes) cannot be one: longer than a name may be (a line naming its
// length and the limit), "all", which a reference reads as every object of a class, or a name that
// is not a legal name (legal_name; no further line: the report names it as create's does). Nothing
// when it can, or when it is blank.
std::optional<std::string> object_name_refusal(std::string_view name);
// The same for a new function instance: too long, or the name the object manager gives the held
// arguments of a command that names none, which would be taken for them.
std::optional<std::string> function_name_refusal(std::string_view name);
// A name as a report shows it: one longer than a name may be is cut at the limit, "..." after it.
std::string shown_name(std::string_view name);
// Tokens separated by blanks or tabs.
std::vector<std::string> words(std::string_view text);
// The first token, as a view into text; end: just past it.
std::string_view first_word_in(std::string_view text, std::size_t* end = nullptr);
std::string first_word(std::string_view text, std::size_t* end = nullptr);  // the same, copied
// text without blanks and tabs at either end, as a view into it: a command's text is not copied.
std::string_view blank_trimmed(std::string_view text);
std::string int_field(long long value, int width);  // left-justified, "-" filled when too long

// The name and class (function, for a function instance: kind other than 'O') of entry number;
// status 0, or that of the table's lookup.
int name_and_class(char kind, int number, std::string& name, std::string& cls);

// Class tree helpers.
bool class_fits(std::string_view required, std::string_view cls);  // cls is required or a descendant
std::string member_type_name(int index);                           // the class a reference member requires
int member_type_kind(int index);
bool class_known(std::string_view cls, std::string* resolved = nullptr);
// Why no object can be made of the class (OM_REGISTER_UNMADE_CLASS), nullopt when one can; the
// reason may be empty.
std::optional<std::string> unmade_class_reason(std::string_view cls);
std::string function_class(std::string_view function, bool* found = nullptr, std::string* current = nullptr);

// Most specific class required by a ghost's remaining referrers.
void recompute_ghost_class(int number);
// After a back-reference went: clear a ghost nothing refers to, else recompute its class.
void ghost_after_drop(int number);
// Remove a class-wide entry (owner, kind[, index]).
void drop_class_references(int owner, char kind, std::optional<int> index = std::nullopt);
void set_class_reference(int owner, int index, char kind);
void add_referrer(int object_number, int referrer, std::string_view required, char kind, int index, bool mark);
void drop_function_reference(int function_number, int object_number, int index);
// A defined object has come under its name (made, or renamed): the objects whose kept attributes
// name it refer to it (OM_SET_KEPT_REFERENCES).
void offer_to_kept_references(int number);

// The out-file block of an object message: its six lines (OUT_OBJECT_MESSAGE writes them).
std::vector<std::string> object_block_lines(std::string_view name, std::string_view class_name, std::string_view text);

// Console listing helpers (shared by the listings and "listall").
void browse_heading(std::string_view kind, std::string_view name = {});
void browse_line(std::string_view number_text, std::string_view name, std::string_view class_name,
                 std::optional<std::string_view> status = std::nullopt);
std::string object_status_text(int number);

// The command-file line context: line number, 0 when not reading a command file at the console.
int command_file_line();
// "Command file <name> line <n>": where in the command file the running command stands.
std::string command_file_position(int line);
bool project_mode();
bool from_internal_queue();
bool gui_mode();

// Reply records for the GUI.
void reply_record(std::string_view text);  // blank-padded to 132
void reply_double(double value);
void reply_bytes(std::string_view bytes);

// Parsing of a text for one object / function / command line (OM_PARSE_DATA) uses these. The text
// is read where it stands, after head (an object's name and class) when one is given.
void parse_string(std::string_view label, std::string_view text, int& status, std::string_view head = {});
// Puts the item cursor in front of the named object's header, for a class module's "set".
void parser_to_header(std::string_view name);

// OM_CREATE_FNCI without its check of the name: for the instance that holds a command's arguments
// under the name kept for it (kUnnamedCommandInstance), or under the name the command gave.
void create_fnci(std::string_view name, std::string_view text, int& status, bool named = true);
// True, after its report ("Duplicate command names!"), when a held command of that name is already
// there: a name the user's held command has is never taken by another command.
bool refuse_duplicate_command_name(std::string_view name);

// Argument text of a function instance ("()" when it cannot be built) and the command line of an
// instance as "compute" and the command-file writer produce it.
std::string fnci_command_line(int number);

}  // namespace zoral::om
