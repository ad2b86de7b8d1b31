// AnalysisNames.h — every name and file name the GUI makes from an analysis's name, in one place,
// and the one check of an analysis name against them: an analysis is taken (added, or run) only
// when each of them fits the bound zoral-analysis holds it to, so that no run writes its results
// under a name cut short.
#pragma once
#include "framework/oscheck/text_bounds.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zoral::analysis {

// The most characters of a text an object holds in zoral-analysis (its own bound), a mode-matching
// analysis's output file names among them; the file names of field outputs (cuts, grids, aperture
// fields) are read whole and have no such bound.
inline constexpr int kMaxHeldText = static_cast<int>(zoral::kMaxHeldText);

// The objects and files an analysis of name `analysis` gets:
QString frequencyObjectName(const QString& analysis);  // its frequency range, made with it: "<name>_freq"
QString cutObjectName(const QString& analysis);        // a run's far-field cut: "<name>_cut"
QString reflectionsFile(const QString& analysis);      // a run's results: "<name>/reflections.edi"
QString coefficientsFile(const QString& analysis);     // a run's coefficients: "<name>/reflections.dat"
// A field output of a run in the analysis's folder, relative to the run folder: "<name>/<file>".
QString analysisFile(const QString& analysis, const QString& file);

// The study object a tolerance study of the analysis makes: "<name>_tolerance", in a form that fits.
QString toleranceObjectName(const QString& analysis);

// One name or held text made from an analysis's name, with the bound it must keep.
struct DerivedName {
    QString text;
    QString what;  // what it names: "its results file", "its cut object" ...
    bool object;   // an object's name (else a text an object holds)
    int bound;
};
// Every bounded name and text the GUI makes from the analysis name, longest first.
std::vector<DerivedName> derivedNames(const QString& analysis);

// The longest analysis name whose every derived name fits.
int longestAnalysisName();

// Why `name` cannot be taken as an analysis's name: its length and the longest name or file name
// the GUI would make of it beyond its bound, in whole sentences; empty when every one fits.
QString analysisNameRefusal(const QString& name);

// Why a run of the analyses of these names is not started: the refusal of each name that cannot be
// taken, one paragraph each, and what to do; empty when all can.
QString runNamesRefusal(const QStringList& names);

// A name of the GUI's own making that zoral-analysis takes: `wanted` where it has at most the
// characters an object name may have, else a form of exactly that many that begins like it (the
// prefixed read's shortened form), so that a long analysis name gives a study object all the same.
QString fittingObjectName(const QString& wanted);

}  // namespace zoral::analysis
