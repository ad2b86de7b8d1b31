// source.h — the source class: objects that radiate (a complex excitation factor, one frequency
// object, a coordinate system, beams). The module keeps one SOURCE_RECORD per object, routes its
// messages, hands the mode_matching level its share of create, set and delete, and answers the
// queries other modules put to a source (field, reflection coefficient, mode and horn data).
#pragma once
#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

struct FIELD_BLOCK;

// One per source object.
struct SOURCE_RECORD {
    std::complex<double> factor{1.0, 0.0};  // complex excitation factor
    double factor_db = 0;                   // its amplitude in dB
    double factor_deg = 0;                  // its phase in degrees
    int frequency = 0;                      // object number of the frequency object; 0 = none
    int n_beams = 1;
    int ray_kind = 0;  // 0: no rays
    int coor_sys = 0;  // object number of the coordinate system; 0 = global
    std::vector<std::string> beam_names{std::string(132, ' ')};
    std::unique_ptr<MODE_MATCHING_RECORD> subclass;  // the mode_matching level's record
    int number = 0;                                  // the object's own number
    int class_depth = 0;
    std::vector<std::string> class_path;  // class names from the root, trimmed, lower case
    std::vector<int> class_code_path;     // entry k-1 belongs to class level k+1
    ATTRIBUTE_TREE tree;

    // True when the object routes to the corrugated_horn_mode_matching level.
    bool is_corrugated_horn() const
    {
        return class_depth > 2 && class_code_path.size() >= 2 && class_code_path[1] == 1;
    }
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// the source's and the mode-matching level's values and the analysis settings; the results of the
// last run are neither copied nor put back, since no set changes them.
std::unique_ptr<SOURCE_RECORD> kept_record(const SOURCE_RECORD& live);
void put_back_record(SOURCE_RECORD& live, SOURCE_RECORD& kept);

// The record at `instance` (index in the module's table), or nullptr when the slot is empty.
SOURCE_RECORD* source_record_at(int instance);
// The record of source object `number`, or nullptr when it is not a source with a record.
SOURCE_RECORD* source_record(int number);
// The instance index of source object `number`; 0 when it has none.
int source_instance(int number);

// Router and the handlers of "create", "delete", "set".
void SOURCE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                    int& status);
void SOURCE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void SOURCE_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void SOURCE_SET(int number, std::string_view name, std::string_view class_name, int& status);

// Queries. status 0 on success; 1 after a FATAL report (by the query or the routine it forwards to).
// The field of `beam` at the block's points, times factor times the source's own factor, added into
// the block. frequency_object must be the source's own ("Frequency inconsistency").
void FIELD(int number, int frequency_object, int frequency_index, int beam, std::complex<double> factor,
           FIELD_BLOCK& block, int& status);
void GET_REFL_COEF(int number, int frequency_object, int frequency_index, int reserved,
                   const std::array<double, 2>& reserved_pair, std::complex<double>& coefficient, int& status);
void SOURCE_INFO(int number, int& frequency, int& n_beams, int& ray_kind, int& coor_sys, int& status);
// Rebuilds `names` (entries cut or padded to `element_length`) unless it already holds the names.
// The caller creates its list (any number of entries) before the first call; a list never created
// (nullopt) cannot be released and fails with "Deallocation not possible".
void GET_BEAM_NAMES(int number, std::optional<std::vector<std::string>>& names, int element_length, int& status);
void SOURCE_N_MODES(int number, int& count, int& status);
void SOURCE_MODE_INFO(int number, int mode, int& m, int& count, int& type, int& polarisation,
                      std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude, int& status);
void SOURCE_UPDATE_FREQ_SUB_SET(int number, int count, const std::vector<bool>& flags, int& status);
int SOURCE_HORN_SECTION(int number, int& status);  // 0 on failure
void SOURCE_HORN_SUMMARY(int number, HORN_SUMMARY& summary, double& outer_radius, int& status);

// Lets a horn_tolerance study reach the analysis of its source (called at start-up).
void SOURCE_INSTALL_TOLERANCE_STUDY();

void source_reset_for_tests();  // empties the module's table

}  // namespace zoral
