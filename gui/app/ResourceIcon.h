// ResourceIcon.h — the program's icons: the compiled-in picture when there is one, otherwise one
// drawn here from the action's text, so that every action and tab is recognisable.
#pragma once
#include <QIcon>
#include <QString>

namespace zoral::app {

// path: a resource path (":/icons/Resources/..."); text: the label whose initials the drawn icon shows.
QIcon resourceIcon(const QString& path, const QString& text, int size = 24);

}  // namespace zoral::app
