// ObjectFactory.h — the one way to make a mirror object from an analysis class name.
#pragma once
#include "MirrorBase.h"

#include <QString>
#include <QStringList>

#include <string>

namespace zoral::app {

// The class names that can be made by name, in table order (abstract categories are not among them).
const QStringList& analysisTypeNames();
// The mirror object of type (exact, case-sensitive) named name; null for a type not in the table.
// Mode 0 creates the twin under a name not yet in use, 1 attaches to an existing object, other
// values make a detached mirror. Errors of the analysis program (TError) pass to the caller.
link::ClassBasePtr createAnalysisObject(int mode, const std::string& type, const std::string& name);
// Mode 0 with a name given as text; null (and nothing sent) for an empty name.
link::ClassBasePtr createAnalysisObjectAs(const std::string& type, const QString& name);

}  // namespace zoral::app
