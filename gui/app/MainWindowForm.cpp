// MainWindowForm.cpp — the form built in code from the table of actions, menus and separators.
#include "MainWindowForm.h"

#include "ResourceIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <array>

namespace zoral::app {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

template <class Id>
std::size_t index(Id id)
{
    return static_cast<std::size_t>(id);
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();  // the controller decides, after asking about unsaved changes
    emit quit();
}

void MainWindowForm::setupUi(QMainWindow* window)
{
    window->setObjectName("MainWindow");
    window->resize(806, 692);
    for (const ActionRow& row : kActionRows) {
        auto* a = new QAction(window);
        a->setObjectName(row.name);
        a->setCheckable(row.flags & kCheckable);
        if (row.flags & kSeparatorRow)
            a->setSeparator(true);
        if (row.flags & kEmptyIcon)
            a->setIcon(QIcon());
        else if (*row.icon)
            a->setIcon(resourceIcon(row.icon, row.text));
        if (row.flags & kDisabled)
            a->setEnabled(false);
        if (row.flags & kChecked)
            a->setChecked(true);
        m_actions.append(a);
    }

    centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    auto* hbox = new QHBoxLayout(centralwidget);
    hbox->setObjectName("hboxLayout");
    hbox->setSpacing(6);
    hbox->setContentsMargins(9, 9, 9, 9);
    window->setCentralWidget(centralwidget);

    auto* menubar = new QMenuBar(window);
    menubar->setObjectName("menubar");
    menubar->setGeometry(0, 0, 806, 21);
    std::array<QMenu*, kMenuCount> menus{};
    for (const MenuRow& row : kMenuRows) {
        QWidget* parent = row.parent == MenuId::None ? static_cast<QWidget*>(menubar) : menus[index(row.parent)];
        auto* m = new QMenu(parent);
        m->setObjectName(row.name);
        m_texts.insert(m, row.title);
        menus[index(row.id)] = m;
    }
    menu_Help = menus[index(MenuId::Help)];
    menuAnalysis = menus[index(MenuId::Analysis)];
    menuProject = menus[index(MenuId::Project)];
    menuView = menus[index(MenuId::View)];
    menuEdit = menus[index(MenuId::Edit)];
    menuWindow = menus[index(MenuId::Window)];
    menuTools = menus[index(MenuId::Tools)];
    menuFile = menus[index(MenuId::File)];
    menuRecent_Projects = menus[index(MenuId::Recent)];
    menuExport = menus[index(MenuId::Export)];
    menuImport = menus[index(MenuId::Import)];
    window->setMenuBar(menubar);

    auto toolbar = [&](const char* name) {
        auto* t = new QToolBar(window);
        t->setObjectName(name);
        t->setOrientation(Qt::Horizontal);
        window->addToolBar(Qt::TopToolBarArea, t);
        return t;
    };
    toolBar_Project = toolbar("toolBar_Project");
    toolBar_Tools = toolbar("toolBar_Tools");
    toolBar_Analysis = toolbar("toolBar_Analysis");

    // Each menu's entries by position: its actions, sub-menus and separators (the table's checks
    // make every position taken once).
    auto fill = [&](MenuId parent, QWidget* into) {
        for (int order = 1;; ++order) {
            bool found = false;
            for (const ActionRow& row : kActionRows)
                if (row.menu == parent && row.menuOrder == order && parent != MenuId::None) {
                    into->addAction(action(row.id));
                    found = true;
                }
            for (const MenuRow& row : kMenuRows)
                if (row.parent == parent && row.order == order) {
                    into->addAction(menus[index(row.id)]->menuAction());
                    found = true;
                }
            for (const SeparatorRow& row : kSeparatorRows)
                if (row.menu == parent && row.order == order) {
                    if (auto* menu = qobject_cast<QMenu*>(into))
                        menu->addSeparator();
                    found = true;
                }
            if (!found)
                return;
        }
    };
    fill(MenuId::None, menubar);
    for (const MenuRow& row : kMenuRows)
        fill(row.id, menus[index(row.id)]);
    const std::pair<ToolBarId, QToolBar*> bars[] = {{ToolBarId::Project, toolBar_Project},
                                                    {ToolBarId::Tools, toolBar_Tools},
                                                    {ToolBarId::Analysis, toolBar_Analysis}};
    for (const auto& [id, bar] : bars)
        for (int order = 1;; ++order) {
            const ToolBarId toolBar = id;  // a lambda may not capture a structured binding before clang 16
            const auto row = std::find_if(std::begin(kActionRows), std::end(kActionRows), [&](const ActionRow& r) {
                return r.toolBar == toolBar && r.toolBarOrder == order;
            });
            if (row == std::end(kActionRows))
                break;
            bar->addAction(action(row->id));
        }
    retranslate();
}

void MainWindowForm::retranslate()
{
    for (const ActionRow& row : kActionRows) {
        QAction* a = action(row.id);
        a->setText(tr(row.text));
        if (*row.shortcut)
            a->setShortcut(QKeySequence(tr(row.shortcut)));
        if (*row.toolTip)
            a->setToolTip(tr(row.toolTip));
    }
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        static_cast<QMenu*>(it.key())->setTitle(tr(it.value()));
}

void setActionsEnabled(const QList<QAction*>& actions, bool enabled)
{
    for (QAction* a : actions)
        a->setEnabled(enabled);
}

}  // namespace zoral::app
