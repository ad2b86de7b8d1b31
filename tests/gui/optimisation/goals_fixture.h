// goals_fixture.h — the example project in the real zoral-analysis with an optimisation manager,
// its document, and a record of every message the GUI sent, for the goal tests.
#pragma once
#include "GeneratedObject.h"
#include "GoalTableModel.h"
#include "HornProject.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace goals_test {

struct GoalProject : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    zoral::mirrors::GeneratedObject& manager() const;
    // The names of the manager's goals list, in order.
    std::vector<std::string> goalGroups() const;
    // Every object the analysis program holds, as it lists them.
    std::set<std::string> analysisObjects() const;
    // The messages sent since the last clear, blanks at the end dropped.
    std::vector<std::string> sent;
    bool wasSent(const std::string& message) const;
    // The analysis program's object file of the project as it is now (sent first).
    std::string objectFile();
    // The text of one object's block in an object file ("" when absent).
    static std::string objectBlock(const std::string& file, const std::string& name);
    // The rows of a table attribute of a block, each split into its words.
    static std::vector<std::vector<std::string>> tableRows(const std::string& block, const std::string& list);

    gui_test::RealAnalysisSession session;
    std::shared_ptr<zoral::app::HornProject> project;
    zoral::optimisation::GoalTableModel* model = nullptr;
    zoral::link::ClassBasePtr analysis;  // the example's horn1
};

}  // namespace goals_test
