// SubAnalysisPreparation.h — one analysis of a run made ready to compute: its sub-analysis entry and
// folder, the results it will produce registered in the results tree, its far-field cut object, its
// output file names and the function instances that compute it (and, when asked, a legacy cut);
// and the output file names the user gave, kept across a run.
#pragma once
#include "AttributeCodec.h"
#include "MirrorBase.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSettings;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisManager;
class AnalysisProject;

// The cut layout an analysis's excitation asks for.
struct CutLayout {
    double phiEnd;
    int phiPoints;
    const char* polarisation;
};
CutLayout cutLayout(const link::ClassBasePtr& analysis);

// The largest radius of the 3D pattern view in metres: five times the aperture radius, raised to the
// subreflector's and the exterior's largest distance from the origin; 2 without a horn.
double maximumPatternRadius(const AnalysisProject& project);

// Prepares analysis as sub-analysis of run; the objects made are appended to created, which keeps
// them alive for the run. Errors of the analysis program and unfit names throw TError.
void prepareSubAnalysis(const QString& run, const link::ClassBasePtr& analysis, AnalysisManager& tree,
                        const AnalysisProject& project, link::ZoralProxy& proxy, QSettings& settings,
                        std::vector<link::ClassBasePtr>& created);

// The output file names of analyses as they were before a run. A run names its files inside its
// own folder, and its own copy of the objects (written into that folder) keeps those names; the
// project's analyses get theirs back afterwards, so that the saved project runs as before.
class RunOutputNames {
public:
    explicit RunOutputNames(const std::vector<link::ClassBasePtr>& analyses);
    // Gives every analysis of the list whose name was recorded its names back; returns those
    // whose names the run had changed.
    std::vector<link::ClassBasePtr> restore(const std::vector<link::ClassBasePtr>& analyses) const;
    // Whether the names of the analysis of that name were recorded.
    bool holds(const std::string& analysis) const { return m_names.count(analysis) > 0; }

private:
    std::map<std::string, std::pair<values::String, values::String>> m_names;  // analysis -> output, coefficients
};

// Blanks the analysis's output and coefficient file names: a blank name writes no file (the
// evaluations of an optimiser or a tolerance study, an analysis a revert brings back without
// files of its own).
void clearOutputFiles(const link::ClassBasePtr& analysis);

}  // namespace zoral::analysis
