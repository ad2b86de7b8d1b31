// exterior_accuracy.h — the one bound of the exterior segmentation accuracy, which every run that
// meshes a horn's exterior for its analysis refuses by before any work, and the Analysis page's
// field takes as its limit, so that the two programs cannot disagree on what an analysis takes.
#pragma once

namespace zoral::exterior_accuracy {

// No exterior segment is longer than the shortest wavelength divided by the accuracy: above 0.
// At 0 that bounds no segment at all, and the mesh falls to the fewest segments its walls take
// whatever their length (4 each), which is no accuracy the user chose. The end is itself refused.
inline constexpr double kMinimum = 0.0;
constexpr bool taken(double accuracy) { return accuracy > kMinimum && accuracy <= 1.7976931348623157e308; }
// The refusal, as the set of a negative accuracy words it.
inline constexpr const char* kRefusal = "The exterior segmentation accuracy must be a positive number";

}  // namespace zoral::exterior_accuracy
