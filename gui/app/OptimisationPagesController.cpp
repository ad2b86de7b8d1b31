// OptimisationPagesController.cpp — the Variables page (the still horn picture above the variable
// table, the property table of the selected object beside them), the repair of a missing
// subreflector data file through the import dialog's file chooser, the Goals page bound to the open
// project and to the analysis program's proxy, and the optimise action: the optimisation launcher,
// its questions answered through the shell's dialogs, its drawings written by the geometry page.
#include "OptimisationPagesController.h"

#include "AnalysisManager.h"
#include "FancyTabWidget.h"
#include "GeometryPageController.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "HornWidgetStatic.h"
#include "ImportSubreflector.h"
#include "KavroDelegate.h"
#include "LoadedGeometry.h"
#include "OptimPropertyModel.h"
#include "OptimStart.h"
#include "PageOptimGoals.h"
#include "ProjectFile.h"
#include "PropertyEditor.h"
#include "ResultsPageController.h"
#include "UserDialogs.h"
#include "VariableModel.h"
#include "ZoralGUI.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace zoral::views;

namespace zoral::app {

OptimisationPagesController::OptimisationPagesController(ZoralGUI& shell, QWidget* goalsTab)
    : QObject(&shell), m_shell(shell)
{
    m_variablesPage = createOptimVarsPage();
    createGoalsPage(goalsTab);
}

void OptimisationPagesController::setProject(const std::shared_ptr<HornProject>& project)
{
    if (m_project)
        disconnect(m_project.get(), nullptr, this, nullptr);
    m_project = project;
    bindGoalsPage();
}

QWidget* OptimisationPagesController::createOptimVarsPage()
{
    // Loading a stored geometry asks for a lost subreflector file with the import dialog's chooser.
    SubreflectorRepair::setFileChooser(
        [](QWidget* parent) { return editing::ImportSubreflector::chooseSurfaceFile(parent); });

    auto* page = new QWidget(m_shell.tabWidget());
    page->setObjectName("pageOptimVars");
    page->resize(655, 593);
    page->setWindowTitle("OptimVars");
    auto* hbox = new QHBoxLayout(page);
    hbox->setObjectName("hboxLayout");
    hbox->setContentsMargins(9, 9, 9, 9);
    auto* outer = new QSplitter(Qt::Horizontal, page);
    outer->setObjectName("splitter_2");
    hbox->addWidget(outer);
    auto* left = new QSplitter(Qt::Vertical, outer);
    left->setObjectName("splitter");
    auto* top = new QWidget(left);
    top->setObjectName("widget");
    auto* vbox = new QVBoxLayout(top);
    vbox->setObjectName("vboxLayout");
    vbox->setContentsMargins(0, 0, 0, 0);
    m_hornPreview = new HornWidgetStatic(top);
    m_hornPreview->setObjectName("graphicsViewHornDisplay");
    vbox->addWidget(m_hornPreview);
    m_opatabView = new QTableView(left);
    m_opatabView->setObjectName("tableView_opatab");
    m_opatabView->setAlternatingRowColors(true);
    // The start values and bounds are edited in the number fields of every value cell.
    m_opatabView->setItemDelegate(new zoral::widgets::KavroDelegate(m_opatabView));
    auto* right = new QWidget(outer);
    right->setObjectName("widget_2");
    auto* vbox1 = new QVBoxLayout(right);
    vbox1->setObjectName("vboxLayout1");
    vbox1->setContentsMargins(0, 0, 0, 0);
    m_optimPropertyView = new QTableView(right);
    m_optimPropertyView->setObjectName("tableView_properties");
    m_optimPropertyView->setAlternatingRowColors(true);
    m_optimPropertyView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vbox1->addWidget(m_optimPropertyView);
    QWidget::setTabOrder(m_hornPreview, m_opatabView);
    QWidget::setTabOrder(m_opatabView, m_optimPropertyView);

    m_hornPreview->setRenderer(&m_shell.geometry().hornView()->renderer());
    return page;
}

void OptimisationPagesController::attachOptimVarsPage()
{
    if (!m_hornPreview)
        return;
    m_hornPreview->setProject(m_project ? m_project->horn() : nullptr);
    if (!m_project) {
        m_optimPropertyView->setModel(nullptr);
        m_opatabView->setModel(nullptr);
        return;
    }
    // The page lists the object the geometry page selected; it is only ever chosen there, so
    // following it on every change of tab or horn is enough.
    DataModel* properties = m_project->optimPropertyData();
    PropertyEditor* editor = m_shell.geometry().propertyEditor();
    const auto selected = editor ? editor->model()->object() : nullptr;
    if (properties->object() != selected)
        properties->setObject(selected);
    // One delegate for the view's life: a new one while an editor is open would orphan it.
    if (!dynamic_cast<optimisation::OptimPropertyDelegate*>(m_optimPropertyView->itemDelegate()))
        m_optimPropertyView->setItemDelegate(new optimisation::OptimPropertyDelegate(m_optimPropertyView));
    if (m_optimPropertyView->model() != m_project->optimPropertyModel())
        m_optimPropertyView->setModel(m_project->optimPropertyModel());
    if (m_opatabView->model() != m_project->opatabModel())
        m_opatabView->setModel(m_project->opatabModel());
}

void OptimisationPagesController::createGoalsPage(QWidget* tab)
{
    m_goalsPage = new optimisation::PageOptimGoals(&m_shell);
    m_goalsPage->hide();
    m_goalsPage->setupInterface(tab);
    if (m_shell.proxy())
        m_goalsPage->setProxy(m_shell.proxy());
    // A removal or a finished wizard: the page and the window's states show the project anew.
    connect(m_goalsPage, &optimisation::PageOptimGoals::changed, this, &OptimisationPagesController::bindGoalsPage);
    connect(m_goalsPage, &optimisation::PageOptimGoals::changed, &m_shell, &ZoralGUI::hornChanged);
}

void OptimisationPagesController::bindGoalsPage()
{
    if (!m_goalsPage)
        return;
    m_goalsPage->setProject(m_project, m_project ? m_project->goalTableModel() : nullptr);
    if (m_project)
        // Every change of the project (undo and redo too) may change the goals or make the
        // optimisation manager: the page shows the project anew.
        connect(m_project.get(), &HornProject::changed, this, &OptimisationPagesController::bindGoalsPage,
                Qt::UniqueConnection);
}

void OptimisationPagesController::connectActions()
{
    m_shell.form().connectAction(ActionId::Optimise, this, &OptimisationPagesController::onOptimiseHorn);
}

void OptimisationPagesController::onOptimiseHorn()
{
    if (!m_project || !m_shell.results().resultsTree())
        return;
    m_shell.results().attachAnalysisPages();
    {
        optimisation::OptimStart launcher(m_shell.mainWindow(), m_shell.results().resultsTree(), m_project);
        launcher.setQuestion([](QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
            return ask(parent, {QMessageBox::Question, title, text, buttons, defaultButton});
        });
        launcher.setSaveProject([this] {
            const QDir before = m_shell.results().resultsTree()->setup()->projectDirectory();
            if (!m_shell.saveProject())
                return false;
            // A project saved for the first time has its data folder only now.
            if (QDir(dataFolderOf(m_project->fileName())) != before)
                m_shell.results().attachAnalysisPages();
            return true;
        });
        // The variable table asks zoral-analysis for dependent values as it paints: not while the run
        // owns the channel.
        launcher.setEvaluationLock([project = m_project](bool on) {
            if (optimisation::VariableModel* variables = project->variableModel())
                variables->setEvaluationLocked(on);
        });
        connect(&launcher, &optimisation::OptimStart::exportSvg, &m_shell.geometry(),
                qOverload<const QString&>(&GeometryPageController::exportSVG));
        launcher.exec();
    }
    m_shell.results().resultsTree()->refreshAndExpand();
    m_shell.geometry().showHorn();
    m_shell.hornChanged();
}

}  // namespace zoral::app
