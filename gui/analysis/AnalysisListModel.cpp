// AnalysisListModel.cpp — the project's list of analyses.
#include "AnalysisListModel.h"

#include "KavroValues.h"

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::analysis {

// Keeps the project's analyses in row order and presents them to Qt views as a flat table of name
// and excitation. Views read through data(), which fetches the object with objectAt() and asks
// excitationText() for the second column. Changes go through setAnalyses(), insertAnalysis() and
// removeAnalysis(), which wrap them in the begin and end calls that keep attached views in step
// with the vector.
QString trFundamentalMode() { return AnalysisListModel::tr("Fundamental Mode"); }

QString trackingModeText() { return AnalysisListModel::tr("Tracking Mode"); }

QString analysisModeName(int mode)
{
    if (mode == 1)
        return trFundamentalMode();
    if (mode == 2)
        return trackingModeText();
    return {};
}

QString excitationText(const ClassBasePtr& analysis)
{
    if (!analysis)
        return {};
    // qvariant_cast yields a default-constructed Item when the attribute holds another type, so a
    // mismatch does not throw here.
    const QString excitation = qvariant_cast<kavro::Item>(analysis->valueByPath("excitation")).currentQString();
    if (excitation == "fundamental_mode")
        return trFundamentalMode();
    if (excitation == "tracking_mode")
        return trackingModeText();
    return {};
}

int AnalysisListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a table cell, and cells have no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_analyses.size());
}

int AnalysisListModel::columnCount(const QModelIndex&) const { return 2; }

QVariant AnalysisListModel::data(const QModelIndex& index, int role) const
{
    const ClassBasePtr analysis = objectAt(index);
    if (role != Qt::DisplayRole || !analysis)
        return {};
    if (index.column() == 1) {
        const QString text = excitationText(analysis);
        // An unknown excitation gives an invalid QVariant, which a view shows as a blank cell.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return QString::fromStdString(analysis->name());
}

QVariant AnalysisListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return tr("Name");
        if (section == 1)
            return tr("Mode Type");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

ClassBasePtr AnalysisListModel::objectAt(const QModelIndex& index) const
{
    return index.isValid() ? objectAt(index.row()) : nullptr;
}

ClassBasePtr AnalysisListModel::objectAt(int row) const
{
    // The range test comes before the cast to an unsigned index. It also lets findByName() pass on
    // the -1 of a failed search and get null.
    return row >= 0 && row < rowCount() ? m_analyses[static_cast<std::size_t>(row)] : nullptr;
}

ClassBasePtr AnalysisListModel::findByName(const QString& name) const { return objectAt(rowOfName(name)); }

int AnalysisListModel::rowOfName(const QString& name) const
{
    const std::string wanted = name.toStdString();
    // With duplicate names the lowest row wins; null entries are skipped.
    for (std::size_t i = 0; i < m_analyses.size(); ++i)
        if (m_analyses[i] && m_analyses[i]->name() == wanted)
            return static_cast<int>(i);
    return -1;
}

void AnalysisListModel::setAnalyses(std::vector<ClassBasePtr> analyses)
{
    beginResetModel();
    m_analyses = std::move(analyses);
    endResetModel();
}

void AnalysisListModel::insertAnalysis(int row, const ClassBasePtr& analysis)
{
    // With three rows, row 5 or -1 becomes 3 and appends, while row 1 inserts before the present
    // second row.
    if (row < 0 || row >= rowCount())
        row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_analyses.insert(m_analyses.begin() + row, analysis);
    endInsertRows();
}

void AnalysisListModel::removeAnalysis(const ClassBasePtr& analysis)
{
    for (std::size_t i = 0; i < m_analyses.size(); ++i)
        if (m_analyses[i] == analysis) {
            // Pointers are compared, so another object of the same name stays. The loop must end
            // after the erase, because the positions behind it have moved.
            const int row = static_cast<int>(i);
            beginRemoveRows(QModelIndex(), row, row);
            m_analyses.erase(m_analyses.begin() + row);
            endRemoveRows();
            return;
        }
}

QStringList AnalysisListModel::names() const
{
    QStringList out;
    for (const ClassBasePtr& a : m_analyses)
        if (a)
            out << QString::fromStdString(a->name());
    return out;
}

}  // namespace zoral::analysis
