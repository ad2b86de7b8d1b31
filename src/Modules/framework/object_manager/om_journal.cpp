// om_journal.cpp — one command, all or nothing: what it changes in the object manager's tables and
// in the class modules' attribute trees is kept from its first change, and a refused command is
// put back from it whole (OmCommand).
#include <exception>
#include <functional>
#include <map>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace {

// What a tree a class module holds for one owner was when the command found it: its own fields
// and the entries changed since, while the class module holds the tree (live), or all of it once
// the owner was deleted (whole), which is then what the owner is made again with.
struct TreeImage {
    ATTRIBUTE_TREE* live = nullptr;
    std::optional<ATTRIBUTE_TREE> header;  // the tree's own fields; its entries left out
    std::map<int, ATTRIBUTE_ENTRY> entries;
    bool deleted = false;                 // the owner's class module deleted it
    std::optional<ATTRIBUTE_TREE> whole;  // its tree then, when it had one
};

struct Journal {
    int depth = 0;            // open commands, the outermost first
    bool recording = false;   // the outermost command keeps what changes
    bool refused = false;     // refuse_command() was called
    bool restoring = false;   // a refused command is being put back
    bool error_seen = false;  // the report state's mark as the outermost command found it
    int exceptions = 0;       // exceptions under way when it began
    int top = 0, defined = 0, clock = 0;
    int fnci_top = 0, fnci_live = 0, auto_counter = 0;
    std::optional<std::string> object_file_name;
    std::map<int, ObjectRecord> objects;  // slot -> the entry as the command found it
    // The nodes added to and dropped from an object's referrers, oldest change first, for the
    // entries above kept without their referrers (an entry noted whole has none here).
    struct ReferrerChange {
        bool added = false;
        RefNode node;
        std::optional<RefKey> before;  // a dropped node: the one that followed it
    };
    std::map<int, std::vector<ReferrerChange>> referrer_changes;
    std::map<int, FnciRecord> fncis;
    std::optional<RefList> class_refs;
    std::map<std::pair<char, int>, TreeImage> trees;
    // What the class modules keep beside the trees of the owners the command set: each routine puts
    // one owner's record back as it was when the command began.
    std::map<std::pair<char, int>, std::function<void()>> records;
    // The message lines of the out-file blocks the command wrote, where they stand in the held
    // out-file text: a refusal tells in them that nothing of it was taken.
    struct OutMessage {
        std::size_t begin = 0, end = 0;
        std::string text;
    };
    std::vector<OutMessage> out_messages;
    std::optional<std::vector<std::string>> refusal_out;  // when no block tells the refusal
    std::vector<std::string> refusal_tail;                // after the command's own lines
    char reentry_kind = 0;
    int reentry = 0;
};

Journal& journal()
{
    static Journal j;
    return j;
}

bool keeping() { return journal().recording && !journal().restoring; }

// Whether the owner existed when the command began: only its trees are worth keeping; what the
// command made goes whole when it is refused.
bool existed_at_start(char kind, int number)
{
    const Journal& j = journal();
    if (kind == 'O') {
        if (const auto it = j.objects.find(number); it != j.objects.end())
            return it->second.instance > 0;
        return object(number) && object(number)->instance > 0;
    }
    if (const auto it = j.fncis.find(number); it != j.fncis.end())
        return it->second.instance != 0;
    return fnci(number) != nullptr;
}

ATTRIBUTE_TREE* tree_of(char kind, int number)
{
    ATTRIBUTE_TREE* tree = nullptr;
    int st = 0;
    if (kind == 'O')
        OM_GET_OBJECT_DATA(number, tree, st);
    else
        OMFNCI_GET_FUNCTION_DATA(number, tree, st);
    return st == 0 ? tree : nullptr;
}

// The tree's own fields, as the header of an image keeps them.
void copy_fields(const ATTRIBUTE_TREE& from, ATTRIBUTE_TREE& to)
{
    to.comment = from.comment;
    to.read = from.read;
    to.defined = from.defined;
    to.given = from.given;
    to.kept_items = from.kept_items;
    to.closing_comment = from.closing_comment;
}

// The tree as the command found it, into `tree` (the one the image was taken of, or the tree of
// the owner made again).
void put_back(const TreeImage& image, ATTRIBUTE_TREE& tree)
{
    if (image.whole) {
        tree = *image.whole;
        return;
    }
    if (image.header)
        copy_fields(*image.header, tree);
    for (const auto& [index, entry] : image.entries)
        if (index >= 0 && index < static_cast<int>(tree.entries.size()))
            tree.entries[static_cast<std::size_t>(index)] = entry;
}

// The class module's object in the slot is the one the command found there: the same index of its
// record and the same class (a rename keeps both), and not one deleted in between.
bool same_object(const ObjectRecord& a, const ObjectRecord& b)
{
    return a.instance > 0 && a.instance == b.instance && a.class_name == b.class_name;
}

bool same_fnci(const FnciRecord& a, const FnciRecord& b)
{
    return a.instance != 0 && a.instance == b.instance && a.function == b.function;
}

// Drops the slot's name from the name index (only if the index holds this slot under it).
void forget_slot_name(int number)
{
    State& s = state();
    const auto it = s.by_name.find(to_lower(s.objects[static_cast<std::size_t>(number)].name));
    if (it != s.by_name.end() && it->second == number)
        s.by_name.erase(it);
}

// The referrers of an entry kept without them, as the command found them: its changes undone,
// newest first, on the referrers it holds now.
RefList referrers_at_start(int number, RefList now)
{
    const auto it = journal().referrer_changes.find(number);
    if (it == journal().referrer_changes.end())
        return now;
    for (auto change = it->second.rbegin(); change != it->second.rend(); ++change)
        if (change->added)
            now.remove(key_of(change->node));
        else
            now.insert_before(change->before, change->node);
    return now;
}

// The entries kept without their referrers take them as the command found them: they are then
// kept whole, and put back as any other entry.
void complete_kept_entries()
{
    Journal& j = journal();
    State& s = state();
    for (auto& [number, changes] : j.referrer_changes) {
        const auto kept = j.objects.find(number);
        if (kept != j.objects.end() && number < static_cast<int>(s.objects.size()))
            kept->second.referrers = referrers_at_start(number, s.objects[static_cast<std::size_t>(number)].referrers);
    }
    j.referrer_changes.clear();
}

// The tables as the command found them.
void restore_tables()
{
    Journal& j = journal();
    State& s = state();
    complete_kept_entries();
    for (const auto& [number, entry] : j.objects)
        if (number < static_cast<int>(s.objects.size()))
            forget_slot_name(number);
    for (const auto& [number, entry] : j.objects) {
        if (number >= static_cast<int>(s.objects.size()))
            s.objects.resize(static_cast<std::size_t>(number) + 1);
        s.objects[static_cast<std::size_t>(number)] = entry;
    }
    for (const auto& [number, entry] : j.objects)
        if (entry.instance != 0)
            s.by_name[to_lower(entry.name)] = number;
    s.top = j.top;
    s.defined = j.defined;
    s.clock = j.clock;
    for (const auto& [number, entry] : j.fncis) {
        if (number >= static_cast<int>(s.fnci.size()))
            s.fnci.resize(static_cast<std::size_t>(number) + 1);
        s.fnci[static_cast<std::size_t>(number)] = entry;
    }
    s.fnci_top = j.fnci_top;
    s.fnci_live = j.fnci_live;
    s.auto_counter = j.auto_counter;
    if (j.class_refs)
        s.class_refs = *j.class_refs;
    s.object_file_name = j.object_file_name;
}

// The class's own "set" on the values its tree holds again, as a file's object meets it: the
// class's record follows the tree. Its reports, out-file lines and marks are none of the command's.
void silent_set(char kind, int number, ATTRIBUTE_TREE& tree)
{
    std::string name, cls;
    int st = name_and_class(kind, number, name, cls);
    if (st != 0)
        return;
    const std::vector<bool> read = tree.read;
    tree.read = tree.given;  // every value given is taken again
    object_input_enabled() = false;
    OM_CLASS_MESSAGE(number, trim(name, " \t"), cls, "set", kind, st);
    object_input_enabled() = true;
    tree.read = read;
}

// While a refused command is put back: its reports, out-file lines and the report state it leaves
// are none of the user's; all of it comes back as it was, however the putting back ends.
class QuietRestore {
public:
    QuietRestore() : kept_(lsi())
    {
        journal().restoring = true;
        LsiState& reports = lsi();
        reports.fatal_state = true;
        reports.info_enabled = reports.message_enabled = reports.warning_enabled = reports.fatal_enabled = false;
        reports.out_open = false;
    }
    ~QuietRestore()
    {
        lsi() = kept_;
        object_input_enabled() = true;
        journal().restoring = false;
        journal().reentry = 0;
    }
    QuietRestore(const QuietRestore&) = delete;
    QuietRestore& operator=(const QuietRestore&) = delete;

private:
    const LsiState kept_;
};

// The class module deleted the object or function instance of the slot during the command.
bool deleted_in_command(char kind, int number)
{
    const Journal& j = journal();
    const auto it = j.trees.find({kind, number});
    return it != j.trees.end() && it->second.deleted;
}

// Puts back what a refused command changed. The class modules first drop the objects and function
// instances it made; then the tables are as they were, the class modules make again those it
// deleted and take their earlier values, and the tables are put back once more, since the classes'
// "set" stamps and marks the objects it runs on.
void roll_back()
{
    Journal& j = journal();
    State& s = state();
    const QuietRestore quiet;
    int st = 0;
    for (auto it = j.fncis.rbegin(); it != j.fncis.rend(); ++it)
        if (const FnciRecord* now = fnci(it->first);
            now && (!same_fnci(it->second, *now) || deleted_in_command('F', it->first))) {
            const std::string name = now->name, function = now->function;
            OM_CLASS_MESSAGE(it->first, name, function, "delete", 'F', st);
        }
    for (auto it = j.objects.rbegin(); it != j.objects.rend(); ++it)
        if (const ObjectRecord* now = object(it->first);
            now && now->instance > 0 && (!same_object(it->second, *now) || deleted_in_command('O', it->first))) {
            const std::string name = now->name, cls = now->class_name;
            OM_CLASS_MESSAGE(it->first, name, cls, "delete", 'O', st);
        }
    // What the command deleted is made again, in its slot (what took the slot since went above).
    std::vector<std::pair<char, int>> make_again;
    for (const auto& [owner, image] : j.trees)
        if (image.deleted)
            make_again.push_back(owner);
    restore_tables();
    for (const auto& [kind, number] : make_again) {
        const std::size_t slot = static_cast<std::size_t>(number);
        const std::string name = kind == 'O' ? s.objects[slot].name : s.fnci[slot].name;
        const std::string cls = kind == 'O' ? s.objects[slot].class_name : s.fnci[slot].function;
        j.reentry_kind = kind;
        j.reentry = number;
        OM_CLASS_MESSAGE(0, name, cls, "create", kind, st);
        j.reentry = 0;
        // The class module's own index is the one it gave now.
        if (kind == 'O')
            j.objects[number].instance = s.objects[slot].instance;
        else
            j.fncis[number].instance = s.fnci[slot].instance;
    }
    // A record kept whole is the owner as it was, its tree included: no set is run to rebuild it,
    // which could not bring back what the class holds of values the tree leaves at their default.
    for (auto& [owner, put_back_record] : j.records)
        put_back_record();
    for (auto& [owner, image] : j.trees) {
        const auto [kind, number] = owner;
        ATTRIBUTE_TREE* tree = image.deleted ? tree_of(kind, number) : image.live;
        if (!tree || (image.deleted && !image.whole))
            continue;
        put_back(image, *tree);
        if (!j.records.contains(owner))
            silent_set(kind, number, *tree);
    }
    restore_tables();
}

void reset(Journal& j)
{
    j.recording = false;
    j.refused = false;
    j.objects.clear();
    j.referrer_changes.clear();
    j.fncis.clear();
    j.class_refs.reset();
    j.trees.clear();
    j.records.clear();
    j.out_messages.clear();
    j.refusal_out.reset();
    j.refusal_tail.clear();
}

// What an out-file block the command wrote says once the command is refused.
std::optional<std::string_view> refused_text(std::string_view text)
{
    if (text == "New values in object")
        return "Values not taken: the command was refused";
    if (text == "Object created")
        return "Object not created: the command was refused";
    if (text == "Object deleted")
        return "Object not deleted: the command was refused";
    return std::nullopt;
}

// The blocks a refused command wrote tell that it was refused; true when there was one. The held
// text is built again once, in order, so that a command of many blocks costs no more to refuse
// than its text is long.
bool tell_refusal_in_blocks()
{
    Journal& j = journal();
    std::string* held = KAV_LSI_HELD_OUT();
    if (!held)
        return false;
    std::string told_text;
    std::size_t copied = 0;  // the held text before this offset is in told_text
    bool told = false;
    for (const Journal::OutMessage& m : j.out_messages) {
        const std::optional<std::string_view> now = refused_text(m.text);
        if (!now || m.end > held->size() || m.begin > m.end || m.begin < copied)
            continue;
        const std::string_view line = std::string_view(*held).substr(m.begin, m.end - m.begin);
        const std::size_t at = line.find(m.text);
        if (at == std::string_view::npos)
            continue;
        if (!told)
            told_text.reserve(held->size() + 64 * j.out_messages.size());
        told_text.append(*held, copied, m.begin + at - copied);
        told_text.append(*now);
        copied = m.begin + at + m.text.size();
        told = true;
    }
    if (told) {
        told_text.append(*held, copied, std::string::npos);
        *held = std::move(told_text);
    }
    return told;
}

// Slot number of a table as it was before the command's first change of it, kept once in saved; a
// slot past the table's end is made (empty) so that putting it back is a plain copy.
template <class Table, class Saved>
void note_slot(Table& table, Saved& saved, int number)
{
    if (!journal().recording || number < 1)
        return;
    if (number >= static_cast<int>(table.size()))
        table.resize(static_cast<std::size_t>(number) + 1);
    saved.try_emplace(number, table[static_cast<std::size_t>(number)]);
}

}  // namespace

namespace om {

void note_object(int number)
{
    Journal& j = journal();
    if (const auto it = j.referrer_changes.find(number); it != j.referrer_changes.end()) {
        // Kept without its referrers so far: they are kept now, as they were.
        j.objects[number].referrers =
            referrers_at_start(number, state().objects[static_cast<std::size_t>(number)].referrers);
        j.referrer_changes.erase(number);
        return;
    }
    note_slot(state().objects, j.objects, number);
}

namespace {

// Object `number` is about to change its referrers, one node: its entry is kept without them.
void note_referrers_change(int number)
{
    Journal& j = journal();
    if (!j.recording || number < 1 || j.objects.contains(number))
        return;
    ObjectRecord& live = state().objects[static_cast<std::size_t>(number)];
    RefList referrers = std::move(live.referrers);
    j.objects.try_emplace(number, live);
    live.referrers = std::move(referrers);
    j.referrer_changes[number];
}

void log_referrer_change(int number, Journal::ReferrerChange change)
{
    Journal& j = journal();
    if (const auto it = j.referrer_changes.find(number); it != j.referrer_changes.end())
        it->second.push_back(std::move(change));
}

}  // namespace

int referrer_add(int number, int referrer, std::string_view class_text, char kind, int index, bool mark)
{
    if (!object(number))
        return 1;
    note_referrers_change(number);
    RefNode node{referrer, trim(class_text, " \t"), kind, index, mark};
    if (!state().objects[static_cast<std::size_t>(number)].referrers.add(node))
        return 1;
    log_referrer_change(number, {true, std::move(node), std::nullopt});
    return 0;
}

int referrer_remove(int number, int referrer, char kind, int index)
{
    if (!object(number))
        return 1;
    note_referrers_change(number);
    auto gone = state().objects[static_cast<std::size_t>(number)].referrers.remove({referrer, kind, index});
    if (!gone)
        return 1;
    log_referrer_change(number, {false, std::move(gone->first), gone->second});
    return 0;
}

void note_fnci(int number) { note_slot(state().fnci, journal().fncis, number); }

void note_class_refs()
{
    Journal& j = journal();
    if (j.recording && !j.class_refs)
        j.class_refs = state().class_refs;
}

void note_deletion(char kind, int number)
{
    Journal& j = journal();
    if (!keeping() || !existed_at_start(kind, number))
        return;
    // The class module frees the record: the owner is made again from its tree instead.
    j.records.erase({kind, number});
    TreeImage& image = j.trees[{kind, number}];
    if (image.deleted)
        return;
    image.deleted = true;
    ATTRIBUTE_TREE* tree = image.live ? image.live : tree_of(kind, number);
    if (tree) {
        ATTRIBUTE_TREE whole = *tree;
        put_back(image, whole);
        image.whole = std::move(whole);
    }
    image.live = nullptr;
    image.header.reset();
    image.entries.clear();
}

void note_record(char kind, int number)
{
    Journal& j = journal();
    if (!keeping() || !existed_at_start(kind, number) || j.records.contains({kind, number}))
        return;
    if (const auto it = j.trees.find({kind, number}); it != j.trees.end() && it->second.deleted)
        return;  // made again in this command: its whole tree is kept
    const int instance =
        kind == 'O' ? (object(number) ? object(number)->instance : 0) : (fnci(number) ? fnci(number)->instance : 0);
    if (std::function<void()> put_back_record = keep_class_record(instance, tree_of(kind, number)))
        j.records.emplace(std::make_pair(kind, number), std::move(put_back_record));
}

void refuse_command() { journal().refused = true; }

void release_command()
{
    Journal& j = journal();
    if (j.depth == 0 || !j.recording)
        return;
    reset(j);
    KAV_LSI_RELEASE_OUT(true);
}

void refusal_out_lines(std::vector<std::string> lines)
{
    Journal& j = journal();
    if (j.recording && !j.refusal_out)
        j.refusal_out = std::move(lines);
}

void refusal_out_tail(std::vector<std::string> lines)
{
    Journal& j = journal();
    if (j.recording)
        j.refusal_tail.insert(j.refusal_tail.end(), lines.begin(), lines.end());
}

std::size_t held_out_size()
{
    const std::string* held = KAV_LSI_HELD_OUT();
    return keeping() && held ? held->size() : std::string::npos;
}

void note_out_message(std::size_t begin, std::string_view text)
{
    const std::string* held = KAV_LSI_HELD_OUT();
    if (begin == std::string::npos || !keeping() || !held || !refused_text(text))
        return;
    journal().out_messages.push_back({begin, held->size(), std::string(text)});
}

int reentry_slot(char kind)
{
    const Journal& j = journal();
    return j.restoring && j.reentry_kind == kind ? j.reentry : 0;
}

ObjectRecord* edit_object(int number)
{
    if (!object(number))
        return nullptr;
    note_object(number);
    return &state().objects[static_cast<std::size_t>(number)];
}

FnciRecord* edit_fnci(int number)
{
    if (!fnci(number))
        return nullptr;
    note_fnci(number);
    return &state().fnci[static_cast<std::size_t>(number)];
}

}  // namespace om

void OM_NOTE_TREE_CHANGE(int owner_kind, int number, ATTRIBUTE_TREE& tree, int index)
{
    const char kind = owner_kind == 1 ? 'O' : owner_kind == 2 ? 'F' : 0;
    if (kind == 0 || number < 1 || !keeping() || !existed_at_start(kind, number))
        return;
    TreeImage& image = journal().trees[{kind, number}];
    if (image.deleted)
        return;  // the owner was deleted and made again in this command: the image holds it all
    if (!image.live)
        image.live = &tree;
    if (image.live != &tree)
        return;
    if (index < 0) {
        if (!image.header) {
            image.header.emplace();
            copy_fields(tree, *image.header);
        }
    } else if (index < static_cast<int>(tree.entries.size())) {
        image.entries.try_emplace(index, tree.entries[static_cast<std::size_t>(index)]);
    }
}

namespace {
int& command_serial()
{
    static int serial = 0;
    return serial;
}
}  // namespace

int OM_COMMAND_SERIAL() { return command_serial(); }

OmCommand::OmCommand()
{
    Journal& j = journal();
    if (j.depth == 0)
        ++command_serial();
    if (j.depth++ > 0 || j.restoring)
        return;
    const State& s = state();
    reset(j);
    j.recording = true;
    j.top = s.top;
    j.defined = s.defined;
    j.clock = s.clock;
    j.fnci_top = s.fnci_top;
    j.fnci_live = s.fnci_live;
    j.auto_counter = s.auto_counter;
    j.object_file_name = s.object_file_name;
    j.error_seen = lsi().error_seen;
    j.exceptions = std::uncaught_exceptions();
    lsi().error_seen = false;
    KAV_LSI_HOLD_OUT();
}

void OmCommand::refuse() { refuse_command(); }

void OmCommand::take_back_refusal()
{
    journal().refused = false;
    lsi().error_seen = false;
}

OmCommand::~OmCommand()
{
    Journal& j = journal();
    if (--j.depth > 0 || j.restoring)
        return;
    LsiState& reports = lsi();
    // A command that ends by an exception (its memory ran out) is refused too: its report follows.
    const bool refused = j.refused || reports.error_seen || std::uncaught_exceptions() > j.exceptions;
    reports.error_seen = reports.error_seen || j.error_seen;
    if (!j.recording) {
        reset(j);
        return;
    }
    // A refused command's out-file blocks tell that nothing of it was taken, what it echoed stays
    // beneath them (where a check stopped); a command that wrote no block says so in one of its own.
    const bool told = refused && tell_refusal_in_blocks();
    KAV_LSI_RELEASE_OUT(true);
    if (refused) {
        try {
            roll_back();
        } catch (...) {  // no memory left to put everything back: what was put back stays
        }
        if (j.refusal_out && !told)
            for (const std::string& line : *j.refusal_out)
                KAV_LSI_WRITE_OUT(line);
        for (const std::string& line : j.refusal_tail)
            KAV_LSI_WRITE_OUT(line);
    }
    reset(j);
}

}  // namespace zoral
