// PropertyPageAxis.h — the page for one axis of a plot window (title and fonts, unit options,
// interval, inversion, fixed steps) and its undo command. Axes with a resolvable unit show their
// limits and steps in unit fields (unit mode); others in plain number boxes (plain mode).
#pragma once
#include <qwt_scale_div.h>
#include <QDialog>
#include <QFont>

#include <vector>

#include "PlotCommands.h"

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QwtScaleWidget;
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::plot {

// One state of an axis as the page and its command see it.
struct AxisLook {
    QFont titleFont;
    QString titleText;  // without the unit suffix
    QFont numeralFont;
    double minimum = 0, maximum = -1;  // maximum before minimum: drawn reversed
    QString unit;
    bool appendUnit = false, tickUnit = false;
    bool useFixedStep = false;
    double stepMinor = 0, stepMajor = 0, startAt = 0;
    bool inverted = false;
};

class PropertyPageAxis : public QDialog {
    Q_OBJECT
public:
    PropertyPageAxis(PlotWidget* window, QwtScaleWidget* axisWidget, int axisId);
    bool unitMode() const { return m_unitMode; }
    QString unit() const { return m_unit; }

public slots:
    void ButtonClicked_Ok();
    void ButtonClicked_Cancel();
    void AxisLabelFont_Clicked();
    void AxisNumeralFont_Clicked();
    void AxisLabelTitle_Changed(const QString& text);
    void AxisNumeralFont_Changed(const QString& text);
    void AxisIntervalMinimum_EditingFinished();
    void AxisIntervalMaximum_EditingFinished();
    void UnitAxis_Minimum_ValueChanged(double value);
    void UnitAxis_Maximum_ValueChanged(double value);
    void UnitMinorStep_ValueChanged(double value);
    void UnitMajorStep_ValueChanged(double value);
    void UnitStartAt_ValueChanged(double value);
    void CheckBox_FixedScale_Toggled(int state);

private:
    void buildForm();
    void adoptUnit(const QString& unit);
    void enableOkUnlessEqual(bool equal);
    // Why the fixed steps cannot mark the axis from minimum to maximum (a major step that puts no
    // number or too many to draw there, a minor step that puts no tick or too many); empty when
    // both can.
    QString fixedStepRefusal(double minimum, double maximum) const;

    PlotWidget* m_window;
    QwtScaleWidget* m_axisWidget;
    QwtScaleDiv m_scaleDiv;
    int m_axisId;
    QFont m_titleFont;
    QString m_titleText;
    QFont m_numeralFont;
    QString m_unit;
    bool m_unitMode = false;

    QLineEdit *m_label, *m_numeral;
    QCheckBox *m_appendUnit, *m_tickers, *m_inverted, *m_fixedScale;
    zoral::widgets::TUnitLineEdit *m_lower, *m_upper, *m_stepMinor, *m_stepMajor, *m_startAt;
    QDoubleSpinBox *m_plainLower, *m_plainUpper;
    QFrame* m_fixedFrame;
    widgets::RefusalLine* m_refusal;
    std::vector<zoral::widgets::FieldGuard*> m_stepGuards;  // the minor and the major step
};

class CommandAxisProperties : public PlotCommand {
public:
    CommandAxisProperties(PlotWidget* window, QwtScaleWidget* axisWidget, int axisId, const AxisLook& after);
    void redo() override;
    void undo() override;

private:
    AxisLook current() const;
    void apply(const AxisLook& look);
    QwtScaleWidget* m_axisWidget;
    int m_axisId;
    AxisLook m_before, m_after;
};

}  // namespace zoral::plot
