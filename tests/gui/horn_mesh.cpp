// horn_mesh.cpp — the analysis program's horn mesh for the GUI tests.
#include "horn_mesh.h"

#include "ChannelCom.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zoral::link;

namespace gui_test {

// Fetches a horn's mesh from the analysis program and turns it into a wall polyline that tests can
// compare with a drawing. hornMesh() checks the reply length before copying; a missing or short
// reply is recorded as a test failure and gives an empty list. meshWall() traces the modules end
// to end, and simplifiedWall() reduces a polyline to its corners, so walls cut into different
// pieces compare alike.
std::vector<MeshModule> hornMesh(ChannelCom& channel, const std::string& horn)
{
    const std::vector<char> reply = channel.request("command object " + horn + " get_horn_section_mesh ( unit: m)");
    std::vector<MeshModule> modules;
    if (reply.size() < 8) {
        ADD_FAILURE() << "no mesh for " << horn;
        return modules;
    }
    double count = 0;
    std::memcpy(&count, reply.data(), 8);
    const std::size_t n = static_cast<std::size_t>(count);
    // Ten doubles a module after the 8-byte count: 3 modules need 248 bytes. More is accepted, as
    // replies carry a trailing zero byte.
    if (reply.size() < 8 + n * 80) {
        ADD_FAILURE() << "short mesh reply for " << horn << ": "
                      << QByteArray(reply.data(), int(reply.size())).toStdString();
        return modules;
    }
    modules.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        std::memcpy(modules[j].data(), reply.data() + 8 + j * 80, 80);
    return modules;
}

Wall meshWall(const std::vector<MeshModule>& modules, double z)
{
    Wall out;
    for (const MeshModule& m : modules) {
        const double a1 = m[0], s = m[1], a2 = m[2], d = m[3], z1 = z + m[4];
        const bool stub = s != 0 && d != 0;
        out.emplace_back(z, a1);
        // The stub lies over the narrower side. From z = 0 with a1 = 1, s = 3, a2 = 2, d = 0.5,
        // m[4] = 1, m[5] = 2 the wall runs (0,1) (1,1) (1,3) (0.5,3) (0.5,2) (3,2). Equal radii
        // take the other branch.
        if (a1 < a2) {
            out.emplace_back(z1, a1);
            if (stub) {
                out.emplace_back(z1, s);
                out.emplace_back(z1 - d, s);
            }
            out.emplace_back(z1 - d, a2);
        } else {
            out.emplace_back(z1 + d, a1);
            if (stub) {
                out.emplace_back(z1 + d, s);
                out.emplace_back(z1, s);
            }
            out.emplace_back(z1, a2);
        }
        out.emplace_back(z1 + m[5], a2);
        z = z1 + m[5];
    }
    return out;
}

Wall simplifiedWall(const Wall& in, double tolerance)
{
    Wall out;
    auto same = [&](const QPointF& a, const QPointF& b) {
        return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
    };
    for (const QPointF& p : in) {
        if (!out.empty() && same(out.back(), p))
            continue;
        if (out.size() >= 2) {
            const QPointF a = out[out.size() - 2], b = out.back();
            // The product is positive only when the run goes on in the same direction: axial 0, 1,
            // 2 drops the 1, while 0, 1.5, 1 keeps the 1.5, where a stub folds back.
            const bool axial = std::fabs(a.y() - b.y()) <= tolerance && std::fabs(b.y() - p.y()) <= tolerance &&
                               (b.x() - a.x()) * (p.x() - b.x()) > 0;
            const bool radial = std::fabs(a.x() - b.x()) <= tolerance && std::fabs(b.x() - p.x()) <= tolerance &&
                                (b.y() - a.y()) * (p.y() - b.y()) > 0;
            if (axial || radial)
                out.pop_back();
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace gui_test
