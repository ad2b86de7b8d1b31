// PlotSetupLists.cpp — the plot set-up lists. Entries whose unit is empty are groups the plot does
// not use: the file is expected not to hold them.
#include "PlotSetupLists.h"

#include <QCoreApplication>

using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// Builds the five-entry lists that tell the plot selection dialog what to offer for each kind of
// result. Small factories make single entries, and the public functions put them together by
// position: three list groups, the range that becomes the abscissa, and the result itself.
// Position decides the role, so an entry moved to another place lands in another group box.
// Captions that are translated use a different context from the dialog's own texts.
QString tr(const char* text) { return QCoreApplication::translate("EDIQuadSelector", text); }

// These strings are constructed during start-up, so the set-up functions must not be called from a
// static initialiser in another source file: the strings might not exist yet.
const QString kPhi = QString(QChar(0x03C6)), kTheta = QString(QChar(0x03B8)), kRho = QString(QChar(0x03C1));
const QString kDegree = QString(QChar(0x00B0));

// Fills a list position that has nothing to choose. The name must stay untranslated, because
// usedParameterClasses compares it with this exact text.
PlotSelectionParameter notUsed() { return {"Not used", "Not used", "", "", true, ""}; }
// Has the same name as frequencyList but is meant for the fourth position. Preset rows in
// configure are matched against the first three positions, so they do not reach it.
PlotSelectionParameter frequencyRange()
{
    return {"Frequency", tr("Adjust frequency range"), "GHz", "Frequency", true, "Frequency"};
}
// The label doubles as the title, so passing an empty string clears both, as the field cut does.
PlotSelectionParameter frequencyList(const QString& label = "Frequency")
{
    return {"Frequency", tr("Select frequencies"), "GHz", label, true, label};
}
// The letter is joined on after translation, so the translation key is the plain text before it.
PlotSelectionParameter cutList(const QString& label = "")
{
    return {"Phi", tr("Select cuts [") + kPhi + "]", kDegree, label, true, label};
}
// The one entry here that does not ask for all rows: fillList then selects just the first level,
// which keeps the first plot small.
PlotSelectionParameter levelList() { return {"BeamWidthLevels", tr("Select levels"), "dB", "", false, ""}; }
PlotSelectionParameter polarisationList() { return {"PolComponent", "Select components", "noUnit", "", true, ""}; }
PlotSelectionParameter modeTypeList(const char* caption = "Select mode type")
{
    return {"Generic", tr(caption), "N/A", "Mode", true, "Mode"};
}
// Its unit is the same "N/A" that rangeUnit falls back to, as a count of modules has no unit.
PlotSelectionParameter moduleRange()
{
    return {"HornModules", "Adjust number of modules", "N/A", "Modules", true, "Modules"};
}
PlotSelectionParameter modeRange()
{
    return {"HornModes", tr("Adjust mode range"), "N/A", "Mode Index", true, "Mode Index"};
}
PlotSelectionParameter thetaRange()
{
    return {"Theta", tr("Adjust range [") + kTheta + "]", kDegree, "Angle", true, "Angle"};
}
// One entry names three component sets, joined by commas without spaces. The Cartesian set is not
// among them and has its own entry, cartesianList.
PlotSelectionParameter componentList()
{
    return {"ProjectionComponents:Ludwig3,ProjectionComponents:Circular,ProjectionComponents:Spherical",
            "Select components",
            "noUnit",
            "",
            true,
            ""};
}
PlotSelectionParameter cartesianList()
{
    return {"ProjectionComponents:Cartesian", tr("Select projection components"), "m", "Component", true, "Component"};
}
PlotSelectionParameter rhoRange()
{
    return {"Distance:Rho", tr("Adjust ") + kRho + tr(" range"), "m", kRho, true, kRho};
}

// The result entry: title defaults to the label.
PlotSelectionParameter result(const char* name, const char* caption, const QString& unit, const char* label,
                              const char* title = "")
{
    // The caption is translated here, so callers pass the plain text. The dialog shows it as its
    // window title.
    return {name, tr(caption), unit, label, true, title};
}

// For results that depend on frequency alone: the three list positions are unused, and the
// frequency range is the sole choice.
PlotSetupList scalar(const char* name, const char* caption, const QString& unit, const char* label,
                     const char* title = "")
{
    return {notUsed(), notUsed(), notUsed(), frequencyRange(), result(name, caption, unit, label, title)};
}

}  // namespace

// Returned by value and built anew on each call, so the captions follow the translation installed
// at that time.
PlotSetupList returnLossPlotSetup() { return scalar("ReturnLoss", "Return loss plot set-up", "dB", "Return Loss"); }
PlotSetupList apertureEfficiencyPlotSetup()
{
    return scalar("Efficiency", "Aperture Efficiency plot set-up", "%", "Efficiency", "Aperture Efficiency");
}
PlotSetupList onAxisDirectivityPlotSetup()
{
    return scalar("OnAxisDirectivity", "On-axis directivity plot set-up", "dBi", "On-axis Directivity");
}
PlotSetupList maximumCxPolarLevelPlotSetup()
{
    return scalar("LevelCxMax", "Maximum cx-polar level plot set-up", "dB", "Maximum cx-polar Level");
}
PlotSetupList maximumCxPolarDirectionPlotSetup()
{
    return scalar("DirectionCxMax", "Direction of maximum cx-polar level plot set-up", kDegree,
                  "Direction of Maximum cx-polar Level");
}
PlotSetupList trackingLobeLevelPlotSetup()
{
    return scalar("LevelTrackLobeMax", "Level of tracking lobe maximum plot set-up", "dBi",
                  "Level of Tracking Lobe Maximum");
}
PlotSetupList trackingLobeDirectionPlotSetup()
{
    return scalar("DirectionTrackLobeMax", "Direction of tracking lobe maximum plot set-up", kDegree,
                  "Direction of Tracking Lobe Maximum");
}
PlotSetupList reflectionCoefficientPlotSetup()
{
    return scalar("ReflectionCoefficient", "Reflection coefficient plot set-up", "dB", "Reflection Coefficient");
}
// Uses all three lists, with theta as abscissa: 2 cuts, 3 frequencies and 2 components make 12
// combinations.
PlotSetupList fieldCutPlotSetup()
{
    return {cutList(), frequencyList(""), componentList(), thetaRange(),
            result("Field:RadiationPattern", "Field cut plot set-up", "dBi", "", "Radiation Pattern")};
}
// Starts with one level and all cuts: with 3 levels and 4 cuts that is 1 * 4 = 4 combinations at
// first, and 12 once all levels are selected.
PlotSetupList halfBeamWidthPlotSetup()
{
    return {levelList(), cutList(), notUsed(), frequencyRange(),
            result("BeamWidth", "Half beam width plot set-up", "deg", "Half Beam Width", "Half Beam Widths")};
}
PlotSetupList phaseCenterPlotSetup()
{
    return {levelList(), cutList(), notUsed(), frequencyRange(),
            result("PhaseCenter", "Phase center plot set-up", "mm", "Phase Center", "Phase Centers")};
}
// One list, the components; the second and third positions are filled with notUsed() so that the
// range stays fourth.
PlotSetupList peakDirectionPlotSetup()
{
    return {polarisationList(), notUsed(), notUsed(), frequencyRange(),
            result("PeakDirection", "Peak direction plot set-up", kDegree, "Peak Angle", "Peak Direction")};
}
PlotSetupList peakDirectivityPlotSetup()
{
    return {polarisationList(), notUsed(), notUsed(), frequencyRange(),
            result("PeakDirectivity", "Peak directivity plot set-up", "dB", "Peak Amplitude", "Peak Directivity")};
}
PlotSetupList ohmicLossPlotSetup() { return scalar("OhmicLoss", "Ohmic loss plot set-up", "dB", "Ohmic Loss"); }
PlotSetupList reflectionCoefficientS11EHPlotSetup()
{
    return scalar("ReflectionCoefficient:S11EH", "TE11 to TM11 reflection coefficient plot set-up", "dB", "S11EH");
}
// The abscissa is the number of modules, so frequency moves from the range to a list, one curve
// for each chosen value.
PlotSetupList reflectionCoefficientModulesPlotSetup()
{
    return {frequencyList(), notUsed(), notUsed(), moduleRange(),
            result("ReflectionCoefficient:Modules", "Reflection coefficient at throat plot set-up", "dB",
                   "Reflection Coefficient")};
}
// Here the mode types come first and frequency second, unlike the reflection set-up. Presets in
// configure go by name, so they find frequency in either place.
PlotSetupList transmissionCoefficientModulesPlotSetup()
{
    return {modeTypeList("Select mode types"), frequencyList(), notUsed(), moduleRange(),
            result("TransmissionCoefficient:Modules", "Transmission coefficient in the aperture plane plot set-up",
                   "dB", "Transmission Coefficient")};
}
PlotSetupList transmissionCoefficientS11EHPlotSetup()
{
    return scalar("TransmissionCoefficient:S11EH", "Transmission coefficient throat to aperture plot set-up", "dB",
                  "Transmission Coefficient");
}
PlotSetupList modeSpectrumPlotSetup()
{
    return {modeTypeList(), frequencyList(), notUsed(), modeRange(),
            result("ModeSpectrum", "Mode spectrum plot set-up", "dB", "Mode Spectrum")};
}
// Frequency is the range again, so the mode type is the one list left.
PlotSetupList propagatingModesPlotSetup()
{
    return {modeTypeList(), notUsed(), notUsed(), frequencyRange(),
            result("PropagatingModes", "Propagating modes plot set-up", "N/A", "Propagating Modes")};
}
// Gives the cut and frequency entries non-empty labels, where the field cut leaves both empty. The
// range is the distance rho in metres.
PlotSetupList apertureFieldPlotSetup()
{
    return {cartesianList(), cutList("Phi"), frequencyList(), rhoRange(),
            result("FieldComponents:E", "Aperture field plot set-up", "dB", "Aperture Field")};
}

}  // namespace zoral::analysis
