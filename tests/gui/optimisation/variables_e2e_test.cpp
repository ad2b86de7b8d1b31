// variables_e2e_test.cpp — the variable table with the real zoral-analysis: a walk of edits whose
// variables object the analysis program writes after every step, the same after every undo and redo;
// the transforms' start values as it computes them; and the table drawn on a real X server (Xvfb),
// kept as pictures under screenshots/.
#include "HornProject.h"
#include "OpatabModel.h"
#include "VariableModel.h"
#include "geometry/geometry_fixtures.h"
#include "gui_test_support.h"
#include "optimisation/variables_fixture.h"

#include "MirrorAccess.h"
#include "ZoralProxy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sstream>

using namespace zoral::values;

using namespace zoral::optimisation;

using namespace zoral::link;
using namespace zoral::geometry;

using optim_test::VariablesFixture;

namespace {

// The lines of one object of an object file (its heading line "name  type" up to the next blank
// line), sorted: a row that an undo put back at the end of its list is the same row.
std::vector<std::string> objectLines(const QString& file, const std::string& name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {"unreadable " + file.toStdString()};
    std::istringstream in(f.readAll().toStdString());
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (!inside) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            inside = !blank && first == name;
        } else if (blank) {
            break;
        }
        if (inside)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool hasLineWith(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(VariablesE2E, UndoRedoWalksGiveTheAnalysisProgramTheSameVariables)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    QTemporaryDir dir;
    {
        using namespace geometry_test;
        auto project = zoral::app::HornProject::create(nullptr);
        const zoral::link::ClassBasePtr p1 = profile("linear_profile", 10, 20, 100, 0, "vp1");
        const zoral::link::ClassBasePtr p2 = profile("linear_profile", 20, 30, 200, 0, "vp2");
        const zoral::link::ClassBasePtr s1 = section("smooth_walled_section", p1, 0, "vs1");
        const zoral::link::ClassBasePtr s2 = section("smooth_walled_section", p2, 0, "vs2");
        for (const zoral::link::ClassBasePtr& s : {s1, s2})
            members::unitOf(s, "conductivity") = kavro::Unit("S/m", 3.3e7);
        project->setHornObject(combined({s1, s2}, 0, "vhorn"));
        VariableModel& m = *project->variableModel();
        QUndoStack& stack = *project->undoStack();
        int files = 0;
        auto objectFile = [&] {
            project->updateAnalysisModule(*session.proxy);
            const QString path = dir.filePath(QString("step%1.kob").arg(files++));
            session.proxy->writeAllFiles(path.toStdString());
            return objectLines(path, m.variables()->name());
        };

        m.createVariable("Radius", "output_radius", p1);
        ASSERT_TRUE(m.variables());
        ASSERT_TRUE(m.variables()->exists());  // a twin of its own in the analysis program
        std::vector<std::vector<std::string>> states;
        states.push_back(objectFile());
        ASSERT_TRUE(hasLineWith(states[0], "radius")) << "the variables object as written holds the variable";
        const auto edit = [&](auto what) {
            what();
            states.push_back(objectFile());
        };
        edit([&] { m.createVariable("a*b+radius", "length", p2); });
        edit([&] { m.setData(m.index(1, VariableModel::kUpperBound), QVariant::fromValue(kavro::Real(9))); });
        edit([&] { m.changeVariable("a*c", "length", p2); });
        edit([&] { m.createVariable("C", "input_radius", p1); });
        edit([&] { m.changeVariable("radius2", "output_radius", p1); });
        edit([&] { m.deleteVariable("input_radius", p1); });
        edit([&] { m.deleteVariable("length", p2); });
        ASSERT_EQ(stack.count(), static_cast<int>(states.size()));
        EXPECT_TRUE(hasLineWith(states[0], "vp2")) << "the linked input radius follows";
        EXPECT_TRUE(hasLineWith(states[3], "a*c"));
        for (std::size_t i = 1; i < states.size(); ++i)
            EXPECT_NE(states[i], states[i - 1]) << "step " << i << " changed nothing in the analysis program";
        for (int walk = 0; walk < 2; ++walk) {
            for (int i = stack.count() - 1; i > 0; --i) {
                stack.undo();
                EXPECT_EQ(objectFile(), states[static_cast<std::size_t>(i - 1)]) << "undo to " << i - 1;
            }
            for (int i = 1; i < stack.count(); ++i) {
                stack.redo();
                EXPECT_EQ(objectFile(), states[static_cast<std::size_t>(i)]) << "redo of " << i;
            }
        }
        // The start value of a dependent parameter comes from the analysis program: radius2 is the
        // output radius of vp1 (20 mm), so 2*radius2+1 is 41.
        m.createVariable("2*radius2+1", "length", p1);
        const QModelIndex cell = m.index(m.rowCount() - 1, VariableModel::kInitialValue);
        EXPECT_DOUBLE_EQ(m.data(cell).toDouble(), 41);
    }
    session.end();
}

TEST(VariableTableScreenshot, TheTableAndTheFreeVariables)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "pictures are taken under Xvfb";
    VariablesFixture f;  // detached objects; the analysis program only evaluates the transforms
    VariableModel& m = f.model();
    m.createVariable("Radius", "output_radius", f.p1);
    m.createVariable("2*radius + offset", "length", f.p2);
    m.createVariable("len", "length", f.p1);
    m.setData(m.index(2, VariableModel::kInitialValue), QVariant::fromValue(kavro::Real(1.25)));
    m.setData(m.index(0, VariableModel::kLowerBound), QVariant::fromValue(kavro::Real(15)));
    m.setData(m.index(0, VariableModel::kUpperBound), QVariant::fromValue(kavro::Real(25)));
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    QDir().mkpath(SCREENSHOT_DIR);
    {
        QTableView table;
        table.setModel(&m);
        table.resize(980, 220);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        table.resizeColumnsToContents();
        QApplication::processEvents();
        // 2*20 + 1.25 from zoral-analysis.
        EXPECT_DOUBLE_EQ(m.data(m.index(4, VariableModel::kInitialValue)).toDouble(), 41.25);
        const QImage shot = table.grab().toImage();
        EXPECT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/optimisation_variable_table.png"));
        // Something is drawn beside the background: headers, lines and texts.
        EXPECT_GT(shot.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
    }
    {
        QTableView table;
        table.setModel(f.project->opatabModel());
        table.resize(520, 160);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        table.resizeColumnsToContents();
        EXPECT_EQ(table.model()->rowCount(), 3);  // radius, len and the independent offset
        EXPECT_TRUE(table.grab().toImage().save(QString(SCREENSHOT_DIR) + "/optimisation_free_variables.png"));
    }
    session.end();
}
