// ZoralGUIGoals.cpp — the main window's Goals tab: the goals page, bound to the open project and
// to the analysis program's proxy.
#include "HornProject.h"
#include "PageOptimGoals.h"
#include "ZoralGUI.h"

namespace zoral::app {

void ZoralGUI::createGoalsPage(QWidget* tab)
{
    m_goalsPage = new optimisation::PageOptimGoals(this);
    m_goalsPage->hide();
    m_goalsPage->setupInterface(tab);
    if (m_proxy)
        m_goalsPage->setProxy(m_proxy);
    // A removal or a finished wizard: the page and the window's states show the project anew.
    connect(m_goalsPage, &optimisation::PageOptimGoals::changed, this, &ZoralGUI::bindGoalsPage);
    connect(m_goalsPage, &optimisation::PageOptimGoals::changed, this, &ZoralGUI::hornChanged);
}

void ZoralGUI::bindGoalsPage()
{
    if (!m_goalsPage)
        return;
    m_goalsPage->setProject(m_project, m_project ? m_project->goalTableModel() : nullptr);
    if (m_project)
        // Every change of the project (undo and redo too) may change the goals or make the
        // optimisation manager: the page shows the project anew.
        connect(m_project.get(), &HornProject::changed, this, &ZoralGUI::bindGoalsPage, Qt::UniqueConnection);
}

}  // namespace zoral::app
