// wavelength.h — frequency and wavelength objects (classes wavelength, wavelength_range, frequency,
// frequency_range): the record, the module's routines and the queries other modules read them by.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// The memory a computation keeps for each frequency it runs (records, result lines and figures;
// about 13 kB measured for an analysis of a guide of nine modes): a frequency or wavelength range
// whose count would take more than the machine's memory is refused when it is set.
constexpr double kBytesPerComputedFrequency = 16.0e3;

// The frequencies of one object as free-space wavelengths (metres) and wavenumbers (radians per
// metre), in the order the set produced them, with the set as the user gave it in words.
struct FREQUENCY_LIST {
    int n = 0;
    std::vector<double> wavenumbers;
    std::vector<double> wavelengths;
    std::string description;  // at most 132 characters
    int number = 0;           // the object this record belongs to
    ATTRIBUTE_TREE tree;
};

void WAVELENGTH_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                        int& status);
void WAVELENGTH_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void WAVELENGTH_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void WAVELENGTH_SET(int number, std::string_view name, std::string_view class_name, int& status);
void FREQUENCY_SET(int number, std::string_view name, std::string_view class_name, int& status);

// Queries by object number; frequency index i from 1. On failure status 1 after a report, and the
// result is 0 (0.0).
int FREQ_N(int number, int& status);  // number <= 0: 0 without a report
double WAVELEN_VAL(int number, int i, int& status);
double WAVENUM_VAL(int number, int i, int& status);
double WAVELEN_MIN_VAL(int number, int& status);                     // no frequencies: the largest finite double
double WAVELEN_MAX_VAL(int number, int& status);                     // no frequencies: its negative
void WAVELENGTH_STRING(int number, std::string& text, int& status);  // text keeps its length if it has one
// Writes the frequencies in hertz as a rank-1 double variable of class "Frequency" into the EDI file,
// named name_in or else after the object; name_out receives the name used.
void WAVELENGTH_EDI_PUT(int number, int handle, int& status, std::optional<std::string_view> name_in = std::nullopt,
                        std::string* name_out = nullptr);
// Lets the EDI field exchange reach the frequency objects (counts and the axis writer) when it stores fields.
void WAVELENGTH_EDX_INSTALL();

// The object's record, or nullptr when the number is no object of this module.
FREQUENCY_LIST* frequency_record(int number);

}  // namespace zoral
