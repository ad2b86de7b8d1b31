// cor_horn_field_support.h — what the field, aperture-field and reflection-coefficient routines of
// an analysed horn share: reaching the object's records, reporting on its behalf, the checks and
// work areas that open a field call, and the horn's own frame.
#pragma once
#include <functional>
#include <string_view>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "util/vector3.h"

namespace zoral {

struct SOURCE_RECORD;
struct FIELD_BLOCK;

// The three records of one corrugated_horn_mode_matching object, reached from its instance.
struct HornRecords {
    SOURCE_RECORD* source = nullptr;
    MODE_MATCHING_RECORD* front = nullptr;
    COR_HORN_MM_RUN* run = nullptr;
    int number = 0;  // the object's number, for reports
};
// Empty records (run == nullptr) when the instance holds no such object; the caller reports.
HornRecords horn_records(int instance);
// The opening of every routine of the family: status 0 and the records, or status 1 after
// "Invalid object no." under `routine` (no input can cause it) and run == nullptr.
HornRecords horn_records(int instance, std::string_view routine, int& status);

// status 1 and one FATAL report on behalf of object `number` under `routine`; a non-empty second
// line travels as the report's continuation line. `internal`: no input can cause it.
void horn_field_fail(int& status, int number, std::string_view routine, std::string_view text,
                     std::string_view second = {}, bool internal = false);

// Holds the real, real-vector and complex-vector work areas from a successful take() to the end
// of the scope, so that every way out releases them.
class FieldWorkAreas {
public:
    FieldWorkAreas() = default;
    FieldWorkAreas(const FieldWorkAreas&) = delete;
    FieldWorkAreas& operator=(const FieldWorkAreas&) = delete;
    ~FieldWorkAreas();
    // Real area for n_real points, the vector areas for n; status 1 after the area's own report.
    void take(int n_real, int n, int& status);

private:
    bool real_ = false, real_vector_ = false, complex_vector_ = false;
};

// Points of the real area a field call asks for: n, or six times the exterior's piece count when
// the run solved the exterior and that is more.
int field_real_points(const COR_HORN_MM_RUN& run, int n);

// What a field call has once horn_field_start passed: the free-space wavenumber of the frequency
// (rad/m) and the block's point count (none when negative).
struct HornFieldStart {
    double k = 0;
    int n = 0;
};
// The steps both field routines take between accepting a block and computing its field, in this
// order: the block asks for E ("Only electric field can be computed"); the frequency's wavenumber
// ("Illegal class", which no input can cause); the stored results brought back ("Stored results of
// the horn could not be loaded"); an analysis behind them ("Mode-matching must be performed prior
// to field evaluation"); `stored()` finds what the routine needs of this frequency in the run, else
// `missing` completed with the frequency index, and the hint to rerun get_modes; last the work
// areas for the block's points, held by `areas` ("Insufficient memory" after their own report).
// A failure: status 1 and one report under `routine`, on behalf of the object.
HornFieldStart horn_field_start(int instance, const HornRecords& rec, std::string_view routine, int frequency_object,
                                int frequency_index, const FIELD_BLOCK& block, const std::function<bool()>& stored,
                                std::string_view missing, FieldWorkAreas& areas, int& status);

// The horn's axes and origin in global coordinates; `placed` when the run names a coordinate system
// (otherwise the identity, and nothing is transformed).
struct HornFrame {
    Vec3 origin{}, x_axis{1, 0, 0}, y_axis{0, 1, 0}, z_axis{0, 0, 1};
    bool placed = false;
};
// The block's n points in the horn's frame, turned by VEC3_TRANSFORM_ARRAY in `mode` (1 as
// directions, 2 as points): the block's own when the horn is not placed, else the turned ones in
// WORK_REAL_VECTOR(1) (the caller holds the areas). nullptr and status 1 after "Invalid coordinate
// system" under `routine` when the coordinate system does not resolve.
const double* horn_field_local_points(const HornRecords& rec, std::string_view routine, const FIELD_BLOCK& block, int n,
                                      int mode, HornFrame& frame, int& status);
// The n field vectors f back from the horn's axes to the global ones in place, CVEC3_TRANSFORM_ARRAY
// `mode` 4 (with the phase exp(jk r.o) of the block's directions) or 3 (no phase); nothing when the
// horn is not placed.
void horn_field_to_global(const HornFrame& frame, const FIELD_BLOCK& block, int n, double k, int mode, cplx* f);

}  // namespace zoral
