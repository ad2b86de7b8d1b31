// pattern_chart.cpp — OUT_PLOT_PATTERN and its level and phase helpers.
#include "framework/report/pattern_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "base/report/kav_lsi.h"

namespace zoral {
namespace {

// A number right-aligned in width columns with the given decimals; asterisks when it does not fit.
std::string fixed(double v, int width, int decimals)
{
    // snprintf cuts a very large value to the 63 characters that fit; that is still wider than the
    // columns used here, so it comes out as asterisks.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    std::string s = buf;
    return static_cast<int>(s.size()) > width ? std::string(width, '*') : s;
}

std::string integer(long long v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) > width)
        return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

double amplitude(std::complex<double> z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); }

}  // namespace

// The bound keeps zero away from log10; a NaN fails the comparison too and gives -999.99.
double DB20(double x) { return x > 1.0e-50 ? 20.0 * std::log10(x) : -999.99; }

void CPLX_AMP_PHASE(std::complex<double> value, double& amp, double& phase_deg)
{
    if (std::fabs(value.real()) > 1.0e10 || std::fabs(value.imag()) > 1.0e10) {
        amp = 1.0e10;
        phase_deg = 0.0;
        return;
    }
    amp = amplitude(value);
    // Below 1e-20 the angle would only be that of rounding noise, so the phase is given as 0.
    phase_deg = amp < 1.0e-20 ? 0.0 : std::atan2(value.imag(), value.real()) * 180.0 / std::numbers::pi;
}

void CPLX_DB_PHASE(std::complex<double> value, double& level_db, double& phase_deg)
{
    double amp = 0.0;
    CPLX_AMP_PHASE(value, amp, phase_deg);
    level_db = DB20(amp);
}

void OUT_PLOT_PATTERN(double start, double step, const std::vector<std::complex<double>>& field, int first, int last,
                      int range_db)
{
    const int points = static_cast<int>(field.size() / 2);
    // When no point is left, from exceeds to: both loops are skipped and only the headings are
    // written.
    const int from = std::max(first, 1), to = std::min(last, points);  // never past the field given
    double peak = 1.0e-20;
    for (int i = from; i <= to; ++i)
        peak = std::max({peak, amplitude(field[2 * (i - 1)]), amplitude(field[2 * (i - 1) + 1])});
    const long long t = static_cast<long long>(std::trunc(DB20(peak)));
    // The top lies above the peak: 23.7 dB gives t = 23, 28 / 5 = 5 and a top of 25, while exactly
    // 25 dB gives 30. For a peak of -7 dB, -2 / 5 is 0 and the top is 0.
    const long long top = 5 * ((t + 5) / 5);  // both divisions cut toward zero
    const long long bottom = top - range_db;
    const long long middle = bottom + range_db / 2;
    KAV_LSI_WRITE_OUT("");
    // The last digit of each label stands over a dot of the chart, in columns 11, 61 and 111 of
    // the line; a change to these gaps must follow the row layout below.
    KAV_LSI_WRITE_OUT(std::string(7, ' ') + integer(bottom, 4) + std::string(46, ' ') + integer(middle, 4) +
                      std::string(46, ' ') + integer(bottom + range_db, 4) + " dB");
    // Counted from first, not from: with first = -1 the first row printed is point 1, at start + 2
    // * step.
    auto variable = [&](int i) { return start + (i - first) * step; };
    for (int i = from; i <= to; ++i) {
        std::string chart(101, ' ');
        chart[0] = chart[50] = chart[100] = '.';
        for (int component : {1, 0}) {  // B first, so that A is seen where both fall
            const double level = DB20(amplitude(field[2 * (i - 1) + component]));
            // With bottom -15 and a range of 40, a level of 5 dB gives 20 / 40 * 100 + 1 = 51, the
            // middle dot. Levels outside the range are held at the edge columns.
            double p = (level - static_cast<double>(bottom)) / range_db * 100.0 + 1.0;
            p = std::clamp(std::trunc(p), 1.0, 101.0);
            chart[static_cast<size_t>(p) - 1] = component == 0 ? 'A' : 'B';
        }
        KAV_LSI_WRITE_OUT(" " + fixed(variable(i), 7, 2) + "  " + chart);
    }
    for (int k = 0; k < 3; ++k)
        KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(std::string(10, ' ') + "Amplitudes in dB" + std::string(5, ' ') + "Phases in degrees");
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT("");
    // Each letter stands over the decimal points of its column in the rows below.
    KAV_LSI_WRITE_OUT(std::string(13, ' ') + "A" + std::string(8, ' ') + "B" + std::string(12, ' ') + "A" +
                      std::string(8, ' ') + "B");
    for (int i = from; i <= to; ++i) {
        double la = 0, pa = 0, lb = 0, pb = 0;
        // Unlike the chart, the table does not limit levels to range_db.
        CPLX_DB_PHASE(field[2 * (i - 1)], la, pa);
        CPLX_DB_PHASE(field[2 * (i - 1) + 1], lb, pb);
        KAV_LSI_WRITE_OUT(" " + fixed(variable(i), 7, 2) + fixed(la, 9, 3) + fixed(lb, 9, 3) + "   " + fixed(pa, 9, 2) +
                          fixed(pb, 9, 2));
    }
}

}  // namespace zoral
