// EDIQuadSelector.cpp — the plot data selection dialog. Fitting the set-up list to the file and
// making the curves is the results tree's headless selection; this dialog adds the user's choice
// of list rows, range and amplitude/phase.
#include "EDIQuadSelector.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "EdiResultFile.h"
#include "KavroValues.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"
#include "ViewStateXml.h"

using namespace zoral::values;
using namespace zoral::widgets;
using namespace zoral::plot;

using zoral::analysis::PlotSetupList;

namespace zoral::analysis {

namespace {
// Lets the user pick rows in up to three lists and a start and finish value, then turns that
// choice into curves for the plot handler. Control runs from setParameters, which titles the four
// group boxes, to setFile, which loads the result and has fitGroups fill the lists and the range,
// and then to show and onOkClicked, or to configure, which builds curves without opening the
// window. Rows, range and amplitude/phase are read from the widgets at the moment buildCurves
// runs. The lists are addressed by group index 0 to 2 throughout, and index 3 is the range.
QString tr(const char* text) { return QCoreApplication::translate("EDIQuadSelectorClass", text); }

// Returns the widget under its own type, so that creating, naming and storing it fit in one
// expression. The object name is what findChild and style sheets look a widget up by, so changing
// one can break such a lookup.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The range widgets' unit; units the value types do not know show as "N/A".
kavro::Unit rangeUnit(const QString& unit)
{
    // Whatever the constructor throws is caught, so an odd unit in a set-up list costs the range
    // its unit but does not stop the file from being shown. The value 0.0 is a placeholder;
    // fillRange sets the real bounds afterwards.
    try {
        return kavro::Unit(unit, 0.0);
    } catch (...) {
        return kavro::Unit("N/A", 0.0);
    }
}
}  // namespace

// Builds all widgets first and applies the set-up last, because initialiseGroups indexes m_groups,
// which is filled near the end. The value slots are connected after both edits exist, since each
// slot reads the other edit.
EDIQuadSelector::EDIQuadSelector(PlotHandler* handler, const PlotSetupList& parameters, QWidget* parent)
    : QDialog(parent), m_handler(handler), m_selection(handler)
{
    initPlotIcons();
    setObjectName("EDIQuadSelectorClass");
    setWindowTitle(tr("Plot data selection"));
    setWindowIcon(QIcon(":/plotIcons/Resources/plot-data-selection.png"));
    setWindowModality(Qt::ApplicationModal);
    resize(446, 334);
    auto* outer = named(new QVBoxLayout(this), "vboxLayout");
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* columns = named(new QHBoxLayout, "hboxLayout");
    columns->setSpacing(6);
    auto* left = named(new QVBoxLayout, "vboxLayout1");
    auto* right = named(new QVBoxLayout, "vboxLayout2");
    const char* titles[] = {"Select [1]", "Select  [2]", "Select [3]"};
    QGroupBox* boxes[4];
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k);
        boxes[k] = named(new QGroupBox(tr(titles[k]), this), "groupBox_Parameter_P" + n);
        auto* grid = new QGridLayout(boxes[k]);
        grid->setSpacing(6);
        const int margin = k == 2 ? 11 : 9;
        grid->setContentsMargins(margin, margin, margin, margin);
        auto* list = named(new QListWidget(boxes[k]), "listWidget_Parameter_P" + n);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->addWidget(list, 0, 0, 1, 2);
        auto* none = named(new QPushButton(tr("Deselect All"), boxes[k]), "pushButton_DeselectAll_P" + n);
        auto* all = named(new QPushButton(tr("Select All"), boxes[k]), "pushButton_SelectAll_P" + n);
        grid->addWidget(none, 1, 0);
        grid->addWidget(all, 1, 1);
        connect(none, &QPushButton::released, list, &QListWidget::clearSelection);
        // k is captured by value: the lambda runs long after the loop has ended. Capturing it by
        // reference would leave the button with a dangling index.
        connect(all, &QPushButton::released, this, [this, k] { selectAll(k); });
        // The append order makes the list's position equal to its group index, which fillList,
        // buildCurves and configure rely on.
        m_lists << list;
    }
    boxes[3] = named(new QGroupBox(tr("Range [4]"), this), "groupBox_Parameter_P3");
    boxes[3]->setMinimumHeight(96);
    auto* rangeGrid = new QGridLayout(boxes[3]);
    rangeGrid->setSpacing(6);
    rangeGrid->setContentsMargins(11, 11, 11, 11);
    m_start = named(new TUnitLineEdit(boxes[3]), "tUnitLineEdit_Min_P3");
    m_finish = named(new TUnitLineEdit(boxes[3]), "tUnitLineEdit_Max_P3");
    m_start->setMinimumValue(0);
    m_start->setMaximumValue(1);
    m_finish->setMinimumValue(0);
    m_finish->setMaximumValue(1);
    rangeGrid->addWidget(named(new QLabel(tr("Start"), boxes[3]), "label_Start"), 0, 0);
    rangeGrid->addWidget(m_start, 0, 1);
    rangeGrid->addWidget(named(new QLabel(tr("Finish"), boxes[3]), "label_Finish"), 1, 0);
    rangeGrid->addWidget(m_finish, 1, 1);
    // Boxes 0 and 2 go left, 1 and 3 right, so the groups read row by row as 1, 2 above 3, 4.
    left->addWidget(boxes[0]);
    left->addWidget(boxes[2]);
    right->addWidget(boxes[1]);
    right->addWidget(boxes[3]);
    columns->addLayout(left);
    columns->addLayout(right);
    outer->addLayout(columns);

    auto* bottom = named(new QHBoxLayout, "hboxLayout1");
    bottom->setSpacing(6);
    m_plotFrame = named(new QFrame(this), "frame_Plot");
    m_plotFrame->setFrameShape(QFrame::NoFrame);
    auto* frameRow = named(new QHBoxLayout(m_plotFrame), "hboxLayout2");
    frameRow->setContentsMargins(0, 0, 0, 0);
    m_special = named(new QPushButton(tr("Special"), m_plotFrame), "pushButton_Special");
    m_plotCombined = named(new QComboBox(m_plotFrame), "comboBox_PlotCombined");
    frameRow->addWidget(m_special);
    frameRow->addWidget(named(new QLabel(tr("Plot"), m_plotFrame), "label_Plot"));
    frameRow->addWidget(m_plotCombined, 1);
    m_buttons =
        named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this), "buttonBox");
    bottom->addWidget(m_plotFrame, 1);
    bottom->addWidget(m_buttons);
    outer->addLayout(bottom);
    for (QGroupBox* box : boxes)
        m_groups << box;

    m_special->hide();
    m_selection.setParameters(parameters);
    initialiseGroups();
    connect(m_buttons, &QDialogButtonBox::accepted, this, &EDIQuadSelector::onOkClicked);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &EDIQuadSelector::onCancelClicked);
    connect(m_start, &TUnitLineEdit::valueChanged, this, &EDIQuadSelector::P3_Minimum_ValueChanged);
    connect(m_finish, &TUnitLineEdit::valueChanged, this, &EDIQuadSelector::P3_Maximum_ValueChanged);
    connect(m_special, &QPushButton::released, this, &EDIQuadSelector::onSpecialClicked);
}

void EDIQuadSelector::initialiseGroups()
{
    const PlotSetupList& parameters = m_selection.parameters();
    // A set-up is three lists, the range and the result, in that order. Any other size leaves the
    // present titles alone, and the test also guards the fixed indices below.
    if (parameters.size() != 5)
        return;
    for (int k = 0; k < 4; ++k)
        m_groups[k]->setTitle(parameters[k].caption);
    // The result entry has no group box of its own; its caption names the whole window.
    setWindowTitle(parameters[4].caption);
}

// Hides the special button again, so setSpecialButton has to be called after this. The lists are
// not refilled here; that happens in setFile.
void EDIQuadSelector::setParameters(const PlotSetupList& parameters)
{
    m_selection.setParameters(parameters);
    m_special->hide();
    initialiseGroups();
}

void EDIQuadSelector::setTitlePrefixes(const QStringList& prefixes) { m_selection.setRunNames(prefixes); }

// For a real result call this before setFile: fitGroups keeps the surrounding frame visible only
// if the button is already shown at that point.
void EDIQuadSelector::setSpecialButton(const QString& text, const QIcon& icon, bool hideOnPress)
{
    m_special->setText(text);
    m_special->setIcon(icon);
    m_special->show();
    m_hideOnSpecial = hideOnPress;
}

void EDIQuadSelector::setPlotCombination(bool amplitude, bool phase)
{
    // The three entries are added when the first complex result is fitted; until then the box is
    // empty and the call does nothing. Both flags give index 2, phase alone 1, and amplitude alone
    // or neither 0. Since fitGroups resets the index to 0, call this after setFile.
    if (m_plotCombined->count() == 3)
        m_plotCombined->setCurrentIndex(amplitude && phase ? 2 : (phase ? 1 : 0));
}

bool EDIQuadSelector::setFile(const QString& fileName, const QStringList& titlePrefixes)
{
    // An empty name means the current file is read again. With no current file either, there is
    // nothing to load and the last state is returned.
    if (fileName.isEmpty() && m_selection.fileName().isEmpty())
        return m_fileLoaded;
    for (QListWidget* list : m_lists)
        list->clearSelection();
    m_classesAsExpected = m_selection.setFile(fileName.isEmpty() ? m_selection.fileName() : fileName, titlePrefixes);
    m_fileLoaded = m_selection.isLoaded();
    // After a failed load the groups and the file time keep what they had, but m_fileLoaded is
    // false, so show does not open the dialog on them.
    if (m_fileLoaded)
        fitGroups();
    return m_fileLoaded;
}

void EDIQuadSelector::fitGroups()
{
    m_fileTime = m_selection.fileTime();
    int hidden = 0;
    for (int k = 0; k < 4; ++k) {
        const bool found = m_selection.groupFound(k);
        m_groups[k]->setEnabled(found);
        m_groups[k]->setVisible(found);
        if (!found)
            ++hidden;
    }
    if (m_selection.isComplex()) {
        m_plotFrame->show();
        // Filled once, as the dialog may load several files: adding the entries again would give
        // six, and setPlotCombination, which tests for three, would stop working.
        if (m_plotCombined->count() == 0)
            m_plotCombined->addItems({tr("Amplitude [dB]"), tr("Phase [%1]").arg(QChar(0x00B0)),
                                      tr("Both [dB, and %1]").arg(QChar(0x00B0))});
        m_plotCombined->setCurrentIndex(0);
    } else {
        // The special button lives in the frame: keep it reachable for real results too.
        m_plotFrame->setVisible(!m_special->isHidden());
        m_plotCombined->setVisible(false);
    }
    // Lists of groups that were not found keep their old rows. Their boxes are hidden, and
    // buildCurves skips them by the same groupFound test.
    for (int k = 0; k < 3; ++k)
        if (m_selection.groupFound(k))
            fillList(k);
    if (m_selection.groupFound(3))
        fillRange();
    // The width is fixed and the height follows the number of hidden boxes: with three hidden the
    // window is 150 high, with one hidden 300.
    resize(400, hidden >= 2 ? 150 : 300);
}

void EDIQuadSelector::fillList(int group)
{
    QListWidget* list = m_lists[group];
    list->clear();
    const QStringList texts = m_selection.groupTexts(group);
    for (int row = 0; row < texts.size(); ++row) {
        auto* item = new QListWidgetItem(texts[row], list);
        // The item carries its index in the group's texts, stored as a number under the status tip
        // role. buildCurves reads it back under the same role, so the two must change together.
        item->setData(Qt::StatusTipRole, row);
    }
    // A group that does not ask for all rows starts with its first row selected, so that a
    // non-empty list does not start without a choice. An empty list is left alone, as it has no
    // item 0.
    if (m_selection.resolvedParameters()[group].selectAll)
        list->selectAll();
    else if (list->count() > 0)
        list->item(0)->setSelected(true);
}

void EDIQuadSelector::fillRange()
{
    m_lowerBound = 0;
    m_upperBound = 1;
    const kavro::Unit unit = rangeUnit(m_selection.resolvedParameters()[3].unit);
    // Both edits stay silent until the function ends. Otherwise setting the new start would run
    // P3_Minimum_ValueChanged while the finish still held the previous file's value, and the new
    // start could be refused.
    const QSignalBlocker blockStart(m_start), blockFinish(m_finish);
    m_start->setUnit(unit);
    m_finish->setUnit(unit);
    const QVector<double>& values = m_selection.rangeValues();
    if (!values.isEmpty()) {
        m_lowerBound = m_startValue = values.first();
        m_upperBound = m_finishValue = values.last();
        // The mean spacing, which places values correctly when the domain is evenly spaced: five
        // values from 10 to 12 give 2 / 4 = 0.5. A single value gives 0, which rangeIndices
        // reports as no step.
        m_step = values.size() > 1 ? (m_upperBound - m_lowerBound) / (values.size() - 1) : 0.0;
    }
    m_start->setDisplayValueInBaseUnit(m_lowerBound);
    m_finish->setDisplayValueInBaseUnit(m_upperBound);
}

QPair<int, int> EDIQuadSelector::rangeIndices() const
{
    if (m_step == 0)
        return {-1, -1};
    // Rounds to the nearest index, with halves going down: 2.5 gives ceil(2.0) = 2 and 2.6 gives
    // ceil(2.1) = 3. With a lower bound of 10 and a step of 0.5, a start of 11 gives index 2.
    const auto nearest = [](double x) { return static_cast<int>(std::ceil(x - 0.5)); };
    const int a = nearest((m_start->unit().value() - m_lowerBound) / m_step);
    const int b = nearest((m_finish->unit().value() - m_lowerBound) / m_step);
    return {std::min(a, b), std::max(a, b)};
}

void EDIQuadSelector::P3_Minimum_ValueChanged(double value)
{
    // The widget shows a rounded value: a bound read back from it may lie a rounding error outside.
    const double slack = 1e-9 * std::max(std::abs(m_upperBound - m_lowerBound), std::abs(m_lowerBound));
    // The start may lie between the lower bound and the present finish. With bounds 10 and 20 the
    // slack is 1e-9 * 10 = 1e-8. An accepted value is remembered as the one to go back to.
    if (value >= m_lowerBound - slack && value <= m_finish->unit().value() + slack) {
        m_startValue = value;
    } else {
        // Puts back the last accepted start. The signal is blocked so that this write does not
        // call the slot again.
        const QSignalBlocker block(m_start);
        m_start->setDisplayValueInBaseUnit(m_startValue);
    }
    // The other edit follows a change of unit, provided it offers that unit.
    if (m_finish->unit().availableUnits().contains(m_start->currentUnit()))
        m_finish->setCurrentUnit(m_start->currentUnit());
}

void EDIQuadSelector::P3_Maximum_ValueChanged(double value)
{
    // Mirrors the start's test, but scales with the upper bound: for 10 to 20 the slack is 1e-9 *
    // 20 = 2e-8.
    const double slack = 1e-9 * std::max(std::abs(m_upperBound - m_lowerBound), std::abs(m_upperBound));
    if (value >= m_start->unit().value() - slack && value <= m_upperBound + slack) {
        m_finishValue = value;
    } else {
        const QSignalBlocker block(m_finish);
        m_finish->setDisplayValueInBaseUnit(m_finishValue);
    }
    if (m_start->unit().availableUnits().contains(m_finish->currentUnit()))
        m_start->setCurrentUnit(m_finish->currentUnit());
}

void EDIQuadSelector::selectAll(int group)
{
    m_lists[group]->clearSelection();
    m_lists[group]->selectAll();
}

void EDIQuadSelector::onSpecialClicked()
{
    // Hidden before the signal goes out, so a directly connected receiver already finds the dialog
    // gone.
    if (m_hideOnSpecial)
        hide();
    emit specialButtonPressed(true);
}

// Hides the base class's show, which is not virtual: a call through a QDialog or QWidget pointer
// skips these checks. Without a loaded file it returns silently; a file with unexpected classes
// gives a message instead of the window.
void EDIQuadSelector::show()
{
    if (!m_fileLoaded)
        return;
    bool anyShown = false;
    for (QGroupBox* box : m_groups)
        anyShown = anyShown || !box->isHidden();
    if (m_classesAsExpected && anyShown) {
        QDialog::show();
        return;
    }
    zoral::values::showUserMessage(
        zoral::values::MessageKind::Information, "ZORAL",
        QCoreApplication::translate("EDIQuadSelector", "File: %1\n\nDid not contain the expected EDI classes.")
            .arg(m_selection.fileName()));
}

QList<std::shared_ptr<PlotCurveParametric>> EDIQuadSelector::buildCurves()
{
    // Rows in list order, whatever order they were clicked in: the curves come out in a stable order.
    QList<int> rows[3];
    for (int k = 0; k < 3; ++k) {
        if (!m_selection.groupFound(k))
            continue;
        for (int r = 0; r < m_lists[k]->count(); ++r)
            if (m_lists[k]->item(r)->isSelected())
                rows[k] << m_lists[k]->item(r)->data(Qt::StatusTipRole).toInt();
    }
    const QPair<int, int> range = rangeIndices();
    const int representation = m_plotCombined->currentIndex();
    // A complex result needs one of the three representations. Without a current entry no curves
    // are made and m_axes is left as it was.
    if (m_selection.isComplex() && representation < 0)
        return {};
    return m_selection.buildCurves(rows, range.first, range.second, representation, m_axes);
}

void EDIQuadSelector::onOkClicked()
{
    // Must come first: m_axes is handed to the selection in buildCurves, and the set-up below
    // copies it.
    const auto curves = buildCurves();
    const auto elements = zoral::analysis::curveElements(curves);
    const QPair<QString, QString> typeTitle = m_selection.typeTitle(!curves.isEmpty());
    PlotSetup setup{typeTitle.first, typeTitle.second, m_axes};
    m_handler->plotCurves(&setup, elements, nullptr, true);
    accept();
}

// Does the work of OK without the window: applies preset rows by class name, then hands back
// curves, axes and titles. A file must have been set before. Groups without a matching preset keep
// their present selection.
void EDIQuadSelector::configure(QList<std::shared_ptr<PlotCurve>>& curves, const QMap<QString, int>& presetRows,
                                const QStringList& titlePrefixes, bool amplitude, bool phase,
                                QMap<int, AxisDescription>& axes, QPair<QString, QString>& typeTitle)
{
    m_selection.setRunNames(titlePrefixes);
    const zoral::analysis::PlotSetupList& resolved = m_selection.resolvedParameters();
    for (auto it = presetRows.cbegin(); it != presetRows.cend(); ++it)
        for (int k = 0; k < 3 && k < resolved.size(); ++k) {
            if (!m_selection.groupFound(k) || resolved[k].name.compare(it.key(), Qt::CaseInsensitive) != 0)
                continue;
            QListWidget* list = m_lists[k];
            list->clearSelection();
            // A row outside the list falls back to the first: preset 7 in a list of three rows
            // selects row 0.
            const int row = it.value() >= 0 && it.value() < list->count() ? it.value() : 0;
            if (list->count() > 0) {
                // NoUpdate moves the current row without touching the selection; the next line
                // does the selecting.
                list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
                list->item(row)->setSelected(true);
            }
        }
    setPlotCombination(amplitude, phase);
    curves.clear();
    for (const auto& curve : buildCurves())
        curves << curve;
    typeTitle = m_selection.typeTitle(!curves.isEmpty());
    axes = m_axes;
}

// Gives 0 both for a file that cannot be loaded and for a class without items.
int EDIQuadSelector::listValueCount(const QString& fileName, const QString& className)
{
    return static_cast<int>(listValueTexts(fileName, className).size());
}

// Loads the file into this dialog, so the lists, the selection and the run names set before are
// replaced.
QStringList EDIQuadSelector::listValueTexts(const QString& fileName, const QString& className)
{
    if (!setFile(fileName, {}))
        return {};
    return m_selection.itemNames(className);
}

QStringList EDIQuadSelector::usedParameterClasses(const QString& fileName)
{
    setFile(fileName, {});
    QStringList classes;
    // Compares with the literal name that notUsed() gives its entries. The range and the result
    // entry are reported too.
    for (const PlotSelectionParameter& p : m_selection.resolvedParameters())
        if (p.name != "Not used")
            classes << p.name;
    return classes;
}

}  // namespace zoral::analysis
