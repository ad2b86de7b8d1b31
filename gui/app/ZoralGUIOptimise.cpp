// ZoralGUIOptimise.cpp — the main window's optimise action: the optimisation launcher over the
// current project, its questions answered through the shell's dialogs, its drawings written by the
// main window, and the views refreshed after it closes.
#include "AnalysisManager.h"
#include "HornProject.h"
#include "OptimStart.h"
#include "ProjectFile.h"
#include "ResultsPageController.h"
#include "UserDialogs.h"
#include "VariableModel.h"
#include "ZoralGUI.h"

#include <QAction>

namespace zoral::app {

void ZoralGUI::connectOptimisation()
{
    connect(m_form.action("actionOptimise"), &QAction::triggered, this, &ZoralGUI::onOptimiseHorn);
}

void ZoralGUI::onOptimiseHorn()
{
    if (!m_project || !m_resultsPage->resultsTree())
        return;
    m_resultsPage->attachAnalysisPages();
    {
        optimisation::OptimStart launcher(m_mainWindow, m_resultsPage->resultsTree(), m_project);
        launcher.setQuestion([](QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
            return ask(parent, {QMessageBox::Question, title, text, buttons, defaultButton});
        });
        launcher.setSaveProject([this] {
            const QDir before = m_resultsPage->resultsTree()->projectDirectory();
            if (!saveProject())
                return false;
            // A project saved for the first time has its data folder only now.
            if (QDir(dataFolderOf(m_project->fileName())) != before)
                m_resultsPage->attachAnalysisPages();
            return true;
        });
        // The variable table asks zoral-analysis for dependent values as it paints: not while the run
        // owns the channel.
        launcher.setEvaluationLock([project = m_project](bool on) {
            if (optimisation::VariableModel* variables = project->variableModel())
                variables->setEvaluationLocked(on);
        });
        connect(&launcher, &optimisation::OptimStart::exportSvg, m_geometry,
                qOverload<const QString&>(&GeometryPageController::exportSVG));
        launcher.exec();
    }
    m_resultsPage->resultsTree()->refreshAndExpand();
    m_geometry->showHorn();
    hornChanged();
}

}  // namespace zoral::app
