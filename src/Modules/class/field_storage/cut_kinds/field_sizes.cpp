// field_sizes.cpp — see field_sizes.h.
#include "class/field_storage/cut_kinds/field_sizes.h"

#include <algorithm>
#include <optional>

#include "base/platform/memory_bound.h"

namespace zoral {
namespace {

constexpr double kPartitionPoints = 40401;  // the work block's points
constexpr double kComplexBytes = 16;

long long at_least_one(long long n) { return std::max(n, 1LL); }

std::string ranges_text(const FieldRunShape& s)
{
    return std::to_string(at_least_one(s.counts[0])) + " in " + std::string(s.attributes[0]) + " times " +
           std::to_string(at_least_one(s.counts[1])) + " in " + std::string(s.attributes[1]);
}

}  // namespace

long long field_point_count(const FieldRunShape& shape)
{
    // Each count is below 2^31 (the attribute readers keep 32-bit counts), so the product fits.
    return at_least_one(shape.counts[0]) * at_least_one(shape.counts[1]);
}

double field_run_memory_bytes(const FieldRunShape& s)
{
    const double points = static_cast<double>(field_point_count(s));
    const double rows = static_cast<double>(at_least_one(s.counts[s.row_axis == 0 ? 0 : 1]));
    const double components = s.near ? 3 : 2;
    // Per partition four table entries, per row two and the cut angle in three copies (the set-up,
    // the file record and the writer's own).
    double bytes = points / kPartitionPoints * 4 * 4 + rows * (2 * 4 + 3 * 8);
    // The work block: points, E and H of one partition.
    bytes += std::min(points, kPartitionPoints) * (3 * 8 + 2 * 3 * kComplexBytes);
    if (!s.edi)
        return bytes;
    const double nf = static_cast<double>(at_least_one(s.frequencies));
    const double beams = s.beam_axis ? static_cast<double>(at_least_one(s.beams)) : 1;
    // The field variable holds each value once: it is made with its whole shape before the values.
    // Its text goes to the file as it is written, never held whole.
    return bytes + components * points * beams * nf * kComplexBytes;
}

std::string field_run_refusal(const FieldRunShape& shape, std::string_view what)
{
    const long long points = field_point_count(shape);
    if (points > kFieldPointLimit)
        return std::string(what) + " has " + std::to_string(points) + " points (" + ranges_text(shape) +
               "), more than the " + std::to_string(kFieldPointLimit) + " a field can hold";
    const long long nf = at_least_one(shape.frequencies), beams = at_least_one(shape.beams);
    const std::string sizes = std::to_string(points) + " points (" + ranges_text(shape) + "), " + std::to_string(nf) +
                              (nf == 1 ? " frequency and " : " frequencies and ") + std::to_string(beams) +
                              (beams == 1 ? " beam" : " beams") + (shape.edi ? " in an EDI file" : "");
    const std::optional<std::string> refusal = memory_refusal(field_run_memory_bytes(shape), what, sizes);
    return refusal.value_or(std::string());
}

}  // namespace zoral
