// class_module.h — what every class module shares: the table of instance records with NEW_POINTER
// and DEL_POINTER, the filter of the words every class accepts, and the router's signature.
//
// A class module is a directory with a router <CLASS>_MESSAGE(number, name, class, word, status)
// that handles "create" (<CLASS>_CREATE: NEW_POINTER, OM_NEW, OBJECT_STRUCTURE), "delete"
// (<CLASS>_DEL: OBJECT_DELETE, DEL_POINTER, OM_DEL), "set" (<CLASS>_SET: OBJECT_INPUT, then the
// class's checks) and "default" (DEFAULT_MESSAGE_FILTER's word: OM_COMMON_MESSAGE on the record's
// tree). It joins the dispatcher with one line in class_modules.cpp.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kav_lsi.h"
#include "object_manager.h"

namespace zoral {

// The module's records, addressed by 1-based instance indices. Records never move: the table grows
// in steps of 20 slots and keeps its pointers, so an index stays valid until DEL_POINTER frees it.
template <class Record>
class CLASS_POINTER_TABLE {
public:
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
    Record* at(int i)
    {
        return i >= 1 && i <= size() ? slots_[static_cast<std::size_t>(i) - 1].get() : nullptr;
    }
    int size() const { return static_cast<int>(slots_.size()); }  // slot count N
    void clear() { slots_.clear(); }

private:
    std::vector<std::unique_ptr<Record>> slots_;
};

// The six words every class accepts become "default"; any other word passes unchanged.
std::string DEFAULT_MESSAGE_FILTER(std::string_view word);

// Registers every class module with the object manager's dispatcher (once at start-up; again is
// harmless).
void CLASS_MODULES_REGISTER();

}  // namespace zoral
