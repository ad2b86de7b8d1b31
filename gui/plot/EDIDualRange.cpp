// EDIDualRange.cpp — the spectrogram selection dialog: groups fitted to a result file, the two
// range groups, and the spectrogram items made from the choice.
#include "EDIDualRange.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "EdiResultFile.h"
#include "KavroValues.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"

namespace zoral::plot {

using namespace zoral::values;
using namespace zoral::widgets;

namespace {

// Free functions in this file have no tr() of their own, so they look their texts up in the
// dialog's translation context by name.
QString trDual(const char* text) { return QCoreApplication::translate("EDIDualRange", text); }

const QString kDegree = QString(QChar(0x00B0));
// Comma-separated alternatives for a single entry. readFile tries them from left to right and
// keeps the first that the file has, and componentsClass recognises the entry by its comma, so no
// other entry's name may contain one.
const QString kComponents = "ProjectionComponents:Ludwig3,ProjectionComponents:Circular,ProjectionComponents:Spherical";

// A value of the entry's unit; units the value types do not know (and "noUnit") give the default.
kavro::Unit unitValue(const QString& unit)
{
    if (unit.compare("noUnit", Qt::CaseInsensitive) == 0)
        return kavro::Unit();
    try {
        return kavro::Unit(unit, 1.0);
    } catch (const kavro::BadUnitError&) {
        return kavro::Unit();
    }
}

// One text per element of a domain: texts as stored, integers in decimal, reals in the entry's unit.
QStringList listTexts(const PlotSelectionParameter& parameter, const EDIData& data, const QStringList& strings)
{
    if (!strings.isEmpty())
        return strings;
    QStringList texts;
    // Integer samples also arrive in data.reals as doubles, so they are cast back before printing:
    // 3.0 gives the text 3.
    if (data.elementType == edifile::kInt) {
        for (double v : data.reals)
            texts << QString::number(static_cast<long long>(v));
    } else if (data.elementType == edifile::kDouble || data.elementType == edifile::kFloat) {
        kavro::Unit u = unitValue(parameter.unit);
        for (double v : data.reals) {
            u.setValue(v);
            texts << u.toStringWithDigits(0, true);
        }
    }
    // An element type that is neither integer nor real leaves the list empty, and fillList then
    // shows no rows.
    return texts;
}

// Nearest sample index, halves going down.
int nearestIndex(double value, double first, double step)
{
    // An axis of equal samples has no spacing: its one position is the first sample.
    if (step == 0)
        return 0;
    // Subtracting a half before rounding up is what sends halves down. With first 0 and step 1, a
    // value of 2.5 gives ceil(2.0) = 2, while 2.6 gives ceil(2.1) = 3. A negative step works too,
    // since the difference and the step then share their sign.
    return static_cast<int>(std::ceil((value - first) / step - 0.5));
}

}  // namespace

// The position of each entry is a contract with the dialog: entries 0 and 1 fill the selection
// lists, 2 and 3 the range groups, and the last names the field class and the window title.
// buildSpectrograms makes nothing from fewer than five entries.
QList<PlotSelectionParameter> fieldSpectrogramSetup()
{
    // The list is built on the first call and kept, so the captions stay in the language that was
    // installed at that moment.
    static const QList<PlotSelectionParameter> list = {
        {"Frequency", trDual("Select frequencies"), "GHz", "", false, ""},
        {kComponents, "Select components", "noUnit", "", false, ""},
        {"Phi", trDual("Adjust range [") + QChar(0x03C6) + "]", kDegree, "Phi", true, ""},
        {"Theta", trDual("Adjust range [") + QChar(0x03B8) + "]", kDegree, "Theta", true, ""},
        {"Field:RadiationPattern", trDual("Field spectrogram set-up"), "dB", "Field spectrogram", true, ""}};
    return list;
}

// Keeps the same five positions as the field setup, with U and V in the two range places, so the
// dialog code needs no case for the kind of grid.
QList<PlotSelectionParameter> uvGridSpectrogramSetup()
{
    static const QList<PlotSelectionParameter> list = {
        {"Frequency", trDual("Select frequencies"), "GHz", "", false, ""},
        {kComponents, "Select components", "noUnit", "", false, ""},
        {"U", trDual("Adjust range [") + "U" + "]", "N/A", "U", true, ""},
        {"V", trDual("Adjust range [") + "V" + "]", "N/A", "V", true, ""},
        {"Field:RadiationPattern", trDual("UV grid spectrogram set-up"), "dB", "uv-Grid,", true, ""}};
    return list;
}

// Takes the limits and the sample spacing of one axis from its data, and shows the whole axis as
// the initial choice. Without numeric samples the edits show 0 to 1.
void RangeControl::setFromData(const PlotSelectionParameter& parameter, const EDIData& data)
{
    first = 0;
    last = 1;
    const kavro::Unit unit = unitValue(parameter.unit);
    // Setting the edits would otherwise emit valueChanged and run minimumChanged or maximumChanged
    // while only one of the two edits holds its new value, which could reject or overwrite the
    // limits being set here.
    const QSignalBlocker blockMinimum(minimumEdit), blockMaximum(maximumEdit);
    minimumEdit->setUnit(unit);
    maximumEdit->setUnit(unit);
    if ((data.elementType == edifile::kInt || data.elementType == edifile::kDouble ||
         data.elementType == edifile::kFloat) &&
        !data.reals.empty()) {
        // The samples are taken as evenly spaced, so only the ends and the count matter: 19
        // samples from 0 to 90 give a step of 90 / 18 = 5. A single sample keeps the step of 1,
        // and its only value then maps to index 0.
        first = minimum = data.reals.front();
        last = maximum = data.reals.back();
        step = 1;
        if (data.reals.size() >= 2)
            step = (last - first) / static_cast<double>(data.reals.size() - 1);
    }
    minimumEdit->setDisplayValueInBaseUnit(first);
    maximumEdit->setDisplayValueInBaseUnit(last);
}

// Converts the two edits to sample indices, both inclusive. On an axis starting at 0 with step 5,
// edits of 10 and 20 give {2, 4}.
QPair<int, int> RangeControl::indexRange() const
{
    const int ia = nearestIndex(minimumEdit->unit().value(), first, step);
    const int ib = nearestIndex(maximumEdit->unit().value(), first, step);
    // The smaller index goes first whatever the direction of the axis, because buildSpectrograms
    // computes the sample count as second - first + 1 and that must not fall below one.
    return {std::min(ia, ib), std::max(ia, ib)};
}

EDIDualRange::EDIDualRange(PlotHandler* handler, const QList<PlotSelectionParameter>& parameters, QWidget* parent)
    : QDialog(parent), m_handler(handler), m_parameters(parameters)
{
    // The order matters: buildGroups finds the range edits among the widgets made here, and the
    // connections below use the pointers that buildGroups stores in m_ranges.
    buildWidgets();
    m_special->hide();
    buildGroups();
    connect(m_buttons, &QDialogButtonBox::accepted, this, &EDIDualRange::onOkClicked);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &EDIDualRange::onCancelClicked);
    connect(m_ranges[0].minimumEdit, &TUnitLineEdit::valueChanged, this, &EDIDualRange::P2_Minimum_ValueChanged);
    connect(m_ranges[0].maximumEdit, &TUnitLineEdit::valueChanged, this, &EDIDualRange::P2_Maximum_ValueChanged);
    connect(m_ranges[1].minimumEdit, &TUnitLineEdit::valueChanged, this, &EDIDualRange::P3_Minimum_ValueChanged);
    connect(m_ranges[1].maximumEdit, &TUnitLineEdit::valueChanged, this, &EDIDualRange::P3_Maximum_ValueChanged);
    connect(m_special, &QPushButton::released, this, &EDIDualRange::onSpecialClicked);
}

EDIDualRange::~EDIDualRange() = default;

void EDIDualRange::buildWidgets()
{
    setObjectName("EDIDualRangeClass");
    setModal(true);
    resize(400, 300);
    setWindowIcon(QIcon(":/plotIcons/Resources/plot-data-selection.png"));
    setWindowTitle(tr("Spectrogram selection"));
    auto* top = new QVBoxLayout(this);
    top->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    top->addLayout(grid);
    const char* titles[] = {"Select [1]", "Select  [2]", "Range [3]", "Range [4]"};
    // Groups are created in the order of the parameters, so index g is the same in m_groups and
    // m_parameters. The first two also add a list to m_lists; the other two get edits, which puts
    // group g at m_ranges[g - 2].
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(tr(titles[g]), this);
        box->setObjectName(QString("groupBox_Parameter_P%1").arg(g));
        m_groups << box;
        grid->addWidget(box, g / 2, g % 2);
        if (g < 2) {
            auto* layout = new QVBoxLayout(box);
            layout->setSpacing(6);
            auto* list = new QListWidget(box);
            list->setObjectName(QString("listWidget_Parameter_P%1").arg(g));
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            layout->addWidget(list);
            m_lists << list;
            continue;
        }
        box->setMinimumHeight(96);
        auto* layout = new QGridLayout(box);
        layout->setSpacing(6);
        // The object names are more than labels: buildGroups looks the edits up by the names
        // ending in P2 and P3, so a change here must be made there too.
        const QString p = QString("P%1").arg(g);
        auto* start = new QLabel(tr("Start"), box);
        start->setObjectName("label_Start_" + p);
        auto* finish = new QLabel(tr("Finish"), box);
        finish->setObjectName("label_Finish_" + p);
        auto* minimum = new TUnitLineEdit(box);
        minimum->setObjectName("tUnitLineEdit_Min_" + p);
        auto* maximum = new TUnitLineEdit(box);
        maximum->setObjectName("tUnitLineEdit_Max_" + p);
        for (TUnitLineEdit* edit : {minimum, maximum}) {
            edit->setMinimumValue(0);
            edit->setMaximumValue(1);
        }
        layout->addWidget(start, 0, 0);
        layout->addWidget(minimum, 0, 1);
        layout->addWidget(finish, 1, 0);
        layout->addWidget(maximum, 1, 1);
    }
    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    top->addLayout(lower);
    m_framePlot = new QFrame(this);
    m_framePlot->setObjectName("frame_Plot");
    m_framePlot->setFrameShape(QFrame::NoFrame);
    auto* plotRow = new QHBoxLayout(m_framePlot);
    plotRow->setSpacing(6);
    m_special = new QPushButton(tr("Special"), m_framePlot);
    m_special->setObjectName("pushButton_Special");
    auto* plotLabel = new QLabel(tr("Plot"), m_framePlot);
    plotLabel->setObjectName("label_Plot");
    m_plotType = new QComboBox(m_framePlot);
    m_plotType->setObjectName("comboBox_PlotType");
    plotRow->addWidget(m_special);
    plotRow->addWidget(plotLabel);
    plotRow->addWidget(m_plotType);
    lower->addWidget(m_framePlot);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    lower->addWidget(m_buttons);
}

// Swaps the setup of an existing dialog. The range controls are reset, so a file has to be read
// again through setFile before their limits mean anything.
void EDIDualRange::setParameters(const QList<PlotSelectionParameter>& parameters)
{
    m_parameters = parameters;
    m_special->hide();
    buildGroups();
}

void EDIDualRange::buildGroups()
{
    if (m_parameters.isEmpty())
        return;
    const char* edits[2][2] = {{"tUnitLineEdit_Min_P2", "tUnitLineEdit_Max_P2"},
                               {"tUnitLineEdit_Min_P3", "tUnitLineEdit_Max_P3"}};
    for (int r = 0; r < 2; ++r) {
        // Resetting the control drops the limits of the earlier setup. The look-up then finds the
        // same edit widgets again, so the connections made in the constructor stay valid.
        m_ranges[r] = RangeControl();
        m_ranges[r].minimumEdit = findChild<TUnitLineEdit*>(edits[r][0]);
        m_ranges[r].maximumEdit = findChild<TUnitLineEdit*>(edits[r][1]);
    }
    for (int i = 0; i < m_parameters.size() - 1 && i < m_groups.size(); ++i)
        m_groups[i]->setTitle(m_parameters[i].caption);
    setWindowTitle(m_parameters.last().caption);
}

// Loads and reads the file on each call, even when the name has not changed, so the lists go back
// to their first row and the ranges to the full axis. Empty titleParts keep the earlier ones, and
// an empty name keeps the current file.
bool EDIDualRange::setFile(const QString& fileName, const QStringList& titleParts)
{
    // File names on this system differ by letter case: any other spelling is another file.
    if (fileName != m_fileName)
        m_fileName = fileName;
    if (!titleParts.isEmpty())
        m_titleParts = titleParts;
    if (!m_fileName.isEmpty()) {
        m_fileLoaded = m_handler->loadEdiFile(m_fileName);
        if (m_fileLoaded)
            readFile();
    }
    return m_fileLoaded;
}

// Matches the parameters with the variables of the file, then fills the lists and ranges from what
// it found. m_resolved ends up parallel to m_parameters, but with the one class name chosen from
// each set of alternatives.
void EDIDualRange::readFile()
{
    int missing = 0;
    std::optional<int> handle = m_handler->fileHandle(m_fileName);
    if (!handle) {
        // The handler may have no handle for the file at this point, so it is loaded once more
        // before giving up. If there is still none, the matching below is skipped.
        m_fileLoaded = m_handler->loadEdiFile(m_fileName);
        handle = m_handler->fileHandle(m_fileName);
    }
    const int n = m_parameters.size();
    if (handle && n >= 1) {
        QDateTime time;
        const EDIVariableList variables = m_handler->fileVariables(m_fileName, &time);
        m_fileTime = time;
        const QString fieldClass = m_parameters.last().name;
        QList<std::shared_ptr<EDIVariable>> kept;
        m_resolved.clear();
        for (int i = 0; i < n - 1; ++i) {
            std::shared_ptr<EDIVariable> domain;
            QString piece;
            for (const QString& candidate : m_parameters[i].name.split(',')) {
                piece = candidate;
                // The search is tied to the field class, the last parameter, so it asks for a
                // domain of that field and not for just any variable with a matching name.
                domain = edifile::findDomainVariable(fieldClass, candidate, variables);
                if (domain)
                    break;
            }
            PlotSelectionParameter entry = m_parameters[i];
            // When no alternative is found, piece still holds the last one tried. The entry is
            // stored all the same, so that the later positions do not shift.
            entry.name = piece;
            m_resolved.insert(i, entry);
            if (i < m_groups.size()) {
                m_groups[i]->setEnabled(static_cast<bool>(domain));
                m_groups[i]->setHidden(!domain);
            }
            if (!domain) {
                ++missing;
                // A list of an earlier file must not offer rows this file does not have.
                if (i < m_lists.size())
                    m_lists[i]->clear();
            }
            // A missing domain is kept as a null pointer, because the filling loop below chooses
            // list or range by position.
            kept << domain;
        }
        m_resolved << m_parameters.last();
        // The first variable of the field class decides whether amplitude and phase are offered,
        // judged by the element type of its first component.
        for (const auto& v : variables)
            if (v->variableClass == m_resolved.last().name) {
                if (!v->components.isEmpty())
                    updatePlotTypes(v->components.first()->elementType);
                break;
            }
        for (int i = 0; i < kept.size(); ++i) {
            if (!kept[i])
                continue;
            EDIData data;
            QStringList strings = edifile::readTexts(*handle, *kept[i]);
            // Text domains are complete at this point. Only when no texts come back are the
            // samples read as numbers, starting at 1 in every dimension.
            if (strings.isEmpty()) {
                const QVector<int> first(kept[i]->domainSizes.size(), 1);
                edifile::read(*handle, *kept[i], first, kept[i]->domainSizes, data);
            }
            // With five parameters there are four domains: positions 0 and 1 go to the lists, and
            // 2 and 3 to m_ranges[0] and m_ranges[1].
            if (i < kept.size() - 2 && i < m_lists.size())
                fillList(m_lists[i], m_resolved[i], listTexts(m_resolved[i], data, strings));
            else if (i >= 2 && i - 2 < 2)
                m_ranges[i - 2].setFromData(m_resolved[i], data);
        }
        resize(400, missing == 2 || missing == 3 ? 150 : 300);
    }
    m_expectedClasses = true;
    // In both setups above all five entries have a unit. With nothing missing the test compares 5
    // with 5 and passes; one missing domain makes it 5 against 6, and show() then reports the file
    // instead of opening the dialog.
    int withUnit = 0;
    for (const PlotSelectionParameter& p : m_parameters)
        if (!p.unit.isEmpty())
            ++withUnit;
    if (m_resolved.size() != withUnit + missing)
        m_expectedClasses = false;
}

void EDIDualRange::fillList(QListWidget* list, const PlotSelectionParameter&, const QStringList& texts)
{
    list->clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], list);
        // The row number doubles as the sample index in the file. buildSpectrograms reads it back
        // from this role, so the texts must stay in the order of the domain.
        item->setData(Qt::StatusTipRole, i);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// Offers amplitude and phase for complex fields only. Hiding the frame also carries information:
// plotTypeFormat reads the hidden state to recognise a real field.
void EDIDualRange::updatePlotTypes(int elementType)
{
    if (elementType != edifile::kComplex && elementType != edifile::kDcomplex) {
        m_framePlot->hide();
        return;
    }
    m_framePlot->show();
    // The entries are added once, since this runs again for each file read. The choice itself
    // returns to amplitude every time.
    if (m_plotType->count() == 0) {
        m_plotType->insertItem(0, tr("Amplitude [dB]"));
        m_plotType->insertItem(1, tr("Phase [%1]").arg(kDegree));
    }
    m_plotType->setCurrentIndex(0);
}

// Reads the file into the dialog as a side effect, which resets its selections. The class is
// compared with the resolved name, so one of the component alternatives is matched by its own name
// and not by the comma list. A class without a list gives 0.
int EDIDualRange::itemCount(const QString& fileName, const QString& className)
{
    setFile(fileName, {});
    if (!m_fileLoaded)
        return 0;
    for (int i = 0; i < m_parameters.size() - 2 && i < m_resolved.size(); ++i)
        if (m_resolved[i].name.compare(className, Qt::CaseInsensitive) == 0)
            return i < m_lists.size() ? m_lists[i]->count() : 0;
    return 0;
}

// Tells which of the component alternatives the file uses. Like itemCount, it reads the file into
// the dialog first.
QString EDIDualRange::componentsClass(const QString& fileName)
{
    setFile(fileName, {});
    if (!m_fileLoaded)
        return {};
    for (int i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name.contains(',') && i < m_resolved.size())
            return m_resolved[i].name;
    return {};
}

void EDIDualRange::show()
{
    if (!m_fileLoaded)
        return;  // the plot handler has said why
    bool anyShown = false;
    // isHidden() is asked rather than isVisible(), because children of a dialog that is not yet
    // open are never visible, even when readFile has enabled them for showing.
    for (QGroupBox* g : m_groups)
        anyShown = anyShown || !g->isHidden();
    if (m_expectedClasses && anyShown) {
        QDialog::show();
        return;
    }
    zoral::values::showUserMessage(zoral::values::MessageKind::Information,
                                   m_handler ? m_handler->applicationName() : QString("ZORAL"),
                                   tr("File: %1\n\nDid not contain the expected EDI classes.").arg(m_fileName));
}

void EDIDualRange::onOkClicked()
{
    // Each item writes into one shared document, so every element is copied out before the next.
    QDomDocument doc;
    QList<QDomElement> elements;
    for (const auto& item : buildSpectrograms())
        elements << doc.importNode(item->toXml(true), true).toElement();
    m_handler->plotSpectrograms(elements, nullptr);
    done(QDialog::Accepted);
}

void EDIDualRange::onCancelClicked() { done(QDialog::Rejected); }

// Accepts a new minimum between the start of the axis and the current maximum, both included.
// Anything else puts the last accepted value back: with an axis from 0 and a maximum of 90,
// entering 100 restores the earlier minimum.
void EDIDualRange::minimumChanged(RangeControl& range, double value)
{
    if (value >= range.first && value <= range.maximumEdit->unit().value()) {
        range.minimum = value;
    } else {
        // Without the blocker, putting the old value back would emit valueChanged and enter this
        // method again.
        const QSignalBlocker block(range.minimumEdit);
        range.minimumEdit->setDisplayValueInBaseUnit(range.minimum);
    }
    // Runs for accepted and rejected values alike, so both ends of a range are shown in the same
    // unit.
    range.maximumEdit->setCurrentUnit(range.minimumEdit->currentUnit());
}

void EDIDualRange::maximumChanged(RangeControl& range, double value)
{
    if (value >= range.minimumEdit->unit().value() && value <= range.last) {
        range.maximum = value;
    } else {
        const QSignalBlocker block(range.maximumEdit);
        range.maximumEdit->setDisplayValueInBaseUnit(range.maximum);
    }
    range.minimumEdit->setCurrentUnit(range.maximumEdit->currentUnit());
}

// The slots count by group and the controls from zero, so P2 is m_ranges[0] and P3 is m_ranges[1].
void EDIDualRange::P2_Minimum_ValueChanged(double value) { minimumChanged(m_ranges[0], value); }
void EDIDualRange::P2_Maximum_ValueChanged(double value) { maximumChanged(m_ranges[0], value); }
void EDIDualRange::P3_Minimum_ValueChanged(double value) { minimumChanged(m_ranges[1], value); }
void EDIDualRange::P3_Maximum_ValueChanged(double value) { maximumChanged(m_ranges[1], value); }

void EDIDualRange::onSpecialClicked() { emit specialButtonPressed(false); }

// ---- spectrogram items --------------------------------------------------------------------------

int EDIDualRange::plotTypeFormat() const
{
    if (m_framePlot->isHidden())
        return 4;  // a real field: its values as they are
    switch (m_plotType->currentIndex()) {
    case 0:
        return 0;
    case 1:
        return 1;
    default:
        return 4;
    }
}

void EDIDualRange::setSpectrogramSource(PlotSpectrogram& item) const
{
    item.setFileName(m_fileName);
    item.setTime(m_fileTime);
}

// Gives the item its axes, units, title and names, from positions 2 and 3 of m_resolved for the
// axes and the last for the plotted value.
void EDIDualRange::configureSpectrogram(PlotSpectrogram& item, const QStringList& itemParts)
{
    if (m_resolved.size() < 5)
        return;
    item.setAxes(m_resolved[2].name, m_resolved[3].name);
    QString valueName;
    switch (plotTypeFormat()) {
    case 0:
        // The unit is written into m_resolved itself, not into a copy. It is therefore chosen anew
        // in each branch, or the unit of an earlier plot type would remain.
        m_resolved.last().unit = "dB";
        valueName = "Amplitude";
        break;
    case 1:
        m_resolved.last().unit = kDegree;
        valueName = "Phase";
        break;
    default:
        m_resolved.last().unit = "N/A";
        valueName = m_resolved.last().name;
    }
    item.setUnits(m_resolved[2].unit, m_resolved[3].unit, m_resolved.last().unit);
    item.setTitleBase(m_resolved.last().label);
    QString prefix;
    // Each non-empty part brings its own separator, so the parts A, empty and B give the prefix "A
    // - B - " in front of the composed title.
    for (const QString& part : m_titleParts)
        if (!part.isEmpty())
            prefix += part + " - ";
    item.setTitle(prefix + item.composeTitle(itemParts));
    item.setNames(m_resolved[2].label, m_resolved[3].label, valueName);
}

// Makes one item for each pair of selected frequency and component, all with the same two ranges.
// It returns an empty list until readFile has resolved five entries.
QList<std::shared_ptr<PlotSpectrogram>> EDIDualRange::buildSpectrograms()
{
    QList<std::shared_ptr<PlotSpectrogram>> items;
    if (m_resolved.size() < 5 || m_parameters.isEmpty())
        return items;
    // One row per selected item, in row order (a selection list reports them in click order).
    auto selected = [](QListWidget* list) {
        QList<QListWidgetItem*> rows = list->selectedItems();
        std::sort(rows.begin(), rows.end(),
                  [list](QListWidgetItem* a, QListWidgetItem* b) { return list->row(a) < list->row(b); });
        return rows;
    };
    const QList<QListWidgetItem*> frequencies = selected(m_lists[0]), components = selected(m_lists[1]);
    const QString r0 = m_resolved[0].name, r1 = m_resolved[1].name, r2 = m_resolved[2].name, r3 = m_resolved[3].name;
    auto make = [&](QListWidgetItem* f, QListWidgetItem* c) {
        auto item = std::make_shared<PlotSpectrogram>(QString());
        setSpectrogramSource(*item);
        QStringList itemParts;
        ParameterMap entries;
        if (f) {
            // Each entry is a pair of start index and count. A list choice is a single sample and
            // carries count 0, whereas the axes below carry a real count.
            entries[r0] = {f->data(Qt::StatusTipRole).toInt(), 0};
            itemParts << f->text();
        }
        if (c) {
            entries[r1] = {c->data(Qt::StatusTipRole).toInt(), 0};
            itemParts << c->text();
        }
        entries[r2] = {0, 0};
        entries[r3] = {0, 0};
        item->setClassName(m_parameters.last().name);
        configureSpectrogram(*item, itemParts);
        const QPair<int, int> x = m_ranges[0].indexRange(), y = m_ranges[1].indexRange();
        // Both ends of the range belong to it, hence the + 1: indices 10 to 20 become {10, 11}.
        entries[r2] = {x.first, x.second - x.first + 1};
        entries[r3] = {y.first, y.second - y.first + 1};
        item->setParameters(entries);
        item->setFormat(plotTypeFormat());
        items << item;
    };
    // Without a selected frequency one item is still made, and a selected component is then left
    // out of it.
    if (frequencies.isEmpty()) {
        make(nullptr, nullptr);
    } else if (components.isEmpty()) {
        for (QListWidgetItem* f : frequencies)
            make(f, nullptr);
    } else {
        for (QListWidgetItem* f : frequencies)
            for (QListWidgetItem* c : components)
                make(f, c);
    }
    return items;
}

// Builds an item without the user, by setting the dialog's own widgets and reading them back. The
// file must have been read through setFile before; with nothing resolved, the result is null.
std::shared_ptr<PlotSpectrogram> EDIDualRange::createSpectrogram(const QMap<QString, int>& selection,
                                                                 const QStringList& titleParts, bool phase)
{
    setTitleParts(titleParts);
    for (auto it = selection.cbegin(); it != selection.cend(); ++it)
        for (int i = 0; i < m_resolved.size() && i < m_lists.size(); ++i) {
            // Keys that match no list entry are passed over, and a list that no key names keeps
            // its current row.
            if (m_resolved[i].name.compare(it.key(), Qt::CaseInsensitive) != 0)
                continue;
            QListWidget* list = m_lists[i];
            list->clearSelection();
            // A row beyond the end of the list falls back to the first: with 3 rows, a request for
            // 5 selects row 0.
            list->setCurrentRow(it.value() < list->count() ? it.value() : 0);
        }
    // This matters for complex fields only. For a real field the frame is hidden, and
    // plotTypeFormat returns 4 whatever the index.
    m_plotType->setCurrentIndex(phase ? 1 : 0);
    const auto items = buildSpectrograms();
    return items.isEmpty() ? nullptr : items.first();
}

}  // namespace zoral::plot
