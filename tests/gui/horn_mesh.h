// horn_mesh.h — the interior mesh zoral-analysis makes of a horn ("get_horn_section_mesh"), and
// the wall it stands for, so that GUI drawings can be checked against the analysis program.
#pragma once
#include <QPointF>

#include <array>
#include <string>
#include <vector>

namespace zoral::link {
class ChannelCom;
}  // namespace zoral::link

namespace gui_test {

using MeshModule = std::array<double, 10>;  // a1, a1s, a2, d, del1, del2, eps1..3, sigma (metres)
using Wall = std::vector<QPointF>;          // (axial, radial) in metres

// The mesh of a horn object, from its binary answer in GUI mode; a test failure when none came.
std::vector<MeshModule> hornMesh(zoral::link::ChannelCom& channel, const std::string& horn);
// The wall a chain of mesh modules stands for, from axial position z: each module is an element of
// a corrugation list (input part, the junction with its stub, output part).
Wall meshWall(const std::vector<MeshModule>& modules, double z);
// The same polyline without repeated points and without points in the middle of a straight axial or
// radial run, points closer than tolerance being the same.
Wall simplifiedWall(const Wall& in, double tolerance);

}  // namespace gui_test
