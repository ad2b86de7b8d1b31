// CalculateCuts.cpp — cut recalculation of a finished run.
#include "CalculateCuts.h"

#include "AnalysisCommands.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "ChannelCom.h"
#include "FieldGuard.h"
#include "KavroValues.h"
#include "ProgressReport.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"
#include "ValueLimits.h"
#include "WholeEntrySpinBoxes.h"
#include "ZoralProxy.h"
#include "base/platform/memory_bound.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;

namespace zoral::analysis {

namespace {

// An angle box takes what the cut takes of the angle (any number, as the cut classes of
// zoral-analysis do; the member's own limits once the cut is loaded); it keeps the width of an
// ordinary angle, whatever its range.
QDoubleSpinBox* angleBox(QWidget* parent, const char* name, double value)
{
    auto* box = new zoral::widgets::WholeEntryDoubleSpinBox(parent);
    box->setObjectName(name);
    // The range is set before the value: a spin box clamps what it is given to its present range,
    // which starts out as 0 to 99.99.
    box->setRange(-kavro::kRealMax, kavro::kRealMax);
    box->setValue(value);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance("-000000.00") + 40);
    return box;
}

// A count box takes a count the cut takes: at least 1 point, at most the most a field holds.
QSpinBox* countBox(QWidget* parent, const char* name, int value)
{
    auto* box = new zoral::widgets::WholeEntrySpinBox(parent);
    box->setObjectName(name);
    // As in angleBox, the range comes first: the 361 asked for thetaN would otherwise be cut to
    // 99, the default maximum. The cast needs kMaxCount to fit an int.
    box->setRange(1, static_cast<int>(zoral::kMaxCount));
    box->setValue(value);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance("0000000000") + 40);
    return box;
}

// The angle's limits of the cut's member: the box takes no more than the member does.
void takeMemberLimits(QDoubleSpinBox* box, const zoral::link::ClassBase& cut, const QString& path)
{
    const QVariant v = cut.valueByPath(path);
    // A path that holds no Real leaves the wide range from angleBox. setRange also clamps the
    // value on show, so this is called before the loaded value is set.
    if (v.userType() == qMetaTypeId<kavro::Real>())
        box->setRange(v.value<kavro::Real>().minimum(), v.value<kavro::Real>().maximum());
}

}  // namespace

// The boxes are all built before the first early return, so the accessors work even on a dialog
// whose loading failed. Each failure returns with m_ready still false, and exec then declines to
// open. The names {"Run1", ""} make m_analysis "Run1", and {"Run1", "Sub"} make it "Sub"; a
// missing entry reads as empty.
CalculateCuts::CalculateCuts(AnalysisManager* tree, const QStringList& runNames,
                             std::shared_ptr<zoral::link::ZoralProxy> proxy)
    : QDialog(tree),
      m_tree(tree),
      m_runNames(runNames),
      m_run(runNames.value(0)),
      m_analysis(runNames.value(1).isEmpty() ? runNames.value(0) : runNames.value(1)),
      m_proxy(std::move(proxy))
{
    setObjectName("CalculateCutsDialog");
    setWindowTitle(tr("Recalculate cuts"));
    setWindowIcon(QIcon(":/icons/Resources/analysis-redo-calculation.png"));
    resize(400, 97);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(4);
    outer->setContentsMargins(9, 9, 9, 9);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString theta(QChar(0x03B8)), phi(QChar(0x03C6));
    m_thetaStart = angleBox(this, "thetaStart", 0);
    m_thetaEnd = angleBox(this, "thetaEnd", 90);
    m_thetaN = countBox(this, "thetaN", 361);
    m_phiStart = angleBox(this, "phiStart", 0);
    m_phiEnd = angleBox(this, "phiEnd", 90);
    m_phiN = countBox(this, "phiN", 3);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    grid->addWidget(label("label_39", tr("Start ") + theta), 0, 0);
    grid->addWidget(m_thetaStart, 0, 1);
    grid->addWidget(label("label_37", tr("End ") + theta), 0, 2);
    grid->addWidget(m_thetaEnd, 0, 3);
    grid->addWidget(label("label_34", tr("Number")), 0, 4);
    grid->addWidget(m_thetaN, 0, 5);
    grid->addWidget(label("label_36", tr("Start ") + phi), 1, 0);
    grid->addWidget(m_phiStart, 1, 1);
    grid->addWidget(label("label_38", tr("End ") + phi), 1, 2);
    grid->addWidget(m_phiEnd, 1, 3);
    grid->addWidget(label("label_35", tr("Number")), 1, 4);
    grid->addWidget(m_phiN, 1, 5);
    outer->addLayout(grid);
    outer->addItem(new QSpacerItem(20, 71, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_refusal = new RefusalLine(this);
    outer->addWidget(m_refusal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CalculateCuts::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CalculateCuts::reject);
    setTabOrder(m_thetaStart, m_thetaEnd);
    setTabOrder(m_thetaEnd, m_thetaN);
    setTabOrder(m_thetaN, m_phiStart);
    setTabOrder(m_phiStart, m_phiEnd);
    setTabOrder(m_phiEnd, m_phiN);
    setTabOrder(m_phiN, buttons);
    m_guards = {new FieldGuard(m_thetaStart, tr("Start ") + theta),
                new FieldGuard(m_thetaEnd, tr("End ") + theta),
                new FieldGuard(m_thetaN, tr("Number of ") + theta + tr(" values")),
                new FieldGuard(m_phiStart, tr("Start ") + phi),
                new FieldGuard(m_phiEnd, tr("End ") + phi),
                new FieldGuard(m_phiN, tr("Number of ") + phi + tr(" values"))};
    // The six guards share one line for their reasons, the same line accept uses for
    // samplingRefusal.
    for (FieldGuard* guard : m_guards)
        guard->tellIn(m_refusal);

    if (!m_proxy || !m_tree)
        return;
    const QString geometry = m_tree->setup()->childPath(m_run, "Geometry");
    const QString cutsPath = m_tree->setup()->cutPath(m_runNames);
    // Kept for two uses: finding the run's cut among the loaded ones below, and naming the
    // rewritten file in accept.
    m_cutsPath = cutsPath;
    // The run's object file is read and, after a finished recalculation, written back: a path from
    // the project file that leads out of the run folder is refused.
    if (!fileInside(m_tree->setup()->projectSubDir(m_run), geometry) ||
        m_tree->setup()->projectSubDir(m_run) == m_tree->setup()->projectDirectory()) {
        // A run folder equal to the project folder is refused as well, since the objects of other
        // runs would then count as lying inside it.
        warn(tr("The stored objects of run \"%1\" are not in its folder.").arg(m_run));
        return;
    }
    try {
        // The prefix may come back shorter than kPrefix. From here on m_prefix is the one to use,
        // for reading, finding, writing and deleting alike; with another, the clean-up would miss
        // the objects.
        m_prefix = m_proxy->prefixFitting(kPrefix, geometry.toStdString()).toStdString();
        m_proxy->readFilesWithPrefix(geometry.toStdString(), m_prefix);
        // Set as soon as the read has succeeded, so that if a later step here throws, the
        // destructor still removes the objects.
        m_loaded = true;
        m_proxy->refreshObjects();
        // A std::set is sorted, so "first" below means first by name.
        const std::set<std::string> analyses =
            m_proxy->objectsOfTypeWithPrefix("corrugated_horn_mode_matching", m_prefix);
        const std::string wanted = ZoralProxy::prefixedName(m_prefix, runNames.value(1).toStdString());
        for (const std::string& name : analyses) {
            if (zoral::link::ClassBasePtr a = m_proxy->findObject(name, 1)) {
                // The index is the size before the push, and so counts the objects kept, not the
                // names seen: with A and B found and B wanted, it becomes 1. An object that could
                // not be found is left out without shifting it.
                if (name == wanted)
                    m_selectedAnalysis = static_cast<int>(m_analyses.size());
                m_analyses.push_back(a);
            }
            // This ends the loop after the first name even if its object was not found; m_analyses
            // is then empty and exec declines to open.
            if (runNames.value(1).isEmpty())
                break;  // the run itself: its first analysis object
        }
    } catch (const TError& e) {
        warn(e.message);
        return;
    }
    const std::set<std::string> cuts = m_proxy->objectsOfTypeWithPrefix("spherical_cut", m_prefix);
    if (cuts.empty()) {
        warn(tr("Missing spherical_cut object in .kob file %1").arg(geometry));
        // The objects are already loaded, so they are removed at once and do not wait for the
        // destructor.
        cleanUp(false);
        return;
    }
    try {
        for (const std::string& name : cuts) {
            zoral::link::ClassBasePtr cut = m_proxy->findObject(name, 1);
            // A null cut is not skipped as a null analysis is: m_cuts must hold no null, since the
            // selected one is dereferenced without a test.
            if (!cut)
                throw TError(QString("The cut %1 could not be read.").arg(QString::fromStdString(name)));
            // The run's cut is known by its file name, compared without regard to case. When none
            // matches, the index stays 0, the first cut by name; when several do, the last one
            // counts.
            if (cut->valueByPath("file_name")
                    .value<zoral::values::String>()
                    .textQString()
                    .compare(cutsPath, Qt::CaseInsensitive) == 0)
                m_selectedCut = static_cast<int>(m_cuts.size());
            m_cuts.push_back(cut);
        }
    } catch (const TError& e) {
        warn(e.message);
        cleanUp(false);
        return;
    }
    // The index is valid here: the list of cuts was not empty, and each of them was stored or
    // ended the loading.
    const zoral::link::ClassBase& cut = *m_cuts[static_cast<std::size_t>(m_selectedCut)];
    for (const auto& [box, path] :
         {std::pair{m_thetaStart, "theta_range:start"}, std::pair{m_thetaEnd, "theta_range:end"},
          std::pair{m_phiStart, "phi_range:start"}, std::pair{m_phiEnd, "phi_range:end"}}) {
        // The limits go in before the value; the other way round, the value would be clamped to
        // the old range first and the new one after.
        takeMemberLimits(box, cut, path);
        const double exact = mirrorNumber(cut, path);
        box->setValue(exact);
        // The box is read back after setting, because it may have rounded: with two decimals,
        // 33.3333 is stored as the pair 33.33 and 33.3333. boxValue compares against the first and
        // answers the second.
        m_loadedValues.push_back({box, {box->value(), exact}});
    }
    // Counts are whole numbers that the box shows exactly, so they need no such pair.
    m_thetaN->setValue(static_cast<int>(mirrorNumber(cut, "theta_range:np")));
    m_phiN->setValue(static_cast<int>(mirrorNumber(cut, "phi_range:np")));
    // Connected after the loaded counts are set, so that loading does not call the slots.
    connect(m_thetaN, QOverload<int>::of(&QSpinBox::valueChanged), this, &CalculateCuts::onThetaNValueChanged);
    connect(m_phiN, QOverload<int>::of(&QSpinBox::valueChanged), this, &CalculateCuts::onPhiNValueChanged);
    // Last on purpose: each early return above leaves the flag false.
    m_ready = true;
}

// cleanUp clears m_loaded once the objects are deleted, so after a normal close there is nothing
// left to do here. The TError is caught because an exception that leaves a destructor ends the
// program.
CalculateCuts::~CalculateCuts()
{
    // Objects still loaded (a dialog never shown) go with the dialog.
    if (m_loaded && m_proxy)
        try {
            m_proxy->deleteObjectsWithPrefix(m_prefix);
        } catch (const TError&) {  // the link is gone: the program's objects went with it
        }
}

namespace {
// The names keep the order of the objects, so m_selectedAnalysis and m_selectedCut index both
// lists.
QStringList objectNames(const std::vector<zoral::link::ClassBasePtr>& objects)
{
    QStringList names;
    for (const auto& o : objects)
        names << QString::fromStdString(o->name());
    return names;
}
}  // namespace

QStringList CalculateCuts::analysisObjects() const { return objectNames(m_analyses); }

// QStringList::value answers an empty string for an index outside the list, so with no analysis
// loaded the result is empty, without a check.
QString CalculateCuts::selectedAnalysis() const { return analysisObjects().value(m_selectedAnalysis); }

QStringList CalculateCuts::cutNames() const { return objectNames(m_cuts); }

QString CalculateCuts::selectedCut() const { return cutNames().value(m_selectedCut); }

void CalculateCuts::warn(const QString& text)
{
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text);
}

// Opens only with a cut loaded and at least one analysis found, which is what accept relies on
// when it takes the selected cut unchecked. Otherwise it tells the user, and reject removes
// whatever had been loaded.
int CalculateCuts::exec()
{
    if (!m_analyses.empty() && m_ready)
        return QDialog::exec();
    warn(tr("The analysis object could not be determined.\n\nField cut recalculation canceled for: '") + m_run + "/" +
         m_analysis + "'");
    reject();
    return QDialog::Rejected;
}

double CalculateCuts::boxValue(const QDoubleSpinBox* box) const
{
    // Comparing doubles with == is right here, since both sides came out of the same box. A user
    // who types another angle and then returns to the one first shown gets the exact value back,
    // so a cut opened and confirmed unchanged keeps its angles unrounded.
    for (const auto& [loaded, values] : m_loadedValues)
        if (loaded == box && box->value() == values.first)
            return values.second;
    return box->value();
}

// All the reasons are gathered, one to a line, so that the user can mend them in one go.
QString CalculateCuts::samplingRefusal() const
{
    const QString theta(QChar(0x03B8)), phi(QChar(0x03C6));
    QStringList refusals;
    // zoral-analysis's own rule for a cut's ranges: the end not below the start, and no more
    // points than a field holds.
    const auto order = [&](const QDoubleSpinBox* start, const QDoubleSpinBox* end, const QString& angle) {
        // Equal ends pass, so a cut at a single angle is allowed; start 90 with end 0 is refused.
        // The comparison uses the exact values, as does the command sent later.
        if (boxValue(end) < boxValue(start))
            refusals << tr("End %1 %2 is less than Start %1 %3: the end of a cut's range must not lie below its start.")
                            .arg(angle, toldNumber(boxValue(end)), toldNumber(boxValue(start)));
    };
    order(m_thetaStart, m_thetaEnd, theta);
    order(m_phiStart, m_phiEnd, phi);
    // One factor is widened before the multiplication: 100000 times 100000 is 10000000000, more
    // than a 32-bit int holds, and the overflow would spoil the very test that follows.
    const long long points = static_cast<long long>(m_thetaN->value()) * m_phiN->value();
    if (points > zoral::kMaxCount)
        refusals << tr("The cut would have %1 points (%2 %3 values times %4 %5 values), more than the %6 a field "
                       "can hold.")
                        .arg(points)
                        .arg(m_thetaN->value())
                        .arg(theta)
                        .arg(m_phiN->value())
                        .arg(phi)
                        .arg(zoral::kMaxCount);
    return refusals.join("\n");
}

void CalculateCuts::accept()
{
    // An entry typed but not finished is checked as a finished one, and a sampling the cut does
    // not take is refused here, with the reason, before anything is sent.
    if (!FieldGuard::confirmAll(m_guards))
        return;
    // The dialog stays open with its objects loaded, so the entry can be corrected and OK pressed
    // again.
    if (const QString refusal = samplingRefusal(); !refusal.isEmpty()) {
        m_refusal->tell(refusal);
        return;
    }
    zoral::link::ClassBase& cut = *m_cuts[static_cast<std::size_t>(m_selectedCut)];
    const QString cutName = QString::fromStdString(cut.name());
    const QString source = selectedAnalysis();
    std::shared_ptr<ChannelCom> channel = m_proxy->channel();
    const QDir runDir = m_tree->setup()->projectSubDir(m_run);
    try {
        // The new sampling, each value kept inside the cut's own limits.
        auto range = [&](const char* member, QDoubleSpinBox* start, QDoubleSpinBox* end, QSpinBox* n) {
            const QString m(member);
            return QString("%1 : struct( start : %2, end : %3, np : %4 )")
                .arg(m, commandNumber(clampedToMember(cut, m + ":start", boxValue(start))),
                     commandNumber(clampedToMember(cut, m + ":end", boxValue(end))),
                     commandNumber(clampedToMember(cut, m + ":np", n->value())));
        };
        // Both ranges go in one command, and before the get_field function is created, since that
        // function evaluates this cut.
        sendAnalysisCommand(*channel, QString("command object %1 set ( %2, %3 )")
                                          .arg(cutName, range("theta_range", m_thetaStart, m_thetaEnd, m_thetaN),
                                               range("phi_range", m_phiStart, m_phiEnd, m_phiN)));
        // Functions already there are cleared, so that the new get_field calls are the ones left
        // to execute.
        m_proxy->deleteFunctions();
        m_proxy->createFunction(cutName.toStdString(), "get_field", "source: ref(" + source.toStdString() + ")");
        const QSettings settings("KAVRO", "ZORAL");
        if (settings.value("Analysis/ProduceLegacyCuts", false).toBool()) {
            // The second file is written from a copy because its name and format differ: set on
            // the run's own cut, they would end up in the run's object file when cleanUp saves it.
            // Copying after the set command lets the copy take over the new sampling.
            const QString copy = m_proxy->uniqueName(QString("legacyCut"), QString("spherical_cut"));
            m_proxy->copyObject(cutName, copy);
            const QString file =
                analysisFile(m_analysis, settings.value("Analysis/LegacyCutsName", "kavro.cut").toString());
            // Checked before the path is placed between quotes in the command text; a TError from
            // here ends in the catch below.
            zoral::link::requireCommandPath(file.toStdString());
            sendAnalysisCommand(*channel, QString("command object %1 set ( file_name : \"%2\", file_format : %3 )")
                                              .arg(copy, file, QString("KAVRO")));
            channel->createFunction(copy.toStdString(), "get_field", "source: ref(" + source.toStdString() + ")");
        }
        // The run folder becomes the working directory so that the cut's relative file name lands
        // there. As the last step of the block it is not reached when an earlier one throws, so
        // the directory then needs no resetting.
        m_proxy->customizeDirectory(runDir.absolutePath().toStdString());
    } catch (const TError& e) {
        warn(e.message);
        cleanUp(false);
        // The base class is called directly because the objects have just been cleaned up; the
        // dialog's own reject would do it a second time.
        QDialog::reject();
        return;
    }
    ProgressReport progress;
    const bool finished = progress.execute(false, channel);
    try {
        if (finished) {
            // Made relative to the project's data folder: run folder "Run1" and cut file "a.cut"
            // give "Run1/a.cut". It stays empty on the other paths, which is how a caller tells a
            // finished recalculation.
            m_rewritten = m_tree->setup()->projectDirectory().relativeFilePath(runDir.filePath(m_cutsPath));
            // Saving comes before the directory is set back. cleanUp catches its own TErrors, so
            // the reset follows even when the write failed.
            cleanUp(true);
            m_proxy->customizeDirectory(m_tree->setup()->projectDirectory().absolutePath().toStdString());
            // A finished recalculation closes through reject too, so exec answers Rejected in
            // either case; rewrittenFile carries the outcome.
            QDialog::reject();
        } else {
            // The dialog's own reject cleans up without saving, so the run's object file keeps its
            // old sampling.
            reject();
            m_proxy->customizeDirectory(m_tree->setup()->projectDirectory().absolutePath().toStdString());
            cleanUp(false);
        }
    } catch (const TError& e) {
        warn(e.message);
    }
}

// Cancel, the Escape key and closing the window all arrive here, so the temporary objects are
// removed whichever way the dialog is left.
void CalculateCuts::reject()
{
    cleanUp(false);
    QDialog::reject();
}

// Writing has to come before deleting, as the objects in the analysis program are the source of
// the file. TErrors are told here and not passed on, so callers can carry on closing.
void CalculateCuts::cleanUp(bool save)
{
    if (!m_proxy)
        return;
    try {
        if (save)
            m_proxy->writeFilesWithPrefix(m_tree->setup()->childPath(m_run, "Geometry").toStdString(), m_prefix);
        m_proxy->deleteObjectsWithPrefix(m_prefix);
        // Reached only when the deletion went through. If the write or the deletion throws, the
        // flag stays true and the destructor tries the deletion once more.
        m_loaded = false;
        m_proxy->deleteFunctions();
    } catch (const TError& e) {
        warn(e.message);
    }
}

}  // namespace zoral::analysis
