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

// The memory the program may use, in bytes: the physical memory, or what an address-space limit
// (RLIMIT_AS) leaves beside the space already mapped, when that is lower.
double memory_available_bytes();

// A byte count as people read it: "750 MB", "37.5 GB".
std::string memory_text(double bytes);

// A count as the sizes of a refusal give it: every digit while it fits in 64 bits
// ("2000000000000000000"), else in exponent form ("8.00554e+299").
std::string count_text(double n);

// Nothing when `bytes` fits in the memory available; else the refusal "<what> needs about <estimate>
// of memory for <sizes>, more than the <available> available" (sizes names the attribute and its
// value, as "5020 modes (additional_modes 5000)").
std::optional<std::string> memory_refusal(double bytes, std::string_view what, std::string_view sizes);

}  // namespace zoral
