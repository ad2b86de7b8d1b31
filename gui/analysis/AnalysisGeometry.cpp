// AnalysisGeometry.cpp — a run's stored geometry loaded under a prefix.
#include "AnalysisGeometry.h"

#include "AnalysisManager.h"
#include "TError.h"

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;

namespace zoral::analysis {

// Finds the stored "Geometry" result of an analysis through the project set-up and hands its path
// to LoadedGeometry, together with the name prefix and the link.
LoadedGeometryPtr loadGeometryFromAnalysis(QWidget* dialogParent, const AnalysisManager& tree, const QStringList& names,
                                           const QString& prefix, std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    if (names.size() != 2)
        throw TError(QObject::tr("Internal error, failed to perform operation!"));
    // Only the first name goes into the path; the count check above makes names[0] valid.
    return LoadedGeometry::loadFromFile(dialogParent, tree.setup()->childPath(names[0], "Geometry"), prefix,
                                        std::move(proxy));
}

}  // namespace zoral::analysis
