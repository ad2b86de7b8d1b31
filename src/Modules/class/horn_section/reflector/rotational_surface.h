// rotational_surface.h — the tabulated front surface of a subreflector: z as a function of rho,
// read from a rotational surface file, resampled on equal radial steps and evaluated with its
// slope. No object table: the owner keeps the record and names the object reports are made for.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zoral {

struct ROTATIONAL_SURFACE_RECORD {
    // What the owner sets (its file-related attributes); any change must clear `initialised`.
    std::string file_name;
    std::string r_unit_name = "m";
    double r_unit_factor = 1.0;  // metres per r_unit
    double r_factor = 1.0;
    double z_unit_factor = 1.0;  // metres per z_unit
    double z_factor = 1.0;
    bool units_changed = false;                  // scale the table to metres after reading
    int n_points = 0;                            // requested resampling count; 0 keeps the file's count
    std::string tip_option = "defined_in_file";  // "on", "off" or "defined_in_file"
    bool list = false;                           // list the points in the out file

    // The table: z(1..n) at rho = rs + (i - 1) * dr; in the file's units until scaled.
    int tip = 0;  // 1: the arc has a tip on the axis
    int n = 0;
    double rs = 0.0, re = 0.0, dr = 0.0;
    std::vector<double> z;  // z[0] is z(1)

    bool initialised = false;
    std::filesystem::file_time_type file_time{};
};

// Reads the file into the table (file units, no tip point added). status 0, or 1 after its reports
// made on behalf of object.
void ROTATIONAL_SURFACE_READ(ROTATIONAL_SURFACE_RECORD& record, int object, int& status);
// Read, tip point, scaling and listing: the table ready for ROTATIONAL_SURFACE_VALUE.
void ROTATIONAL_SURFACE_INIT(ROTATIONAL_SURFACE_RECORD& record, int object, int& status);
// True when initialised and (in GUI mode only) the file has not changed on disk since.
bool ROTATIONAL_SURFACE_UP_TO_DATE(const ROTATIONAL_SURFACE_RECORD& record, int object);
// z at rho (|rho| used) and dz/drho in slope; the end parabolas continue beyond the table.
// The record must be initialised (n >= 3, dr > 0).
double ROTATIONAL_SURFACE_VALUE(const ROTATIONAL_SURFACE_RECORD& record, double rho, double& slope);

// ---- the two forms of a record, exposed for tests ------------------------------------------------
// Free form: the first `count` tokens (split at blanks and commas) as numbers; false when fewer or
// one is not a number.
bool surface_free_numbers(const std::string& line, int count, std::vector<double>& values);
// Fixed form: a field of the line (1-based first column, width); blanks ignored, all blank is 0.
bool surface_fixed_integer(const std::string& line, int first, int width, long long& value);
// A real field without a decimal point takes its last 10 digits as decimals.
bool surface_fixed_real(const std::string& line, int first, int width, double& value);

}  // namespace zoral
