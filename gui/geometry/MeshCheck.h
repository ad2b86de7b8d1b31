// MeshCheck.h — the checks of the horn's outline that every run of zoral-analysis makes before it
// starts: each section starts at the radius the one before it ends at, the exterior wall starts at
// the aperture rim and ends behind the aperture, a subreflector has a wall beside it, and nothing
// of the outline (the inner wall with its corrugations, the throat and aperture planes, the
// exterior wall, the subreflector of any kind) crosses anything else. Made on the GUI's own drawing
// of the horn, so that an edit that would stop every run is known when it is made.
#pragma once
#include "MirrorBase.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zoral::geometry {

class Horn;

// How one run of the horn meshes its outside: the shortest wavelength it analyses (metres), below
// 1e-5 of which two points of the wall are one; its exterior segmentation accuracy, the chords of
// the walk along a curved subreflector being at most the wavelength over it; and whether it meshes
// the exterior wall and the subreflector at all.
struct RunMesh {
    double shortestWavelength;
    double accuracy;
    bool wall = true;
    bool reflector = true;
    bool operator==(const RunMesh&) const = default;
};

// What a run is taken to mesh with where the GUI cannot know it (no analysis of the horn, or one
// whose frequencies are not set): the wavelength of 300 GHz, above any a horn here is analysed at,
// which keeps two points of the wall apart at a finer distance than any real run would; the
// accuracy the analysis program takes when none is given; the wall and the subreflector meshed.
RunMesh assumedRunMesh();

// The meshes of the runs that the analyses make of the horn over hornObject, one for each
// mode-matching analysis of that horn (duplicates dropped), from its frequency object, its
// exterior_segmentation_accuracy and its exterior_analysis. An analysis whose frequency object
// gives no wavelength runs with the assumed wavelength.
std::vector<RunMesh> runMeshes(const std::vector<link::ClassBasePtr>& analyses, const link::ClassBasePtr& hornObject);

// Why the runs of the horn would stop, in zoral-analysis's words ("The horn mesh crosses itself at
// (z,rho) = (...)."): the first fault of any of the runs (the assumed run alone when there are
// none); nothing when no run would stop for its outline.
std::optional<QString> hornMeshFault(const Horn& horn, const std::vector<RunMesh>& runs);
// The same with the runs the installed source finds for the horn (the assumed run without one).
std::optional<QString> hornMeshFault(const Horn& horn);

// Where hornMeshFault(horn) finds the runs of a horn: the project that holds it, which knows its
// analyses, installs it. An empty function leaves the assumption.
using RunMeshSource = std::function<std::vector<RunMesh>(const Horn&)>;
void setRunMeshSource(RunMeshSource source);

}  // namespace zoral::geometry
