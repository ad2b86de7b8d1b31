// class_module.h — what every class module shares: the table of instance records with NEW_POINTER
// and DEL_POINTER, the filter of the words every class accepts, and the router's signature.
//
// A class module is a directory with a router <CLASS>_MESSAGE(number, name, class, word, status)
// that handles "create" (<CLASS>_CREATE: NEW_POINTER, OM_NEW, OBJECT_STRUCTURE), "delete"
// (<CLASS>_DEL: OBJECT_DELETE, DEL_POINTER, OM_DEL), "set" (<CLASS>_SET: OBJECT_INPUT, then the
// class's checks) and "default" (DEFAULT_MESSAGE_FILTER's word: OM_COMMON_MESSAGE on the record's
// tree). It joins the dispatcher with one line in class_modules.cpp.
//
// The router is a table of MessageRoute and a ClassRouter with the module's own name and texts,
// handed to CLASS_MESSAGE_ROUTE; create and delete take their shared steps from the table
// (new_object, delete_object), and a failed set reports through set_failed.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/report/kav_lsi.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// What the open command keeps of a record before a set: a copy of it, and putting the copy back.
// A record that owns parts of itself through pointers (or results no set changes) gives its own
// kept_record and put_back_record beside its type, found by argument-dependent lookup; any other
// record is copied and assigned whole.
template <class Record>
std::unique_ptr<Record> kept_record(const Record& live) requires std::is_copy_constructible_v<Record>
{
    return std::make_unique<Record>(live);
}
template <class Record>
void put_back_record(Record& live, Record& kept) requires std::is_move_assignable_v<Record>
{
    live = std::move(kept);
}

// Helpers of the records' own kept_record and put_back_record: a copy of what an owning pointer
// holds, in a pointer of its own; and the kept part put back into the live record's own (other
// routines reach it through the record), or taken as kept where only one of the two holds one.
template <class Part>
std::unique_ptr<Part> copied_part(const std::unique_ptr<Part>& part)
{
    return part ? std::make_unique<Part>(*part) : nullptr;
}
template <class Part>
std::shared_ptr<Part> copied_part(const std::shared_ptr<Part>& part)
{
    return part ? std::make_shared<Part>(*part) : nullptr;
}
template <class Part>
Part* copied_part(const Part* part)  // a raw pointer its record owns (and deletes)
{
    return part ? new Part(*part) : nullptr;
}
template <class Pointer>
void put_back_part(Pointer& live, Pointer& kept)
{
    if (live && kept)
        *live = std::move(*kept);
    else
        std::swap(live, kept);  // what the live record held goes with the kept one
}

// The module's records, addressed by 1-based instance indices. Records never move: the table grows
// in steps of 20 slots and keeps its pointers, so an index stays valid until DEL_POINTER frees it.
// The table offers the journal of the open command its records (OM_REGISTER_RECORD_KEEPER): a set
// the command runs on an object the table holds is preceded by a copy of its record, which a refusal
// puts back, so that what the module keeps beside the attribute tree is as it was too.
template <class Record>
class CLASS_POINTER_TABLE {
public:
    CLASS_POINTER_TABLE()
        : keeper_(OM_REGISTER_RECORD_KEEPER(
              [this](int instance, const ATTRIBUTE_TREE* tree) { return keep(instance, tree); }))
    {
    }
    ~CLASS_POINTER_TABLE() { OM_DROP_RECORD_KEEPER(keeper_); }
    CLASS_POINTER_TABLE(const CLASS_POINTER_TABLE&) = delete;
    CLASS_POINTER_TABLE& operator=(const CLASS_POINTER_TABLE&) = delete;

    // The lowest free slot, now owning a fresh record.
    int NEW_POINTER()
    {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]) {
                slots_[i] = std::make_unique<Record>();
                return static_cast<int>(i) + 1;
            }
        const std::size_t first_new = slots_.size();
        slots_.resize(first_new + 20);
        slots_[first_new] = std::make_unique<Record>();
        return static_cast<int>(first_new) + 1;
    }
    // Releases the record of slot i; status 1 with a report when i is not a slot in use.
    void DEL_POINTER(int i, int& status)
    {
        if (i <= 0 || i > size())
            return fail(status, "DEL_POINTER", "Pointer does not exist");
        if (!slots_[static_cast<std::size_t>(i) - 1])
            return fail(status, "DEL_POINTER", "Pointer not in use");
        slots_[static_cast<std::size_t>(i) - 1].reset();
        status = 0;
    }
    // The record of slot i, or nullptr when the slot is not in use.
    Record* at(int i) { return i >= 1 && i <= size() ? slots_[static_cast<std::size_t>(i) - 1].get() : nullptr; }
    int size() const { return static_cast<int>(slots_.size()); }  // slot count N
    void clear() { slots_.clear(); }

    // The first half of every <CLASS>_CREATE: a fresh slot, entered with the object manager by
    // `enter` (OM_NEW, or OM_NEW_FNCI for function instances), which sets number. Returns the slot;
    // 0 when entering failed, with the slot released again and enter's status kept, so the caller
    // reports in its own words.
    using EnterRoutine = void (*)(std::string_view name, std::string_view class_name, int instance, int& number,
                                  int& status);
    int new_object(std::string_view name, std::string_view class_name, int& number, int& status,
                   EnterRoutine enter = OM_NEW)
    {
        const int slot = NEW_POINTER();
        enter(name, class_name, slot, number, status);
        if (status == 0)
            return slot;
        int st = 0;
        DEL_POINTER(slot, st);
        return 0;
    }
    // The last steps of every <CLASS>_DEL: the record's attribute tree, its slot, then the object
    // manager's entry (`remove`: OM_DEL, or OMFNCI_DEL). Stops at the first step that fails; status
    // is that step's. The caller has released what else the record holds and reports failures.
    void delete_object(int instance, int number, int& status, void (*remove)(int number, int& status) = OM_DEL)
    {
        OBJECT_DELETE(at(instance)->tree, status);
        if (status == 0)
            DEL_POINTER(instance, status);
        if (status == 0)
            remove(number, status);
    }
    // The record of object `number`, or nullptr when it is not one of this module's objects.
    // Instance indices are per module: the slot must hold this object's record (Record::number),
    // not another module's object that happens to have the same index.
    Record* record_of(int number)
    {
        int instance = 0, status = 0;
        OM_GET_INSTANCE(number, instance, status);
        Record* rec = status == 0 ? at(instance) : nullptr;
        return rec && rec->number == number ? rec : nullptr;
    }

private:
    // The record of slot `instance` when it holds `tree`, copied; the routine puts it back into the
    // same record while the slot still holds it. Nothing for another module's owner.
    std::function<void()> keep(int instance, const ATTRIBUTE_TREE* tree)
    {
        if constexpr (requires(Record & r) { r.tree; }) {
            Record* live = at(instance);
            if (!live || &live->tree != tree)
                return {};
            std::shared_ptr<Record> kept = kept_record(*live);
            return [this, instance, live, kept] {
                if (at(instance) == live)
                    put_back_record(*live, *kept);
            };
        } else {
            return {};
        }
    }

    int keeper_ = 0;
    std::vector<std::unique_ptr<Record>> slots_;
};

// The six words every class accepts become "default"; any other word passes unchanged.
std::string DEFAULT_MESSAGE_FILTER(std::string_view word);

// A failed <CLASS>_SET: status 1, one report under the routine, and the object marked incomplete with
// the object manager. Values the set stored before the failure stay in the record until the object
// manager, seeing the failure, puts the command back: the record as it was before the set (kept by
// the table), the tree with it. `internal`: input cannot cause it, so the report carries the
// internal-error notice.
void set_failed(int& status, int number, std::string_view routine, std::string_view text, bool internal = false);

// One call of a class router as the dispatcher made it. create sets number, and the router's later
// reports name the new object.
struct ClassMessage {
    int& number;
    std::string_view name, class_name, message;
    int& status;
};

// A command word and the module routine that answers it.
struct MessageRoute {
    std::string_view word;
    void (*run)(ClassMessage& call);
};

// The words that only the classes below one class of the family answer, with that level's own
// router name and texts: the spline profile's reshape, the mode-matching analyses' runs. An object
// whose class path holds `kind` at `level` takes these routes after the family's; a word neither
// holds is refused under `routine`, and the family's failed_text follows, as after any failure of
// the level.
struct KindRouter {
    std::string_view kind{};
    int level = 2;
    std::string_view routine{};  // the level's router name, e.g. "SPLINE_PROFILE_MESSAGE"
    std::span<const MessageRoute> routes{};
    std::string_view illegal_text = "Illegal message";
};

// What differs between class routers; CLASS_MESSAGE_ROUTE does the rest. The tables are the only
// words a class answers: a word none of them holds is refused by CLASS_MESSAGE_ROUTE itself, with
// the out file's illegal-message block and the word named in the report (OM_REFUSE_ILLEGAL_MESSAGE),
// so that every class refuses it the same way and no module refuses a word in words of its own.
struct ClassRouter {
    std::string_view routine{};         // the router's own name, e.g. "COOR_SYS_MESSAGE"
    std::string_view family{};          // level-1 class accepted; empty: the caller has checked the class
    bool class_error_internal = false;  // a wrong family carries the internal-error notice
    std::span<const MessageRoute> routes{};
    ATTRIBUTE_TREE* (*tree_of)(int number) = nullptr;   // the object's tree for "default"; nullptr: none
    std::span<const KindRouter> kinds{};                // words of the classes below one of the family
    std::string_view illegal_text = "Illegal message";  // FATAL for a word the class does not answer
    std::string_view failed_text{};                     // FATAL when the answering routine failed
};

// The body of every <CLASS>_MESSAGE: checks the family, filters the word, runs its route ("default":
// OM_COMMON_MESSAGE on the object's tree, a failure when there is none; then the routes of the
// object's kind), refuses a word no route holds, and reports a failed routine once more under the
// router's name. status 0 on success, else 1.
void CLASS_MESSAGE_ROUTE(const ClassRouter& router, int number, std::string_view name, std::string_view class_name,
                         std::string_view message, int& status);

// Registers every class module with the object manager's dispatcher (once at start-up; again is
// harmless).
void CLASS_MODULES_REGISTER();

}  // namespace zoral
