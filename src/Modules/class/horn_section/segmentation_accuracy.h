// segmentation_accuracy.h — the one bound of an analysis's two segmentation accuracies: the
// interior's (segmentation_accuracy: no radial step of a smooth wall larger than the shortest
// wavelength divided by it) and the exterior's (exterior_segmentation_accuracy: no exterior segment
// longer than that wavelength divided by it). The mesh of a smooth wall refuses an interior accuracy
// by it before any of its cut, get_modes of a horn with an exterior an exterior accuracy before any
// of the analysis, and the Analysis page's two fields take it as their limits, so that the two
// programs cannot disagree on what an analysis takes. A set takes 0, which an object file may hold,
// with its warning; it refuses a negative accuracy with the same words.
#pragma once
#include <string>

namespace zoral::segmentation_accuracy {

// Above 0, with no upper bound. At 0 an accuracy bounds no step and no segment at all: a smooth
// wall would be one step from its start to its end, an exterior wall the fewest segments it takes
// whatever their length (4 each), neither an accuracy the user chose. The end is itself refused.
inline constexpr double kMinimum = 0.0;
constexpr bool taken(double accuracy) { return accuracy > kMinimum && accuracy <= 1.7976931348623157e308; }

// The refusals, as the set of a negative accuracy words them.
inline constexpr const char* kInteriorRefusal = "The segmentation accuracy must be a positive number";
inline constexpr const char* kExteriorRefusal = "The exterior segmentation accuracy must be a positive number";

// The refusal of an accuracy not taken, with the accuracy: "... positive number (it is 0)".
std::string refusal(const char* words, double accuracy);

}  // namespace zoral::segmentation_accuracy
