// memory_bound.h — work is bounded before it starts: a computation estimates the memory its sizes
// (modes, modules, segments, frequencies, points) need and is refused, with the estimate and the
// attribute that drives it, when that exceeds what the machine can give.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// The largest count (of modes, modules, points, iterations) the program numbers: its tables index
// in 32-bit integers, 2^31 - 1.
constexpr long long kMaxCount = 2147483647;

// The memory a computation may still take, in bytes: the smallest of what the system has free
// (MemAvailable: the free memory and the caches it can give back, not the physical memory, most
// of which other programs hold), what an address-space limit (RLIMIT_AS, "ulimit -v") leaves
// beside the space the process has mapped already, and what a data limit (RLIMIT_DATA) leaves
// beside its data. The threads' stacks, and without a limit the linear-algebra library's buffers,
// are mapped at the program's start; under a limit an analysis counts the buffers its threads still
// have to map beside this room (thread_reserve.h).
double memory_available_bytes();

// The file of the system's memory figures that memory_available_bytes reads MemAvailable from:
// /proc/meminfo, or, for a test, another file of its form (an empty path: /proc/meminfo again).
void memory_set_meminfo_file(std::string path);

// What the address-space and data limits leave, the smaller of the two, in bytes (HUGE_VAL when
// neither is set): the room for mappings that are made but not yet touched, as buffers and stacks.
double address_space_room_bytes();

// The program's resident size now (VmRSS), in bytes; 0 when it cannot be read.
double memory_resident_bytes();

// A reserve of memory given back when an allocation fails, so that the failure can still be
// reported (the message, its log and out lines, the reply to the GUI) when an address-space limit
// is reached: an operator new that fails frees it and fails. memory_reserve_install takes the
// reserve and installs that handler, once at the start; memory_reserve_restore takes the reserve
// again after a command that gave it back, when the memory is there.
void memory_reserve_install();
void memory_reserve_restore();

// A byte count as people read it: "750 MB", "37.5 GB".
std::string memory_text(double bytes);

// A count as the sizes of a refusal give it: every digit while it fits in 64 bits
// ("2000000000000000000"), else in exponent form ("8.00554e+299").
std::string count_text(double n);

// Nothing when `bytes` fits in the memory available; else the refusal "<what> needs about <estimate>
// of memory for <sizes>, more than the <available> available" (sizes names the attribute and its
// value, as "5020 modes (additional_modes 5000)"). `held`: the part of `bytes` the program holds
// already (its resident size, for an estimate of the whole program's peak); the memory available
// is then named as what the program may hold in all, held + memory_available_bytes().
std::optional<std::string> memory_refusal(double bytes, std::string_view what, std::string_view sizes,
                                          double held = 0.0);

}  // namespace zoral
