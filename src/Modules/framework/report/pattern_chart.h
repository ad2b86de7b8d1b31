// pattern_chart.h — a field cut's two components as a line-printer chart and table in the out file.
#pragma once
#include <complex>
#include <vector>

namespace zoral {

// 20 log10(x), or -999.99 for x <= 1e-50.
double DB20(double x);
// Amplitude and phase in degrees (-180..180); parts above 1e10 give amplitude 1e10 and phase 0.
void CPLX_AMP_PHASE(std::complex<double> value, double& amplitude, double& phase_deg);
void CPLX_DB_PHASE(std::complex<double> value, double& level_db, double& phase_deg);

// field holds, for every point, component A then component B; first and last are 1-based point
// numbers; range_db > 0 is the chart's dynamic range.
void OUT_PLOT_PATTERN(double start, double step, const std::vector<std::complex<double>>& field, int first, int last,
                      int range_db);

}  // namespace zoral
