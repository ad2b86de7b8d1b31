// constants.h — the physical and mathematical constants the analysis uses, defined once.
// SI units; the values are the ones every module has computed with, so results stay bit-identical.
#pragma once
#include <numbers>

namespace zoral {

constexpr double pi = std::numbers::pi;
constexpr double two_pi = 2.0 * pi;
constexpr double c0 = 299792458.0;              // speed of light in vacuum, m/s
constexpr double mu0 = 1.2566370614359173e-6;   // permeability of vacuum, H/m
constexpr double eps0 = 8.854187817620389e-12;  // permittivity of vacuum, F/m
constexpr double eta0 = 376.73031346177066;     // impedance of free space, ohm

// The literals the modules wrote before, to the last bit.
static_assert(pi == 3.141592653589793);
static_assert(two_pi == 6.283185307179586);

}  // namespace zoral
