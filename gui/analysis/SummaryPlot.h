// SummaryPlot.h — the plot of an optimisation's variables or residuals against the iteration: one
// curve record per name, points appended as the run goes on, steps of 1 on the iteration axis, and
// the whole plot kept as a "SummaryPlot" element of the iteration data file.
#pragma once
#include "CompositeCurve.h"

#include <qwt_plot.h>
#include <QDomElement>
#include <QList>
#include <QStringList>

#include <memory>

class FixedScaleEngine;
class QwtLegend;
class QwtPlotItem;

namespace zoral::analysis {

class SummaryPlot : public QwtPlot {
    Q_OBJECT
public:
    explicit SummaryPlot(QWidget* parent = nullptr);
    ~SummaryPlot() override;

    CompositeCurve* addCurve(const QString& title);
    // Replaces every curve by one per name, the colours starting over.
    QList<CompositeCurve*> setCurves(const QStringList& names);
    QList<CompositeCurve*> curveRecords() const;
    FixedScaleEngine* iterationScale() const { return m_scale; }
    QwtLegend* legendWidget() const { return m_legend; }

    QDomElement toXml(QDomDocument& document, const QString& defaultType, const QString& title) const;
    void readXml(const QDomElement& element);

public slots:
    void showCurve(QwtPlotItem* item, bool on);

signals:
    void legendChecked(QwtPlotItem* item, bool on);

private:
    std::vector<std::unique_ptr<CompositeCurve>> m_records;
    FixedScaleEngine* m_scale;
    QwtLegend* m_legend;
};

}  // namespace zoral::analysis
