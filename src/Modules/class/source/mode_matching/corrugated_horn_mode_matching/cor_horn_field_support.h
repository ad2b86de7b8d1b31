// cor_horn_field_support.h — what the field, aperture-field and reflection-coefficient routines of
// an analysed horn share: reaching the object's records, reporting on its behalf, and holding the
// shared work areas for the length of one call.
#pragma once
#include <string_view>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"

namespace zoral {

struct SOURCE_RECORD;

// The three records of one corrugated_horn_mode_matching object, reached from its instance.
struct HornRecords {
    SOURCE_RECORD* source = nullptr;
    MODE_MATCHING_RECORD* front = nullptr;
    COR_HORN_MM_RUN* run = nullptr;
    int number = 0;  // the object's number, for reports
};
// Empty records (run == nullptr) when the instance holds no such object; the caller reports.
HornRecords horn_records(int instance);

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

}  // namespace zoral
