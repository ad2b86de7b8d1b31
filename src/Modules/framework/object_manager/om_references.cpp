// om_references.cpp — references between objects and from function instances to objects: both ends
// recorded, ghosts for names not defined yet (narrowed as more specific references arrive),
// "all" references that follow every object of a class, and the closure walks over the graph.
#include <algorithm>
#include <functional>
#include <set>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace om {

// Short lists are searched node by node; from kIndexedFrom nodes on, the first search builds an
// index from key to iterator. Once built, the index is kept up by add, insert_before and remove,
// even if the list shrinks below the limit again. It holds iterators, so inserting or erasing one
// node must leave the iterators of the others valid.
RefList::const_iterator RefList::locate(const RefKey& key) const
{
    if (nodes_.size() < kIndexedFrom) {
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
            if (key_of(*it) == key)
                return it;
        return nodes_.end();
    }
    if (!indexed_) {
        index_.clear();
        index_.reserve(nodes_.size());
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
            index_.emplace(key_of(*it), it);
        indexed_ = true;
    }
    const auto found = index_.find(key);
    return found == index_.end() ? nodes_.end() : found->second;
}

const RefNode* RefList::find(const RefKey& key) const
{
    const const_iterator it = locate(key);
    return it == nodes_.end() ? nullptr : &*it;
}

// A node is identified by number, kind and index alone. If that key is already present, the old
// node stays with its own class text and mark, and false comes back. A new node goes to the front,
// so walks meet the newest reference first.
bool RefList::add(RefNode node)
{
    // The key is taken before the node is moved away, because it is needed again for the index.
    const RefKey key = key_of(node);
    if (locate(key) != nodes_.end())
        return false;
    const const_iterator made = nodes_.insert(nodes_.cbegin(), std::move(node));
    if (indexed_)
        index_.emplace(key, made);
    return true;
}

// Counterpart of remove: given the node and the following key that remove returned, it puts the
// node back at its old place. With no key, or with a key that is no longer in the list, the node
// goes to the end.
bool RefList::insert_before(const std::optional<RefKey>& before, RefNode node)
{
    const RefKey key = key_of(node);
    if (locate(key) != nodes_.end())
        return false;
    const const_iterator at = before ? locate(*before) : nodes_.cend();
    const const_iterator made = nodes_.insert(at, std::move(node));
    if (indexed_)
        index_.emplace(key, made);
    return true;
}

std::optional<std::pair<RefNode, std::optional<RefKey>>> RefList::remove(const RefKey& key)
{
    const const_iterator it = locate(key);
    if (it == nodes_.end())
        return std::nullopt;
    // The successor's key is recorded rather than its iterator, so the position can still be found
    // after other changes to the list. It is empty when the last node is removed.
    const const_iterator next = std::next(it);
    std::pair<RefNode, std::optional<RefKey>> gone{*it,
                                                   next == nodes_.end() ? std::nullopt : std::optional(key_of(*next))};
    if (indexed_)
        index_.erase(key);
    nodes_.erase(it);
    return gone;
}

int reflist_add(RefList& list, int number, std::string_view class_text, char kind, int index, bool mark)
{
    return list.add(RefNode{number, trim(class_text, " \t"), kind, index, mark}) ? 0 : 1;
}

int reflist_remove(RefList& list, int number, char kind, int index)
{
    return list.remove({number, kind, index}) ? 0 : 1;
}

// Finds the first node with this kind and index, whatever object it points to. The clearing loops
// call it again after each removal until it returns null.
const RefNode* reflist_find_index(const RefList& list, char kind, int index)
{
    for (const RefNode& n : list)
        if (n.kind == kind && n.index == index)
            return &n;
    return nullptr;
}

// The two ends of a reference hold different class texts: the ghost's referrers keep the class
// each one required, while the referrers' own nodes keep the ghost's present class. The class can
// therefore be worked out again from the required ones when a referrer leaves. If one referrer
// wants a parent class and another its child, the result is the child; once the second is gone, it
// is the parent again.
void recompute_ghost_class(int number)
{
    const ObjectRecord* r = object(number);
    if (!r || r->referrers.empty())
        return;
    std::string cls = r->referrers.front().class_text;
    // Each step moves only to a class that fits the one held so far, so the result gets more
    // specific and never wider. A class from another branch is passed over.
    for (const RefNode& n : r->referrers)
        if (class_fits(cls, n.class_text))
            cls = n.class_text;
    if (cls != r->class_name) {
        // Keep the referrers' nodes in step with the ghost's class.
        const RefList referrers = r->referrers;
        for (const RefNode& n : referrers) {
            RefList* list = nullptr;
            if (n.kind == 'O') {
                if (ObjectRecord* o = edit_object(n.number))
                    list = &o->references;
            } else if (FnciRecord* f = edit_fnci(n.number)) {
                list = &f->references;
            }
            if (list)
                for (RefNode& m : *list)
                    if (m.number == number && m.index == n.index)
                        m.class_text = cls;
        }
        edit_object(number)->class_name = cls;
    }
}

// Called after a referrer has been unlinked. Only a ghost is affected: it exists for its referrers
// alone, so the last one takes the slot with it, while pending and defined objects stay.
void ghost_after_drop(int number)
{
    const ObjectRecord* r = object(number);
    if (!r || r->instance != -1)
        return;
    if (r->referrers.empty())
        OM_CLEAR_SLOT(number);
    else
        recompute_ghost_class(number);
}

// Without an index, all class references of the owner go, as needed when the owner itself is
// deleted. The kind must match too, because objects and function instances are numbered separately
// and may share a number.
void drop_class_references(int owner, char kind, std::optional<int> index)
{
    note_class_refs();
    state().class_refs.remove_if(
        [&](const RefNode& n) { return n.number == owner && n.kind == kind && (!index || n.index == *index); });
}

void add_referrer(int object_number, int referrer, std::string_view required, char kind, int index, bool mark)
{
    referrer_add(object_number, referrer, required, kind, index, mark);
}

void drop_function_reference(int function_number, int object_number, int index)
{
    // The function's end goes first, then the object's, and only then is the ghost looked at,
    // since ghost_after_drop decides by the referrers that are left.
    if (FnciRecord* f = edit_fnci(function_number))
        reflist_remove(f->references, object_number, 'O', index);
    if (object(object_number)) {
        referrer_remove(object_number, function_number, 'F', index);
        ghost_after_drop(object_number);
    }
}

// Narrows a ghost's (or pending object's) class to a more specific required class and keeps every
// referrer's node in step.
void narrow_ghost(int number, std::string_view required)
{
    ObjectRecord* r = edit_object(number);
    // A defined object keeps its class. For the others the required class must fit the present
    // one, so the class can only become narrower; a wider or unrelated requirement changes
    // nothing.
    if (!r || r->instance > 0 || r->class_name == required || !class_fits(r->class_name, required))
        return;
    // The old class is kept because only nodes that still show it are rewritten below.
    const std::string old_class = r->class_name;
    r->class_name = std::string(required);
    const RefList referrers = r->referrers;
    for (const RefNode& n : referrers) {
        RefList* list = nullptr;
        if (n.kind == 'O') {
            if (ObjectRecord* o = edit_object(n.number))
                list = &o->references;
        } else if (FnciRecord* f = edit_fnci(n.number)) {
            list = &f->references;
        }
        if (list)
            for (RefNode& m : *list)
                if (m.number == number && m.index == n.index && m.class_text == old_class)
                    m.class_text = std::string(required);
    }
}

// Resolves an "all" reference in two parts: it links each fitting object present now, then records
// the class reference through which OM_NEW links later ones. Ghosts are left out, pending objects
// are taken, and an object owner never refers to itself.
void set_class_reference(int owner, int index, char kind)
{
    // The sign of an index only chooses between replacing and adding; nodes are stored under its
    // absolute value, so clearing uses that too.
    if (kind == 'O')
        OM_CLEAR_REFERENCE(owner, std::abs(index));
    else
        OMFNCI_DROP_REFERENCES(owner, std::abs(index));
    const std::string required = member_type_name(index);
    int added = 0;
    for (int i = 1; i <= state().top; ++i) {
        if (kind == 'O' && i == owner)
            continue;
        const ObjectRecord* r = object(i);
        if (!r || r->instance == -1 || !class_fits(required, r->class_name))
            continue;
        bool ok = false;
        int st = 0;
        const std::string name = r->name;
        if (kind == 'O') {
            const int use = added > 0 || index < 0 ? index : std::abs(index);
            // The first collected object replaces, every further one adds.
            if (added == 0 && index > 0)
                OM_SET_REFERENCE(owner, use, name, ok, st);  // "all" never reaches here: name is real
            else
                GEN_REFERENCE(owner, use, name, ok, st, 1);
            // Mark the first one too: it came from the "all" reference.
            if (ObjectRecord* o = edit_object(owner))
                for (RefNode& n : o->references)
                    if (n.number == i && n.index == std::abs(index))
                        n.mark = true;
            if (ObjectRecord* t = edit_object(i))
                for (RefNode& n : t->referrers)
                    if (n.number == owner && n.kind == 'O' && n.index == std::abs(index))
                        n.mark = true;
        } else {
            OMFNCI_REFERENCE(owner, std::abs(index), name, ok, st, 1);
        }
        ++added;
    }
    // This has to come last. OM_SET_REFERENCE above clears the index before it links the first
    // object, and that clearing also drops the owner's class reference; recorded earlier, it would
    // be lost and later objects would not be linked.
    note_class_refs();
    reflist_add(state().class_refs, owner, required, kind, std::abs(index), false);
}

namespace {

// Links both ends under kKeptIndex. Both objects must exist, as neither pointer is tested. The
// referrer side carries no required class, because a kept attribute only names an object and asks
// for no class.
void link_kept(int owner, int target)
{
    reflist_add(edit_object(owner)->references, target, object(target)->class_name, 'O', kKeptIndex);
    referrer_add(target, owner, "", 'O', kKeptIndex, false);
}

}  // namespace

// Completes kept references whose name had no defined object when they were set. OM_NEW calls it
// when an object becomes defined, and OM_SET_NAME when one is renamed.
void offer_to_kept_references(int number)
{
    if (!object(number) || object(number)->instance <= 0)
        return;
    const std::string key = to_lower(object(number)->name);
    for (const int i : state().kept_owners) {
        // kept_owners is only a list of candidates: a number stays in it after its object is
        // deleted or its names are emptied. The record's own state and kept_names decide.
        const ObjectRecord* r = object(i);
        if (i == number || !r || r->instance <= 0 || r->references.find({number, 'O', kKeptIndex}))
            continue;
        if (std::find(r->kept_names.begin(), r->kept_names.end(), key) != r->kept_names.end())
            link_kept(i, number);
    }
}

}  // namespace om

void OM_SET_KEPT_REFERENCES(int owner, const std::vector<std::string>& given)
{
    const ObjectRecord* r = object(owner);
    if (!r || r->instance <= 0)
        return;
    std::vector<std::string> names;
    for (const std::string& g : given) {
        // Names are compared in lower case without outer blanks. For an owner named a, the input "
        // B1", "b1", "A" and a blank leaves just b1.
        const std::string name = to_lower(trim(g, " \t"));
        if (!name.empty() && name != to_lower(r->name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // An unchanged list leaves the existing links alone. The comparison is by order as well, so
    // the same names in another order are linked afresh.
    if (names == r->kept_names)
        return;
    OM_CLEAR_REFERENCE(owner, kKeptIndex);
    edit_object(owner)->kept_names = names;
    if (!names.empty())
        state().kept_owners.insert(owner);
    for (const std::string& name : names) {
        int target = 0, st = 0;
        OM_FIND(name, target, st);
        // Only a defined object is linked now. A missing, pending or ghost name makes no ghost
        // here; offer_to_kept_references links it once the object is defined.
        if (st == 0)
            link_kept(owner, target);
    }
}

namespace {

// Common path for replacing (add false, index positive) and adding. Everything that can refuse the
// reference by class or self-reference is tested before the old reference is cleared, so such a
// refusal leaves the old one in place. The caller must look at ok as well as status: after a class
// mismatch, status holds what OM_FIND gave, 0 or -1.
void set_refproper(int number, int index, std::string_view name_in, bool add, bool mark, bool& ok, int& status)
{
    ok = false;
    status = 1;
    const ObjectRecord* r = object(number);
    if (!r)
        return;
    // A ghost has no references of its own: the call ends with status 0, ok false and nothing
    // recorded.
    if (r->instance == -1) {
        status = 0;
        return;
    }
    const std::string name = trim(name_in, " \t");
    std::string required, text_class;
    int target = 0;
    if (!name.empty()) {
        required = member_type_name(index);
        int st = 0;
        OM_FIND(name, target, st);
        if (target == number) {
            KAV_LSI_MESSAGE("OM_SET_REFPROPER", "FATAL", "Object " + name + " illegal SELF-REFERENCE!");
            return;
        }
        if (st == 1) {
            ok = true;
            text_class = required;
        } else {
            status = st;
            bool narrow = false;
            OM_CHECK_REFERENCE(r->name, target, required, object(target)->instance, text_class, ok, narrow);
            text_class = trim(text_class, " \t");
        }
    } else {
        // A blank name with a positive index in replacing mode means "clear this reference"; when
        // adding there is nothing to do.
        ok = true;
        if (index < 0 || add) {
            status = 0;
            return;
        }
    }
    if (!ok)
        return;
    if (!add && index > 0)
        OM_CLEAR_REFERENCE(number, index);
    if (name.empty()) {
        status = 0;
        return;
    }
    int st = 0;
    // The name must be looked up again. If the cleared reference was the last one to this same
    // ghost, the clearing has emptied the ghost's slot and the number found before is stale;
    // OM_NEW then makes the ghost anew.
    OM_FIND(name, target, st);
    if (st == 1) {
        OM_NEW(name, required, -1, target, st);
        if (st != 0)
            return;
        text_class = required;
    } else if (object(target)->instance < 0) {
        // The class text is read back after narrowing, because the ghost may already be more
        // specific than required and then keeps its class.
        narrow_ghost(target, required);
        text_class = object(target)->class_name;
    }
    reflist_add(edit_object(number)->references, target, text_class, 'O', std::abs(index), mark);
    referrer_add(target, number, required, 'O', std::abs(index), mark);
    status = 0;
}

// Just "all" and "ALL" count, and only for a member whose type allows it. Anything else is handled
// as an object name, which OM_NEW refuses for "all" in any case when it has to make a ghost.
bool is_all(std::string_view name, int index)
{
    const std::string n = trim(name, " \t");
    return (n == "all" || n == "ALL") && member_type_kind(index) == idl_kind::target_all;
}

}  // namespace

void OM_SET_REFERENCE(int owner, int index, std::string_view name, bool& ok, int& status)
{
    if (is_all(name, index)) {
        set_class_reference(owner, index, 'O');
        ok = true;
        status = 0;
        return;
    }
    set_refproper(owner, index, name, false, false, ok, status);
}

void GEN_REFERENCE(int owner, int index, std::string_view name, bool& ok, int& status, int mark)
{
    if (is_all(name, index)) {
        set_class_reference(owner, index, 'O');
        ok = true;
        status = 0;
        return;
    }
    set_refproper(owner, index, name, true, mark != 0, ok, status);
}

// A ghost is tested in both directions, since its class is only what referrers have asked for so
// far. A ghost held as a parent class accepts a required child and sets narrow; a ghost held as
// the child accepts a required parent without narrowing. A pending or defined object must itself
// fit the required class. A number without an object is reported as a blank reference.
void OM_CHECK_REFERENCE(std::string_view referring_name, int referenced, std::string_view required_class,
                        int referenced_instance, std::string& actual_class, bool& ok, bool& narrow)
{
    const ObjectRecord* r = object(referenced);
    actual_class = r ? r->class_name : std::string();
    const std::string required = trim(required_class, " \t");
    narrow = false;
    ok = false;
    if (r && required == actual_class) {
        ok = true;
        return;
    }
    if (r) {
        if (referenced_instance == -1) {
            narrow = class_fits(actual_class, required);
            ok = narrow || class_fits(required, actual_class);
        } else {
            ok = class_fits(required, actual_class);
        }
    }
    if (ok)
        return;
    KAV_LSI_MESSAGE_PART("OM_CHECK_REFERENCE", "FATAL", " ", "start");
    KAV_LSI_MESSAGE_PART(" ", " ", "Illegal reference from", "append");
    KAV_LSI_MESSAGE_PART(" ", " ", "object/function " + trim(referring_name, " \t"), "append");
    KAV_LSI_MESSAGE_PART(
        " ", " ", referenced > 0 && r ? "to object " + r->name : std::string("- not specified (blank)"), "append");
    KAV_LSI_MESSAGE_PART(" ", " ", "classes are incompatible", "flush");
}

// Takes one reference per pass and searches again from the start, because each removal changes the
// list and may empty a ghost's slot. The target number is copied first, as the node it comes from
// is about to be erased. The class reference goes too, so that new objects no longer join at this
// index.
void OM_CLEAR_REFERENCE(int number, int index)
{
    const ObjectRecord* r = object(number);
    while (r) {
        const RefNode* n = reflist_find_index(r->references, 'O', index);
        if (!n)
            break;
        const int target = n->number;
        reflist_remove(edit_object(number)->references, target, 'O', index);
        if (object(target)) {
            referrer_remove(target, number, 'O', index);
            ghost_after_drop(target);
        }
        r = object(number);
    }
    drop_class_references(number, 'O', index);
}

void OM_DROP_REFERENCES_TO(int number, int referenced)
{
    const ObjectRecord* r = object(number);
    if (!r)
        return;
    // The indices are collected first because removing nodes while walking the same list would
    // break the walk. The ghost is examined once at the end, after the last link to it is gone.
    std::vector<int> indices;
    for (const RefNode& n : r->references)
        if (n.number == referenced && n.kind == 'O')
            indices.push_back(n.index);
    for (int index : indices) {
        reflist_remove(edit_object(number)->references, referenced, 'O', index);
        referrer_remove(referenced, number, 'O', index);
    }
    ghost_after_drop(referenced);
}

// ---- closure walks: each object is visited once, so reference cycles end -----------------------

namespace {

// Visits references, not objects: visit is called before the seen test, so an object reached by
// two ways is reported twice, and the start itself is reported when a cycle leads back to it. For
// a referring to b and b to a, the visits are b, then a. Function instances are reported on
// request but never walked through. A visitor that returns true ends the walk.
void walk(int start, bool references, bool follow_functions, const std::function<bool(const RefNode&)>& visit)
{
    std::set<int> seen{start};
    std::vector<int> stack{start};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const ObjectRecord* r = object(n);
        if (!r)
            continue;
        const RefList list = references ? r->references : r->referrers;
        for (const RefNode& node : list) {
            if (node.kind != 'O' && !follow_functions)
                continue;
            if (visit(node))
                return;
            if (node.kind == 'O' && seen.insert(node.number).second)
                stack.push_back(node.number);
        }
    }
}

}  // namespace

void OM_GET_TIMES(int number, int& own_time, int& references_time, int& status)
{
    const ObjectRecord* r = object(number);
    if (!r || r->instance <= 0) {
        status = 1;
        return;
    }
    status = 0;
    own_time = r->time;
    // The value stays -1 when nothing is referenced, which is below any clock stamp. Ghosts count
    // as well, since they are stamped when they are made.
    references_time = -1;
    walk(number, true, false, [&](const RefNode& n) {
        if (const ObjectRecord* o = object(n.number))
            references_time = std::max(references_time, o->time);
        return false;
    });
}

// Reports a change once: check_time is moved up to the newest time found. With own time 4, newest
// reference 7 and check_time 4, the first call says changed and stores 7; the next says unchanged
// until a later stamp appears. OM_CHANGED_SINCE makes the same comparison against the caller's
// time and stores nothing.
void OM_CHECK_CHANGE(int number, bool& changed, int& status)
{
    int own = 0, refs = 0;
    changed = false;
    OM_GET_TIMES(number, own, refs, status);
    if (status != 0)
        return;
    const int t = std::max(own, refs);
    changed = object(number)->check_time < t;
    if (changed)
        edit_object(number)->check_time = t;
}

void OM_CHANGED_SINCE(int number, int time, bool& changed, int& status)
{
    int own = 0, refs = 0;
    changed = false;
    OM_GET_TIMES(number, own, refs, status);
    if (status == 0)
        changed = time < std::max(own, refs);
}

void OM_DEPENDENTS(int number, std::vector<int>& numbers, int& count)
{
    numbers.clear();
    walk(number, false, false, [&](const RefNode& n) {
        // The walk can report the start object and repeat others, so both are filtered here.
        if (n.number != number && std::find(numbers.begin(), numbers.end(), n.number) == numbers.end())
            numbers.push_back(n.number);
        return false;
    });
    count = static_cast<int>(numbers.size());
}

bool OM_IS_DEPENDENT(int number, int other)
{
    bool found = false;
    walk(number, false, false, [&](const RefNode& n) { return found = n.number == other; });
    return found;
}

// Returns the first undefined object met, direct or indirect, or 0 if there is none. Pending
// objects count as undefined just like ghosts.
int OM_FIND_UNDEFINED_REFERENCE(int number)
{
    int missing = 0;
    walk(number, true, false, [&](const RefNode& n) {
        if (!OM_IS_DEFINED(n.number))
            missing = n.number;
        return missing != 0;
    });
    return missing;
}

// A function instance that refers to a dependent of the object counts too, as the walk climbs
// through all object referrers. function_name is left alone when nothing is found.
bool OM_FIND_ACTIVE_FUNCTION_REFERRER(int number, std::string& function_name)
{
    bool found = false;
    walk(number, false, true, [&](const RefNode& n) {
        if (n.kind == 'F' && OMFNCI_IS_ACTIVE(n.number)) {
            function_name = fnci(n.number)->name;
            found = true;
        }
        return found;
    });
    return found;
}

std::vector<OmReference> om_references(int number, bool to)
{
    std::vector<OmReference> out;
    if (const ObjectRecord* r = object(number))
        for (const RefNode& n : to ? r->references : r->referrers)
            out.push_back({n.number, n.class_text, n.kind, n.index, n.mark});
    return out;
}

std::vector<OmReference> omfnci_references(int number)
{
    std::vector<OmReference> out;
    if (const FnciRecord* f = fnci(number))
        for (const RefNode& n : f->references)
            out.push_back({n.number, n.class_text, n.kind, n.index, n.mark});
    return out;
}

// ---- function-instance references ---------------------------------------------------------------

namespace {

// Same scheme as set_refproper, for a function instance as the owner. Indices from kTargetIndex on
// are not class members, so their required class comes from the function itself.
void fnci_reference(int number, int index, std::string_view name_in, bool replace, bool mark, bool& ok, int& status)
{
    ok = false;
    status = 1;
    const FnciRecord* f = fnci(number);
    if (!f)
        return;
    const std::string name = trim(name_in, " \t");
    if (name.empty()) {
        ok = true;
        status = 0;
        if (replace)
            OMFNCI_DROP_REFERENCES(number, index);
        return;
    }
    const std::string required = index < kTargetIndex ? member_type_name(index) : function_class(f->function);
    int target = 0, st = 0;
    OM_FIND(name, target, st);
    std::string text_class = required;
    if (st != 1) {
        bool narrow = false;
        OM_CHECK_REFERENCE(f->name, target, required, object(target)->instance, text_class, ok, narrow);
        text_class = trim(text_class, " \t");
        if (!ok)
            return;
        if (narrow) {
            narrow_ghost(target, required);
            text_class = required;
        }
    }
    ok = true;
    if (replace && index > 0)
        OMFNCI_DROP_REFERENCES(number, index);
    // Looked up again for the same reason as in set_refproper: dropping the old reference may have
    // removed the ghost.
    OM_FIND(name, target, st);
    if (st == 1) {
        OM_NEW(name, required, -1, target, st);
        if (st != 0) {
            ok = false;
            return;
        }
    }
    // The kind names what stands at the other end: 'O' in the function's list, because it points
    // to an object, and 'F' in the object's list, because it points back to a function instance.
    reflist_add(edit_fnci(number)->references, target, text_class, 'O', index, mark);
    add_referrer(target, number, required, 'F', index, mark);
    status = 0;
}

}  // namespace

void OMFNCI_SET_REFERENCE(int number, int index, std::string_view name, bool& ok, int& status)
{
    if (index < kTargetIndex && is_all(name, index)) {
        // Tested here because set_class_reference does not check its owner and would record a
        // class reference for a function instance that does not exist.
        if (!fnci(number)) {
            ok = false;
            status = 1;
            return;
        }
        set_class_reference(number, index, 'F');
        ok = true;
        status = 0;
        return;
    }
    fnci_reference(number, index, name, true, false, ok, status);
}

void OMFNCI_REFERENCE(int number, int index, std::string_view name, bool& ok, int& status, int mark)
{
    fnci_reference(number, index, name, false, mark != 0, ok, status);
}

void OMFNCI_REMOVE_REFERENCE(int number, int object_number, int index)
{
    drop_function_reference(number, object_number, index);
}

void OMFNCI_DROP_REFERENCES(int number, int index)
{
    while (const FnciRecord* f = fnci(number)) {
        const RefNode* n = reflist_find_index(f->references, 'O', index);
        if (!n)
            break;
        drop_function_reference(number, n->number, index);
    }
    drop_class_references(number, 'F', index);
}

// Limited to member indices: references at kTargetIndex and above are not dropped through this
// call.
void OMFNCI_DROP_REFERENCE(int number, int index)
{
    if (index > 0 && index < kTargetIndex)
        OMFNCI_DROP_REFERENCES(number, index);
}

}  // namespace zoral
