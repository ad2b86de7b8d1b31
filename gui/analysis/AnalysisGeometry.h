// AnalysisGeometry.h — a run's stored horn geometry read into the analysis program under a name
// prefix, found through the results tree.
#pragma once
#include "LoadedGeometry.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisManager;

// names: the analysis and its sub-analysis (exactly two, else TError). The geometry is the
// analysis's "Geometry" result; the holder deletes the objects of the prefix when it goes.
views::LoadedGeometryPtr loadGeometryFromAnalysis(QWidget* dialogParent, const AnalysisManager& tree,
                                                  const QStringList& names, const QString& prefix,
                                                  std::shared_ptr<zoral::link::ZoralProxy> proxy);

}  // namespace zoral::analysis
