// EDIQuadSelector.h — the "Plot data selection" dialog: up to three lists of domain values of a
// result file and the start and finish of the domain that becomes the abscissa, shaped by a plot
// set-up list; OK plots one curve per combination of the chosen values in a new plot window.
#pragma once
#include <QDateTime>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <memory>

#include "PlotWidget.h"
#include "ResultSelection.h"

namespace zoral::plot {
class PlotCurve;
class PlotHandler;
}  // namespace zoral::plot
class QComboBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QListWidget;
class QPushButton;
namespace zoral::widgets {
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::analysis {

using AxisDescription = plot::AxisSetup;

class EDIQuadSelector : public QDialog {
    Q_OBJECT
public:
    EDIQuadSelector(zoral::plot::PlotHandler* handler, const zoral::analysis::PlotSetupList& parameters,
                    QWidget* parent = nullptr);

    void setParameters(const zoral::analysis::PlotSetupList& parameters);
    bool setFile(const QString& fileName, const QStringList& titlePrefixes);
    void setSpecialButton(const QString& text, const QIcon& icon, bool hideOnPress);
    // The amplitude/phase choice of a complex result: both, phase only, or amplitude.
    void setPlotCombination(bool amplitude, bool phase);

    QString fileName() const { return m_selection.fileName(); }
    QDateTime fileTime() const { return m_fileTime; }
    QStringList titlePrefixes() const { return m_selection.runNames(); }
    void setTitlePrefixes(const QStringList& prefixes);
    bool classesAsExpected() const { return m_classesAsExpected; }

    int listValueCount(const QString& fileName, const QString& className);
    QStringList listValueTexts(const QString& fileName, const QString& className);
    QStringList usedParameterClasses(const QString& fileName);
    // Positions of the chosen start and finish in the range domain; (-1, -1) without a step.
    QPair<int, int> rangeIndices() const;
    QMap<int, AxisDescription> axisDescriptions() const { return m_axes; }

    void configure(QList<std::shared_ptr<zoral::plot::PlotCurve>>& curves, const QMap<QString, int>& presetRows,
                   const QStringList& titlePrefixes, bool amplitude, bool phase, QMap<int, AxisDescription>& axes,
                   QPair<QString, QString>& typeTitle);

signals:
    void specialButtonPressed(bool);

public slots:
    void show();
    void onOkClicked();
    void onCancelClicked() { reject(); }
    void P3_Minimum_ValueChanged(double value);
    void P3_Maximum_ValueChanged(double value);
    void P0_SelectAll() { selectAll(0); }
    void P1_SelectAll() { selectAll(1); }
    void P2_SelectAll() { selectAll(2); }
    void onSpecialClicked();

private:
    void initialiseGroups();
    void fitGroups();
    void fillList(int group);
    void fillRange();
    void selectAll(int group);
    QList<std::shared_ptr<zoral::plot::PlotCurveParametric>> buildCurves();

    zoral::plot::PlotHandler* m_handler;
    zoral::analysis::ResultSelection m_selection;
    QList<QGroupBox*> m_groups;
    QList<QListWidget*> m_lists;
    zoral::widgets::TUnitLineEdit* m_start;
    zoral::widgets::TUnitLineEdit* m_finish;
    QFrame* m_plotFrame;
    QComboBox* m_plotCombined;
    QPushButton* m_special;
    QDialogButtonBox* m_buttons;
    bool m_fileLoaded = false;
    bool m_classesAsExpected = false;
    bool m_hideOnSpecial = false;
    QDateTime m_fileTime;
    double m_lowerBound = 0, m_startValue = 0, m_upperBound = 0, m_finishValue = 0, m_step = 0;
    QMap<int, AxisDescription> m_axes;
};

}  // namespace zoral::analysis
