// HornModuleCorrugationList.h — the section given as an explicit list of elements: each a waveguide
// step from a1 to a2 with an optional coaxial stub (radius a1s, depth d) and three fillings; and the
// import of the legacy horn input file into such a list.
#pragma once
#include "HornModule.h"

#include <QMetaType>
#include <QStringList>

#include <array>

namespace zoral::geometry {

class HornModuleCorrugationList : public HornModule {
public:
    enum Column { A1, A1S, A2, D, DEL1, DEL2, DIEL1, DIEL2, DIEL3 };
    HornModuleCorrugationList(const TObjectPtr& parent, zoral::link::ClassBasePtr list)
        : HornModule(parent), m_list(std::move(list))
    {
    }
    static std::shared_ptr<HornModuleCorrugationList> create(const TObjectPtr& parent,
                                                             const zoral::link::ClassBasePtr& list);

    zoral::link::ClassBasePtr object() const override { return m_list; }
    Outline outlinePoints() const override;   // six points per row
    Outline outlineNormals() const override;  // 6n - 1
    zoral::kavro::Unit length() const override { return m_length; }
    zoral::kavro::Unit maxRadius() const override { return m_maxRadius; }
    zoral::kavro::UnnnnPoint inputPoint() const override;
    zoral::kavro::UnnnnPoint outputPoint() const override;
    UnitQuad inputLimits() const override;
    UnitQuad outputLimits() const override;
    void setInputPoint(zoral::kavro::UnnnnPoint p) override;
    void setOutputPoint(zoral::kavro::UnnnnPoint q) override;
    void updateBoundingRect() override;
    void updateExtent();  // length = sum of del1 + del2, maximum radius = largest a1 or a2

    AttributeReference inputAttribute() const override { return {m_list, "corrugations(1,1)"}; }
    AttributeReference outputAttribute() const override
    {
        return {m_list, QString("corrugations(%1,3)").arg(rowCount())};
    }
    // Row i's a1 is row i-1's a2 (column 1 with column 3); the list's ends are linked to the neighbours.
    bool isLinked(const zoral::link::ClassBasePtr& object, const QString& path) const override;
    AttributeReference linkedAttribute(const zoral::link::ClassBasePtr& object, const QString& path) const override;

    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Corrugation List Section", true);
    }
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    // The data row's value is the table itself (CorrugationListTableData), for the table editor.
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;

    int rowCount() const;
    QVariant tableValue(int row, int column) const;  // invalid outside the table
    // One cell edit with the rules that keep rows joined, stubs between their radii and fillings at
    // a permittivity of at least 1; a column outside 0..8 or a row outside the table does nothing.
    void setTableValue(int row, int column, const zoral::kavro::Real& value);
    // The points of one element starting at z (metres); z advances by del1 + del2.
    Outline rowOutline(int row, double& z) const;

    // A dielectric-loaded part of an element, drawn under the wall: the input part, the output
    // part or the stub, each with its relative permittivity (above 1; parts at 1 are empty).
    struct Filling {
        std::array<QPointF, 4> corners;  // metres, z then r, from the module's axial position on
        double permittivity;
    };
    std::vector<Filling> fillings() const;

    // The legacy horn file. readHornFile replaces the table; all three throw TError or TParseError.
    // checkHornFile reads the file as the import does and makes no object of zoral-analysis.
    static void checkHornFile(const QString& path);
    static zoral::link::ClassBasePtr importHornFile(const QString& path);
    void readHornFile(const QString& path);
    void parseHornFile(const QStringList& lines, const QString& path = {});

private:
    std::array<double, 9> rowInMetres(int row) const;
    double unitFactor() const;
    QString lengthUnit() const;
    void adjustStubRadius(int row, bool inputEnd, double newRadius);
    zoral::link::ClassBasePtr m_list;
    zoral::kavro::Unit m_length{"m", 0}, m_maxRadius{"m", 0};
};

// The value of a list's table in the property editor: the module, whose rows the table editor edits.
struct CorrugationListTableData {
    std::shared_ptr<HornModuleCorrugationList> module;
};

}  // namespace zoral::geometry

Q_DECLARE_METATYPE(zoral::geometry::CorrugationListTableData)

namespace zoral::geometry {

// The type's id, registered under the name "CorrugationListTableData" on the first call.
int corrugationListTableDataType();

// The object name the import gives a file: its complete base name with every character outside
// A-Z, a-z, 0-9 and "_" made "_", and "imp_" before a name that does not start with a letter.
// Empty for an empty base name.
QString importedHornName(const QString& path);

// The bounds of what the import reads: a longer line, more modules or a longer file is refused.
constexpr int kHornFileMaxLineBytes = 1022;  // including the line end
constexpr int kHornFileMaxModules = 100000;
constexpr int kHornFileMaxLines = 200000;

}  // namespace zoral::geometry
