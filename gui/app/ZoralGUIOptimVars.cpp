// ZoralGUIOptimVars.cpp — the "Variables" tab: the still horn picture above the variable table, the
// property table of the selected object beside them; and the repair of a missing subreflector data
// file through the import dialog's file chooser.
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "HornWidgetStatic.h"
#include "ImportSubreflector.h"
#include "LoadedGeometry.h"
#include "OptimPropertyModel.h"
#include "PropertyEditor.h"
#include "ZoralGUI.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace zoral::app {

QWidget* ZoralGUI::createOptimVarsPage()
{
    // Loading a stored geometry asks for a lost subreflector file with the import dialog's chooser.
    SubreflectorRepair::setFileChooser(
        [](QWidget* parent) { return editing::ImportSubreflector::chooseSurfaceFile(parent); });

    auto* page = new QWidget(m_tabWidget);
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

    m_hornPreview->setRenderer(&m_geometry->hornView()->renderer());
    return page;
}

void ZoralGUI::attachOptimVarsPage()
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
    PropertyEditor* editor = m_geometry ? m_geometry->propertyEditor() : nullptr;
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

}  // namespace zoral::app
