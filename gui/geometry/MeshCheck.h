// MeshCheck.h — the checks of the horn's outline that every run of zoral-analysis makes before it
// starts: each section starts at the radius the one before it ends at, the exterior wall starts at
// the aperture rim and ends behind the aperture, a subreflector has a wall beside it, and nothing
// of the outline (the inner wall with its corrugations, the throat and aperture planes, the
// exterior wall, a piecewise linear subreflector) crosses anything else. Made on the GUI's own drawing of the horn, so
// that an edit that would stop every run is known when it is made.
#pragma once
#include <QString>

#include <optional>

namespace zoral::geometry {

class Horn;

// Why every run of the horn would stop, in zoral-analysis's words ("The horn mesh crosses itself
// at (z,rho) = (...)."); nothing when no run would stop for its outline.
std::optional<QString> hornMeshFault(const Horn& horn);

}  // namespace zoral::geometry
