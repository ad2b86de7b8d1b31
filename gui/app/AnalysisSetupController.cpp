// AnalysisSetupController.cpp — the Analysis page: the set-up form in a scroll area, the analysis
// action that asks to save unsaved changes, runs the launcher and saves again, and the tolerance study run
// modally, after which the analyses have their own output file names back, the analysis program
// works in the project's data folder again and the results tab shows the new run.
#include "AnalysisSetupController.h"

#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisStart.h"
#include "AnalysisTab.h"
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "ResultsPageController.h"
#include "SubAnalysisPreparation.h"
#include "TError.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "UserDialogs.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QLayout>
#include <QScrollArea>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::app {

AnalysisSetupController::AnalysisSetupController(ZoralGUI& shell, QWidget* setupPage) : QObject(&shell), m_shell(shell)
{
    // In a scroll area: the page's form must not set the main window's smallest size.
    auto* scroll = new QScrollArea(setupPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_analysisTab = new analysis::AnalysisTab;
    scroll->setWidget(m_analysisTab);
    setupPage->layout()->addWidget(scroll);
    MainWindowForm& form = m_shell.form();
    form.connectAction(ActionId::Analyse_horn, this, &AnalysisSetupController::onAnalyseHorn);
    form.connectAction(ActionId::Analyse_Tolerances, this, &AnalysisSetupController::doToleranceCalculations);
}

void AnalysisSetupController::setProject(const std::shared_ptr<HornProject>& project) { m_project = project; }

void AnalysisSetupController::onAnalyseHorn()
{
    const std::shared_ptr<ZoralProxy> proxy = m_shell.proxy();
    analysis::AnalysisManager* results = m_shell.results().resultsTree();
    if (!m_project || !proxy || !results)
        return;
    // An analysis whose name leaves no room for the names a run makes of it is refused before
    // anything is saved.
    if (const QString refusal = analysis::runNamesRefusal(m_project->analysisList()->names()); !refusal.isEmpty()) {
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", refusal, QMessageBox::Ok, QMessageBox::Ok});
        return;
    }
    // A run lives in the project's data folder: the project must have been saved first. The user
    // is asked before anything is written, as the tolerance and optimisation launches ask; a
    // project that was never saved has no data folder yet, so it is asked about too.
    const QString name = m_project->fileName();
    const bool mustSave = !m_project->isClean() || name.isEmpty() || name == kUntitled;
    if (mustSave) {
        if (ask(m_shell.mainWindow(), {QMessageBox::Question, "ZORAL",
                                       tr("The project must be saved before starting an analysis.\nSave project now?"),
                                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok}) != QMessageBox::Ok)
            return;
        if (!m_shell.saveProject())
            return;
    }
    // Objects zoral-analysis holds as incomplete: a run over them would only be refused. A save has
    // just named them; without one, they are named here.
    if (!mustSave) {
        if (m_shell.warnOfIncompleteObjects())
            return;
    } else {
        try {
            if (!proxy->incompleteObjectLines().isEmpty())
                return;
        } catch (const TError& e) {
            m_shell.showWarning("ZORAL", e.message);
            return;
        }
    }
    m_shell.results().attachAnalysisPages();
    {
        analysis::AnalysisStart launcher(results, m_shell.mainWindow(), m_project);
        launcher.setNameQuestion([](QWidget* parent, const QString& title, const QString& text) {
            return ask(parent, {QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::No,
                                QMessageBox::Ok}) == QMessageBox::Ok;
        });
        launcher.exec();
    }
    m_shell.saveProject();
    try {
        proxy->customizeDirectory(results->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        m_shell.showWarning("ZORAL", e.message);
    }
    results->refreshAndExpand();
}

void AnalysisSetupController::doToleranceCalculations()
{
    const std::shared_ptr<ZoralProxy> proxy = m_shell.proxy();
    analysis::AnalysisManager* results = m_shell.results().resultsTree();
    if (!m_project || !proxy || !results)
        return;
    m_shell.results().attachAnalysisPages();
    bool accepted = false;
    // The study's objects write no result files of the analysis; the project's keep those the user named.
    const analysis::RunOutputNames userNames(m_project->analysisList()->analyses());
    {
        TMainWindow* mainWindow = m_shell.mainWindow();
        analysis::ToleranceDialog dialog(results, mainWindow, mainWindow, m_project, proxy);
        const auto question = [](QMessageBox::StandardButtons buttons) {
            return [buttons](QWidget* parent, const QString& title, const QString& text) {
                return ask(parent, {QMessageBox::Question, title, text, buttons, QMessageBox::Ok}) == QMessageBox::Ok;
            };
        };
        dialog.setNameQuestion(question(QMessageBox::Ok | QMessageBox::No));
        dialog.setSaveQuestion(question(QMessageBox::Ok | QMessageBox::Cancel));
        dialog.setProjectSaver([this] { return m_shell.saveProject(); });
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // A study leaves the analysis program in its run folder.
    try {
        const std::vector<ClassBasePtr> renamed = userNames.restore(m_project->analysisList()->analyses());
        if (!renamed.empty())
            proxy->writeObjects(renamed);
        proxy->customizeDirectory(results->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    } catch (const TError& e) {
        m_shell.showWarning("ZORAL", e.message);
    }
    if (accepted)
        m_shell.tabWidget()->setCurrentIndex(kTabResults);
}

}  // namespace zoral::app
