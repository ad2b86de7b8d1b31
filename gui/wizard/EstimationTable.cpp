// EstimationTable.cpp — the generated table and its lookup.
#include "EstimationTable.h"

#include <cmath>

namespace zoral::wizard::estimation_table {
namespace {
const double kTable[kRows][kColumns] = {
#include "EstimationTableData.inc"
};
}  // namespace

double value(int row, int column) { return kTable[row][column - 1]; }

double level(int column, double u)
{
    // The first row whose u exceeds the argument, and the row before it.
    const double on_axis = value(0, column);
    const int k = static_cast<int>(std::floor(u / kStep)) + 1;
    if (!(u >= 0))
        return value(0, column) - on_axis;
    if (k >= kRows)
        return value(kRows - 1, column) - on_axis;
    const double u0 = (k - 1) * kStep, t = (u - u0) / kStep;
    return value(k - 1, column) + t * (value(k, column) - value(k - 1, column)) - on_axis;
}

}  // namespace zoral::wizard::estimation_table
