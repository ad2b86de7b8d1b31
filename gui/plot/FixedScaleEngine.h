// FixedScaleEngine.h — the linear scale engine of every plot axis; in fixed-step mode its ticks lie
// at a chosen start value plus whole multiples of two chosen steps.
#pragma once
#include <qwt_scale_engine.h>
#include <QList>

namespace zoral::plot {

class FixedScaleEngine : public QwtLinearScaleEngine {
public:
    FixedScaleEngine() = default;  // mode off, steps 5 and 10, start 0
    // Mode on with the three values; a zero step leaves the mode off with the defaults.
    FixedScaleEngine(double stepMinor, double stepMajor, double startAt);

    void autoScale(int maxNumSteps, double& x1, double& x2, double& stepSize) const override;
    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                            double stepSize = 0.0) const override;

    bool useFixedStep() const { return m_useFixedStep != 0.0; }
    void setUseFixedStep(bool on) { m_useFixedStep = on ? 1.0 : 0.0; }
    double stepMinor() const { return m_stepMinor; }
    double stepMajor() const { return m_stepMajor; }
    double startAt() const { return m_startAt; }
    void setSteps(double stepMinor, double stepMajor, double startAt);

    // o + i*s for every whole i with o + i*s in [lo, hi]; none for s = 0. False (and no ticks kept)
    // for a series longer than maxTicks, so that a tiny step cannot hang the drawing.
    static bool fixedTicks(double lo, double hi, double origin, double step, long maxTicks, QList<double>& ticks);
    static constexpr long kMaxMajorTicks = 1000, kMaxMinorTicks = 10000;

    // What a fixed step does on an axis from lo to hi (either order): the one rule by which the
    // axis page takes a minor or a major step and by which the engine draws it. A step that would
    // put more than its series' cap on the axis is never drawn (the library's division is), so the
    // page refuses it rather than let the axis draw other ticks than those asked for.
    enum class StepFit { Fits, NoTick, TooMany };
    static StepFit stepFit(double lo, double hi, double origin, double step, long maxTicks);
    // The steps offered for an axis from lo to hi that has never had fixed steps: the library's
    // step for about five major intervals, a fifth of it between minor ticks, from 0. Both fit.
    struct Steps {
        double minor, major, start;
    };
    static Steps offeredSteps(double lo, double hi);

private:
    double m_useFixedStep = 0.0;
    double m_stepMinor = 5.0;
    double m_stepMajor = 10.0;
    double m_startAt = 0.0;
};

}  // namespace zoral::plot
