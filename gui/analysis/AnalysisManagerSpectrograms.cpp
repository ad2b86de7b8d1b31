// AnalysisManagerSpectrograms.cpp — the results tree's spectrograms of a run's pattern cuts, chosen in
// the spectrogram selection dialog.
#include "AnalysisManager.h"
#include "EDIDualRange.h"

#include <QComboBox>

namespace zoral::analysis {

void AnalysisManager::performPlotRadiationPatternSpectrogram()
{
    if (!m_plotHandler)
        return;
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement e = elementOf(index);
        const QString run = elementOf(index.parent()).attribute("name", "Analysis");
        const QDomElement sub = enclosingSubAnalysis(e);
        const QString file = run + "/" + e.attribute("path");
        if (!m_spectrogramSelector)
            m_spectrogramSelector = new EDIDualRange(m_plotHandler, fieldSpectrogramSetup(), this);
        m_spectrogramSelector->setParameters(fieldSpectrogramSetup());
        m_spectrogramSelector->setFile(file, {run, sub.isNull() ? QString() : sub.attribute("name")});
        if (auto* types = m_spectrogramSelector->findChild<QComboBox*>("comboBox_PlotType"))
            types->setCurrentIndex(0);
        m_spectrogramSelector->show();
    }
}

}  // namespace zoral::analysis
