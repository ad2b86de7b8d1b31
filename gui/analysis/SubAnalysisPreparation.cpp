// SubAnalysisPreparation.cpp — preparing one analysis of a run.
#include "SubAnalysisPreparation.h"

#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisProject.h"
#include "AnalysisValues.h"
#include "GeneratedObject.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "MirrorFactory.h"
#include "RunFolders.h"
#include "Subreflectors.h"
#include "TError.h"
#include "ZoralProxy.h"

#include <QSettings>

#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

namespace zoral::analysis {

// Gets one analysis of a run ready to compute. prepareSubAnalysis adds its entry to the results
// tree, registers the expected results against files of its folder, builds a far-field cut whose
// planes come from cutLayout, and creates the functions that compute modes and field. It
// overwrites the analysis's two output names, so a RunOutputNames must be built before it runs and
// asked to restore them afterwards; the two are matched by analysis name. clearOutputFiles blanks
// the same two names.
CutLayout cutLayout(const ClassBasePtr& analysis)
{
    if (itemAt(analysis, "excitation") == "fundamental_mode") {
        const QString polarisation = itemAt(analysis, "fundamental_mode:polarisation");
        if (polarisation == "linear_x" || polarisation == "linear_y")
            return {90, 3, "linear"};
        // Reached for a polarisation other than linear_x and linear_y. Both parts must be exactly
        // 0 for the single cut; 0 and 0.001 already give three.
        const double re = realAt(analysis, "fundamental_mode:polarisation_ratio_real");
        const double im = realAt(analysis, "fundamental_mode:polarisation_ratio_imag");
        // A pure circular polarisation has the same pattern in every plane: one cut is enough.
        if (re == 0 && im == 0)
            return {0, 1, "circular"};
        return {90, 3, "circular"};
    }
    // Every other excitation is treated as a tracking mode. The fields of TE01 and TM01 do not
    // vary around the axis, so one plane describes them.
    const QString mode = itemAt(analysis, "tracking_mode:mode");
    if (mode == "TE01" || mode == "TM01")
        return {0, 1, "theta_phi"};
    return {45, 3, "theta_phi"};
}

double maximumPatternRadius(const AnalysisProject& project)
{
    const std::shared_ptr<Horn> horn = project.horn();
    if (!horn)
        return 2.0;
    // The height of the horn's output point serves as the aperture radius; a horn without modules
    // is not asked for one and starts at 0. An aperture of 0.1 gives 0.5, and a subreflector
    // reaching 0.8 from the origin raises that to 0.8.
    double radius = 5 * (horn->moduleCount() > 0 ? horn->outputPoint().y().value() : 0.0);
    const kavro::UnnnnPoint origin(kavro::Unit("m", 0), kavro::Unit("m", 0));
    if (const auto sub = horn->subreflector())
        radius = std::max(radius, sub->maxDistanceTo(origin).value());
    if (const auto exterior = horn->exterior())
        radius = std::max(radius, exterior->maxDistanceTo(origin).value());
    return radius;
}

namespace {

void setCut(const ClassBasePtr& cut, const ClassBasePtr& analysis, const QString& name)
{
    const CutLayout layout = cutLayout(analysis);
    setReferenceAt(cut, "frequency", referenceAt(analysis, "frequency"));
    setItemAt(cut, "near_far", "far");
    setItemAt(cut, "cut_type", "polar");
    setRealAt(cut, "theta_range:start", 0);
    setRealAt(cut, "theta_range:end", 180);
    // 361 points from 0 to 180, both ends counted, are 0.5 degrees apart.
    setIntegerAt(cut, "theta_range:np", 361);
    setRealAt(cut, "phi_range:start", 0);
    setRealAt(cut, "phi_range:end", layout.phiEnd);
    setIntegerAt(cut, "phi_range:np", layout.phiPoints);
    setItemAt(cut, "polarisation", layout.polarisation);
    // Must stay the cut.edi that prepareSubAnalysis registers, or the tree would look for the cut
    // in another file.
    setTextAt(cut, "file_name", analysisFile(name, "cut.edi"));
    setTextAt(cut, "comment", " ");
}

}  // namespace

void prepareSubAnalysis(const QString& run, const ClassBasePtr& analysis, AnalysisManager& tree,
                        const AnalysisProject& project, ZoralProxy& proxy, QSettings& settings,
                        std::vector<ClassBasePtr>& created)
{
    const QString name = QString::fromStdString(analysis->name());
    const QStringList path{run, name};
    tree.setup()->addSubAnalysis(run, name);
    const QDir folder = tree.setup()->projectSubDir(path);
    const QStringList frequencies = frequencyTexts(frequencyRangeOf(analysis));
    const bool detailed = itemAt(analysis, "detailed_analysis_data") == "on";
    const bool fundamental = itemAt(analysis, "excitation") == "fundamental_mode";
    const QString reflections = folder.filePath("reflections.edi");

    // Return loss and beam parameters are registered at either level of detail, and both point at
    // the one reflections file.
    tree.setup()->registerReturnLoss(path, reflections);
    if (detailed)
        tree.setup()->registerAdditionalData(path, reflections);
    tree.setup()->registerBeamParameters(path, reflections, fundamental, detailed);
    if (detailed) {
        tree.setup()->registerRadiationPattern3D(path, maximumPatternRadius(project), frequencies);
        tree.setup()->registerOhmicLoss(path);
        tree.setup()->registerS11EH(path);
        tree.setup()->registerThroatReflection(path, frequencies);
        if (fundamental)
            tree.setup()->registerTransmissionCoefficients(path, frequencies);
        // Surface currents need the option on, a horn, and an exterior on that horn; the option
        // alone registers nothing.
        const std::shared_ptr<Horn> horn = project.horn();
        if (itemAt(analysis, "exterior_analysis") == "on" && horn && horn->exterior())
            tree.setup()->registerSurfaceCurrents(path, frequencies);
        tree.setup()->registerFieldInsideHorn(path, frequencies);
        tree.setup()->registerApertureModalSpectra(path, frequencies);
        tree.setup()->registerGrid(path, folder.filePath("grid.edi"), frequencies);
        tree.setup()->registerApertureFields(path, folder.filePath("aperture.edi"), frequencies);
    }

    const ClassBasePtr cut = createMirror("spherical_cut", cutObjectName(name).toStdString(), 0);
    created.push_back(cut);
    setCut(cut, analysis, name);
    // From here the analysis carries the run's own names; the earlier ones survive only where they
    // were recorded before this call.
    setTextAt(analysis, "output_file_name", reflectionsFile(name));
    setTextAt(analysis, "coef_file_name", coefficientsFile(name));
    tree.setup()->registerCuts(path, folder.filePath("cut.edi"), frequencies);

    // The cut's field is computed from this analysis, which the argument refers to by name.
    const std::string source = "source: ref(" + analysis->name() + ")";
    proxy.createFunction(analysis->name(), "get_modes", "");
    proxy.createFunction(cut->name(), "get_field", source);

    if (!settings.value("Analysis/ProduceLegacyCuts", false).toBool())
        return;
    // An unfit name throws after the ordinary cut and both functions have been made; only the
    // legacy cut is still to come then.
    const QString legacyName = settings.value("Analysis/LegacyCutsName", "kavro.cut").toString();
    // The setting names a file beside the analysis's other results, never a path out of its folder.
    if (!isSingleFolderName(legacyName))
        throw TError(QString("\"%1\" cannot name the legacy cut file: it must be one file name.").arg(legacyName));
    proxy.writeObject(cut);
    // Copied after setCut has filled the cut, which is why only the file name and format are set
    // below.
    const ClassBasePtr legacy = cut->copy("legacyCut");
    if (!isOfType(legacy, "spherical_cut"))
        return;
    created.push_back(legacy);
    setTextAt(legacy, "file_name", analysisFile(name, legacyName));
    setItemAt(legacy, "file_format", "KAVRO");
    proxy.createFunction(legacy->name(), "get_field", source);
}

namespace {

constexpr const char* kOutputFile = "output_file_name";
constexpr const char* kCoefficientFile = "coef_file_name";

// A null object or one of another class gives null rather than an error, so the callers can run
// over mixed lists.
MemberValue* textMember(const ClassBasePtr& object, const char* attribute)
{
    auto* generated = dynamic_cast<GeneratedObject*>(object.get());
    return generated ? generated->member(attribute) : nullptr;
}

}  // namespace

RunOutputNames::RunOutputNames(const std::vector<ClassBasePtr>& analyses)
{
    for (const ClassBasePtr& a : analyses) {
        const MemberValue* output = textMember(a, kOutputFile);
        const MemberValue* coefficients = textMember(a, kCoefficientFile);
        // Recorded only as a pair; of two analyses with the same name, the later one's texts
        // remain.
        if (output && coefficients)
            m_names[a->name()] = {output->text, coefficients->text};
    }
}

std::vector<ClassBasePtr> RunOutputNames::restore(const std::vector<ClassBasePtr>& analyses) const
{
    std::vector<ClassBasePtr> changed;
    for (const ClassBasePtr& a : analyses) {
        // A null entry gets the end iterator here and null members below, so it is skipped before
        // its name is needed.
        const auto names = a ? m_names.find(a->name()) : m_names.end();
        MemberValue* output = textMember(a, kOutputFile);
        MemberValue* coefficients = textMember(a, kCoefficientFile);
        if (names == m_names.end() || !output || !coefficients)
            continue;
        // Names the run left alone cause no signal and no entry in the result.
        if (output->text == names->second.first && coefficients->text == names->second.second)
            continue;
        // Both texts are set before either signal goes out, so a listener to the first already
        // finds the matching second one.
        output->text = names->second.first;
        coefficients->text = names->second.second;
        emit a->propertyChanged(kOutputFile);
        emit a->propertyChanged(kCoefficientFile);
        changed.push_back(a);
    }
    return changed;
}

void clearOutputFiles(const ClassBasePtr& analysis)
{
    for (const char* file : {kOutputFile, kCoefficientFile})
        setTextAt(analysis, file, " ");
}

}  // namespace zoral::analysis
