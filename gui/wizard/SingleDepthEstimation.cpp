// SingleDepthEstimation.cpp — the candidate rows and their table model.
#include "SingleDepthEstimation.h"

#include "EstimationTable.h"
#include "PageBases.h"
#include "WizardMath.h"

#include <QColor>
#include <QFont>
#include <QLocale>

#include <cmath>

using namespace zoral::values;

namespace zoral::wizard {

namespace {
constexpr double kPi = 3.141592653589793;

// Carries the table column and the wanted taper through the untyped pointer that the root finder
// hands back to levelAboveTaper.
struct LevelSearch {
    int column;
    double taper;
};

// Is zero at the u where the tabulated level of the column equals the taper, so the search for a
// taper becomes a search for a sign change. The pointer must be a LevelSearch that outlives the
// search.
double levelAboveTaper(double u, void* p)
{
    const auto* s = static_cast<const LevelSearch*>(p);
    return estimation_table::level(s->column, u) - s->taper;
}

// Callers subtract one or two from the significant digits, so the count can fall to 0 or below. It
// is held at 1 or more: with 2 significant digits, n - 2 asks for 0 and one digit is shown.
QString shown(const kavro::Unit& v, int digits)
{
    return QLocale::system().toString(v.valueInUnit(), 'g', std::max(1, digits));
}
}  // namespace

// The units set here are also the ones headerData prints in the column headings, so a unit changed
// here changes both.
EstimationRow::EstimationRow()
    : diameter(defaultLengthUnit(), 0),
      length(defaultLengthUnit(), 0),
      flareAngle(QString(QChar(0xB0)), 0),
      directivity("dBi", 0),
      efficiency("%", 0)
{
}

EstimationRow::EstimationRow(int c, double delta) : EstimationRow()
{
    column = c;
    phaseError = kavro::Real(delta);
}

SingleDepthEstimationModel::SingleDepthEstimationModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_wavelength.setUnit("mm");
    m_throatRadius.setUnit("mm");
    // Table column and phase error go together: column 2 stands for 0.1, column 3 for 0.2, up to
    // column 6 for 0.5. The rows are made once; recompute only rewrites their values.
    for (int c = 2; c <= 6; ++c)
        m_rows.emplace_back(c, 0.1 * (c - 1));
    beginResetModel();
    endResetModel();
}

int SingleDepthEstimationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SingleDepthEstimationModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant SingleDepthEstimationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EstimationRow& r = m_rows[static_cast<std::size_t>(index.row())];
    const int n = significantDigits();
    const bool wide = r.defined && r.flareAngle.valueInUnit() > 20;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Answered before the test of defined, so a row without a solution still shows which phase
        // error it belongs to.
        if (index.column() == 0)
            return QLocale::system().toString(r.phaseError.value(), 'g', 3);
        if (!r.defined)
            return QString(QChar(0x2013));  // no horn reaches this taper with this phase error
        switch (index.column()) {
        case 1:
            return shown(r.efficiency, n - 2);
        case 2:
            return shown(r.diameter, n);
        case 3:
            return shown(r.length, n);
        case 4:
            return shown(r.flareAngle, n - 1);
        case 5:
            return shown(r.directivity, n - 2);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() <= 1)
            return QColor(Qt::darkGray);
        if (index.column() == 4 && wide)
            return QColor(Qt::red);
        return {};
    case Qt::FontRole:
        if (index.column() == 4 && wide) {
            QFont bold;
            bold.setWeight(75);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant SingleDepthEstimationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The units come from a default row, not from m_rows, so the headings do not depend on any
    // computed result.
    const EstimationRow d;
    const QString pattern = QStringLiteral("%1\n[%2]");
    switch (section) {
    case 0:
        return QStringLiteral("%1 / %2").arg(QChar(0x0394)).arg(QChar(0x03BB));
    case 1:
        return pattern.arg(tr("Efficiency"), d.efficiency.unit());
    case 2:
        return pattern.arg(tr("Diameter"), d.diameter.unit());
    case 3:
        return pattern.arg(tr("Length"), d.length.unit());
    case 4:
        return pattern.arg(QStringLiteral("%1 f").arg(QChar(0x0398)), d.flareAngle.unit());
    case 5:
        return pattern.arg(tr("Directivity"), d.directivity.unit());
    default:
        return {};
    }
}

Qt::ItemFlags SingleDepthEstimationModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // A row that reaches no taper cannot be chosen.
    if (!m_rows[static_cast<std::size_t>(index.row())].defined)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// All four inputs are stored before the one recompute, so the rows are never worked out from a
// mixture of old and new parameters.
void SingleDepthEstimationModel::setParameters(double taper, double taperAngle, const kavro::Unit& wavelength,
                                               const kavro::Unit& throatRadius)
{
    m_taper = taper;
    m_taperAngle = taperAngle;
    m_wavelength = wavelength;
    m_throatRadius = throatRadius;
    recompute();
}

// An index out of range gives a default row, whose defined is false, so a caller can test that
// flag instead of the range.
EstimationRow SingleDepthEstimationModel::row(int i) const
{
    if (i < 0 || i >= rowCount())
        return EstimationRow();
    return m_rows[static_cast<std::size_t>(i)];
}

void SingleDepthEstimationModel::recompute()
{
    const double s = std::sin(m_taperAngle * kPi / 180);
    // Paired with layoutChanged at the end, on every path, so that attached views read the rows
    // again. The number and order of the rows stay the same.
    emit layoutAboutToBeChanged();
    // The diameter below is divided by this sine. At a taper angle of 0 the loop is skipped and
    // the rows keep their values.
    if (s != 0) {
        const double lambda = m_wavelength.value(), r0 = m_throatRadius.value();
        for (EstimationRow& r : m_rows) {
            LevelSearch search{r.column, m_taper};
            const double u = Service_Math::findRoot(levelAboveTaper, 0, 12, 1e-10, &search);
            r.u.setValue(u);
            // No sign change within the table gives u = 0: no aperture has this taper there.
            r.defined = r.u.value() > 0 && lambda > 0;
            if (!r.defined) {
                // Clears the results of earlier parameters, so an undefined row carries no sizes
                // left from a previous taper.
                for (kavro::Unit* v : {&r.diameter, &r.length, &r.flareAngle, &r.directivity, &r.efficiency})
                    v->setValue(0);
                continue;
            }
            const double delta = r.phaseError.value();
            // Solves u = pi * D * sin(angle) / lambda for D. With u = 2, a wavelength of 10 mm and
            // 10 degrees, D = 40 / (6.283 * 0.1736) = 36.7 mm.
            r.diameter.setValue(2 * r.u.value() * lambda / (2 * kPi * s));
            const double D = r.diameter.value(), a = D / 2;
            // Inverts delta = (a / lambda) * tan(theta / 2). With delta 0.2, a wavelength of 10 mm
            // and a = 18.33 mm, theta is 2 * atan(0.109), about 12.5 degrees.
            const double theta = 2 * std::atan(delta * lambda / a);
            r.flareAngle.setValue(theta * 180 / kPi);
            // Length of a straight cone that opens from the throat radius to the aperture radius
            // at theta. This needs theta in radians, while the row stores degrees.
            r.length.setValue((a - r0) / std::tan(theta));
            const double G =
                estimation_table::value(0, r.column) - 20 * std::log10(180 * lambda / (D * 9.869604401089358));
            r.directivity.setValue(G);
            // The squared value is the directivity of a uniformly lit circular aperture of this
            // diameter, so the efficiency is the row's directivity, turned back from dB, relative
            // to that.
            const double aperture = kPi * D / lambda;
            r.efficiency.setValue(std::pow(10.0, G / 10) / (aperture * aperture));
        }
    }
    emit layoutChanged();
}

}  // namespace zoral::wizard
