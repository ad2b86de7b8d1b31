// OptimisationPagesController.h — the Variables and Goals pages of the main window and the
// optimise action: the still horn picture above the variable table with the property table of the
// selected object beside them, the goals page bound to each project and to the analysis program's
// proxy, and the optimisation launcher over the current project.
#pragma once
#include <QObject>

#include <memory>

class QTableView;
class QWidget;

namespace zoral::views {
class HornWidgetStatic;
}  // namespace zoral::views

namespace zoral::optimisation {
class PageOptimGoals;
}

namespace zoral::app {

class HornProject;
class ZoralGUI;

class OptimisationPagesController : public QObject {
    Q_OBJECT
public:
    // Builds the Variables page (a page of the shell's tab widget) and the goals page in goalsTab.
    OptimisationPagesController(ZoralGUI& shell, QWidget* goalsTab);

    QWidget* variablesPage() const { return m_variablesPage; }
    optimisation::PageOptimGoals* goalsPage() const { return m_goalsPage; }
    views::HornWidgetStatic* hornPreview() const { return m_hornPreview; }
    QTableView* optimPropertyView() const { return m_optimPropertyView; }

    // The project both pages show (none: empty pages).
    void setProject(const std::shared_ptr<HornProject>& project);
    // The Variables page follows the project's horn and the object the geometry page selected; the
    // shell calls it whenever the horn or the tab changes.
    void attachOptimVarsPage();
    // The Optimise action, connected once the analysis program is there.
    void connectActions();

public slots:
    // The optimisation launcher over the current project; the views are refreshed afterwards.
    void onOptimiseHorn();

private:
    QWidget* createOptimVarsPage();
    // The goals page in the Goals tab: made once, bound to each project and to the proxy.
    void createGoalsPage(QWidget* tab);
    void bindGoalsPage();

    ZoralGUI& m_shell;
    std::shared_ptr<HornProject> m_project;
    QWidget* m_variablesPage = nullptr;
    optimisation::PageOptimGoals* m_goalsPage = nullptr;
    views::HornWidgetStatic* m_hornPreview = nullptr;
    QTableView* m_opatabView = nullptr;
    QTableView* m_optimPropertyView = nullptr;
};

}  // namespace zoral::app
