// AnalysisNames.cpp — the names made from an analysis's name and the check of their lengths.
#include "AnalysisNames.h"

#include "base/strings/prefixed_name.h"

#include <QObject>

#include <algorithm>

namespace zoral::analysis {

namespace {

// Made an int to match DerivedName::bound, so that std::min and the subtraction in
// longestAnalysisName() work on one signed type.
constexpr int kMaxObjectName = static_cast<int>(zoral::kMaxObjectNameLength);

}  // namespace

QString frequencyObjectName(const QString& analysis) { return analysis + "_freq"; }

QString cutObjectName(const QString& analysis) { return analysis + "_cut"; }

QString reflectionsFile(const QString& analysis) { return analysisFile(analysis, "reflections.edi"); }

QString coefficientsFile(const QString& analysis) { return analysisFile(analysis, "reflections.dat"); }

QString analysisFile(const QString& analysis, const QString& file) { return analysis + "/" + file; }

// Left out of derivedNames() because it is shortened to fit: a long tolerance name never causes an
// analysis name to be refused.
QString toleranceObjectName(const QString& analysis) { return fittingObjectName(analysis + "_tolerance"); }

// The one list that both the refusal and the length limit are worked out from, so a new bounded
// name added here is counted in both. The fixed texts add 16 characters for each of the two files,
// 5 for "_freq" and 4 for "_cut".
std::vector<DerivedName> derivedNames(const QString& analysis)
{
    std::vector<DerivedName> names{
        {reflectionsFile(analysis), QObject::tr("its results file"), false, kMaxHeldText},
        {coefficientsFile(analysis), QObject::tr("its coefficients file"), false, kMaxHeldText},
        {frequencyObjectName(analysis), QObject::tr("its frequency object"), true, kMaxObjectName},
        {cutObjectName(analysis), QObject::tr("its cut object"), true, kMaxObjectName},
    };
    // The two file names are equally long for every analysis name; the stable sort keeps the
    // results file ahead of the coefficients file, so the refusal names the same one each time.
    std::stable_sort(names.begin(), names.end(),
                     [](const DerivedName& a, const DerivedName& b) { return a.text.size() > b.text.size(); });
    return names;
}

int longestAnalysisName()
{
    // Each derived name is the analysis name and a fixed text: the room the tightest leaves.
    int longest = kMaxObjectName;
    // An empty analysis name leaves just the fixed texts, whose sizes are taken off their bounds.
    // With bounds of 30 for objects and 40 for held texts, say, the room is 24 for the files, 25
    // for "_freq" and 26 for "_cut", so the answer is 24.
    for (const DerivedName& d : derivedNames(QString()))
        longest = std::min(longest, d.bound - static_cast<int>(d.text.size()));
    return longest;
}

QString analysisNameRefusal(const QString& name)
{
    // The first name over its own bound is reported, which need not be the longest of all. With
    // the same example bounds of 30 and 60 for held texts, a name of 28 characters gives file
    // names of 44, which fit, and a "_freq" name of 33, which does not.
    for (const DerivedName& d : derivedNames(name)) {
        if (d.text.size() <= d.bound)
            continue;
        // This text has a %1 of its own, filled with the bound before it goes into the sentence.
        // Left open, it would be the lowest marker there and would take the number meant for %7.
        const QString limit = d.object ? QObject::tr("more than the %1 characters an object name may have")
                                       : QObject::tr("more than the %1 characters zoral-analysis holds of it");
        return QObject::tr(
                   "The analysis name %1 has %2 characters: the GUI would name %3 %4, %5 characters, %6. An "
                   "analysis name may have at most %7 characters.")
            .arg(name)
            .arg(name.size())
            .arg(d.what, d.text)
            .arg(d.text.size())
            .arg(limit.arg(d.bound))
            .arg(longestAnalysisName());
    }
    return {};
}

QString runNamesRefusal(const QStringList& names)
{
    // All names are checked before answering, so the user sees every refusal at once; the advice
    // on what to do follows once, after the last paragraph.
    QStringList refusals;
    for (const QString& name : names)
        if (const QString refusal = analysisNameRefusal(name); !refusal.isEmpty())
            refusals << refusal;
    if (refusals.isEmpty())
        return {};
    return refusals.join("\n\n") +
           QObject::tr(
               "\n\nNo run was started. Delete the analysis on the Analysis page and add it again under a "
               "shorter name.");
}

QString fittingObjectName(const QString& wanted)
{
    if (wanted.size() <= kMaxObjectName)
        return wanted;
    return QString::fromStdString(zoral::prefixed_name("", wanted.toStdString()));
}

}  // namespace zoral::analysis
