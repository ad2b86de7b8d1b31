// AnalysisStartModel.cpp — the launcher's analysis table.
#include "AnalysisStartModel.h"

#include "AnalysisListModel.h"
#include "AnalysisProject.h"
#include "AnalysisValues.h"
#include "FieldGuard.h"
#include "WholeEntrySpinBoxes.h"

using namespace zoral::link;

namespace zoral::analysis {

// Holds the launcher's choices apart from the project until a run starts. Construction copies each
// analysis's step count into m_steps and checks its row in m_enabled; both lists are indexed by
// the row in the project's analysis list, while names and frequency ranges are read from the
// objects when asked for. Edits come in through the delegate's spin box and setData(), whose
// dataChanged lets the launcher look at stepsRefusal() again. Nothing reaches the objects before
// applyFrequencySteps(), so a cancelled launcher leaves them as they were.
AnalysisStartModel::AnalysisStartModel(std::shared_ptr<AnalysisProject> project)
    : QAbstractTableModel(nullptr), m_project(std::move(project))
{
    if (!m_project)
        return;
    for (const ClassBasePtr& analysis : m_project->analysisList()->analyses()) {
        m_enabled.push_back(Qt::Checked);
        const ClassBasePtr range = frequencyRangeOf(analysis);
        // An analysis without a range gets 0, which is shown but not applied. A stored count above
        // kMaxFrequencySteps is taken over unchanged, and stepsRefusal() reports it.
        m_steps.push_back(range ? numberOfFrequencies(range) : 0);
    }
}

ClassBasePtr AnalysisStartModel::analysisAt(int row) const
{
    return m_project ? m_project->analysisList()->objectAt(row) : nullptr;
}

int AnalysisStartModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() || !m_project ? 0 : m_project->analysisList()->rowCount();
}

int AnalysisStartModel::columnCount(const QModelIndex&) const { return 4; }

QVariant AnalysisStartModel::data(const QModelIndex& index, int role) const
{
    // The lists are filled once, so a row added to the project afterwards has no entry here and
    // shows nothing.
    if (!index.isValid() || index.row() >= static_cast<int>(m_enabled.size()))
        return {};
    const std::size_t row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (column == 1)
            return m_steps[row];
        if (column != 2 && column != 3)
            return {};
        const ClassBasePtr range = frequencyRangeOf(analysisAt(index.row()));
        if (column == 2)
            return range ? "[" + startFrequency(range).toString() + " : " + endFrequency(range).toString() + "]"
                         : QString("[Unknown frequency object]");
        // Computed from the pending count in m_steps, not the one in the range, so the step shown
        // follows an edit before it is applied.
        return range ? frequencyStepText(startFrequency(range), endFrequency(range), m_steps[row]) : QString("-");
    }
    case Qt::EditRole:
        if (column == 0)
            return m_enabled[row];
        if (column == 1)
            return m_steps[row];
        return {};
    case Qt::CheckStateRole:
        // An empty value for the other columns keeps the view from drawing a check box there.
        return column == 0 ? QVariant(m_enabled[row]) : QVariant();
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignHCenter);
    default:
        return {};
    }
}

bool AnalysisStartModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_steps.size()))
        return false;
    const std::size_t row = static_cast<std::size_t>(index.row());
    // Counts below 1, and text that is no number, become 1. The upper bound is not enforced here:
    // 10001 would be stored and then reported by stepsRefusal().
    if (index.column() == 0 && role == Qt::CheckStateRole)
        m_enabled[row] = value.toInt();
    else if (index.column() == 1 && role == Qt::EditRole)
        m_steps[row] = std::max(1, value.toInt());
    else
        return false;
    // The launcher connects this signal to updateOk(), so Ok follows the edit at once.
    emit dataChanged(index, index);
    // The step column follows the number of steps.
    if (index.column() == 1)
        emit dataChanged(index.siblingAtColumn(3), index.siblingAtColumn(3));
    return true;
}

QVariant AnalysisStartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A row's name is also its tool tip: the header may have to show a long one shortened.
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && orientation == Qt::Vertical))
        return {};
    if (orientation == Qt::Horizontal) {
        // The order matches the column numbers used in data() and flags(); the delegate also takes
        // the title of column 1 as the field's name in its messages.
        static const char* const titles[] = {"Enabled", "No. Freq. Steps", "Freq. Range", "Freq. Step"};
        return section >= 0 && section < 4 ? QObject::tr(titles[section]) : QString();
    }
    const ClassBasePtr analysis = analysisAt(section);
    return analysis ? QVariant(QString::fromStdString(analysis->name())) : QVariant();
}

Qt::ItemFlags AnalysisStartModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable;
    if (index.column() == 1)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    // The range and the step are derived values: without flags they can be neither selected nor
    // edited.
    return Qt::NoItemFlags;
}

QString AnalysisStartModel::stepsRefusal() const
{
    for (std::size_t row = 0; row < m_steps.size(); ++row) {
        // The bound itself is allowed: 10000 passes, 10001 is refused.
        if (m_steps[row] <= kMaxFrequencySteps)
            continue;
        const ClassBasePtr analysis = analysisAt(static_cast<int>(row));
        if (!frequencyRangeOf(analysis))
            continue;  // its steps go nowhere
        return tr("%1 has %2 frequency steps: an analysis of a run takes at most %3.")
            .arg(QString::fromStdString(analysis->name()))
            .arg(m_steps[row])
            .arg(kMaxFrequencySteps);
    }
    return {};
}

// An analysis that is no longer found at its row is left out, so the caller gets no null entries.
std::vector<ClassBasePtr> AnalysisStartModel::enabledAnalyses() const
{
    std::vector<ClassBasePtr> chosen;
    for (std::size_t row = 0; row < m_enabled.size(); ++row)
        if (m_enabled[row] == Qt::Checked)
            if (ClassBasePtr analysis = analysisAt(static_cast<int>(row)))
                chosen.push_back(analysis);
    return chosen;
}

// Has to run before the sub-analyses are prepared. Rows without a range are passed over, so their
// 0 is not written anywhere.
void AnalysisStartModel::applyFrequencySteps()
{
    for (std::size_t row = 0; row < m_steps.size(); ++row)
        if (const ClassBasePtr range = frequencyRangeOf(analysisAt(static_cast<int>(row))))
            setIntegerAt(range, "frequency_range:number_of_frequencies", m_steps[row]);
}

QWidget* FrequencyStepsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new widgets::WholeEntrySpinBox(parent);
    box->setObjectName("spinBoxFrequencySteps");
    box->setFrame(false);
    box->setRange(1, AnalysisStartModel::kMaxFrequencySteps);
    // setModelData() finds this guard again among the box's children.
    new widgets::FieldGuard(box, index.model()->headerData(1, Qt::Horizontal).toString());
    return box;
}

void FrequencyStepsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The edit value is the plain number from m_steps; an editor of another kind is left to the
    // base class.
    if (auto* box = qobject_cast<widgets::WholeEntrySpinBox*>(editor))
        box->setValue(index.data(Qt::EditRole).toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void FrequencyStepsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<widgets::WholeEntrySpinBox*>(editor);
    if (!box)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The view commits on Return and on leaving the cell before the box's guard sees either: an
    // entry the box does not hold is refused here, and the cell keeps its steps.
    auto* guard = box->findChild<widgets::FieldGuard*>();
    if (guard && !guard->confirm())
        return;
    // Goes through setData(), which also announces the new count and the new step.
    model->setData(index, box->value(), Qt::EditRole);
}

}  // namespace zoral::analysis
