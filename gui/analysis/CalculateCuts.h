// CalculateCuts.h — the "Recalculate cuts" dialog: the stored objects of a finished run are loaded
// into zoral-analysis under a temporary prefix, the run's spherical cut is shown with its θ and φ
// sampling, and OK evaluates the cut again from the stored analysis into the run folder, saves the
// new sampling into the run's object file and removes the temporary objects.
#pragma once
#include <string>
#include "MirrorBase.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
}  // namespace zoral::widgets

namespace zoral::analysis {

class AnalysisManager;

class CalculateCuts : public QDialog {
    Q_OBJECT
public:
    // runNames: the run name and the sub-analysis name (empty for the run itself).
    CalculateCuts(AnalysisManager* tree, const QStringList& runNames, std::shared_ptr<zoral::link::ZoralProxy> proxy);
    ~CalculateCuts() override;

    bool isReady() const { return m_ready; }
    QStringList analysisObjects() const;
    QString selectedAnalysis() const;
    QStringList cutNames() const;
    QString selectedCut() const;
    // The prefix the run's objects are read under: this, or the shorter form their names need.
    static constexpr const char* kPrefix = "CalculateCuts1234__";
    // The cut file the finished recalculation wrote, relative to the project's data folder; empty
    // before, or when it did not finish.
    QString rewrittenFile() const { return m_rewritten; }
    // Says why the sampling is not taken (a field's entry beyond what the cut takes, an end below
    // its start, more points than a field holds); hidden while there is nothing to say.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    // Why the boxes' sampling is not one the cut takes, in whole sentences; empty when it is.
    QString samplingRefusal() const;

public slots:
    int exec() override;
    void accept() override;
    void reject() override;
    void onThetaNValueChanged(int) {}
    void onPhiNValueChanged(int) {}

private:
    void cleanUp(bool save);
    void warn(const QString& text);
    // The number a box stands for: the cut's own value while the box still shows it as loaded (the
    // box rounds it to its decimals), else what was typed.
    double boxValue(const QDoubleSpinBox* box) const;

    AnalysisManager* m_tree;
    QStringList m_runNames;
    QString m_run, m_analysis;
    bool m_ready = false;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    std::vector<zoral::link::ClassBasePtr> m_analyses;
    int m_selectedAnalysis = 0;
    std::vector<zoral::link::ClassBasePtr> m_cuts;
    int m_selectedCut = 0;
    QString m_cutsPath;  // the run's cut file, relative to the run folder
    QString m_rewritten;
    bool m_loaded = false;  // objects under the prefix are in the analysis program
    std::string m_prefix = kPrefix;
    QDoubleSpinBox *m_thetaStart, *m_thetaEnd, *m_phiStart, *m_phiEnd;
    QSpinBox *m_thetaN, *m_phiN;
    widgets::RefusalLine* m_refusal;
    std::vector<zoral::widgets::FieldGuard*> m_guards;
    std::vector<std::pair<const QDoubleSpinBox*, std::pair<double, double>>> m_loadedValues;  // shown, exact
};

}  // namespace zoral::analysis
