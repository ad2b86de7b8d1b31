// exterior_fixture.h — a fresh object table with the project's class definitions, an out file and
// captured reports, for tests that read horn geometry objects and call the module's routines.
#pragma once
#include <gtest/gtest.h>

#include "framework/name_aliases.h"
#include "module_harness.h"

namespace zoral::test {

class ExteriorModule : public ClassModuleTest {
protected:
    ExteriorModule() : ClassModuleTest("zoral_exterior_") {}
    void TearDown() override
    {
        GUI_MODE_FLAG() = false;
        ClassModuleTest::TearDown();
    }
};

}  // namespace zoral::test
