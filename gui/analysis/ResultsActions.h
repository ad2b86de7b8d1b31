// ResultsActions.h — the results tree's entries: one table gives, for each row kind, the entries
// of its context menu (text, key, the member that performs it, flags); the actions are made from
// it, connected to their members and put in the menu of the selected rows.
#pragma once
#include "PlotSetupLists.h"

#include <QMap>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace zoral::analysis {

class AnalysisManager;

class ResultsActions : public QObject {
    Q_OBJECT
public:
    enum Flag : unsigned {
        Checkable = 1,
        Checked = 2,
        Default = 4,               // the menu's default entry
        DefaultWhenCollapsed = 8,  // the default while the selected row is collapsed
        DefaultWhenExpanded = 16,
        SingleRun = 32,         // enabled only for a single selected run
        NeedsPlotHandler = 64,  // enabled once the tree has a plot handler
        FieldCut = 128,         // "Specify ...": the field cut dialog
        Exclusive = 256,        // a toggle whose partner is always the opposite
        GenericPreset = 512,    // plot one curve per "Generic" row
        NoEntry = 1024,         // the kind has a (possibly empty) menu, this row adds nothing
    };
    using Member = void (ResultsActions::*)();
    struct Entry {
        const char* kind;    // the row kind whose menu shows the entry; nullptr: in no menu
        const char* parent;  // the parent row's kind; nullptr: any
        const char* key;     // nullptr: a separator
        const char* text;
        Member member;
        unsigned flags;
        PlotSetupList (*setup)();  // the plot set-up list the entry plots or specifies
        const char* arg;           // the amplitude/phase pair ("Generic", ...), a partner, a child or a title
        const char* icon;
    };

    explicit ResultsActions(AnalysisManager* tree);
    ~ResultsActions() override;

    QAction* find(const QString& key) const { return m_actions.value(key); }
    // Fills menu with the entries of the row kind; false when the kind has no menu.
    bool build(QMenu& menu, const QString& kind, const QString& parent, bool single, bool expanded);
    void enablePlotEntries();

    // What the entries do.
    void expandBelowSelected();
    void collapseBelowSelected();
    void keepOneChecked();
    void revertToDesign();
    void exportSwe();
    void deleteAnalysis();
    void viewAllComments();
    void editComment();
    void showOptimisationSummary();
    void showSummaryAndComparison();
    void showOptimisationIterationPlots();
    void showToleranceAnalysisSummary();
    void plotGeometry();
    void plotGeometryComparison();
    void plotPreset();
    void plotCombinations();
    void specify();
    void specifyModalSpectra();
    void recalculatePlots();
    void plotApertureModalSpectra();
    void plotApertureFields();
    void plotApertureFieldsSelected();
    void plotRadiationPatternSpectrogram();
    void plotUVGridSpectrogram();
    void plotUVGridSpectrogramSelected();
    void plot3D();
    void plotReturnLossFromFile();
    void plotRadiationPatternFromFile();

private:
    // The table row the triggered action was last built from.
    const Entry& triggered() const;
    bool checked(const QString& key) const;
    // The amplitude and phase choice of the entry's pair (amplitude alone without a pair).
    std::pair<bool, bool> amplitudePhase(const Entry& entry) const;

    AnalysisManager* m_tree;
    QMap<QString, QAction*> m_actions;
};

}  // namespace zoral::analysis
