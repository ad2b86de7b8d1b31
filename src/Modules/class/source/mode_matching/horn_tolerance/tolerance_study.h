// tolerance_study.h — the driver of a tolerance study: the horn as designed, then a number of
// analyses of randomly perturbed interiors on one random sequence, reduced to statistics.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "class/horn_section/interior_mesh.h"
#include "class/horn_section/tolerance_limits.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_statistics.h"

namespace zoral {

// The three figures of one analysis, one entry per frequency of the source: return loss in dB
// (positive, -20 log10 |reflection|), maximum cross-polar level in dB, on-axis directivity in dBi.
struct HornFigures {
    std::vector<double> return_loss, cross_polar, directivity;
    // What the analysis warned of figures it gives (each warning its lines, the first the
    // headline): walls the loss model does not hold for, an exterior segmentation too coarse for the
    // aperture's modes. Empty when it warned of neither.
    std::vector<std::string> wall_warning, exterior_warning;
    // Why return losses below 0 dB among the figures are no power ratios, in the analysis's words;
    // empty when every return loss is at or above 0 dB.
    std::vector<std::string> below_zero_return_loss;
};

// The horn of the study as its analysis meshes it, through the mesh routine every horn goes
// through: with no perturbation the horn as designed, with one the next sample, drawn from the
// block's random state, which the perturbation advances (and whose length change it sets). status
// 0, or non-zero after the mesh routine's report (a sample its checks refuse among them).
using HornSampler = std::function<int(SECTION_TOLERANCE* perturbation, InteriorMesh& mesh)>;

// Analyses the horn with the given interior mesh; status 0, or non-zero after its own report.
using HornAnalysis = std::function<int(const InteriorMesh& mesh, HornFigures& figures)>;

// Runs the study: refuses, before any analysis, tolerances at or past the limits of the horn; then
// the nominal analysis and record.samples analyses of perturbed meshes, the generator started from
// the record's seed and advanced by every perturbation. A sample the mesh routine refuses or whose
// analysis fails ends the study with a report naming it, and no statistics are written. Worst values:
// the lowest return loss, the highest cross-polar level, the lowest directivity. Writes the
// statistics file. status 0, or 1 after a report.
void HORN_TOLERANCE_STUDY(const HornToleranceRecord& record, const ToleranceLimits& limits, const HornSampler& mesh,
                          const HornAnalysis& analyse, const std::string& frequency_text, int& status);

}  // namespace zoral
