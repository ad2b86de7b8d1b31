// action_walk.h — the walk over a main window's actions as a person meets them: the menu bar's and
// the toolbars' entries on every page, stage and mode the caller brings the window to, and the
// window's actions with something behind them. Used by the main window's tests and shown failing
// on a small window of its own.
#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QObject;

namespace app_test {

// The receivers of an object's signals as Qt lists them: "signal -> receiver class slot", or
// "signal -> functor" for a connection to a function or a lambda.
QStringList receiversOf(QObject* object);

// True when triggering the action does something: a connection to its triggered or toggled signal
// other than the ones by which menus, menu bars, tool buttons and action groups follow it, or an
// action group whose own triggered signal is connected so.
bool isConnected(QAction* action);

// A state the walk looks at: its name and how to bring the window there (applied in turn, so a
// visit may build on the ones before it).
using WalkVisit = std::pair<QString, std::function<void()>>;

// The problems the walk finds, each a whole text, in the order found:
//  "<where> is shown but enabled on none of the pages visited" for a visible entry of the menu bar
//  (sub-menus included, "menu File > Import > Horn Geometry") or of a toolbar
//  ("toolbar toolBar_Project > New") that no visit left enabled;
//  "<objectName> \"<text>\" has a receiver but is placed in no menu, toolbar or context menu" for an
//  action of the window (a direct child) whose triggered or toggled signal is connected yet which
//  no menu, menu bar, toolbar or tool button holds.
// With no visits the window is looked at as it is.
QStringList walkActions(QMainWindow* window, const std::vector<WalkVisit>& visits);

}  // namespace app_test
