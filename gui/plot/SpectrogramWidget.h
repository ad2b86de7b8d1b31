// SpectrogramWidget.h — the plot window of a spectrogram: degree and decibel axes, a grid, a linear
// colour map with its colour bar on the right axis, and XML that adds the item and the map to the
// plot window's own element.
#pragma once
#include <qwt_color_map.h>
#include <QColor>
#include <QMap>

#include "PlotWidget.h"

namespace zoral::plot {

class PlotSpectrogram;

class SpectrogramWidget : public PlotWidget {
    Q_OBJECT
public:
    explicit SpectrogramWidget(PlotHandler* handler);
    SpectrogramWidget(PlotHandler* handler, const QDomElement& element);
    ~SpectrogramWidget() override;

    PlotSpectrogram* spectrogram() const;
    // The colour map as positions (the smallest and largest are its two ends) and colours; every
    // user gets a map of its own made from it (the caller owns it).
    QMap<double, QColor> colorStops() const { return m_stops; }
    QwtLinearColorMap* colorMap() const;
    void setColorMap(const QMap<double, QColor>& stops);
    void setColorRange(const QwtInterval& range);
    void setAxesFromItem(const PlotSpectrogram& item);

    QDomElement toXml() override;
    bool fromXml(const QDomElement& element) override;

private:
    void setUp();
    void readColorMap(const QDomElement& element);

    QMap<double, QColor> m_stops;
};

}  // namespace zoral::plot
