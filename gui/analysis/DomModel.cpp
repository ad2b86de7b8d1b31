// DomModel.cpp — rows, display texts and tool tips of the results tree.
#include "DomModel.h"

#include <QHash>

namespace zoral::analysis {

// Gathers the child nodes that become rows, in document order. DomItem::child() and
// DomModel::rowCount() both rely on this one filter: a row number is a position in this list, so
// hiding a node in only one of them would shift or lose rows. With children Cuts, AnalysisWindows,
// Grid the rows are 0 for Cuts and 1 for Grid.
std::vector<QDomNode> visibleChildren(const QDomNode& node)
{
    std::vector<QDomNode> children;
    // Walks all nodes, not just elements, so a text or comment node would take a row too.
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.nodeName() != "AnalysisWindows")
            children.push_back(c);
    return children;
}

// Makes a child item on first request and hands out the same one afterwards. The stable address
// matters because it is the internal pointer of the row's model index, and indexes compare equal
// only if their pointers do.
DomItem* DomItem::child(int row)
{
    // A cached row is returned without looking at the document again, so after nodes are added or
    // removed, refresh() has to run before the rows match it.
    if (const auto it = m_children.find(row); it != m_children.end())
        return it->get();
    const std::vector<QDomNode> children = visibleChildren(m_node);
    if (row < 0 || row >= static_cast<int>(children.size()))
        return nullptr;
    // The child keeps a plain pointer to this item. That holds because the child is owned by
    // m_children here; the returned pointer in turn lasts as long as this item.
    auto item = std::make_shared<DomItem>(children[static_cast<std::size_t>(row)], row, this);
    m_children.insert(row, item);
    return item.get();
}

// QDomDocument is a shared handle, so the model reads the same tree the caller holds and later
// edits show through it.
DomModel::DomModel(QDomDocument document, QObject* parent) : QAbstractItemModel(parent), m_document(document)
{
    buildTopLevel({"Analysis", "Optimisation", "Tolerance"});
}

// Replaces the top-level items with the root's child elements whose tag is in names.
void DomModel::buildTopLevel(const QStringList& names)
{
    // Must come before the clear: the copied shared pointers keep the old items, and the child
    // items below them, alive for indexes still held elsewhere. The list grows with every refresh.
    m_retired.insert(m_retired.end(), m_top.begin(), m_top.end());
    m_top.clear();
    // Rows count accepted elements only: for Project, Analysis, Tolerance with Project not in
    // names, Analysis gets row 0 and Tolerance row 1. The null parent marks an item as top level
    // for parent().
    for (QDomElement e = m_document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (names.contains(e.tagName()))
            m_top.push_back(std::make_shared<DomItem>(e, static_cast<int>(m_top.size()), nullptr));
}

void DomModel::refresh()
{
    // A reset rather than a layout change: rows come and go, and views must drop their old indexes.
    beginResetModel();
    buildTopLevel({"Analysis", "SubAnalysis", "Optimisation", "Tolerance"});
    endResetModel();
}

// Gives a null node for an invalid index. The pointer is cast unchecked, so the index must come
// from a DomModel.
QDomNode DomModel::nodeFromIndex(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.internalPointer())
        return {};
    return static_cast<DomItem*>(index.internalPointer())->node();
}

QModelIndex DomModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_top.size()))
            return {};
        return createIndex(row, 0, m_top[static_cast<std::size_t>(row)].get());
    }
    // The range check is left to child(), which answers null for a row outside the visible
    // children.
    DomItem* child = static_cast<DomItem*>(parent.internalPointer())->child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex DomModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // Each item stores its own row, so the parent's index needs no search among its siblings.
    DomItem* parentItem = static_cast<DomItem*>(index.internalPointer())->parent();
    return parentItem ? createIndex(parentItem->row(), 0, parentItem) : QModelIndex();
}

int DomModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return static_cast<int>(m_top.size());
    // Counted from the document on each call, not from the items made so far, which may be fewer.
    return static_cast<int>(visibleChildren(nodeFromIndex(parent)).size());
}

int DomModel::columnCount(const QModelIndex&) const { return 1; }

namespace {

// Picks a row's label: runs by their name attribute, frequencies by f, known tags from the table,
// anything else by its tag with underscores turned into spaces.
QString displayText(const QDomElement& e, const QString& name)
{
    // The macro only marks a literal for translation and leaves it unchanged, so the static table
    // holds source texts and tr() translates at each lookup.
    static const QHash<QString, const char*> texts = {
        {"Cuts", QT_TRANSLATE_NOOP("DomModel", "Pattern Cuts")},
        {"Return_Loss", QT_TRANSLATE_NOOP("DomModel", "Return Loss")},
        {"Efficiency", QT_TRANSLATE_NOOP("DomModel", "Aperture Efficiency")},
        {"On_Axis_Directivity", QT_TRANSLATE_NOOP("DomModel", "On-axis Directivity")},
        {"Max_CXP_Level", QT_TRANSLATE_NOOP("DomModel", "Maximum cx-polar Level")},
        {"Max_CXP_Direction", QT_TRANSLATE_NOOP("DomModel", "Direction of Maximum cx-polar Level")},
        {"TL_Level_Maximum", QT_TRANSLATE_NOOP("DomModel", "Level of Tracking Lobe Maximum")},
        {"TL_Direction_Maximum", QT_TRANSLATE_NOOP("DomModel", "Direction of Tracking Lobe Maximum")},
        {"OptimSummary", QT_TRANSLATE_NOOP("DomModel", "Optimisation Summary")},
        {"OptimIteration", QT_TRANSLATE_NOOP("DomModel", "Optimisation Iteration Plots")},
        {"GeometryOrig", QT_TRANSLATE_NOOP("DomModel", "Geometry [Original]")},
        {"GeometryOptim", QT_TRANSLATE_NOOP("DomModel", "Geometry [Optimised]")},
        {"ReflectionCoefficients", QT_TRANSLATE_NOOP("DomModel", "Reflection Coefficient")},
        {"Beam_Widths", QT_TRANSLATE_NOOP("DomModel", "Half Beam Widths")},
        {"Phase_Centers", QT_TRANSLATE_NOOP("DomModel", "Best-Fit Phase Centers")},
        {"Ohmic_Loss", QT_TRANSLATE_NOOP("DomModel", "Ohmic Loss")},
        {"Transmission_Coefficient_Throat_Aperture",
         QT_TRANSLATE_NOOP("DomModel", "Transmission Coefficient Throat-to-Aperture")},
        {"Pattern_Slope", QT_TRANSLATE_NOOP("DomModel", "Pattern Slope")},
        {"S11_EH", QT_TRANSLATE_NOOP("DomModel", "Reflection Coefficient at Throat")},
        {"Reflection_Coefficient_Throat", QT_TRANSLATE_NOOP("DomModel", "Reflection Coefficient at Throat")},
        {"Transmission_Coefficients", QT_TRANSLATE_NOOP("DomModel", "Transmission Coefficient from Aperture")},
        {"Aperture_Modal_Spectra", QT_TRANSLATE_NOOP("DomModel", "Aperture Modal Spectra")},
        {"Aperture_Fields", QT_TRANSLATE_NOOP("DomModel", "Aperture Fields")},
        {"Grid", QT_TRANSLATE_NOOP("DomModel", "uv-grid")},
        {"Surface_Currents", QT_TRANSLATE_NOOP("DomModel", "3D-view")},
        {"Radiation_Pattern_3D", QT_TRANSLATE_NOOP("DomModel", "3D-view")},
        {"Field_Inside_Horn", QT_TRANSLATE_NOOP("DomModel", "Field Inside Horn")},
        {"Additional_Data", QT_TRANSLATE_NOOP("DomModel", "Additional Data")},
        {"B_Beam_Parameters_Frequency", QT_TRANSLATE_NOOP("DomModel", "Beam Parameters vs. Frequency")},
        {"B_Horn_Data_Frequency", QT_TRANSLATE_NOOP("DomModel", "Horn Data vs. Frequency")},
        {"B_Horn_Data_Modules", QT_TRANSLATE_NOOP("DomModel", "Horn Data vs. Horn Modules Analysed")},
        {"B_Aperture_Fields", QT_TRANSLATE_NOOP("DomModel", "Aperture fields")},
        {"B_Radiation_Patterns", QT_TRANSLATE_NOOP("DomModel", "Radiation Patterns")},
        {"B_Surface_Currents", QT_TRANSLATE_NOOP("DomModel", "Surface Currents")},
    };
    static const QStringList runs = {"Analysis", "SubAnalysis", "Optimisation", "Tolerance"};
    // The mere presence of the failed attribute counts, even if empty: a run named Run1 then reads
    // "Run1 (failed)".
    if (runs.contains(name))
        return e.hasAttribute("failed") ? DomModel::tr("%1 (failed)").arg(e.attribute("name")) : e.attribute("name");
    if (name == "frequency")
        return e.attribute("f");
    if (name == "Project")
        return name;
    if (const auto it = texts.find(name); it != texts.end())
        return DomModel::tr(it.value());
    // Works on a copy because replace() changes the string in place; Far_Field becomes "Far
    // Field".
    return QString(name).replace('_', ' ');
}

}  // namespace

QVariant DomModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QDomNode node = nodeFromIndex(index);
    // Null for a node that is no element; its attributes then read as empty strings.
    const QDomElement e = node.toElement();
    const QString name = node.nodeName();
    if (role == Qt::ToolTipRole) {
        static const QStringList runs = {"Analysis", "SubAnalysis", "Optimisation", "Tolerance"};
        // A run kept after it stopped on an error says why first, then the user's comment.
        if (runs.contains(name) && e.hasAttribute("failed")) {
            const QString why = tr("Stopped on an error: %1").arg(e.attribute("failed"));
            return e.attribute("comment").isEmpty() ? why : why + "\n\n" + e.attribute("comment");
        }
        // Reached by runs without a failure; one without a comment falls through to the general
        // hint at the end.
        if (runs.contains(name) && !e.attribute("comment").isEmpty())
            return e.attribute("comment");
        if (name == "frequency")
            return tr("Double-click for pattern");
        if (name == "Geometry")
            return tr("Double-click for plot of geometry");
        return tr("Right-click for more options");
    }
    return displayText(e, name);
}

QVariant DomModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}

Qt::ItemFlags DomModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag, views offer no editor for a row.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

}  // namespace zoral::analysis
