// selector_test.cpp — the analysis picker offscreen, over a project of detached analysis objects:
// the excitation filter, the list's height, the detail rows of each excitation and the complex
// ratio's text, and a project that is already gone.
#include "AnalysisListModel.h"
#include "AnalysisProject.h"
#include "AnalysisSelector.h"
#include "AnalysisValues.h"
#include "MirrorFactory.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::analysis;
using namespace zoral::geometry;

namespace {

// Checks the selector against a small in-memory project that owns a real analysis list and undo
// stack and answers the rest of the project interface with fixed values or nothing. add() builds a
// frequency range and an analysis that refers to it, then lists the analysis; the selector gets at
// that list through setProject. notifyChanged does nothing, so the first test sets the project
// again after changing values and before reading the fields. The tests depend on the order of
// adding: the first analysis that passes the filter becomes the current one.
class ListProject : public AnalysisProject {
public:
    AnalysisListModel* analysisList() const override { return &m_list; }
    QUndoStack* undoStack() override { return &m_stack; }
    void pushCommand(QUndoCommand* command) override { m_stack.push(command); }
    void notifyChanged() override {}
    kavro::Unit designFrequency() const override { return kavro::Unit("GHz", 10); }
    ClassBasePtr hornObject() const override { return nullptr; }
    std::shared_ptr<Horn> horn() const override { return nullptr; }
    ClassBasePtr optimisationManager() const override { return nullptr; }
    bool hasValidGeometry() const override { return true; }
    void updateAnalysisModule(ZoralProxy&) override {}

    // An analysis from start to end GHz in n steps with the given excitation.
    ClassBasePtr add(const std::string& name, const char* excitation, double start, double end, int n)
    {
        // The range is an object of its own, named after the analysis (F1_freq for F1), and the
        // analysis holds a reference to it.
        const ClassBasePtr range = createMirror("frequency_range", name + "_freq", 2);
        range->setValueByPath("frequency_range:start_frequency", QVariant::fromValue(kavro::Unit("GHz", start)));
        range->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(kavro::Unit("GHz", end)));
        setIntegerAt(range, "frequency_range:number_of_frequencies", n);
        const ClassBasePtr a = createMirror("corrugated_horn_mode_matching", name, 2);
        setReferenceAt(a, "frequency", range);
        setItemAt(a, "excitation", excitation);
        m_list.insertAnalysis(-1, a);
        return a;
    }

private:
    // Mutable because analysisList() is const yet hands out a pointer through which the list can
    // be changed.
    mutable AnalysisListModel m_list;
    QUndoStack m_stack;
};

TEST(AnalysisSelector, FilterHeightAndTheDetailsOfEachExcitation)
{
    auto project = std::make_shared<ListProject>();
    AnalysisSelector selector;
    selector.setProject(project);
    EXPECT_EQ(selector.list()->maximumHeight(), 22);  // no rows
    EXPECT_FALSE(selector.selectedAnalysis());
    EXPECT_EQ(selector.field(0)->text(), "[Start frequency]");

    const ClassBasePtr f1 = project->add("F1", "fundamental_mode", 10, 12, 3);
    project->add("T1", "tracking_mode", 11, 13, 5);
    project->add("F2", "fundamental_mode", 10, 12, 3);
    const ClassBasePtr t2 = project->add("T2", "tracking_mode", 11, 13, 5);
    project->add("F3", "fundamental_mode", 10, 12, 3);
    setItemAt(t2, "tracking_mode:mode", "TE21");
    setRealAt(t2, "tracking_mode:rotation", 30);
    setRealAt(f1, "fundamental_mode:polarisation_ratio_real", 1);
    setRealAt(f1, "fundamental_mode:polarisation_ratio_imag", -0.5);
    selector.setProject(project);
    EXPECT_EQ(selector.list()->model()->rowCount(), 5);
    // Each row adds 18 to the 22 of an empty list, so 5 rows give 112.
    EXPECT_EQ(selector.list()->maximumHeight(), 18 * 5 + 22);
    ASSERT_EQ(selector.selectedAnalysis(), f1);
    EXPECT_EQ(selector.field(0)->text(), kavro::Unit("GHz", 10).toString());
    EXPECT_EQ(selector.field(1)->text(), kavro::Unit("GHz", 12).toString());
    EXPECT_EQ(selector.field(2)->text(), "3");
    EXPECT_EQ(selector.field(3)->text(), itemAt(f1, "fundamental_mode:polarisation"));
    // "(", the real part, "; j", the imaginary part, ")": no other blank.
    const QString ratio = selector.field(4)->text();
    EXPECT_EQ(ratio, "(" + kavro::Real(1).toString() + "; j" + kavro::Real(-0.5).toString() + ")");
    // The one blank follows the semicolon, so neither number brings a blank of its own; the minus
    // sign of the imaginary part comes after the j.
    EXPECT_EQ(ratio.count(' '), 1);
    for (int row : {3, 4}) {
        // isVisibleTo asks whether the row would show if the selector did. isVisible would be
        // false throughout, as the selector is never shown.
        EXPECT_TRUE(selector.field(row)->isVisibleTo(&selector)) << row;
        EXPECT_TRUE(selector.label(row)->isVisibleTo(&selector)) << row;
    }
    for (int row : {5, 6})
        EXPECT_FALSE(selector.field(row)->isVisibleTo(&selector)) << row;
    for (int row = 0; row < 7; ++row)
        EXPECT_FALSE(selector.field(row)->isEnabled()) << row;

    // Tracking mode only: two rows, the first current, its rows shown instead.
    selector.setMode(2);
    EXPECT_EQ(selector.list()->model()->rowCount(), 2);
    EXPECT_EQ(selector.selectedAnalysis()->name(), "T1");
    // The index counts filtered rows: T2 is fourth in the project's list but second among the
    // tracking analyses.
    selector.list()->setCurrentIndex(selector.list()->model()->index(1, 0));
    ASSERT_EQ(selector.selectedAnalysis(), t2);
    EXPECT_EQ(selector.field(5)->text(), "TE21");
    EXPECT_EQ(selector.field(6)->text(), kavro::Real(30).toString());
    EXPECT_EQ(selector.field(2)->text(), "5");
    for (int row : {3, 4}) {
        EXPECT_FALSE(selector.field(row)->isVisibleTo(&selector)) << row;
        EXPECT_FALSE(selector.label(row)->isVisibleTo(&selector)) << row;
    }
    for (int row : {5, 6}) {
        EXPECT_TRUE(selector.field(row)->isVisibleTo(&selector)) << row;
        EXPECT_TRUE(selector.label(row)->isVisibleTo(&selector)) << row;
    }
    // The tracking analysis that was current no longer passes the filter, so the first of the
    // three fundamental ones takes over.
    selector.setMode(1);
    EXPECT_EQ(selector.list()->model()->rowCount(), 3);
    EXPECT_EQ(selector.selectedAnalysis(), f1);
}

TEST(AnalysisSelector, AProjectThatIsGoneGivesNoSourceAndNoAnalysis)
{
    // A weak pointer does not keep the project alive: the end of the block destroys it, and lock()
    // below returns null.
    std::weak_ptr<ListProject> gone;
    {
        auto project = std::make_shared<ListProject>();
        project->add("F1", "fundamental_mode", 10, 12, 3);
        gone = project;
    }
    AnalysisSelector selector;
    selector.setProject(gone.lock());
    EXPECT_FALSE(selector.selectedAnalysis());
    // Without a project the list still has a model, just one with no rows.
    EXPECT_EQ(selector.list()->model()->rowCount(), 0);
    EXPECT_EQ(selector.field(0)->text(), "[Start frequency]");
}

}  // namespace
