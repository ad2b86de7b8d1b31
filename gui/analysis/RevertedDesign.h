// RevertedDesign.h — a run's stored design taken back into the project (the results tree's reverts):
// what the project keeps of its own through it, so that the project runs as it did before.
#pragma once
#include "MirrorBase.h"
#include "SubAnalysisPreparation.h"

#include <QString>
#include <QStringList>

#include <set>
#include <string>
#include <vector>

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

// A run's object file holds the run's own copy of the project: its analyses name the run's files
// (inside the run's folder, or none while an optimiser or a tolerance study evaluates them) and it
// holds the objects the run made for itself (its pattern cuts). The design is taken back, the
// project's output files and objects stay the project's.
class RevertedDesign {
public:
    // Notes the output files of the project's analyses and the objects the analysis program holds
    // for the project, before they are replaced by the run's.
    RevertedDesign(const std::vector<link::ClassBasePtr>& analyses, link::ZoralProxy& proxy);

    // After the run's object file was read: deletes the objects the project did not hold that no
    // analysis, horn or optimisation of the run needs (references followed), the run's own; returns
    // their names. Errors of the analysis program throw TError.
    QStringList dropRunObjects(link::ZoralProxy& proxy) const;

    // After the project was rebuilt from the run's objects: its analyses get back the output files
    // they had, and an analysis the project did not hold writes none (the run named files of its own
    // folder); both written to the analysis program. Returns the names of the latter.
    QStringList restoreOutputFiles(const std::vector<link::ClassBasePtr>& analyses, link::ZoralProxy& proxy) const;

private:
    RunOutputNames m_names;
    std::set<std::string> m_objects;
};

}  // namespace zoral::analysis
