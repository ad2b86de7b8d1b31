// ResultRecords.cpp — the result windows' XML records.
#include "ResultRecords.h"

#include "BoundedXml.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "SummaryPlot.h"
#include "ViewStateXml.h"

#include <QDomDocument>

using namespace zoral::plot;

namespace zoral::analysis {

// Hands curves, spectrograms and stored summary plots to their windows as XML elements. Curves are
// gathered one by one with add and drawn together by plot, which sorts the records by type when
// the window already exists. The summary reader checks size and syntax of the whole file before it
// makes the first plot.
void CurveRecords::add(const PlotCurveParametric& curve) { m_records << curve.toXml(true, nullptr); }

PlotWidget* CurveRecords::plot(PlotHandler& handler, const PlotSetup& setup, PlotWidget* window, bool recolour) const
{
    // Without a window there is no type to compare with, so the full list goes out unsorted.
    if (!window)
        return handler.plotCurves(&setup, m_records, window, recolour);
    // An open window (a drop, for one) takes only the curves it can show; the others are told.
    QList<QDomElement> taken, refused;
    for (const QDomElement& record : m_records)
        (PlotWidget::acceptsCurveType(window->plotType(), record.attribute("type")) ? taken : refused) << record;
    handler.reportCurvesOfOtherTypes(window->title().text(), window->plotType(), refused);
    return taken.isEmpty() ? window : handler.plotCurves(&setup, taken, window, recolour);
}

void plotSpectrogram(PlotHandler& handler, const PlotSpectrogram& item)
{
    QDomDocument doc;
    const QDomElement element = doc.importNode(item.toXml(true), true).toElement();
    handler.plotSpectrograms({element}, nullptr);
}

bool readSummaryPlots(const QString& path, const std::function<SummaryPlot*()>& make, QString& error)
{
    QByteArray bytes;
    QDomDocument document;
    values::BoundedRead read = values::readBoundedFile(path, kIterationFileMaxBytes, bytes);
    if (read)
        read = values::readBoundedXml(document, bytes, kIterationFileMaxBytes);
    // The second check overwrites the result of the first, so reason belongs to the step that
    // failed.
    if (!read) {
        error = QObject::tr("The iteration data file %1 cannot be shown: it is %2.").arg(path, read.reason);
        return false;
    }
    // Only direct children of the root count, other tags are passed over, and a null from make
    // skips that record without ending the walk.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == "SummaryPlot")
            if (SummaryPlot* plot = make())
                plot->fromState(viewStateOf(e));
    return true;
}

}  // namespace zoral::analysis
