// SummaryPlot.h — the plot of an optimisation's variables or residuals against the iteration: one
// curve record per name, points appended as the run goes on, steps of 1 on the iteration axis, and
// the whole plot kept as a "SummaryPlot" element of the iteration data file.
#pragma once
#include "CompositeCurve.h"
#include "ViewState.h"

#include <qwt_plot.h>
#include <QList>
#include <QStringList>

#include <memory>

namespace zoral::plot {
class FixedScaleEngine;
}  // namespace zoral::plot
class QwtLegend;
class QwtPlotItem;

namespace zoral::analysis {

class SummaryPlot : public QwtPlot {
    Q_OBJECT
public:
    explicit SummaryPlot(QWidget* parent = nullptr);
    ~SummaryPlot() override;

    // A curve of the next colour with empty values; the plot owns the record.
    CompositeCurve* addCurve(const QString& name);
    // Replaces every curve by one per name, the colours starting over (so every plot given the same
    // names gets the same colours).
    QList<CompositeCurve*> setCurves(const QStringList& names);
    QList<CompositeCurve*> curveRecords() const;
    plot::FixedScaleEngine* iterationScale() const { return m_scale; }
    QwtLegend* legendWidget() const { return m_legend; }
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

    // The plot as a "SummaryPlot" state for the iteration data file; the type is defaultType
    // while the plot has none.
    ViewState toState(const QString& defaultType, const QString& title) const;
    // Reads type, title and curves; the legend then only shows the curves. Always true.
    bool fromState(const ViewState& state);

public slots:
    void showCurve(QwtPlotItem* item, bool on);

signals:
    void legendChecked(QwtPlotItem* item, bool on);
    void removeFromWindowList(QWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_type;
    std::vector<std::unique_ptr<CompositeCurve>> m_records;
    plot::FixedScaleEngine* m_scale;
    QwtLegend* m_legend;
};

}  // namespace zoral::analysis
