// ResultRecords.h — the XML records the result windows are made from, kept apart from the windows
// that open them: the curve records the plot handler draws, a spectrogram's record, and the
// summary plot records of an optimisation's iteration file.
#pragma once
#include <QDomElement>
#include <QList>
#include <QString>

#include <functional>

namespace zoral::plot {
class PlotCurveParametric;
class PlotHandler;
class PlotSpectrogram;
class PlotWidget;
struct PlotSetup;
}  // namespace zoral::plot

namespace zoral::analysis {

class SummaryPlot;

// The curves of one plot window, as records.
class CurveRecords {
public:
    void add(const plot::PlotCurveParametric& curve);
    // The window the curves went to (window, or a new one when it is null). A given window takes
    // only the curves of types it can show; the others are reported and left out.
    plot::PlotWidget* plot(plot::PlotHandler& handler, const plot::PlotSetup& setup, plot::PlotWidget* window,
                           bool recolour) const;

private:
    QList<QDomElement> m_records;
};

// A spectrogram window of the item, whose record is copied out of the item's document first.
void plotSpectrogram(plot::PlotHandler& handler, const plot::PlotSpectrogram& item);

// The largest iteration file whose records are read: a long optimisation writes a few megabytes.
constexpr qint64 kIterationFileMaxBytes = qint64(128) << 20;

// Reads the "SummaryPlot" records of an iteration file, each into a plot that make gives; false
// when the file cannot be opened or read, is larger than kIterationFileMaxBytes or is no XML the
// bounded reader takes, with error saying which file and why.
bool readSummaryPlots(const QString& path, const std::function<SummaryPlot*()>& make, QString& error);

}  // namespace zoral::analysis
