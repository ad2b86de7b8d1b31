// SingleDepthEstimation.h — candidate corrugated horns for a pattern taper: one row per aperture
// phase error, each with the aperture diameter, length, flare angle, directivity and efficiency
// that the tabulated aperture pattern gives for the taper at the taper angle.
#pragma once
#include "KavroValues.h"

#include <QAbstractTableModel>

#include <vector>

namespace zoral::wizard {

struct EstimationRow {
    EstimationRow();
    EstimationRow(int column, double phaseError);
    int column = 6;
    zoral::kavro::Real phaseError{0.5};
    zoral::kavro::Real u{0.0, 0.0, 12.0};
    zoral::kavro::Unit diameter, length, flareAngle, directivity, efficiency;
    // False when the taper lies beyond the table's reach: no size follows, the row is never chosen.
    bool defined = false;
};

class SingleDepthEstimationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SingleDepthEstimationModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // taper in dB (negative), angle in degrees, wavelength and throat radius as lengths.
    void setParameters(double taper, double taperAngle, const zoral::kavro::Unit& wavelength,
                       const zoral::kavro::Unit& throatRadius);
    EstimationRow row(int i) const;

private:
    void recompute();
    std::vector<EstimationRow> m_rows;
    double m_taper = -10.0, m_taperAngle = 10.0;
    zoral::kavro::Unit m_wavelength = zoral::kavro::Unit::fromMetres(1),
                       m_throatRadius = zoral::kavro::Unit::fromMetres(1);
};

}  // namespace zoral::wizard
