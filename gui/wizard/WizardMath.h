// WizardMath.h — the wizard's numerical tools: Bessel functions of the first kind of order 0 and 1,
// Brent's root finder, and the table of standard frequency bands that proposes the wizard's band.
#pragma once
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zoral::wizard {

class Service_Math {
public:
    using Function = double (*)(double x, void* parameters);
    static double besselJ0(double x);
    static double besselJ1(double x);
    // The zero of f in [a, b] to the tolerance; a bracket without a sign change gives a unchanged.
    static double findRoot(Function f, double a, double b, double tolerance, void* parameters = nullptr);

private:
    static double besselJ(int n, double x);
};

class Service_Units {
public:
    // Band names in the order the frequency page lists them, with their limits in Hz.
    static QStringList frequencyBandNames();
    static std::vector<std::pair<double, double>> frequencyBandLimits();
};

}  // namespace zoral::wizard
