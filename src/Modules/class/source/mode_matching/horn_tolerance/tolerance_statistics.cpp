// tolerance_statistics.cpp — HORN_TOLERANCE_STATISTICS: the statistics file of a tolerance study.
#include "class/source/mode_matching/horn_tolerance/tolerance_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"

namespace zoral {

namespace {

// Reduces the accumulated sums of a tolerance study to means and standard deviations and writes
// them as a fixed-width text table. HORN_TOLERANCE_STATISTICS overwrites the sums in place, takes
// the row labels from the source's frequency text, builds the whole text in memory and hands it to
// one atomic write. The table columns line up because their numbers go through statistics_number,
// which returns 13 characters; a text too wide for its field becomes asterisks instead of shifting
// the row.
std::string right(const std::string& s, std::size_t width)
{
    if (s.size() > width)
        return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// Only blanks and tabs separate, so a comma stays on its token: "10.0 GHz, 12.0" gives "10.0",
// "GHz," and "12.0". A token is cut to 25 characters, but the scan still moves past its full
// length.
std::vector<std::string> tokens(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(text.substr(i, std::min<std::size_t>(j - i, 25)));
        i = j;
    }
    return out;
}

}  // namespace

std::string statistics_number(double value)
{
    char buf[64];
    if (value == 0.0)
        return right("0.00000", 9) + "    ";
    if (std::isfinite(value)) {
        // The decimal exponent after rounding to 6 significant digits decides the form.
        std::snprintf(buf, sizeof buf, "%.5e", std::abs(value));
        // Reading the exponent from the rounded text keeps the digit count right at the limits:
        // 999999.6 prints as 1.00000e+06 and takes the E form, although the value itself is below
        // 1e6.
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
        if (exponent >= -1 && exponent <= 5) {
            // Exponent 1 leaves 4 decimals (12.3456) and exponent -1 leaves 6 (0.123456). With
            // exponent 5 none are left, and the point is appended by hand: "123456.".
            const int decimals = 5 - exponent;
            std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
            std::string s = buf;
            if (decimals == 0)
                s += '.';
            return right(s, 9) + "    ";
        }
    }
    std::snprintf(buf, sizeof buf, "%.6E", value);
    std::string s = buf;
    const std::size_t e = s.find('E');
    // A value of -1.5e-100 prints as -1.500000E-100, 14 characters; without the E it fits the 13
    // as -1.500000-100. Infinities and NaN contain no E and are only right-aligned.
    if (e != std::string::npos && s.size() - e - 2 > 2)  // three exponent digits: no room for E
        s.erase(e, 1);
    return right(s, 13);
}

std::vector<std::string> frequency_labels(const std::string& frequency_text)
{
    std::vector<std::string> t = tokens(frequency_text);
    // The range form splits into the keyword, start, unit, end, unit and count, hence the indices
    // 1, 3, 4 and 5. Anything else is read as value and unit pairs.
    if (!t.empty() && t[0].find("start_frequency") != std::string::npos && t.size() >= 6) {
        const double start = std::atof(t[1].c_str()), end = std::atof(t[3].c_str());
        const int n = std::atoi(t[5].c_str());
        const std::string unit = t[4];
        std::vector<std::string> pairs;
        for (int i = 1; i <= n; ++i) {
            // The last point is set to the end value itself, which avoids rounding drift and, for
            // n = 1, the division by n - 1 = 0. For 10 to 12 with n = 5 the step is 0.5.
            const double f = i == n ? end : start + (i - 1) * (end - start) / (n - 1);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6f", f);
            std::string v = right(buf, 13);  // asterisks when the frequency needs more room
            v.erase(0, v.find_first_not_of(' '));
            pairs.push_back(v);
            pairs.push_back(unit);
        }
        t = pairs;
    }
    std::vector<std::string> labels;
    // Values are cut or padded to 7 characters, so 10.500000 becomes "10.5000". The unit loses its
    // last character, the comma in "GHz,". A trailing token without a partner gives no label.
    for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        std::string value = t[i].substr(0, 7);
        value.resize(7, ' ');
        const std::string& unit = t[i + 1];
        labels.push_back(value + " " + unit.substr(0, unit.empty() ? 0 : unit.size() - 1));
    }
    return labels;
}

void HORN_TOLERANCE_STATISTICS(const HornToleranceRecord& record, const std::string& frequency_text,
                               ToleranceSums& sums, int& status)
{
    constexpr const char* routine = "HORN_TOLERANCE_STATISTICS";
    status = 0;
    if (record.samples < 1)
        return fail(status, routine, "The no. of samples must be positive.");
    const double s = record.samples;
    for (std::size_t m = 0; m < sums.sum.size(); ++m) {
        // The mean must be taken before sum[m] is overwritten, and a second call on the same sums
        // would reduce them twice. The spread divides by the number of samples: 20 and 24 give
        // mean 22 and sqrt(488 - 484) = 2.
        const double mean = sums.sum[m] / s;
        // Identical samples can leave a variance of -1e-17 after rounding: that is zero spread.
        sums.sum_sq[m] = std::sqrt(std::max(0.0, sums.sum_sq[m] / s - mean * mean));
        sums.sum[m] = mean;
    }
    // Only block 0 loses its signs, and only after the deviation has been formed from the signed
    // mean; the other two blocks keep theirs.
    for (int m = sums.first[0]; m <= sums.last[0]; ++m) {
        sums.nominal[static_cast<std::size_t>(m)] = std::abs(sums.nominal[static_cast<std::size_t>(m)]);
        sums.sum[static_cast<std::size_t>(m)] = std::abs(sums.sum[static_cast<std::size_t>(m)]);
        sums.worst[static_cast<std::size_t>(m)] = std::abs(sums.worst[static_cast<std::size_t>(m)]);
    }

    const std::vector<std::string> labels = frequency_labels(frequency_text);
    std::vector<std::string> lines = {
        "Influence of tolerances - statistic analysis",
        "============================================",
        " ",
        "Longitudinal tolerance:" + statistics_number(record.longitudinal_user) + " " +
            (record.longitudinal_unit + "  ").substr(0, 2),
        "Radial tolerance:      " + statistics_number(record.radial_user) + " " +
            (record.radial_unit + "  ").substr(0, 2),
        "Initial random seed:   " + right(std::to_string(record.random_seed), 16),
        "Number of samplings:   " + right(std::to_string(record.samples), 16),
    };
    const char* titles[3][2] = {{"Return loss performance", "-----------------------"},
                                {"CX polar performance", "---------------------"},
                                {"On Axis Directivity", "-------------------"}};
    const std::string heads = "Frequency#    Nominal         Mean           Std.Dev.         Worst";
    for (int k = 0; k < 3; ++k) {
        lines.push_back(" ");
        lines.push_back(titles[k][0]);
        lines.push_back(titles[k][1]);
        lines.push_back(heads);
        for (int m = sums.first[k]; m <= sums.last[k]; ++m) {
            const std::size_t row = static_cast<std::size_t>(m - sums.first[k]);
            // Labels are counted from the start of each block, so all three tables reuse the same
            // list. A row beyond the list gets blanks instead of reading past its end.
            const std::string label = row < labels.size() ? labels[row] : std::string(8, ' ');
            const std::size_t i = static_cast<std::size_t>(m);
            lines.push_back(label + " " + statistics_number(sums.nominal[i]) + "  " + statistics_number(sums.sum[i]) +
                            "  " + statistics_number(sums.sum_sq[i]) + "    " + statistics_number(sums.worst[i]));
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    std::string error;
    if (write_file_atomically(record.statistics_file, text, error) != 0)
        fail(status, routine, error);
}

}  // namespace zoral
