// tolerance_statistics.h — the record of a horn_tolerance study and the statistics file it
// writes: nominal value, mean, standard deviation and worst value of return loss, maximum
// cross-polar level and on-axis directivity per frequency.
#pragma once
#include <string>
#include <vector>

namespace zoral {

// Settings of one study, as its object holds them.
struct HornToleranceRecord {
    int source = 0;                                            // object number of the mode-matching object
    double longitudinal = 0, radial = 0;                       // metres
    double longitudinal_user = 0, radial_user = 0;             // as the user wrote them, in their units
    std::string longitudinal_unit = "m ", radial_unit = "m ";  // two characters
    int random_seed = 0;
    int samples = 10;
    std::string statistics_file = "Tolerance_stats.txt";
};

// Sums of a study: nominal, sum, sum of squares and worst per entry; block k (0 return loss,
// 1 cross-polar level, 2 directivity) covers entries first[k]..last[k] (0-based, inclusive),
// one entry per frequency of the source.
struct ToleranceSums {
    std::vector<double> nominal, sum, sum_sq, worst;
    int first[3] = {0, 0, 0}, last[3] = {-1, -1, -1};
};

// The general 13-character number field of the statistics file: 6 significant digits, fixed
// (right-aligned in 9 characters and 4 blanks) from 0.1 up to 1e6, else d.ddddddE+ee.
std::string statistics_number(double value);

// The labels of the rows ("10.0000 GHz") from the frequency text of the source: either
// "start_frequency: <start> <unit>, <end> <unit>, <n>" or a list "<value> <unit>, ...".
std::vector<std::string> frequency_labels(const std::string& frequency_text);

// Turns the sums into mean and standard deviation (never below zero), the return-loss block
// into magnitudes, and writes the statistics file named in the record. frequency_text is the
// source's frequency text. status 0, or 1 after a FATAL report under "HORN_TOLERANCE_STATISTICS".
void HORN_TOLERANCE_STATISTICS(const HornToleranceRecord& record, const std::string& frequency_text,
                               ToleranceSums& sums, int& status);

}  // namespace zoral
