// action_walk.cpp — the walk over a main window's actions: entries shown but never enabled, and
// connected actions no one can reach.
#include "action_walk.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <map>

namespace app_test {
namespace {

QString plain(QString text) { return text.remove('&'); }

struct Entry {
    QString where;  // as a person reads it, for the report
    QString key;    // the same place by object name where the entry has one: an Undo entry's text
                    // names the step it takes back
    QAction* action;
};

QString keyOf(const QString& path, const QAction* a)
{
    return path + " > " + (a->objectName().isEmpty() ? plain(a->text()) : "#" + a->objectName());
}

void collectMenu(QMenu* menu, const QString& path, const QString& keyPath, std::vector<Entry>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString where = path + " > " + plain(a->text());
        if (a->menu())
            collectMenu(a->menu(), where, keyOf(keyPath, a), out);
        else
            out.push_back({where, keyOf(keyPath, a), a});
    }
}

// The visible entries of the menu bar and the toolbars, each with its place.
std::vector<Entry> shownEntries(QMainWindow* window)
{
    std::vector<Entry> out;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->isVisible())
            collectMenu(a->menu(), "menu " + plain(a->text()), "menu " + plain(a->text()), out);
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->isVisible() && !qobject_cast<QWidgetAction*>(a))
                out.push_back({"toolbar " + bar->objectName() + " > " + plain(a->text()),
                               keyOf("toolbar " + bar->objectName(), a), a});
    return out;
}

// Whether a menu, the menu bar, a toolbar or a tool button holds the action (context menus are
// menus: an action of one that is open or kept counts).
bool isPlaced(const QAction* action)
{
    for (const QWidget* w : action->associatedWidgets())
        if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QToolBar*>(w) ||
            qobject_cast<const QToolButton*>(w))
            return true;
    return false;
}

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

}  // namespace

QStringList receiversOf(QObject* object)
{
    static QStringList* lines = nullptr;
    QStringList captured;
    lines = &captured;
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines->append(text); });
    object->dumpObjectInfo();
    qInstallMessageHandler(old);
    lines = nullptr;
    QStringList out;
    QString signal;
    for (const QString& raw : captured) {
        const QString line = raw.trimmed();
        if (line.startsWith("signal: "))
            signal = line.mid(8);
        else if (line == "SIGNALS IN")
            break;
        else if (!signal.isEmpty() && line.startsWith("-->"))
            out << signal + " -> " + line.mid(4);
        else if (!signal.isEmpty() && line.startsWith("<functor"))
            out << signal + " -> functor";
    }
    return out;
}

bool isConnected(QAction* action)
{
    const auto real = [](const QStringList& receivers, const QStringList& signals_) {
        for (const QString& r : receivers) {
            const QString signal = r.section(" -> ", 0, 0), target = r.section(" -> ", 1);
            if (!signals_.contains(signal))
                continue;
            const bool relay =
                target.contains(" _q_") && (target.startsWith("QMenu") || target.startsWith("QMenuBar") ||
                                            target.startsWith("QToolButton") || target.startsWith("QActionGroup"));
            if (!relay)
                return true;
        }
        return false;
    };
    if (real(receiversOf(action), {"triggered(bool)", "triggered()", "toggled(bool)"}))
        return true;
    return action->actionGroup() && real(receiversOf(action->actionGroup()), {"triggered(QAction*)"});
}

QStringList walkActions(QMainWindow* window, const std::vector<WalkVisit>& visits)
{
    QStringList order;                 // places by key, in the order first seen
    std::map<QString, QString> where;  // key -> the place as first seen
    std::map<QString, bool> enabled;   // key -> enabled on some visit
    const auto look = [&] {
        for (const Entry& e : shownEntries(window)) {
            if (!enabled.count(e.key)) {
                order << e.key;
                where[e.key] = e.where;
                enabled[e.key] = false;
            }
            if (e.action->isEnabled())
                enabled[e.key] = true;
        }
    };
    if (visits.empty())
        look();
    for (const WalkVisit& visit : visits) {
        visit.second();
        settle();
        look();
    }
    QStringList problems;
    for (const QString& key : order)
        if (!enabled[key])
            problems << where[key] + " is shown but enabled on none of the pages visited";
    for (QAction* a : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (!a->isSeparator() && isConnected(a) && !isPlaced(a))
            problems << a->objectName() + " \"" + a->text() +
                            "\" has a receiver but is placed in no menu, toolbar or context menu";
    return problems;
}

}  // namespace app_test
