// PlotSetupLists.h — the plot set-up lists of the results tree: for each kind of result plot, three
// list groups, the range (abscissa) and the result entry, by the EDI classes of a result file.
#pragma once
#include "PlotRecords.h"

#include <QList>

namespace zoral::analysis {

using PlotSetupList = QList<plot::PlotSelectionParameter>;

PlotSetupList returnLossPlotSetup();
PlotSetupList apertureEfficiencyPlotSetup();
PlotSetupList onAxisDirectivityPlotSetup();
PlotSetupList maximumCxPolarLevelPlotSetup();
PlotSetupList maximumCxPolarDirectionPlotSetup();
PlotSetupList trackingLobeLevelPlotSetup();
PlotSetupList trackingLobeDirectionPlotSetup();
PlotSetupList reflectionCoefficientPlotSetup();
PlotSetupList fieldCutPlotSetup();
PlotSetupList halfBeamWidthPlotSetup();
PlotSetupList phaseCenterPlotSetup();
PlotSetupList peakDirectionPlotSetup();
PlotSetupList peakDirectivityPlotSetup();
PlotSetupList ohmicLossPlotSetup();
PlotSetupList reflectionCoefficientS11EHPlotSetup();
PlotSetupList reflectionCoefficientModulesPlotSetup();
PlotSetupList transmissionCoefficientModulesPlotSetup();
PlotSetupList transmissionCoefficientS11EHPlotSetup();
PlotSetupList modeSpectrumPlotSetup();
PlotSetupList propagatingModesPlotSetup();
PlotSetupList apertureFieldPlotSetup();

}  // namespace zoral::analysis
