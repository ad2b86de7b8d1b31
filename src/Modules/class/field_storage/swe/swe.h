// swe.h — swe objects: the settings of a spherical-wave expansion of a source's field (sampling
// sphere, near or far, normalisation, output file and format) and the module's routines.
#pragma once
#include <string>
#include <string_view>

#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

struct SWE_RECORD {
    double sphere_radius_m = 0.0;  // obsolete_sphere_radius
    int frequency = 0;             // frequency object
    int n_phi = 0, n_theta = 0;    // sphere_sample
    std::string file_name = " ";
    std::string near_far = "far";  // "near" or "far"
    std::string coef_kind = "Q";   // "Q" or "ab"
    std::string power_norm = "off";
    std::string list = "off";
    bool frequency_given = false, sample_given = false, file_given = false;
    int file_format = 1;          // 1 EDI, 2 KAVRO
    std::string comment = "SWE";  // at most 80 characters
    int number = 0;
    ATTRIBUTE_TREE tree;
};

// Router and handlers; status 0, or 1 after the routine's own report.
void SWE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message, int& status);
void SWE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void SWE_DEL(int number, int& status);
void SWE_SET(int number, int& status);
void SWE_GET_SWE(int number, int& status);
// The run of get_swe on the source: every frequency sampled, expanded and written.
void GET_SWE(int number, int source, int& status);

SWE_RECORD* swe_record(int number);  // nullptr when the number is no swe object

// The coefficients of the last frequency expanded (the module's one record).
SWE_COEFFICIENTS& swe_coefficients();

// The EDI output of one get_swe: i = 1 creates the file and its variables and stores frequency 1,
// 1 < i <= count stores frequency i, i = -1 writes the file. The coefficient variable is laid out
// for layout_nmax and layout_mmax, the largest of all frequencies, so that every frequency fits.
void SWE_EDI_OUTPUT(SWE_RECORD& rec, int i, int count, int& status, int layout_nmax, int layout_mmax);

}  // namespace zoral
