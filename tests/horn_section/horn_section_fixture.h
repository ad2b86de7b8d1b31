// horn_section_fixture.h — in-process tests of horn sections and the horns made of them: objects read
// from text and interior meshes taken as a command of their own.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "class/horn_section/horn_section.h"
#include "class/horn_section/interior_mesh.h"
#include "module_harness.h"

namespace zoral::test {

class HornSectionTest : public ClassModuleTest {
protected:
    using ClassModuleTest::ClassModuleTest;

    // The interior mesh of the named section for wavelength lambda (m) and mesh accuracy; what was
    // reported goes to last_reports_.
    InteriorMesh mesh_of(const std::string& name, int& status, double lambda = 0.03, double accuracy = 10)
    {
        InteriorMesh mesh;
        int modules = 0;
        last_reports_ =
            reports([&] { HORN_SECTION_INTERIOR_MESH(number(name), lambda, accuracy, modules, mesh, status); });
        EXPECT_EQ(modules, mesh.modules());
        return mesh;
    }

    std::string last_reports_;
};

}  // namespace zoral::test
