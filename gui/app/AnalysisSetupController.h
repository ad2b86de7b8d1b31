// AnalysisSetupController.h — the Analysis page of the main window: the set-up form over the
// project's analyses, and the two launches from it, the analysis (save, run, save again) and the
// tolerance study.
#pragma once
#include <QObject>

#include <memory>

class QWidget;

namespace zoral::analysis {
class AnalysisTab;
}

namespace zoral::app {

class HornProject;
class ZoralGUI;

class AnalysisSetupController : public QObject {
    Q_OBJECT
public:
    // Builds the set-up form into setupPage and connects the Analyse and Tolerances actions.
    AnalysisSetupController(ZoralGUI& shell, QWidget* setupPage);

    analysis::AnalysisTab* analysisTab() const { return m_analysisTab; }
    // The project the launches work on; the results page hands it to the form.
    void setProject(const std::shared_ptr<HornProject>& project);

public slots:
    // Asks to save a project with unsaved changes (Cancel: nothing is saved, no launcher), runs the
    // analysis launcher, saves again.
    void onAnalyseHorn();
    // The tolerance study of an analysis: its set-up dialog, then, when it ran, the results tab.
    void doToleranceCalculations();

private:
    ZoralGUI& m_shell;
    std::shared_ptr<HornProject> m_project;
    analysis::AnalysisTab* m_analysisTab = nullptr;
};

}  // namespace zoral::app
