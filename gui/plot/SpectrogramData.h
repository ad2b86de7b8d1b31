// SpectrogramData.h — the regular value grid behind a spectrogram item: nearest-cell lookup,
// value range and raster hint.
#pragma once
#include <qwt_raster_data.h>
#include <QSize>
#include <QVector>

namespace zoral::plot {

struct SpectrogramAxis {
    double minimum = 0, maximum = 1, step = 1;
    int lastIndex = 1;  // number of values - 1
    // Step from the range; a one-value axis has step 1 and always index 0.
    void set(double min, double max, int count);
    int index(double t) const;
};

class SpectrogramData : public QwtRasterData {
public:
    SpectrogramData() = default;

    SpectrogramAxis x, y;
    QwtInterval valueRange{0.0, -1.0};
    // One row per x index, each holding one value per y index.
    const QVector<QVector<double>>& values() const { return m_values; }
    void setValues(const QVector<QVector<double>>& values) { m_values = values; }

    double value(double x, double y) const override;
    QwtInterval range() const;  // the colour map's span; all-equal values are widened
    QSize rasterHint(const QRectF& rect) const;
    QRectF pixelHint(const QRectF& area) const override;

private:
    QVector<QVector<double>> m_values;
};

}  // namespace zoral::plot
