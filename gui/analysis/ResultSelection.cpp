// ResultSelection.cpp — fitting a plot set-up list to a result file and building its curves.
#include "ResultSelection.h"

#include <QCoreApplication>

#include "EdiResultFile.h"
#include "KavroValues.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "UserMessage.h"
#include "ViewStateXml.h"

using namespace zoral::values;
using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// The text of one domain value in the entry's unit ("noUnit" and unknown units: the plain number).
QString valueText(double value, const QString& unit)
{
    // "noUnit" is matched in any case, "N/A" exactly. Other texts, an empty one included, are
    // tried as a unit and end at the plain number when the unit types throw.
    if (unit.compare("noUnit", Qt::CaseInsensitive) != 0 && unit != "N/A") {
        try {
            kavro::Unit u(unit, 0.0);
            u.setValue(value);
            return u.toString();
        } catch (...) {  // a unit the value types do not know: the number alone
        }
    }
    return QString::number(value);
}

// Gives axis steps to angles alone: the degree sign or "deg" yields 45 for major and 5 for minor,
// other units yield 0.
double unitStep(const QString& unit, bool major)
{
    const bool angle =
        unit.compare(QString(QChar(0x00B0)), Qt::CaseInsensitive) == 0 || unit.compare("deg", Qt::CaseInsensitive) == 0;
    return angle ? (major ? 45.0 : 5.0) : 0.0;
}

// The minor step comes before the major one, the same order as the 5 and 45 of the phase axis in
// buildCurves.
AxisSetup axisOf(const QString& title, const QString& unit)
{
    return {title, unit, unitStep(unit, false), unitStep(unit, true)};
}

}  // namespace

// Fills one group with exactly count texts, so that a row number in the list is also a position in
// the result's dimension. count is the result variable's size for this domain, which may differ
// from the number of values the domain itself holds. A false return makes setFile give up the
// file.
bool ResultSelection::fillGroup(int group, const EDIVariable& domain, int count, const QString& unit)
{
    Group& g = m_groups[group];
    EDIData data;
    const QVector<int> first(domain.domainSizes.size(), 1);
    const int status =
        edifile::read(m_handler->fileHandle(m_fileName).value_or(0), domain, first, domain.domainSizes, data);
    // count is tested apart from the read status because it comes from another variable: the
    // domain may read well while the loop below would still append a huge number of texts.
    if (status == edifile::kTooManyValues || count < 0 || count > edifile::kMaxValues) {
        // Sizes beyond what can be read come from a damaged or crafted file: refuse it.
        showUserMessage(MessageKind::Warning, "ZORAL",
                        QCoreApplication::translate("EDIQuadSelector", "File: %1\n\n").arg(m_fileName) +
                            edifile::statusText(edifile::kTooManyValues));
        return false;
    }
    // Other read failures do not refuse the file. They leave values empty, and the texts become
    // the positions.
    const bool numbers = status == 0 && data.elementType != edifile::kComplex &&
                         data.elementType != edifile::kDcomplex && data.elementType != edifile::kString &&
                         data.elementType != 0;
    if (numbers)
        g.values = QVector<double>(data.reals.begin(), data.reals.end());
    // With count 5, unit "noUnit" and the three real values 8, 9 and 10 read, the texts are "8",
    // "9", "10", "4" and "5".
    for (int i = 0; i < count; ++i) {
        // Values the reader cannot give as numbers or texts are named by their position.
        if (status == 0 && data.elementType == edifile::kString && i < data.strings.size())
            g.texts << data.strings[i];
        else if (numbers && i < g.values.size())
            g.texts << (data.elementType == edifile::kInt ? QString::number(static_cast<qint64>(g.values[i]))
                                                          : valueText(g.values[i], unit));
        else
            g.texts << QString::number(i + 1);
    }
    return true;
}

// Expects setParameters first, with five entries: three lists, the range and the result. False can
// mean that the file did not load or that it loaded with other groups than expected; isLoaded
// tells the two apart once a load was tried.
bool ResultSelection::setFile(const QString& file, const QStringList& titlePrefixes)
{
    // Names are compared exactly: two files whose names differ in case are two files.
    if (file != m_fileName)
        m_fileName = file;
    // An empty list keeps the earlier prefixes, whereas configure replaces them even by an empty
    // list.
    if (!titlePrefixes.isEmpty())
        m_prefixes = titlePrefixes;
    m_expected = false;
    if (m_fileName.isEmpty() || m_parameters.size() != 5)
        return false;
    m_loaded = m_handler->loadEdiFile(m_fileName);
    if (!m_loaded)
        return false;
    QDateTime time;
    const EDIVariableList variables = m_handler->fileVariables(m_fileName, &time);
    m_fileTime = time;
    const PlotSelectionParameter& resultEntry = m_parameters[4];
    // Stays null when no variable has the result's class. Every group then counts as missing and
    // the fit ends as false.
    std::shared_ptr<EDIVariable> resultVariable;
    for (const auto& v : variables)
        if (v->variableClass == resultEntry.name) {
            resultVariable = v;
            break;
        }
    // Grows by one entry per group and reaches five only when the fit runs through. configure,
    // buildCurves and typeTitle take a size of five as the sign of a complete fit.
    m_resolved.clear();
    int hidden = 0;
    for (int k = 0; k < 4; ++k) {
        PlotSelectionParameter entry = m_parameters[k];
        // An entry may name several classes separated by commas, and the first one with a domain
        // variable in the file wins. If none has one, the entry keeps the last name tried.
        const QStringList alternatives = entry.name.split(',');
        std::shared_ptr<EDIVariable> domain;
        for (const QString& alternative : alternatives) {
            entry.name = alternative;
            domain = edifile::findDomainVariable(resultEntry.name, alternative, variables);
            if (domain)
                break;
        }
        m_groups[k] = Group();
        // A domain variable alone is not enough: the result must also run over that class, since
        // its size there gives the number of rows.
        const int at = resultVariable ? resultVariable->domainIndexOfClass(entry.name) : -1;
        m_groups[k].found = domain && at >= 0 && at < resultVariable->domainSizes.size();
        if (m_groups[k].found) {
            if (!fillGroup(k, *domain, resultVariable->domainSizes[at], entry.unit)) {
                m_loaded = false;
                m_groups[k] = Group();
                return false;
            }
        } else {
            ++hidden;
        }
        m_resolved << entry;
    }
    m_resolved << resultEntry;
    if (resultVariable && !resultVariable->components.isEmpty()) {
        const int type = resultVariable->components.first()->elementType;
        m_complex = type == edifile::kComplex || type == edifile::kDcomplex;
    }
    int expectedGroups = 0;
    for (int k = 0; k < 4; ++k)
        if (!m_parameters[k].unit.isEmpty())
            ++expectedGroups;
    // An empty unit marks a group the set-up list does not use. The count alone can mislead: with
    // units for groups 0, 1 and 3 and groups 0, 2 and 3 found, both counts are 3, and only the
    // comparison group by group rejects the file.
    m_expected = resultVariable && 4 - hidden == expectedGroups;
    // A group the set-up list does not use must also be missing from the file.
    for (int k = 0; k < 4 && m_expected; ++k)
        m_expected = m_groups[k].found == !m_parameters[k].unit.isEmpty();
    return m_expected;
}

QStringList ResultSelection::parameterNames() const
{
    QStringList names;
    for (const PlotSelectionParameter& p : m_resolved)
        names << p.name;
    return names;
}

int ResultSelection::itemCount(const QString& name) const { return static_cast<int>(itemNames(name).size()); }

// Searches the three list groups by the class names found in the fit. The range is left out, so
// its name gives an empty list and itemCount gives 0.
QStringList ResultSelection::itemNames(const QString& name) const
{
    for (int k = 0; k < 3 && k < m_resolved.size(); ++k)
        if (m_groups[k].found && m_resolved[k].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_groups[k].texts;
    return {};
}

// Prefixes "Run", "" and "Sub" with the title "Gain" give "Run - Sub - Gain".
QPair<QString, QString> ResultSelection::typeTitle(bool anyCurve) const
{
    if (!anyCurve || m_resolved.size() != 5)
        return {"NotSpecified", ""};
    QString prefix;
    for (const QString& p : m_prefixes)
        if (!p.isEmpty())
            prefix += p + " - ";
    return {m_resolved[4].name, prefix + m_resolved[4].title};
}

QList<std::shared_ptr<PlotCurveParametric>> ResultSelection::configure(const QMap<QString, int>& presetRows,
                                                                       const QStringList& titlePrefixes, bool amplitude,
                                                                       bool phase, QMap<int, AxisSetup>& axes,
                                                                       QPair<QString, QString>& typeTitle)
{
    m_prefixes = titlePrefixes;
    typeTitle = {"NotSpecified", ""};
    if (m_resolved.size() != 5 || !m_loaded)
        return {};
    // The rows of each list group: a preset's row (row 0 when it lies beyond the group), else all
    // rows or the first.
    QList<int> rows[3];
    // Example: a preset row 2 in group 0, three texts with selectAll in group 1 and no group 2
    // give rows {2}, {0, 1, 2} and {}, hence three curves, or six for a complex result with
    // amplitude and phase.
    for (int k = 0; k < 3; ++k) {
        if (!m_groups[k].found || m_groups[k].texts.isEmpty())
            continue;
        bool preset = false;
        for (auto it = presetRows.begin(); it != presetRows.end(); ++it)
            if (it.key().compare(m_resolved[k].name, Qt::CaseInsensitive) == 0) {
                rows[k] = {it.value() < m_groups[k].texts.size() && it.value() >= 0 ? it.value() : 0};
                preset = true;
            }
        if (!preset) {
            if (m_resolved[k].selectAll)
                for (int r = 0; r < m_groups[k].texts.size(); ++r)
                    rows[k] << r;
            else
                rows[k] = {0};
        }
    }
    // Without a range the last position becomes -1. buildCurves raises the length to 1 but then
    // writes no range parameter.
    const int rangeCount = m_groups[3].found ? static_cast<int>(m_groups[3].texts.size()) : 0;
    // Neither flag set means amplitude, the same as amplitude alone.
    const int representation = amplitude && phase ? 2 : (phase ? 1 : 0);
    const auto curves = buildCurves(rows, 0, rangeCount - 1, representation, axes);
    typeTitle = this->typeTitle(!curves.isEmpty());
    return curves;
}

// Keys of axes are Qwt's axis numbers: 0 left, 1 right, 2 bottom. The map is emptied first, so it
// describes only the curves made by this call.
QList<std::shared_ptr<PlotCurveParametric>> ResultSelection::buildCurves(const QList<int> (&rows)[3], int first,
                                                                         int last, int representation,
                                                                         QMap<int, AxisSetup>& axes)
{
    QList<std::shared_ptr<PlotCurveParametric>> curves;
    axes.clear();
    if (m_resolved.size() != 5 || !m_loaded)
        return curves;
    const PlotSelectionParameter& range = m_resolved[3];
    const PlotSelectionParameter& result = m_resolved[4];
    axes[2] = axisOf(range.label, range.unit);  // the abscissa
    const QString amplitudeUnit = result.unit == "dB" ? QString("dB") : result.unit;
    // A range over one sample starts at that sample.
    const int begin = std::max(first, 0), length = std::max(last - begin + 1, 1);

    // chosen[j] is a row of group j, so the list must start at group 0 and have no gaps.
    auto makeCurve = [&](const QList<int>& chosen) {
        auto curve = std::make_shared<PlotCurveParametric>();
        curve->setFileName(m_fileName);
        curve->setFileTime(m_fileTime);
        curve->setVariableClass(result.name);
        QStringList parts;
        for (int j = 0; j < chosen.size(); ++j) {
            curve->parameters()[m_resolved[j].name] = {chosen[j], 0};
            parts << m_groups[j].texts.value(chosen[j]);
        }
        // A list group is stored as its row and 0, the range as start and length: first 3 and last
        // 7 give {3, 5}.
        if (m_groups[3].found)
            curve->parameters()[range.name] = {begin, length};
        curve->setDefaultTitle(result.label);
        curve->setType(result.name);
        // A real result makes one curve on the left axis, whatever representation says.
        if (!m_complex) {
            curve->setTitleText(curve->composeTitle(parts));
            axes[0] = axisOf(result.label, result.unit);
            curves << curve;
            return;
        }
        // For a complex result curve is only the pattern. Each part gets its own copy, as axis and
        // format differ between amplitude and phase.
        if (representation == 0 || representation == 2) {
            auto a = std::make_shared<PlotCurveParametric>();
            copyCurve(*curve, *a);
            a->setYAxis(QwtPlot::yLeft);
            a->setFormat(PlotCurveParametric::AmplitudeDb);
            a->setTitleText(a->composeTitle(parts));
            curves << a;
            axes[0] = axisOf("Amplitude", amplitudeUnit);
        }
        if (representation == 1 || representation == 2) {
            auto p = std::make_shared<PlotCurveParametric>();
            copyCurve(*curve, *p);
            p->setYAxis(QwtPlot::yRight);
            p->setFormat(PlotCurveParametric::PhaseDegrees);
            p->setTitleText(p->composeTitle(parts));
            curves << p;
            axes[1] = {"Phase", QString(QChar(0x00B0)), 5, 45};
        }
    };
    // A selection in a later group counts only when the earlier ones have one.
    if (rows[0].isEmpty()) {
        makeCurve({});
    } else {
        // Rows {0}, {1, 2} and {} give the curves {0, 1} and {0, 2}. Rows in group 2 are ignored
        // while group 1 has none.
        for (int a : rows[0]) {
            if (rows[1].isEmpty()) {
                makeCurve({a});
                continue;
            }
            for (int b : rows[1]) {
                if (rows[2].isEmpty()) {
                    makeCurve({a, b});
                    continue;
                }
                for (int c : rows[2])
                    makeCurve({a, b, c});
            }
        }
    }
    return curves;
}

}  // namespace zoral::analysis
