// AnalysisManagerSpectrograms.cpp — the results tree's spectrograms: a run's pattern cuts and its
// far field on a u-v grid, chosen in the spectrogram selection dialog, and the u-v grids of chosen
// frequencies opened directly, one window per frequency and field component.
#include "AnalysisManager.h"
#include "EDIDualRange.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"

#include <QAction>
#include <QComboBox>

namespace zoral::analysis {

namespace {

// The dialog on one result file, amplitude chosen; it says itself when the file does not fit.
void showSpectrogramSelector(EDIDualRange& selector, const QList<PlotSelectionParameter>& setup, const QString& file,
                             const QStringList& names)
{
    selector.setParameters(setup);
    selector.setFile(file, names);
    if (auto* types = selector.findChild<QComboBox*>("comboBox_PlotType"))
        types->setCurrentIndex(0);
    selector.show();
}

}  // namespace

EDIDualRange* AnalysisManager::makeSpectrogramSelector()
{
    if (!m_spectrogramSelector && m_plotHandler)
        m_spectrogramSelector = new EDIDualRange(m_plotHandler, fieldSpectrogramSetup(), this);
    return m_spectrogramSelector;
}

void AnalysisManager::performPlotRadiationPatternSpectrogram()
{
    for (const QModelIndex& index : selectedIndexes()) {
        EDIDualRange* selector = makeSpectrogramSelector();
        if (!selector)
            return;
        const QDomElement e = elementOf(index);
        // The run, not the row's parent: cuts under a sub-analysis are still in the run's folder.
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        const QDomElement sub = enclosingSubAnalysis(e);
        showSpectrogramSelector(*selector, fieldSpectrogramSetup(), run + "/" + e.attribute("path"),
                                {run, sub.isNull() ? QString() : sub.attribute("name")});
    }
}

void AnalysisManager::performPlotUVGridSpectrogram()
{
    for (const QModelIndex& index : selectedIndexes()) {
        EDIDualRange* selector = makeSpectrogramSelector();
        if (!selector)
            return;
        const QDomElement e = elementOf(index);
        const QString run = enclosingRun(e).attribute("name", "Analysis");
        const QDomElement subElement = enclosingSubAnalysis(e);
        const QString sub = subElement.isNull() ? QString() : subElement.attribute("name");
        const QString file = run + "/" + e.attribute("path");
        // The grid is computed from the run's stored objects the first time it is asked for.
        calculateUVGrid(run, sub, file);
        showSpectrogramSelector(*selector, uvGridSpectrogramSetup(), file, {run, sub});
    }
}

void AnalysisManager::performPlotUVGridSpectrogramSelected()
{
    const QMap<QString, FrequencySelection> files = selectedFrequencyFiles();
    EDIDualRange* selector = makeSpectrogramSelector();
    if (!selector)
        return;
    selector->setParameters(uvGridSpectrogramSetup());
    if (files.isEmpty())
        return;
    const bool phase = findAction("toggleGenericPhase")->isChecked();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString& file = it.key();
        const QStringList& names = it->names;
        calculateUVGrid(names.value(0), names.value(1), file);
        const QString components = selector->componentsClass(file);
        const int count = selector->itemCount(file, components);
        for (int frequency : it->indices)
            for (int component = 0; component < count; ++component) {
                const std::shared_ptr<PlotSpectrogram> item =
                    selector->createSpectrogram({{"Frequency", frequency}, {components, component}}, names, phase);
                if (!item)
                    continue;
                // The element is copied out of the item's document before the item goes.
                QDomDocument doc;
                const QDomElement element = doc.importNode(item->toXml(true), true).toElement();
                m_plotHandler->plotSpectrograms({element}, nullptr);
            }
    }
}

}  // namespace zoral::analysis
