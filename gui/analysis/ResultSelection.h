// ResultSelection.h — what to plot of an EDI result file without asking: the plot set-up list is
// fitted to the file (which of its groups the file holds, the values of each list group), and a
// selection of one row per preset group (all rows of the others) becomes parametric curves over the
// whole range, with the plot's type, title and axes. The results tree's direct plot actions use it.
#pragma once
#include "PlotSetupLists.h"

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <memory>

namespace zoral::plot {
class PlotCurveParametric;
class PlotHandler;
struct AxisSetup;
struct EDIVariable;
}  // namespace zoral::plot

namespace zoral::analysis {

class ResultSelection {
public:
    explicit ResultSelection(plot::PlotHandler* handler) : m_handler(handler) {}

    void setParameters(const PlotSetupList& parameters) { m_parameters = parameters; }
    const PlotSetupList& parameters() const { return m_parameters; }
    // Loads the file (path relative to the plot handler's data folder) and fits the groups; true when
    // it was opened and holds exactly the groups the set-up list expects.
    bool setFile(const QString& file, const QStringList& titlePrefixes);
    QString fileName() const { return m_fileName; }
    QDateTime fileTime() const { return m_fileTime; }
    QStringList runNames() const { return m_prefixes; }
    void setRunNames(const QStringList& names) { m_prefixes = names; }
    bool classesAsExpected() const { return m_expected; }

    // The class looked up for each entry of the set-up list (after the last fit), result last.
    QStringList parameterNames() const;
    int itemCount(const QString& name) const;
    QStringList itemNames(const QString& name) const;

    // One curve per combination of the list groups' selected rows (a preset group: its one row,
    // others: all rows, or the first when the entry does not select all), over the whole range;
    // for a complex result an amplitude curve, a phase curve or both. type/title and axes are set
    // as the plot window needs them.
    QList<std::shared_ptr<plot::PlotCurveParametric>> configure(const QMap<QString, int>& presetRows,
                                                                const QStringList& titlePrefixes, bool amplitude,
                                                                bool phase, QMap<int, plot::AxisSetup>& axes,
                                                                QPair<QString, QString>& typeTitle);

    // What the last fit found of each group (0-2 the lists, 3 the range).
    bool groupFound(int group) const { return group >= 0 && group < 4 && m_groups[group].found; }
    QStringList groupTexts(int group) const { return groupFound(group) ? m_groups[group].texts : QStringList(); }
    // The range domain's values in the base unit of its entry; empty when they are not numbers.
    const QVector<double>& rangeValues() const { return m_groups[3].values; }
    // The set-up list's entries with the class found for each, after the last fit.
    const PlotSetupList& resolvedParameters() const { return m_resolved; }
    bool isComplex() const { return m_complex; }
    bool isLoaded() const { return m_loaded; }

    // Plot type and title as the plot window shows them: the result's class and title behind the
    // non-empty prefixes, ("NotSpecified", "") when nothing was made.
    QPair<QString, QString> typeTitle(bool anyCurve) const;
    // The curves of the chosen rows of the three list groups (a later group counts only when the
    // earlier ones have a row) over range positions first..last (0-based); representation 0
    // amplitude, 1 phase, 2 both for a complex result.
    QList<std::shared_ptr<plot::PlotCurveParametric>> buildCurves(const QList<int> (&rows)[3], int first, int last,
                                                                  int representation, QMap<int, plot::AxisSetup>& axes);

private:
    struct Group {
        bool found = false;
        QStringList texts;       // one per value of the domain
        QVector<double> values;  // the values when they are numbers
    };
    bool fillGroup(int group, const plot::EDIVariable& domain, int count, const QString& unit);
    plot::PlotHandler* m_handler;
    PlotSetupList m_parameters;
    PlotSetupList m_resolved;
    Group m_groups[4];
    QString m_fileName;
    QDateTime m_fileTime;
    QStringList m_prefixes;
    bool m_loaded = false;
    bool m_expected = false;
    bool m_complex = false;
};

}  // namespace zoral::analysis
