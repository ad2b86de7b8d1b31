// ProgramIcons.h — the program's pictures: SVG drawings compiled in under the resource names the
// windows ask for (":/icons/Resources/...", ":/fancyactionbar/images/...").
#pragma once
#include <QIcon>
#include <QString>

namespace zoral::widgets {

// Makes the pictures reachable as resources. A static library's resources are linked only when
// something refers to them, so every program (and test) that shows the pictures calls this once
// before its first window; further calls do nothing.
void registerProgramIcons();

// The picture at a resource path as an icon rendered afresh at each common size (16 to 64 pixels)
// up to the size it is drawn for, so that a large tab icon is as sharp as a small menu icon; an empty
// icon when there is no such picture or it is not a drawing the SVG renderer can read.
QIcon programIcon(const QString& path);

}  // namespace zoral::widgets
