// mode_matching.h — the mode_matching level of a source object: its record (settings shared by
// every mode-matching analysis, and the frequency subset), and the routines that route creation,
// setting, messages and queries to the corrugated_horn_mode_matching level.
//
// Two handles reach these routines: the object number (messages and subset operations)
// and the instance, the index of the object's SOURCE_RECORD in the source module's table (all
// others). Every routine with a status sets it to 0 on success and 1 on failure, after a FATAL
// report through OM_OBJECT_MESSAGE on behalf of the object.
#pragma once
#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

struct FIELD_BLOCK;

// The 15 summary values of a horn's interior, lengths in metres: total length, input radius,
// aperture radius, minimum and maximum radius, minimum and maximum corrugation width, depth,
// tooth width, width/depth ratio and depth/diameter ratio.
using HORN_SUMMARY = std::array<double, 15>;

// One per mode-matching object, owned by its SOURCE_RECORD.
struct MODE_MATCHING_RECORD {
    int horn = 0;                                 // object number of the horn section; 0 = none
    double segmentation_accuracy = 30.0;          // staircase density of smooth-walled interiors
    std::string coef_file_name = " ";             // binary results file; blank = none
    std::optional<std::string> output_file_name;  // EDI result file of get_modes; unset = none
    bool coef_file_present = false;               // FILE_EXISTS of coef_file_name when last written or read
    long long coef_file_stamp = 0;                // its last-write time then; 0 = not written or read yet
    bool freq_sub_set_active = false;
    std::vector<bool> freq_sub_set;                    // entry i-1: frequency i belongs to the subset
    int freq_sub_set_count = 0;                        // entries of freq_sub_set; 0 = no list
    std::unique_ptr<COR_HORN_MM_RUN> subclass_record;  // the corrugated-horn level's record
    bool frequency_given = false;                      // `frequency` read successfully at least once
    bool horn_given = false;                           // the same for `horn`

    // True when frequency i (1-based) is analysed: no active subset, or i is in it.
    bool frequency_active(int i) const
    {
        return !freq_sub_set_active ||
               (i >= 1 && i <= static_cast<int>(freq_sub_set.size()) && freq_sub_set[static_cast<std::size_t>(i) - 1]);
    }
};

// Life cycle (called by the source module).
void MODE_MATCHING_CREATE(int instance, int& status);
void MODE_MATCHING_DEL(int instance, int& status);
void MODE_MATCHING_SET(int instance, int& status);  // the attributes given in this input, then the subclass

// The level's words by object number ("get_modes", "reset_freq_sub_set", "activate_freq_sub_set",
// "deactivate_freq_sub_set"), which the source router takes for a mode-matching object: a failed one
// is reported again under MODE_MATCHING_MESSAGE, the level's router, and any other word is refused
// there ("Illegal message").
struct KindRouter;
extern const KindRouter kModeMatchingLevel;
void MODE_MATCHING_GET_MODES(int number, int& status);
void MODE_MATCHING_FREQ_SUB_SET_RESET(int number, int& status);
void MODE_MATCHING_FREQ_SUB_SET_ACTIVATE(int number, int& status);
void MODE_MATCHING_FREQ_SUB_SET_DEACTIVATE(int number, int& status);
// Adds the frequencies marked in flags (count entries, one per frequency) to the subset.
void MODE_MATCHING_UPDATE_FREQ_SUB_SET(int instance, int count, const std::vector<bool>& flags, int& status);

// Forwarders to the corrugated_horn_mode_matching level, arguments unchanged.
// Adds factor times the field of the beam at the block's points (near or far, as the block says).
void MODE_MATCHING_FIELD(int instance, int frequency_object, int frequency_index, int beam, std::complex<double> factor,
                         FIELD_BLOCK& block, int& status);
// The reflection coefficient stored for frequency_index; `reserved` and `reserved_pair` are unused.
void MODE_MATCHING_GET_REFL_COEF(int instance, int frequency_object, int frequency_index, int reserved,
                                 const std::array<double, 2>& reserved_pair, std::complex<double>& coefficient,
                                 int& status);
void MODE_MATCHING_N_MODES(int instance, int& count, int& status);  // always 1
// Mode 1: azimuthal index m, count (1), type (1 TM, 2 TE), polarisation code (1 linear_x,
// 2 linear_y, 3 rhc, 4 lhc), polarisation ratio, rotation (radians), amplitude (1, 0).
void MODE_MATCHING_MODE_INFO(int instance, int mode, int& m, int& count, int& type, int& polarisation,
                             std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude,
                             int& status);
// The summary of the horn's interior mesh, and the exterior's largest outer radius (0 without).
void MODE_MATCHING_HORN_SUMMARY(int instance, HORN_SUMMARY& summary, double& outer_radius, int& status);
int MODE_MATCHING_HORN(int instance);  // the horn section's object number; 0 before it is set; no check

// The record of the source at `instance`, or nullptr when it has none.
MODE_MATCHING_RECORD* mode_matching_record(int instance);

}  // namespace zoral
