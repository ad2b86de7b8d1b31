// AnalysisSelector.cpp — the analysis picker of the tolerance dialog and the goal wizard.
#include "AnalysisSelector.h"

#include "AnalysisListModel.h"
#include "AnalysisProject.h"
#include "AnalysisValues.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::analysis {

namespace {

// Rows of the details: three frequency rows, then the two fundamental-mode and the two
// tracking-mode rows (a separating line sits between the two groups).
enum DetailRow { kStart, kEnd, kSteps, kPolarisation, kRatio, kMode, kRotation };

// The mode's name serves as the wildcard pattern that attachSource() matches against column 1 of
// the analysis list.
QString filterText(int mode) { return analysisModeName(mode); }

}  // namespace

AnalysisSelector::AnalysisSelector(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    m_filter = new QSortFilterProxyModel(this);
    m_list = new QListView(this);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list);
    m_details = new QGroupBox(tr("Frequency and analysis details"), this);
    auto* form = new QFormLayout(m_details);
    form->setVerticalSpacing(10);
    // In the order of DetailRow, which indexes m_labels and m_fields everywhere else. A row added
    // or moved here has to change the enum, the array sizes and the loop bound with it.
    const char* names[7] = {"Start frequency", "End frequency",     "Frequency steps", "Polarisation",
                            "Complex ratio",   "Higher order mode", "Rotation"};
    for (int i = 0; i < 7; ++i) {
        // The line takes a form row of its own, so from here on form rows run one ahead of
        // DetailRow: kPolarisation is 3 but sits in form row 4. Reach the widgets through the
        // arrays, not through form row numbers.
        if (i == kPolarisation) {
            auto* line = new QFrame(m_details);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            form->addRow(line);
        }
        m_labels[i] = new QLabel(tr(names[i]), m_details);
        m_fields[i] = new QLineEdit(QString("[%1]").arg(tr(names[i])), m_details);
        m_fields[i]->setEnabled(false);
        form->addRow(m_labels[i], m_fields[i]);
    }
    // Both excitation groups start hidden, as no analysis is picked yet; showFundamentalRows()
    // later shows one and hides the other.
    for (int i = kPolarisation; i <= kRotation; ++i) {
        m_labels[i]->hide();
        m_fields[i]->hide();
    }
    layout->addWidget(m_details);
}

// Puts the project's list and the current mode's pattern on the filter. Either change can drop the
// row that was current, so both callers go on to selectFirstRow().
void AnalysisSelector::attachSource()
{
    const std::shared_ptr<AnalysisProject> project = m_project.lock();
    // The project is held weakly: when it is gone the filter keeps its source, and only the
    // pattern settings are renewed.
    if (project)
        m_filter->setSourceModel(project->analysisList());
    m_filter->setFilterKeyColumn(1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterWildcard(filterText(m_mode));
}

void AnalysisSelector::selectFirstRow()
{
    QItemSelectionModel* selection = m_list->selectionModel();
    // The view has no selection model until setProject() gives it a model, so setMode() may be
    // called before that.
    if (!selection)
        return;
    // With no matching row this index is invalid, and selectedAnalysis() answers an invalid
    // current index with null.
    const QModelIndex first = m_filter->index(0, 0);
    selection->clearSelection();
    selection->select(first, QItemSelectionModel::Select);
    // Selecting and making current are separate in Qt. The current index is the one
    // selectedAnalysis() reads and whose change fills the details.
    selection->setCurrentIndex(first, QItemSelectionModel::Current);
}

void AnalysisSelector::setProject(const std::shared_ptr<AnalysisProject>& project)
{
    m_project = project;
    attachSource();
    // Setting a model gives the view a new selection model. Doing it just once keeps the one that
    // currentChanged is connected to.
    if (m_list->model() != m_filter)
        m_list->setModel(m_filter);
    // The height follows the rows that pass the filter: three rows allow 18 * 3 + 22 = 76 pixels,
    // an empty list 22.
    m_list->setMaximumHeight(18 * m_filter->rowCount() + 22);
    // Unique, because a second setProject() meets the same selection model and would otherwise run
    // the slot twice for each change. It comes before selectFirstRow() so that the first row's
    // details are filled by the signal.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &AnalysisSelector::currentChanged,
            Qt::UniqueConnection);
    selectFirstRow();
}

void AnalysisSelector::setMode(int mode)
{
    m_mode = mode;
    attachSource();
    selectFirstRow();
    // Called directly because Qt sends no signal when the current index stays the same. The slot
    // ignores its arguments and asks selectedAnalysis(), so empty indexes will do.
    currentChanged({}, {});
}

ClassBasePtr AnalysisSelector::selectedAnalysis() const
{
    const auto* source = qobject_cast<const AnalysisListModel*>(m_filter->sourceModel());
    const QModelIndex current = m_list->selectionModel() ? m_list->selectionModel()->currentIndex() : QModelIndex();
    if (!source || !current.isValid())
        return nullptr;
    // The view's rows are the filter's rows. With a tracking-mode filter, view row 0 may be row 2
    // of the project's list, so the index is mapped back before the lookup.
    return source->objectAt(m_filter->mapToSource(current));
}

void AnalysisSelector::showFundamentalRows(bool fundamental)
{
    for (int i : {kPolarisation, kRatio}) {
        m_labels[i]->setVisible(fundamental);
        m_fields[i]->setVisible(fundamental);
    }
    for (int i : {kMode, kRotation}) {
        m_labels[i]->setVisible(!fundamental);
        m_fields[i]->setVisible(!fundamental);
    }
}

void AnalysisSelector::currentChanged(const QModelIndex&, const QModelIndex&)
{
    const ClassBasePtr analysis = selectedAnalysis();
    if (!analysis)
        return;
    // An analysis whose frequency is not a range shows no frequencies, and keeps the field texts.
    if (const ClassBasePtr range = frequencyRangeOf(analysis)) {
        m_fields[kStart]->setText(startFrequency(range).toString());
        m_fields[kEnd]->setText(endFrequency(range).toString());
        m_fields[kSteps]->setText(QString::number(numberOfFrequencies(range)));
    }
    // Every excitation other than "fundamental_mode" takes the tracking-mode branch.
    if (itemAt(analysis, "excitation") == "fundamental_mode") {
        m_fields[kPolarisation]->setText(itemAt(analysis, "fundamental_mode:polarisation"));
        const auto part = [&](const char* path) {
            return qvariant_cast<kavro::Real>(analysis->valueByPath(path)).toString();
        };
        // The ratio is shown as one text: real part a and imaginary part b give "(a; jb)".
        m_fields[kRatio]->setText("(" + part("fundamental_mode:polarisation_ratio_real") + "; j" +
                                  part("fundamental_mode:polarisation_ratio_imag") + ")");
        showFundamentalRows(true);
    } else {
        m_fields[kMode]->setText(itemAt(analysis, "tracking_mode:mode"));
        m_fields[kRotation]->setText(
            qvariant_cast<kavro::Real>(analysis->valueByPath("tracking_mode:rotation")).toString());
        showFundamentalRows(false);
    }
}

}  // namespace zoral::analysis
