// ZoralGUITolerance.cpp — the main window's tolerance study: the set-up dialog over the project's
// analyses, run modally; afterwards the analyses have their own output file names back, the analysis
// program works in the project's data folder again and the results tab shows the new run.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "SubAnalysisPreparation.h"
#include "TError.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "UserDialogs.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

namespace zoral::app {

void ZoralGUI::doToleranceCalculations()
{
    if (!m_project || !m_proxy || !m_results)
        return;
    attachAnalysisPages();
    bool accepted = false;
    // The study's objects write no result files of the analysis; the project's keep those the user named.
    const analysis::RunOutputNames userNames(m_project->analysisList()->analyses());
    {
        analysis::ToleranceDialog dialog(m_results, m_mainWindow, m_mainWindow, m_project, m_proxy);
        const auto question = [](QMessageBox::StandardButtons buttons) {
            return [buttons](QWidget* parent, const QString& title, const QString& text) {
                return ask(parent, {QMessageBox::Question, title, text, buttons, QMessageBox::Ok}) == QMessageBox::Ok;
            };
        };
        dialog.setNameQuestion(question(QMessageBox::Ok | QMessageBox::No));
        dialog.setSaveQuestion(question(QMessageBox::Ok | QMessageBox::Cancel));
        dialog.setProjectSaver([this] { return saveProject(); });
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // A study leaves the analysis program in its run folder.
    try {
        const std::vector<ClassBasePtr> renamed = userNames.restore(m_project->analysisList()->analyses());
        if (!renamed.empty())
            m_proxy->writeObjects(renamed);
        m_proxy->customizeDirectory(m_results->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        showWarning("ZORAL", e.message);
    }
    if (accepted)
        m_tabWidget->setCurrentIndex(kTabResults);
}

}  // namespace zoral::app
