// mesh_builder.h — hand-written interior meshes for the tests, one module per line.
#pragma once
#include <initializer_list>

#include "class/horn_section/interior_mesh.h"

namespace zoral::test {

struct Module {
    // Brace lists fill these in order, so a row may stop after the two lengths and keep unit
    // fillings and the default wall.
    double r1, r2, r3, stub, before, after, eps1 = 1, eps2 = 1, eps3 = 1, sigma = 5.8e7;
};

inline InteriorMesh mesh_of(std::initializer_list<Module> modules)
{
    InteriorMesh m;
    for (const Module& x : modules) {
        const double c[kMeshRows] = {x.r1, x.r2, x.r3, x.stub, x.before, x.after, x.eps1, x.eps2, x.eps3, x.sigma};
        m.append_column(c);
    }
    return m;
}

// Sums rows 5 and 6, the lengths before and after each junction; stub length is left out. Modules
// count from 1, and an empty mesh gives 0.
inline double axial_length(const InteriorMesh& m)
{
    double sum = 0;
    for (int j = 1; j <= m.modules(); ++j)
        sum += m(5, j) + m(6, j);
    return sum;
}

}  // namespace zoral::test
