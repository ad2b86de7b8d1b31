// exterior_fixture.h — a small project for the exterior, subreflector and spline commands: a horn
// and its analyses as mirror objects with twins in the real zoral-analysis, an undo stack, and the
// analysis program's view of the objects (object file blocks, the interior mesh).
#pragma once
#include "EditingProject.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace editing_test {

// The object file zoral-analysis writes of everything it holds (to path), as blocks keyed by
// object name: the order of the objects in the file is free.
std::map<std::string, std::string> objectFileBlocks(zoral::link::ZoralProxy& proxy, const QString& path);
// A rotationally symmetric surface file: a title line, the count of z values, the radius range from
// the axis to rim (in the file's unit), then z at equal radius steps. A test failure when not written.
void writeSurfaceFile(const QString& path, const char* title, double rim, const std::vector<double>& z);
// The numbers of a table attribute in an object's block, row by row.
std::vector<std::vector<double>> tableIn(const std::string& block, const std::string& attribute);

class TestProject : public zoral::editing::EditingProject {
public:
    std::shared_ptr<zoral::geometry::Horn> horn() const override { return hornModel; }
    zoral::kavro::Unit designFrequency() const override { return zoral::kavro::Unit("GHz", 15); }
    void setHorn(const std::shared_ptr<zoral::geometry::Horn>& horn) override { hornModel = horn; }
    QUndoStack* undoStack() override { return &stack; }
    void notifyChanged() override { ++changes; }
    std::vector<zoral::link::ClassBasePtr> analysisObjects() const override { return analyses; }
    void updateAnalysisModule(zoral::link::ZoralProxy& proxy) override
    {
        std::vector<zoral::link::ClassBasePtr> objects{hornObject};
        objects.insert(objects.end(), analyses.begin(), analyses.end());
        proxy.writeObjects(objects);
    }

    QUndoStack stack;
    zoral::link::ClassBasePtr hornObject;
    std::shared_ptr<zoral::geometry::Horn> hornModel;
    std::vector<zoral::link::ClassBasePtr> analyses;
    int changes = 0;
};

// A session with the real zoral-analysis and a project in it.
class EditingSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new mirror object with its twin (the name made unique by the link).
    static zoral::link::ClassBasePtr twin(const std::string& type, const std::string& name);
    // The project's horn: one waveguide of the radius and length in mm, copper walls.
    void makeWaveguideHorn(double radiusMm, double lengthMm);
    // The object file the analysis program writes of everything it holds, as blocks (one per
    // object, keyed by name); the order of the objects in the file is free.
    std::map<std::string, std::string> objectFile();
    std::string objectBlock(const std::string& name) { return objectFile()[name]; }
    // The numbers of a table attribute in an object's block, row by row.
    std::vector<std::vector<double>> tableOf(const std::string& name, const std::string& attribute);

    gui_test::RealAnalysisSession m_session;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    std::shared_ptr<TestProject> m_project;
    QTemporaryDir m_dir;
    int m_files = 0;
};

}  // namespace editing_test
