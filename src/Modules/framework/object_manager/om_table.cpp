// om_table.cpp — the object table: object numbers, names, classes, the ghost/pending/defined states,
// completeness, time stamps and saved marks; and the class ancestry of objects by levels.
#include <algorithm>
#include <cctype>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/object_input.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/om_internal.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/token_form.h"
#include "util/file_units.h"

namespace zoral {

using namespace om;

namespace om {

State& state()
{
    static State s;
    return s;
}

// Slots run from 1 to top. An instance of 0 marks an empty slot, -1 a ghost, -2 a pending object
// and a positive value a defined one. Null comes back for an empty slot as well as for a number
// out of range. Keep the number, not the pointer, across OM_NEW, which may resize the table.
const ObjectRecord* object(int number)
{
    const State& s = state();
    if (number < 1 || number > s.top)
        return nullptr;
    const ObjectRecord& r = s.objects[static_cast<std::size_t>(number)];
    return r.instance == 0 ? nullptr : &r;
}

bool equal_nocase(std::string_view a, std::string_view b)
{
    return to_lower(trim(a, " \t")) == to_lower(trim(b, " \t"));
}

// The first character must be a letter, so a1_x.2 passes the character test and 1a does not. The
// casts are needed because the character functions are undefined for negative char values.
bool legal_name(std::string_view text)
{
    const std::string t = trim(text, " \t");
    if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    // A keyword ("table", "ref", ...) is no name: object text would read it back as the keyword;
    // nor is one past the limit, which object text would not read back as a name at all.
    return std::all_of(t.begin(), t.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }) &&
           name_token(t).writable;
}

namespace {

// The length is measured without outer blanks, and a name of exactly kNameLength characters is
// still accepted.
std::optional<std::string> name_length_refusal(std::string_view name)
{
    const std::string t = trim(name, " \t");
    if (t.size() <= static_cast<std::size_t>(kNameLength))
        return std::nullopt;
    return long_name_refusal(t.size());
}

}  // namespace

// Three results: nothing means accepted, an empty string means refused with no further line, and a
// text means refused with that reason. The length is tested first, because legal_name would refuse
// a long name too and the reason would be lost.
std::optional<std::string> object_name_refusal(std::string_view name)
{
    if (std::optional<std::string> length = name_length_refusal(name))
        return length;
    const std::string t = trim(name, " \t");
    if (to_lower(t) == "all")
        return std::string("In a reference, all stands for every object of a class");
    // The rule create holds a name to, told as create tells it: "Illegal object name: " and the
    // name, no further line. (A blank name is no name at all: the callers tell it in their words.)
    if (!t.empty() && !legal_name(t))
        return std::string();
    return std::nullopt;
}

// Unlike object names, function names are not held to the character rules here: only the length
// and the one reserved name are tested, the latter without regard to case.
std::optional<std::string> function_name_refusal(std::string_view name)
{
    if (std::optional<std::string> length = name_length_refusal(name))
        return length;
    if (to_lower(trim(name, " \t")) == to_lower(std::string(kUnnamedCommandInstance)))
        return std::string("The name is kept for the arguments of a command that names none");
    return std::nullopt;
}

std::string shown_name(std::string_view name)
{
    const std::string t = trim(name, " \t");
    return t.size() <= static_cast<std::size_t>(kNameLength) ? t : t.substr(0, kNameLength) + "...";
}

// Runs of blanks and tabs separate words, so no empty word is ever returned: " a \t b " gives a
// and b, and a blank text gives an empty list.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// The result is a view into text and lives no longer than it. end receives the position just past
// the word, where a caller can go on reading; for a blank text the word is empty and end is the
// text's length.
std::string_view first_word_in(std::string_view text, std::size_t* end)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
        ++i;
    if (end)
        *end = i;
    return text.substr(start, i - start);
}

std::string first_word(std::string_view text, std::size_t* end) { return std::string(first_word_in(text, end)); }

// Also a view into the caller's text. After the first test there is at least one other character,
// so the search from the end cannot fail.
std::string_view blank_trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Left-aligned in exactly width characters: 42 in width 4 gives "42" and two blanks. A number that
// does not fit is shown as dashes, so 12345 in width 3 gives "---" and not a misleading part of
// the number.
std::string int_field(long long value, int width)
{
    std::string t = std::to_string(value);
    if (static_cast<int>(t.size()) > width)
        return std::string(static_cast<std::size_t>(width), '-');
    t.resize(static_cast<std::size_t>(width), ' ');
    return t;
}

// The status returned is that of the second call. For an object both calls derive it alike: 0 for
// defined, -1 for a ghost or pending object, 1 for none.
int name_and_class(char kind, int number, std::string& name, std::string& cls)
{
    int st = 0;
    if (kind == 'O') {
        OM_GET_NAME(number, name, st);
        OM_GET_CLASS(number, cls, st);
    } else {
        OMFNCI_GET_NAME(number, name, st);
        OMFNCI_GET_FUNCTION(number, cls, st);
    }
    return st;
}

// The order of the arguments matters: cls must be usable where required is asked for, not the
// reverse. Equal names fit before the class tree is asked, so a class the tree does not know still
// fits itself.
bool class_fits(std::string_view required, std::string_view cls)
{
    if (trim(required, " \t") == trim(cls, " \t"))
        return true;
    bool result = false;
    IDL_CLASS_COMPATIBLE(trim(required, " \t"), trim(cls, " \t"), result);
    return result;
}

// Takes the absolute value because a negative index names the same member; the sign only tells the
// reference calls to add. member_type_kind does likewise.
std::string member_type_name(int index)
{
    std::string name;
    IDL_TYPE_NAME_OF(std::abs(index), name);
    return to_lower(trim(name, " \t"));
}

int member_type_kind(int index)
{
    int kind = 0;
    IDL_TYPE_KIND_OF(std::abs(index), kind);
    return kind;
}

// The look-up also leaves the class as the current one of the class tree, and OM_NEW relies on
// that when it asks IDL_IS_METACLASS directly afterwards. A non-empty resolved name is the class's
// new name, which the caller should use in place of the old.
bool class_known(std::string_view cls, std::string* resolved)
{
    bool found = false;
    std::string res;
    IDL_FIND_CLASS(to_lower(trim(cls, " \t")), found, res);
    if (resolved)
        *resolved = trim(res, " \t");
    return found;
}

// The class of the object the function works on, in lower case. found and current are optional;
// current receives the function's resolved name.
std::string function_class(std::string_view function, bool* found, std::string* current)
{
    bool f = false;
    std::string cls, res;
    IDL_FIND_FUNCTION(to_lower(trim(function, " \t")), cls, f, res);
    if (found)
        *found = f;
    if (current)
        *current = trim(res, " \t");
    return to_lower(trim(cls, " \t"));
}

}  // namespace om

// ---- table ----------------------------------------------------------------------------------

namespace {

// Drops the slot's name from the name index (only if the index holds this slot under it).
void forget_name(int number)
{
    State& s = state();
    const auto it = s.by_name.find(to_lower(s.objects[static_cast<std::size_t>(number)].name));
    if (it != s.by_name.end() && it->second == number)
        s.by_name.erase(it);
}

}  // namespace

// The clock is not set back, so stamps given after a restart of the table are still later than
// those given before it.
void OM_INIT()
{
    State& s = state();
    s.top = 0;
    s.defined = 0;
    for (ObjectRecord& r : s.objects)
        r = ObjectRecord{};
    s.by_name.clear();
    s.extra_lines.clear();
}

int OM_COUNT() { return state().top; }
int OM_DEFINED_COUNT() { return state().defined; }
int OM_GET_CLOCK() { return state().clock; }

// Status 0 means defined, -1 ghost or pending, 1 not found. A blank name also gives status 0, but
// with number 0, so a caller that may pass one must test for it first. Names are cut to
// kNameLength and compared without regard to case.
void OM_FIND(std::string_view name, int& number, int& status)
{
    const std::string key = to_lower(trim(name.substr(0, std::min<std::size_t>(name.size(), kNameLength)), " \t"));
    number = 0;
    status = 0;
    if (key.empty())
        return;
    State& s = state();
    if (const auto it = s.by_name.find(key); it != s.by_name.end()) {
        const ObjectRecord& r = s.objects[static_cast<std::size_t>(it->second)];
        if (r.instance != 0) {
            number = it->second;
            status = r.instance > 0 ? 0 : -1;
            return;
        }
    }
    status = 1;
}

namespace {

// Links a new object to the owners whose "all" reference covers its class. The references are
// added, not set, so earlier members of the collection stay, and they are marked so that OM_DEL
// can take them away with the object. An owner is not linked to itself.
void offer_to_class_references(int number)
{
    State& s = state();
    const std::string name = s.objects[static_cast<std::size_t>(number)].name;
    const std::string cls = s.objects[static_cast<std::size_t>(number)].class_name;
    const RefList nodes = s.class_refs;  // the additions below may not disturb the walk
    for (const RefNode& n : nodes) {
        if (!class_fits(n.class_text, cls))
            continue;
        bool ok = false;
        int st = 0;
        if (n.kind == 'O') {
            if (n.number != number)
                GEN_REFERENCE(n.number, n.index, name, ok, st, 1);
        } else {
            OMFNCI_REFERENCE(n.number, n.index, name, ok, st, 1);
        }
    }
}

}  // namespace

// Makes an object or changes the state of one already known by name: an empty slot can become a
// ghost, pending or defined; a ghost pending or defined; a pending object defined. The number
// stays the same through these changes, so references made to the ghost hold for the object. On
// success number is the slot and status 0.
void OM_NEW(std::string_view name_in, std::string_view class_in, int instance, int& number, int& status)
{
    constexpr std::string_view routine = "OM_NEW";
    State& s = state();
    // A refused command being put back: the class module makes again an object the command
    // deleted, whose entry the table holds again; it takes that entry with the index it gives now.
    if (const int again = reentry_slot('O'); again > 0 && instance > 0) {
        s.objects[static_cast<std::size_t>(again)].instance = instance;
        number = again;
        status = 0;
        return;
    }
    // Every object gets its name here, a ghost that a reference or a class's look-up makes too:
    // a name that create would refuse could never be made into the object it stands for.
    if (const std::optional<std::string> refusal = object_name_refusal(name_in)) {
        number = 0;
        status = 1;
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name", shown_name(name_in), *refusal);
    }
    const std::string name = trim(name_in.substr(0, std::min<std::size_t>(name_in.size(), kNameLength)), " \t");
    OM_FIND(name, number, status);
    // Status 0 means a defined object has the name, and that is refused. Status -1 is allowed
    // through: number is then the slot of the ghost or pending object that is to be taken over.
    if (status == 0) {
        number = 0;
        status = 1;
        KAV_LSI_ADD_LINE("- object already exists!");
        KAV_LSI_MESSAGE(routine, "FATAL", "Illegal new object name >" + name + "<");
        return;
    }
    status = 0;
    std::string cls = to_lower(trim(class_in, " \t"));
    std::string resolved;
    // A class the tree does not know is not refused here; it skips the renaming and the meta class
    // test and is stored as given. OM_GET_NO_CREATE depends on this for its placeholder class.
    if (class_known(cls, &resolved)) {
        if (!resolved.empty()) {
            KAV_LSI_MESSAGE(routine, "INFORMATION", "New name of class " + cls + " is " + resolved);
            int st = 0;
            PARSER_REPLACE_ITEM(resolved, st);
            cls = to_lower(resolved);
            if (st != 0)
                status = 1;
        }
        // A ghost may have a meta class, because a reference may require one and the ghost can be
        // narrowed later. An object that is really created may not.
        if (instance != -1 && IDL_IS_METACLASS()) {
            number = 0;
            status = 1;
            std::string line = "Object " + name;
            // With more than 63 characters in the name the line is at least 71 long, as "Object "
            // adds 7, so positions 61 and 62 exist.
            if (name.size() > 63) {
                line.resize(std::min<std::size_t>(line.size(), 80));
                line[61] = '.';
                line[62] = '.';
            }
            KAV_LSI_MESSAGE_PART(routine, "FATAL", line.substr(0, 80), "start");
            KAV_LSI_MESSAGE_PART(" ", " ", "Can't create object - selected class is meta class!", "flush");
            return;
        }
    }
    // No slot belongs to the name yet, so one is taken behind the last. Gaps below top are not
    // filled, which keeps numbers in order of creation. Slot 0 is never used, so growth doubles
    // the usable part: a size of 101 becomes 201, or 100 slots become 200.
    if (number == 0) {
        if (s.top + 1 >= static_cast<int>(s.objects.size()))
            s.objects.resize((s.objects.size() - 1) * 2 + 1);
        note_object(s.top + 1);
        number = ++s.top;
    }
    if (status == 1)
        return;
    note_object(number);
    // The reference is taken only now because the resize above may move the records.
    ObjectRecord& r = s.objects[static_cast<std::size_t>(number)];
    switch (r.instance) {
    case 0:
        r.name = name;
        // Without this entry OM_FIND would not see the object, and the next reference to the name
        // would make a second slot.
        s.by_name[to_lower(name)] = number;
        r.class_name = cls;
        r.complete = false;
        r.instance = instance;
        r.time = r.check_time = ++s.clock;
        if (instance >= 1)
            ++s.defined;
        // A ghost is not offered to "all" references: they collect pending and defined objects
        // only. It is offered when it becomes one of these.
        if (instance == -1)
            return;
        offer_to_class_references(number);
        offer_to_kept_references(number);
        return;
    case -1:
        // The ghost's class is the narrowest its referrers asked for. A ghost required as a child
        // class cannot be created as its parent, but one required as the parent can be created as
        // the child and then takes that class.
        if (!class_fits(r.class_name, cls)) {
            status = 1;
            KAV_LSI_MESSAGE_PART(routine, "FATAL", r.name + " referenced as " + r.class_name, "start");
            KAV_LSI_MESSAGE_PART(" ", " ", " can't be created as " + cls, "flush");
            return;
        }
        if (instance == -1)
            return;  // another reference to the same ghost
        r.class_name = cls;
        r.instance = instance;
        r.time = r.check_time = ++s.clock;
        if (instance >= 1)
            ++s.defined;
        offer_to_class_references(number);
        offer_to_kept_references(number);
        return;
    // A pending object was offered to the class references when it became pending, so becoming
    // defined needs only the kept references, which accept nothing but defined objects. It keeps
    // the class it was announced with.
    case -2:
        if (instance == -1) {
            // A mere reference leaves the pending object as it is, but its class must fit the one
            // asked for.
            if (r.class_name != cls && !class_fits(cls, r.class_name)) {
                fail(status, routine, "Illegal pending update (internal error)");
            }
            return;
        }
        // Announcing the same name a second time means that the file holds it twice.
        if (instance == -2) {
            return fail(status, routine, "Duplicate object name(s) in file! (e.g. " + r.name + ")");
        }
        r.instance = instance;
        r.time = r.check_time = ++s.clock;
        if (instance >= 1)
            ++s.defined;
        offer_to_kept_references(number);
        return;
    default:
        status = 1;
    }
}

// Returns the number for a name in whatever state it is, making a ghost of class "unknown" if
// there is none. Ghosts and pending objects therefore give status 0 here, unlike in OM_FIND.
void OM_GET_NO_CREATE(std::string_view name, int& number, int& status)
{
    OM_FIND(name, number, status);
    if (status != 1) {
        status = 0;
        return;
    }
    OM_NEW(name, "unknown", -1, number, status);
    if (status != 0 && !object_name_refusal(name)) {  // a refused name is the input's fault, told by OM_NEW
        lsi().internal_error_pending = true;
        KAV_LSI_MESSAGE("OM_GET_NO_CREATE", "FATAL", "No create");
    }
}

// Empties the slot without touching references, so the caller must have unlinked both ends before.
// The name leaves the index first, because the reset below wipes the name that serves as the key.
void OM_CLEAR_SLOT(int number)
{
    State& s = state();
    if (number < 1 || number > s.top)
        return;
    note_object(number);
    forget_name(number);
    s.objects[static_cast<std::size_t>(number)] = ObjectRecord{};
    // Empty slots at the end are given back so that their numbers can be used again. With slot 4
    // already empty, clearing slot 5 moves top to 3. Gaps further down stay, since moving objects
    // would break the numbers held in references.
    while (s.top > 0 && s.objects[static_cast<std::size_t>(s.top)].instance == 0)
        --s.top;
}

// Unlinks what the object refers to, then the collected and kept references to it. If named
// references remain, the object turns into a ghost under the same number and name, so those
// referrers keep a target that can be created again; otherwise the slot is emptied.
void OM_DEL(int number, int& status)
{
    constexpr std::string_view routine = "OM_DEL";
    State& s = state();
    status = 0;
    ObjectRecord* r = edit_object(number);
    if (!r)
        return fail(status, routine, "Object does not exists - internal error");
    if (r->instance == -1) {
        if (!r->referrers.empty())
            return fail(status, routine, "Ghost is referenced - not deleted");
        OM_CLEAR_SLOT(number);
        return;
    }
    const bool was_defined = r->instance > 0;
    // Its own references, both ends.
    while (!r->references.empty()) {
        // A copy, because the node is erased on the next line while its number and index are still
        // needed. The record is fetched again at the end of each pass, as dropping a ghost changes
        // the table.
        const RefNode n = r->references.front();
        r->references.remove(key_of(n));
        if (object(n.number)) {
            referrer_remove(n.number, number, 'O', n.index);
            ghost_after_drop(n.number);
        }
        r = edit_object(number);
    }
    // Without this, OM_NEW would go on offering new objects to an owner that no longer exists.
    drop_class_references(number, 'O');
    r->data.clear();
    // References collected by an "all" reference go with the object instead of leaving a ghost.
    const RefList referrers = r->referrers;
    // Walks a copy because the loop takes nodes out of the real list. The object still has its old
    // state here, so ghost_after_drop, reached through OMFNCI_REMOVE_REFERENCE, does not empty the
    // slot in the middle of the loop.
    for (const RefNode& n : referrers) {
        if (!n.mark && n.index != kKeptIndex)  // a kept attribute's reference goes too
            continue;
        if (n.kind == 'O') {
            if (ObjectRecord* o = edit_object(n.number))
                reflist_remove(o->references, number, 'O', n.index);
            reflist_remove(edit_object(number)->referrers, n.number, 'O', n.index);
        } else {
            OMFNCI_REMOVE_REFERENCE(n.number, number, n.index);
        }
    }
    r = edit_object(number);
    if (r && r->referrers.empty()) {
        OM_CLEAR_SLOT(number);
    } else if (r) {
        r->instance = -1;
        r->complete = false;
        // The class goes back to what the remaining referrers require. An object of a child class
        // that is referred to only as its parent leaves a ghost of the parent class, and another
        // child of that parent may then take its place.
        recompute_ghost_class(number);
    }
    if (was_defined && s.defined > 0)
        --s.defined;
}

// Ghosts and pending objects have a name too, so it is filled in for them along with status -1.
// With status 1 the output is left as it was; OM_GET_CLASS works the same way.
void OM_GET_NAME(int number, std::string& name, int& status)
{
    const ObjectRecord* r = object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r)
        name = fixed_text(r->name, kNameLength);
}

void OM_SET_NAME(int number, std::string_view name, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r) {
        // The old entry must go before the name changes, or the old name would still lead to this
        // object. Afterwards kept references waiting for the new name are linked.
        forget_name(number);
        r->name = trim(name, " \t");
        state().by_name[to_lower(r->name)] = number;
        offer_to_kept_references(number);
    }
}

void OM_GET_CLASS(int number, std::string& class_name, int& status)
{
    const ObjectRecord* r = object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r)
        class_name = fixed_text(r->class_name, kNameLength);
}

void OM_SET_CLASS(int number, std::string_view class_name, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r)
        r->class_name = to_lower(trim(class_name, " \t"));
}

// Gives the instance of defined objects only and remembers the number of one that failed in
// last_missing. OM_GET_INSTANCE_RAW also hands out the negative values of ghosts and pending
// objects.
void OM_GET_INSTANCE(int number, int& instance, int& status)
{
    const ObjectRecord* r = object(number);
    status = r && r->instance > 0 ? 0 : 1;
    if (status == 0)
        instance = r->instance;
    else
        state().last_missing = number;
}

void OM_GET_INSTANCE_RAW(int number, int& instance, int& status)
{
    const ObjectRecord* r = object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r)
        instance = r->instance;
}

void OM_SET_COMPLETE(int number, bool complete, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = r && r->instance > 0 ? 0 : 1;
    if (status == 0)
        r->complete = complete;
}

void OM_GET_COMPLETE(int number, bool& complete, int& status)
{
    const ObjectRecord* r = object(number);
    status = r && r->instance > 0 ? 0 : 1;
    complete = status == 0 && r->complete;
}

// The check level can be set for ghosts and pending objects too, whereas completeness needs a
// defined object. OM_GET_STATE reads this same field but tells the undefined ones apart by status
// -1.
void OM_SET_CHECK_LEVEL(int number, int level, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = r ? 0 : 1;
    if (r)
        r->check_level = level;
}

void OM_GET_CHECK_LEVEL(int number, int& level, int& status)
{
    const ObjectRecord* r = object(number);
    status = r ? 0 : 1;
    if (r)
        level = r->check_level;
}

void OM_GET_STATE(int number, int& state_out, int& status)
{
    const ObjectRecord* r = object(number);
    status = !r ? 1 : r->instance > 0 ? 0 : -1;
    if (r)
        state_out = r->check_level;
}

// The clock is advanced before it is stored, so each stamp is later than all earlier ones. This is
// what lets OM_CHECK_CHANGE see the change in the object and in everything that depends on it.
void OM_STAMP_TIME(int number, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = r && r->instance > 0 ? 0 : 1;
    if (status == 0)
        r->time = ++state().clock;
}

void OM_SET_SAVED(int number, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = r && r->instance > 0 ? 0 : 1;
    if (status == 0)
        r->saved = true;
}

void OM_CLEAR_SAVED(int number, int& status)
{
    ObjectRecord* r = edit_object(number);
    status = r && r->instance > 0 ? 0 : 1;
    if (status == 0)
        r->saved = false;
}

bool OM_GET_SAVED(int number)
{
    const ObjectRecord* r = object(number);
    return r && r->instance > 0 && r->saved;
}

// Only the range is tested: an empty slot below top has a valid number, yet OM_EXISTS says false
// for it.
bool OM_VALID_NUMBER(int number) { return number >= 1 && number <= state().top; }
bool OM_EXISTS(int number) { return object(number) != nullptr; }
bool OM_IS_DEFINED(int number) { return object(number) && object(number)->instance > 0; }
bool OM_IS_PENDING(int number) { return object(number) && object(number)->instance == -2; }
bool OM_IS_GHOST(int number) { return object(number) && object(number)->instance == -1; }

void OM_SET_WRITE_UNIT(int unit) { state().write_unit = unit; }
// A unit that is no longer connected is reported as 0, although the stored number stays.
int OM_GET_WRITE_UNIT() { return unit_connected(state().write_unit) ? state().write_unit : 0; }

namespace {

// Collects defined objects in ascending order of number. With tree set, objects of fitting
// subclasses count as well; otherwise the class name must be equal.
void objects_of(std::string_view class_name, bool tree, std::vector<int>& numbers, int& count, int& status)
{
    status = 0;
    const std::string cls = to_lower(trim(class_name, " \t"));
    std::vector<int> found;
    for (int i = 1; i <= state().top; ++i) {
        const ObjectRecord* r = object(i);
        if (r && r->instance > 0 && (tree ? class_fits(cls, r->class_name) : r->class_name == cls))
            found.push_back(i);
    }
    count = static_cast<int>(found.size());
    if (count == 0)
        return;
    // The caller's vector is enlarged when too short but never shrunk. With 5 entries and 2
    // objects found, the first two are overwritten and the rest keep old values, so only the first
    // count entries may be read. With none found it is not touched.
    if (static_cast<int>(numbers.size()) < count)
        numbers.assign(static_cast<std::size_t>(count), 0);
    std::copy(found.begin(), found.end(), numbers.begin());
}

}  // namespace

void OM_OBJECTS_OF_CLASS(std::string_view class_name, std::vector<int>& numbers, int& count, int& status)
{
    objects_of(class_name, false, numbers, count, status);
}

void OM_OBJECTS_OF_CLASS_TREE(std::string_view class_name, std::vector<int>& numbers, int& count, int& status)
{
    objects_of(class_name, true, numbers, count, status);
}

// ---- ancestry ---------------------------------------------------------------------------------

namespace {

// The chain from the class up to its family root; the file's "root" node is not a class level.
std::vector<std::string> ancestry(std::string_view class_name, bool& found)
{
    std::vector<std::string> chain;
    bool f = false;
    std::string resolved;
    IDL_FIND_CLASS(to_lower(trim(class_name, " \t")), f, resolved);
    found = f;
    if (!f)
        return chain;
    // Starts from the node that the look-up above made current, so no other class look-up may come
    // between. The guard ends the climb after kMaxNodes steps even if the parent links form a
    // ring.
    int node = idl_current();
    for (int guard = 0; node != 0 && guard < kMaxNodes; ++guard) {
        const CLASS_NODE* n = idl_node(node);
        // "root" ends the climb only when something has been collected, so asking for the class
        // root itself still gives one level.
        if (!n || (n->name == "root" && !chain.empty()))
            break;
        chain.push_back(n->name);
        node = n->parent;
    }
    // The climb collects from the class upwards; levels are counted from the top. For c below b
    // below a, the chain c, b, a becomes a, b, c, and level 1 is a.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

void CLASS_LEVELS(std::string_view class_name, int& levels, int& status)
{
    bool found = false;
    levels = static_cast<int>(ancestry(class_name, found).size());
    status = found ? 0 : 1;
}

void CLASS_LEVEL_NAME(std::string_view class_name, int level, std::string& name, int& status)
{
    // Set before the look-up so that an unknown class or a level out of range leaves a blank name
    // and not the caller's old value.
    name = fixed_text("", kNameLength);
    bool found = false;
    const std::vector<std::string> chain = ancestry(class_name, found);
    status = found && level >= 1 && level <= static_cast<int>(chain.size()) ? 0 : 1;
    if (status == 0)
        name = fixed_text(chain[static_cast<std::size_t>(level) - 1], kNameLength);
}

// Works for ghosts and pending objects too, using the class they have at present.
// OM_GET_CLASS_PATH below accepts defined objects only.
void OM_GET_LEVELS(int number, int& levels, int& status)
{
    const ObjectRecord* r = object(number);
    if (!r) {
        status = 1;
        return;
    }
    CLASS_LEVELS(r->class_name, levels, status);
}

void OM_LEVEL_NAME(int number, int level, std::string& name, int& status)
{
    const ObjectRecord* r = object(number);
    if (!r) {
        status = 1;
        return;
    }
    CLASS_LEVEL_NAME(r->class_name, level, name, status);
}

void OM_GET_CLASS_PATH(int number, std::vector<std::string>& path, int& status)
{
    path.clear();
    const ObjectRecord* r = object(number);
    if (!r || r->instance <= 0) {
        status = 1;
        return;
    }
    bool found = false;
    path = ancestry(r->class_name, found);
    status = found ? 0 : 1;
    if (!found)
        path.clear();
}

void om::kept_object_set(int number, std::string_view name, std::string_view class_name, int& status)
{
    ATTRIBUTE_TREE* tree = nullptr;
    OM_GET_OBJECT_DATA(number, tree, status);
    if (status != 0 || !tree)
        return;
    // The list must be taken before the class is told to set, because it is the measure for what
    // the set added. If x was kept before and x and y are kept afterwards, y is refused with
    // status 1, while x was known from the file and passes. The first new attribute ends the test.
    const std::vector<std::string> kept = OBJECT_KEPT_ATTRIBUTES(*tree);
    parser_to_header(to_lower(trim(name, " \t")));
    OM_CLASS_MESSAGE(number, name, class_name, "set", 'O', status);
    if (status != 0)
        return;
    // What the set gave beside the attributes kept from the file has no class to take it.
    for (const std::string& attribute : OBJECT_KEPT_ATTRIBUTES(*tree))
        if (std::find(kept.begin(), kept.end(), attribute) == kept.end()) {
            KAV_LSI_MESSAGE_PART("OSCHECK_ERROR", "FATAL", " ", "append");
            KAV_LSI_MESSAGE_PART("", "", "Attribute >" + attribute + "< is not defined for this class!", "append");
            KAV_LSI_MESSAGE_PART("", "", "In object  : " + trim(name, " \t"), "append");
            KAV_LSI_MESSAGE_PART("", "", "Of class   : " + trim(class_name, " \t"), "flush");
            status = 1;
            return;
        }
}

}  // namespace zoral
