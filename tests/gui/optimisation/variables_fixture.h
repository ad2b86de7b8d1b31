// variables_fixture.h — a project document with a horn of two smooth sections on linear profiles
// (p1: 10 to 20 mm over 100 mm, then p2: 20 to 30 mm over 200 mm; p1's output radius and p2's input
// radius are linked) and an optimisation manager with its variables object, all without twins.
#pragma once
#include "HornProject.h"
#include "VariableModel.h"
#include "geometry/geometry_fixtures.h"

#include <QUndoStack>

#include <memory>

namespace optim_test {

struct VariablesFixture {
    VariablesFixture()
    {
        using namespace geometry_test;
        p1 = profile("linear_profile", 10, 20, 100, 2, "p1");
        p2 = profile("linear_profile", 20, 30, 200, 2, "p2");
        s1 = section("smooth_walled_section", p1, 2, "s1");
        s2 = section("smooth_walled_section", p2, 2, "s2");
        project->setHornObject(combined({s1, s2}, 2, "horn"));
        project->ensureOptimiser();
    }
    zoral::optimisation::VariableModel& model() const { return *project->variableModel(); }
    QUndoStack& stack() const { return *project->undoStack(); }

    static zoral::optimisation::VariableEntryPtr explicitEntry(const QString& id,
                                                               const zoral::link::ClassBasePtr& target,
                                                               const QString& parameter, double min, double max)
    {
        auto e = std::make_shared<zoral::optimisation::VariableEntry>(zoral::optimisation::VariableKind::Explicit);
        e->setId(id);
        e->setTarget(target);
        e->setParameter(parameter);
        e->setMinimum(zoral::kavro::Real(min));
        e->setMaximum(zoral::kavro::Real(max));
        return e;
    }
    static zoral::optimisation::VariableEntryPtr dependentEntry(const QString& transform,
                                                                const zoral::link::ClassBasePtr& target,
                                                                const QString& parameter)
    {
        auto e = std::make_shared<zoral::optimisation::VariableEntry>(zoral::optimisation::VariableKind::Dependent);
        e->setTransform(transform);
        e->setTarget(target);
        e->setParameter(parameter);
        return e;
    }

    std::shared_ptr<zoral::app::HornProject> project = zoral::app::HornProject::create(nullptr);
    zoral::link::ClassBasePtr p1, p2, s1, s2;
};

}  // namespace optim_test
