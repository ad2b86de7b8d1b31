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

#include <array>

namespace zoral::app {
namespace {

// Builds the main window's widgets from constant tables and gives them their texts in a separate
// pass. setupUi() makes the actions, then the menus and toolbars, and only then fills these from
// their lists, because the filling looks everything up by id. It ends with retranslate(), which
// takes the strings through the "MainWindow" translation context and can be run again later. The
// window class turns a close request into a signal.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// Turns an id into an array position without a range check, so MenuId::None must be sorted out
// before the call, as the choice of a menu's parent does.
template <class Id>
std::size_t index(Id id)
{
    return static_cast<std::size_t>(id);
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {}

// An ignored close event leaves the window open and makes QWidget::close() return false; whoever
// receives quit() has to end the program.
void TMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();  // the controller decides, after asking about unsaved changes
    emit quit();
}

void MainWindowForm::setupUi(QMainWindow* window)
{
    window->setObjectName("MainWindow");
    window->resize(806, 692);
    // Each row's position becomes its action's index, and action() reads the list by the id's
    // number, so the rows must stand in the order of ActionId.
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
        // Comes after setCheckable() because QAction ignores setChecked() while it is not
        // checkable.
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
        // A sub-menu's parent is made before it (the table's checks see to that).
        const MenuId parentId = parentMenuOf(row.id);
        // The parent's slot is still null if its row comes later, and the sub-menu would then have
        // no owner.
        QWidget* parent = parentId == MenuId::None ? static_cast<QWidget*>(menubar) : menus[index(parentId)];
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

    std::array<QToolBar*, kToolBarCount> bars{};
    for (const ToolBarRow& row : kToolBarRows) {
        auto* t = new QToolBar(window);
        t->setObjectName(row.name);
        t->setOrientation(Qt::Horizontal);
        window->addToolBar(Qt::TopToolBarArea, t);
        bars[index(row.id)] = t;
    }
    toolBar_Project = bars[index(ToolBarId::Project)];
    toolBar_Tools = bars[index(ToolBarId::Tools)];
    toolBar_Analysis = bars[index(ToolBarId::Analysis)];

    // The menu bar and each menu in the order of their lists.
    for (MenuId id : kMenuBar)
        menubar->addAction(menus[index(id)]->menuAction());
    // Runs once all menus exist, so an entry may name a sub-menu from any row.
    for (const MenuRow& row : kMenuRows)
        for (const MenuEntry& e : row.entries) {
            QMenu* menu = menus[index(row.id)];
            if (e.kind == MenuEntry::Action)
                menu->addAction(action(e.action));
            else if (e.kind == MenuEntry::SubMenu)
                menu->addAction(menus[index(e.menu)]->menuAction());
            else
                menu->addSeparator();
        }
    for (const ToolBarRow& row : kToolBarRows)
        for (ActionId id : row.actions)
            bars[index(row.id)]->addAction(action(id));
    retranslate();
}

void MainWindowForm::retranslate()
{
    for (const ActionRow& row : kActionRows) {
        QAction* a = action(row.id);
        a->setText(tr(row.text));
        // The table's own string is tested, not its translation; an empty one leaves the action's
        // shortcut as it is.
        if (*row.shortcut)
            a->setShortcut(QKeySequence(tr(row.shortcut)));
        if (*row.toolTip)
            a->setToolTip(tr(row.toolTip));
    }
    // The downcast holds because setupUi() puts nothing but menus into this map.
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        static_cast<QMenu*>(it.key())->setTitle(tr(it.value()));
}

void setActionsEnabled(const QList<QAction*>& actions, bool enabled)
{
    for (QAction* a : actions)
        a->setEnabled(enabled);
}

}  // namespace zoral::app
