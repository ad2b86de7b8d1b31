// field_storage.h — field_storage objects (spherical_cut and planar_cut under cut, spherical_grid under
// grid): where the field of a source is sampled, how it is described, and where it goes (an EDI field
// file, a legacy cut or grid file). The record, the module's routines and the shared state of a field
// computation run.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/field_storage/cut_kinds/cut_record.h"
#include "class/field_storage/grid_kinds/grid_record.h"
#include "class/source/field_block.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

// One per field_storage object; settings only (the values of a run live in its output file).
struct FIELD_STORAGE_RECORD {
    int frequency = 0;          // frequency object of the stored field; every run sets the source's
    int coor_sys = 0;           // coordinate system of the cut; 0 = global
    int polarisation_code = 3;  // 1 theta_phi (rho_phi) ... 9 power; 3 linear
    int pol_mod_coor_sys = 0;   // coordinate system of the polarisation modification
    int file_format = 1;        // 1 EDI, 2 legacy ("kavro")
    bool pol_mod_on = false;
    std::optional<std::string> file_name{" "};
    std::string file_form = "formatted";
    std::string polarisation = "linear";
    std::string comment;                  // 132 characters
    int info_near_far = 2, info_e_h = 1;  // the description the legacy writer reads
    std::unique_ptr<CUT_RECORD> cut;
    std::unique_ptr<GRID_RECORD> grid;
    int number = 0;  // the object's own number
    int class_depth = 0;
    std::vector<int> class_kinds;         // entry l-1: the code of class level l+1 (cut 2; spherical 1, planar 3)
    std::vector<std::string> class_path;  // class names from field_storage down
    ATTRIBUTE_TREE tree;
    int near_far = 2;  // 1 near, 2 far
    int e_h = 1;       // 1 electric, 2 magnetic

    int kind(int level) const  // class code of a level below field_storage; 0 when there is none
    {
        return level >= 1 && level <= static_cast<int>(class_kinds.size())
                   ? class_kinds[static_cast<std::size_t>(level) - 1]
                   : 0;
    }
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// the cut or grid part copied, not shared.
std::unique_ptr<FIELD_STORAGE_RECORD> kept_record(const FIELD_STORAGE_RECORD& live);
void put_back_record(FIELD_STORAGE_RECORD& live, FIELD_STORAGE_RECORD& kept);

// Codes of the first level below field_storage.
constexpr int kGridKind = 1;
constexpr int kCutKind = 2;
constexpr int kFieldBlockLimit = 40401;  // points per partition of a run

// Router and operations. status 0 on success; 1 after the routine's own FATAL report.
void FIELD_STORAGE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                           int& status);
void FIELD_STORAGE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void FIELD_STORAGE_SET(int number, int& status);
void FIELD_STORAGE_DEL(int number, int& status);
void FIELD_STORAGE_GET_FIELD(int number, int& status);
void FIELD_STORAGE_ADD_FIELD(int number, int& status);
void FIELD_STORAGE_SUBTRACT_FIELD(int number, int& status);
// The run: factor times the source's field into the object's output; add: combine with the stored field.
void GET_FIELD(int number, int source, std::complex<double> factor, bool add, int& status);

// The cut part.
void CUT_CREATE(std::string_view class_name, FIELD_STORAGE_RECORD& rec);
void CUT_SET(FIELD_STORAGE_RECORD& rec, int& status);

// The grid part: the grid record, its attributes (SPHERICAL_GRID_SET) and working limits.
void GRID_CREATE(std::string_view class_name, FIELD_STORAGE_RECORD& rec);
void GRID_SET(FIELD_STORAGE_RECORD& rec, int& status);
void SPHERICAL_GRID_SET(FIELD_STORAGE_RECORD& rec, int& status);

// The module's shared state: the work block and the partitioning of the current run.
FIELD_BLOCK& field_work_block();
FIELD_PARTITION_STATE& field_partition_state();
void FIELD_STORAGE_ALLOCATE(int n, int& status);

FIELD_STORAGE_RECORD* field_storage_record(int number);  // nullptr when not a field_storage object
void field_storage_reset_for_tests();

// Output of one partition (0 opens, 1..count writes, above count closes). frequency 0 on a closing
// call marks an abandoned run.
void FIELD_STORAGE_IO_FILE(FIELD_STORAGE_RECORD& rec, int partition, int frequency, int beam, bool add,
                           FIELD_BLOCK& block, int source, int& status);

}  // namespace zoral
