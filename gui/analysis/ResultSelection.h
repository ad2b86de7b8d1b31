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

#include <memory>

class PlotCurveParametric;
class PlotHandler;
struct AxisSetup;

namespace zoral::analysis {

class ResultSelection {
public:
    explicit ResultSelection(PlotHandler* handler) : m_handler(handler) {}

    void setParameters(const PlotSetupList& parameters) { m_parameters = parameters; }
    const PlotSetupList& parameters() const { return m_parameters; }
    // Loads the file (path relative to the plot handler's data folder) and fits the groups; true when
    // it was opened and holds exactly the groups the set-up list expects.
    bool setFile(const QString& file, const QStringList& titlePrefixes);
    QString fileName() const { return m_fileName; }
    QStringList runNames() const { return m_prefixes; }
    bool classesAsExpected() const { return m_expected; }

    // The class looked up for each entry of the set-up list (after the last fit), result last.
    QStringList parameterNames() const;
    int itemCount(const QString& name) const;
    QStringList itemNames(const QString& name) const;

    // One curve per combination of the list groups' selected rows (a preset group: its one row,
    // others: all rows, or the first when the entry does not select all), over the whole range;
    // for a complex result an amplitude curve, a phase curve or both. type/title and axes are set
    // as the plot window needs them.
    QList<std::shared_ptr<PlotCurveParametric>> configure(const QMap<QString, int>& presetRows,
                                                          const QStringList& titlePrefixes, bool amplitude, bool phase,
                                                          QMap<int, AxisSetup>& axes,
                                                          QPair<QString, QString>& typeTitle);

private:
    struct Group {
        bool found = false;
        QStringList texts;  // one per value of the domain
    };
    PlotHandler* m_handler;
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
