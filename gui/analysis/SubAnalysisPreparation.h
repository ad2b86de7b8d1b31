// SubAnalysisPreparation.h — one analysis of a run made ready to compute: its sub-analysis entry and
// folder, the results it will produce registered in the results tree, its far-field cut object, its
// output file names and the function instances that compute it (and, when asked, a legacy cut).
#pragma once
#include "MirrorBase.h"

#include <QString>

#include <memory>
#include <vector>

class QSettings;

namespace zoral {
class ZoralProxy;
}

namespace zoral::analysis {

class AnalysisManager;
class AnalysisProject;

// The cut layout an analysis's excitation asks for.
struct CutLayout {
    double phiEnd;
    int phiPoints;
    const char* polarisation;
};
CutLayout cutLayout(const ClassBasePtr& analysis);

// The largest radius of the 3D pattern view in metres: five times the aperture radius, raised to the
// subreflector's and the exterior's largest distance from the origin; 2 without a horn.
double maximumPatternRadius(const AnalysisProject& project);

// Prepares analysis as sub-analysis of run; the objects made are appended to created, which keeps
// them alive for the run. Errors of the analysis program and unfit names throw TError.
void prepareSubAnalysis(const QString& run, const ClassBasePtr& analysis, AnalysisManager& tree,
                        const AnalysisProject& project, ZoralProxy& proxy, QSettings& settings,
                        std::vector<ClassBasePtr>& created);

}  // namespace zoral::analysis
