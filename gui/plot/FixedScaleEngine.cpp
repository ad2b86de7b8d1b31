// FixedScaleEngine.cpp — tick series at fixed steps on top of Qwt's linear division.
#include "FixedScaleEngine.h"

#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

namespace zoral::plot {

FixedScaleEngine::FixedScaleEngine(double stepMinor, double stepMajor, double startAt)
{
    if (stepMinor != 0.0 && stepMajor != 0.0) {
        m_useFixedStep = 1.0;
        setSteps(stepMinor, stepMajor, startAt);
    }
}

void FixedScaleEngine::setSteps(double stepMinor, double stepMajor, double startAt)
{
    m_stepMinor = stepMinor;
    m_stepMajor = stepMajor;
    m_startAt = startAt;
}

void FixedScaleEngine::autoScale(int maxNumSteps, double& x1, double& x2, double& stepSize) const
{
    QwtLinearScaleEngine::autoScale(maxNumSteps, x1, x2, stepSize);
}

bool FixedScaleEngine::fixedTicks(double lo, double hi, double origin, double step, long maxTicks, QList<double>& ticks)
{
    ticks.clear();
    if (step == 0.0)
        return true;
    // The quotients are taken in single precision, so that values a rounding error beyond a tick
    // still count as on it.
    const float first = std::ceil(static_cast<float>((lo - origin) / step));
    const float last = std::floor(static_cast<float>((hi - origin) / step));
    if (!(first <= last))
        return true;
    if (static_cast<double>(last) - first >= maxTicks)
        return false;
    for (long i = static_cast<long>(first); i <= static_cast<long>(last); ++i)
        ticks.append(origin + static_cast<double>(i) * step);
    return true;
}

FixedScaleEngine::StepFit FixedScaleEngine::stepFit(double lo, double hi, double origin, double step, long maxTicks)
{
    QList<double> ticks;
    if (!(step > 0.0) || !fixedTicks(std::min(lo, hi), std::max(lo, hi), origin, step, maxTicks, ticks))
        return step > 0.0 ? StepFit::TooMany : StepFit::NoTick;
    return ticks.isEmpty() ? StepFit::NoTick : StepFit::Fits;
}

FixedScaleEngine::Steps FixedScaleEngine::offeredSteps(double lo, double hi)
{
    const double width = std::fabs(hi - lo);
    const double major = width > 0.0 ? QwtScaleArithmetic::divideInterval(width, 5, 10) : 0.0;
    if (!(major > 0.0) || !std::isfinite(major))
        return {5.0, 10.0, 0.0};
    return {major / 5.0, major, 0.0};
}

QwtScaleDiv FixedScaleEngine::divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                                          double stepSize) const
{
    if (!useFixedStep())
        return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);

    const QwtInterval interval = QwtInterval(x1, x2).normalized();
    if (interval.width() <= 0)
        return QwtScaleDiv();
    stepSize = std::fabs(stepSize);
    if (stepSize == 0.0)
        stepSize = QwtScaleArithmetic::divideInterval(interval.width(), qMax(maxMajorSteps, 1), base());
    QwtScaleDiv div;
    if (stepSize == 0.0) {
        div = QwtScaleDiv(interval.minValue(), interval.maxValue());
    } else {
        // The caps count the ticks on the axis itself, as the axis page does; the series are
        // made over the aligned bounds (at most a few times as long) and stripped to the axis.
        const bool bounded = stepFit(interval.minValue(), interval.maxValue(), m_startAt, m_stepMajor,
                                     kMaxMajorTicks) != StepFit::TooMany &&
                             (maxMinorSteps <= 0 || stepFit(interval.minValue(), interval.maxValue(), m_startAt,
                                                            m_stepMinor, kMaxMinorTicks) != StepFit::TooMany);
        if (!bounded)  // a step far too fine for the range: the library's own division instead
            return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, 0.0);
        const QwtInterval bounds = align(interval, stepSize);
        constexpr long kAlignedRoom = 8;  // the aligned bounds are at most five times the axis's width
        QList<double> ticks[QwtScaleDiv::NTickTypes];
        bool made = fixedTicks(bounds.minValue(), bounds.maxValue(), m_startAt, m_stepMajor,
                               kAlignedRoom * kMaxMajorTicks, ticks[QwtScaleDiv::MajorTick]);
        if (maxMinorSteps > 0)
            made = made && fixedTicks(bounds.minValue(), bounds.maxValue(), m_startAt, m_stepMinor,
                                      kAlignedRoom * kMaxMinorTicks, ticks[QwtScaleDiv::MinorTick]);
        if (!made)
            return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, 0.0);
        for (int t = 0; t < QwtScaleDiv::NTickTypes; ++t) {
            ticks[t] = strip(ticks[t], interval);
            for (double& v : ticks[t])
                if (std::fabs(v) <= 1e-6 * stepSize)
                    v = 0.0;
        }
        div = QwtScaleDiv(interval, ticks);
    }
    if (x1 > x2)
        div.invert();
    return div;
}

}  // namespace zoral::plot
