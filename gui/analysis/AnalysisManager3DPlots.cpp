// AnalysisManager3DPlots.cpp — the results tree's 3D result windows: wall currents, field inside
// the horn and 3D radiation pattern of the selected frequencies of a finished run.
#include "AnalysisManager.h"

#include "AnalysisViewer.h"
#include "CurrentPlotDialog.h"

#include <QAction>
#include <QDebug>
#include <QMdiSubWindow>

namespace zoral::analysis {

// Must run after createActions has made the three entries: they are made without a slot and
// therefore disabled, and a key not yet in m_actions yields null here and is passed over. Run it
// once only, since a second pass would connect each slot again and open two windows per click.
void AnalysisManager::connect3DPlotActions()
{
    const std::pair<const char*, void (AnalysisManager::*)()> entries[] = {
        {"performPlotSurfaceCurrents", &AnalysisManager::performPlotSurfaceCurrents},
        {"performPlotFieldInsideHorn", &AnalysisManager::performPlotFieldInsideHorn},
        {"performPlotRadiationPatterns3D", &AnalysisManager::performPlotRadiationPatterns3D}};
    for (const auto& [key, slot] : entries)
        if (QAction* action = m_actions.value(key)) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, slot);
        }
}

void AnalysisManager::performPlotSurfaceCurrents()
{
    // The count only decides a debug message; with nothing selected, open3DPlots loops over
    // nothing and opens no window.
    if (selectedIndexes().size() != 1)
        qDebug("Creating multiple surface current plots!!!");
    open3DPlots(SurfaceCurrents, "Surface Currents - ");
}

void AnalysisManager::performPlotFieldInsideHorn()
{
    if (selectedIndexes().size() != 1)
        qDebug("Creating multiple field inside horn plots!!!");
    open3DPlots(FieldInsideHorn, "Field Inside Horn - ");
}

void AnalysisManager::performPlotRadiationPatterns3D()
{
    qDebug("Creating 3D radiation plot");
    if (selectedIndexes().size() != 1)
        qDebug("Creating multiple radiation pattern 3D plots!!!");
    open3DPlots(RadiationPattern3D, "Radiation Pattern - ");
}

// Opens one independent window per selected row. No pointer is kept: each dialog deletes itself
// when closed.
void AnalysisManager::open3DPlots(int kind, const QString& titleStart)
{
    for (const QModelIndex& index : selectedIndexes()) {
        const QDomElement row = elementOf(index);
        // The tree counts frequencies from 0 and loadPlot is given a count from 1, so i="4" asks
        // for plot 5; a row without "i" asks for plot 1.
        const int i = row.attribute("i", "0").toInt();
        const QString f = row.attribute("f");
        const QString run = enclosingRun(row).attribute("name", "Analysis");
        const QStringList names = {run, enclosingSubAnalysis(row).attribute("name")};
        auto* dialog = new CurrentPlotDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Only the 3D pattern takes a radius, read from the row's parent element and 2.0 where
        // that has no Max_Radius.
        if (kind == RadiationPattern3D)
            dialog->loadPlot(kind, names, i + 1, this,
                             row.parentNode().toElement().attribute("Max_Radius", "2.0").toDouble(), m_proxy);
        else
            dialog->loadPlot(kind, names, i + 1, this, m_proxy);
        const QString title = titleStart + run + " : " + f;
        dialog->setTitle(title);
        // Without a viewer the dialog is still shown, just not as a subwindow or in the window
        // list.
        if (m_viewer) {
            QMdiSubWindow* sub = m_viewer->addSubWindow(dialog);
            sub->setWindowTitle(title);
            m_viewer->addWindowToList(dialog, title);
        }
        dialog->show();
    }
}

}  // namespace zoral::analysis
