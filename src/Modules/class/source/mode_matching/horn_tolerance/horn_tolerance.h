// horn_tolerance.h — the horn_tolerance class: a manufacturing-tolerance study of the horn that a
// mode-matching object analyses. Its router, creation, deletion, attribute setting and the study.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

// One object: the study's settings and the bookkeeping of a class-module record.
struct HORN_TOLERANCE_RECORD {
    HornToleranceRecord study;
    bool longitudinal_given = false, radial_given = false, source_given = false;
    bool seed_given = false;  // a positive random_seed was set: later sets keep it
    bool complete = false;
    int number = 0;
    ATTRIBUTE_TREE tree;
};

// How the study reaches the source's analysis. The mode-matching class provides it; until it is
// installed get_influence fails with a report. Each returns status 0, or non-zero after a report.
// - describe: the source's frequency text and the tolerances its horn takes in the source's
//   analysis (HORN_SECTION_TOLERANCE_LIMITS with the analysis's meshes);
// - mesh: the source's horn meshed as its analysis meshes it (HornSampler); a perturbation stays on
//   in the horn after its sample is made, so that the analysis that follows sees the sample's
//   length, until end_perturbation;
// - analyse: the source's analysis of a given mesh. cut_off_told belongs to one study: a feed below
//   cut-off is told by the first analysis that finds it, which sets it, and by no later one.
struct HornToleranceSource {
    std::function<int(int source, std::string& frequency_text, ToleranceLimits& limits)> describe;
    std::function<int(int source, SECTION_TOLERANCE* perturbation, InteriorMesh& mesh)> mesh;
    std::function<void(int source)> end_perturbation;
    std::function<int(int source, const InteriorMesh& mesh, bool& cut_off_told, HornFigures& figures)> analyse;
};
void HORN_TOLERANCE_INSTALL_SOURCE(HornToleranceSource source);

void HORN_TOLERANCE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                            int& status);
void HORN_TOLERANCE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void HORN_TOLERANCE_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void HORN_TOLERANCE_SET(int number, std::string_view name, std::string_view class_name, int& status);
// get_influence: the study of the object's source, written to its statistics file.
void HORN_TOLERANCE_GET_INFLUENCE(int number, int& status);

HORN_TOLERANCE_RECORD* horn_tolerance_record(int number);  // nullptr when not a horn_tolerance

// The 14-character number field of the echo lines: 6 significant digits, fixed (right-aligned in
// 10 characters and 4 blanks) from 0.1 up to 1e6, else 0.ddddddE+ee.
std::string echo_number(double value);

}  // namespace zoral
