// OptimStartLaunch.cpp — the launch of an optimisation run: its folder and results-tree element,
// zoral-analysis brought up to date and set up with one get_optimum instance on the project's
// optimisation manager, the run's command file made repeatable, the run followed under the
// progress dialog, and the optimised horn taken over when it ended well.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisProject.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "FieldGuard.h"
#include "GeneratedObject.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "KavroValues.h"
#include "LoadedGeometry.h"
#include "OptimStart.h"
#include "ProgressOptimisation.h"
#include "RegularFile.h"
#include "SubAnalysisPreparation.h"
#include "TError.h"
#include "UserMessage.h"
#include "VariableModel.h"
#include "ZoralProxy.h"
#include "base/platform/atomic_file.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QUndoStack>

#include <climits>
#include <vector>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

namespace zoral::optimisation {

namespace {

constexpr const char* kOrigObjects = "geometry_orig.kob";
constexpr const char* kOrigSvg = "geometry_orig.svg";
constexpr const char* kCommandFile = "geometry.kmd";
constexpr const char* kSummary = "optim_summary.osm";
constexpr const char* kIterations = "optim_iteration.opd";
constexpr const char* kOptimObjects = "geometry.kob";
constexpr const char* kOptimSvg = "geometry.svg";

std::string local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The analysis objects the goals judge: each goal group's source, when it is a mode-matching
// analysis, once each, in the order of the goals.
std::vector<ClassBasePtr> goalAnalyses(const ClassBasePtr& manager)
{
    std::vector<ClassBasePtr> out;
    for (const ClassBasePtr& goal : analysis::referencesAt(manager, "goals")) {
        if (!goal ||
            (goal->type() != "optimisation_goals_radiation_pattern" &&
             goal->type() != "optimisation_goals_tracking_pattern" && goal->type() != "goals_source_return_loss"))
            continue;
        const ClassBasePtr source = analysis::referenceAt(goal, "source");
        if (analysis::isOfType(source, "corrugated_horn_mode_matching") &&
            std::find(out.begin(), out.end(), source) == out.end())
            out.push_back(source);
    }
    return out;
}

// The manager writes the run's summary file: summary status "on", file "optim_summary.osm".
void enableSummary(const ClassBasePtr& manager)
{
    analysis::setItemAt(manager, "summary:status", "on");
    auto* generated = dynamic_cast<GeneratedObject*>(manager.get());
    if (MemberValue* summary = generated ? generated->member("summary") : nullptr)
        for (MemberValue& child : summary->children)
            if (child.spec && child.spec->name == "summary_file")
                child.text = String(kSummary);
}

// Sets the variable table's lock for the time of the run and releases it on every way out.
class EvaluationLock {
public:
    explicit EvaluationLock(const std::function<void(bool)>& lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock(true);
    }
    ~EvaluationLock()
    {
        if (m_lock)
            m_lock(false);
    }
    EvaluationLock(const EvaluationLock&) = delete;
    EvaluationLock& operator=(const EvaluationLock&) = delete;

private:
    std::function<void(bool)> m_lock;
};

// The optimiser left its best values in the analysis program's objects: the horn's objects are
// read back, and so is the variables object, whose independent variables the run left at the point
// the horn took (the next run starts from the horn shown); the horn is laid out again with its
// exterior, and the project's views told.
void takeOverOptimisedHorn(analysis::AnalysisProject& project, ZoralProxy& proxy, const ClassBasePtr& manager)
{
    const std::shared_ptr<Horn> horn = project.horn();
    if (!horn || !horn->object())
        return;
    proxy.readObject({horn->object()});
    // Its tables are read whole, their targets found again among the project's objects (a row read
    // anew holds no object until its name is looked up).
    if (const ClassBasePtr variables = manager ? analysis::referenceAt(manager, "variables") : nullptr) {
        proxy.readObjectAttributes(variables, 1);
        if (auto* optimisation = dynamic_cast<OptimisationProject*>(&project))
            if (VariableModel* model = optimisation->variableModel())
                model->resetModel();
    }
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (const HornModulePtr module = horn->moduleAt(i))
            module->refresh();
    horn->layoutModules();
    if (const std::shared_ptr<HornExteriorLinear> exterior = horn->exterior()) {
        exterior->rebuildControlPoints();
        exterior->notifyParent();
    }
    project.notifyChanged();
}

}  // namespace

QByteArray patchedCommandFile(const QByteArray& commands)
{
    QByteArray out = QByteArray("files read all ") + kOrigObjects + "\n" + commands;
    const QByteArray write = QByteArray("files write all ") + kOptimObjects + "\n";
    const int quit = out.indexOf("QUIT");
    if (quit < 0)
        out += write;
    else
        out.insert(quit, write);
    return out;
}

long long progressCount(const ClassBasePtr& manager, const QString& algorithm)
{
    auto integer = [&](const char* path) {
        return static_cast<long long>(manager->valueByPath(path).value<kavro::Integer>().value());
    };
    // In 64 bits: population times generations may pass the progress bar's int.
    const long long n = algorithm == "genetic_algorithm" ? integer("ga_population_size") * integer("ga_generations")
                                                         : integer("max_iterations");
    return n > INT_MAX ? -1 : n;
}

void OptimStart::accept()
{
    // An entry refused as Ok was pressed is read first: the dialog stays, its label saying why.
    const bool typedRefused = !m_iterationsGuard->confirm();
    if (m_iterationsGuard->takePendingRefusal() || typedRefused)
        return;
    m_model->applyFrequencySteps();
    const std::shared_ptr<analysis::AnalysisProject> project = m_project.lock();
    if (!m_manager || !project) {
        QDialog::accept();
        return;
    }
    if (!parentWidget() || !m_tree) {
        showUserMessage(MessageKind::Warning, tr("Optimise"),
                        tr("Internal error. Please save the project and reload ZORAL!"));
        return;
    }
    if (!project->undoStack()->isClean()) {
        if (ask("ZORAL", tr("The project must be saved before starting the optimisation.\nSave project now?"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
            return;
        if (!m_save || !m_save())
            return;
    }
    // The name becomes a folder of the data folder that a rejected run deletes again: it must be
    // one fresh folder name, whatever the field held when Ok was pressed.
    if (!checkName())
        return;
    const QString name = m_name->text();
    try {
        m_tree->setup()->addOptimisation(name);
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, tr("Optimising"), e.message);
        return;
    }
    m_tree->setup()->setComment(name, m_comment->toPlainText());
    enableSummary(m_manager);
    try {
        launch(project, name);
    } catch (const TError& e) {
        discardRun(name);
        showUserMessage(MessageKind::Warning, tr("Optimising"),
                        tr("Error occured during the optimisation!\n") + e.message);
        QDialog::accept();
    } catch (...) {
        discardRun(name);
        QDialog::accept();
    }
}

void OptimStart::discardRun(const QString& name)
{
    try {
        m_tree->setup()->discardRun(name);
    } catch (const TError&) {
        // already gone
    }
    try {
        if (ZoralProxy::exists())
            ZoralProxy::instance()->customizeDirectory(local8Bit(m_tree->setup()->projectDirectory().absolutePath()));
    } catch (const TError&) {
        // the failure that ended the launch is the one the user is told
    }
}

void OptimStart::launch(const std::shared_ptr<analysis::AnalysisProject>& project, const QString& name)
{
    if (!ZoralProxy::exists())
        throw TError(tr("ZORAL has encountered an error! Please contact KAVRO."));
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    // The goals' analyses write no result files while the optimiser evaluates them: so in the run's
    // own objects (written into its folder). The project's analyses keep the files the user named.
    const analysis::RunOutputNames userNames(project->analysisList()->analyses());
    const auto restoreNames = [&] {
        const std::vector<ClassBasePtr> renamed = userNames.restore(project->analysisList()->analyses());
        if (!renamed.empty())
            proxy->writeObjects(renamed);
    };
    // Whatever ends the launch, the mirrors get their names back (the written ones already have).
    struct KeepNames {
        const analysis::RunOutputNames& names;
        const std::shared_ptr<analysis::AnalysisProject>& project;
        ~KeepNames() { names.restore(project->analysisList()->analyses()); }
    } keep{userNames, project};
    for (const ClassBasePtr& a : goalAnalyses(m_manager))
        analysis::clearOutputFiles(a);
    const QDir folder = m_tree->setup()->projectSubDir(name);
    // The run's function instance must be the only one the command file and "compute" run.
    proxy->deleteFunctions();
    {
        // The run must use what the user set: an object the analysis program refuses ends the
        // launch here, before the run would start from the values it kept.
        const ZoralProxy::FailedWritesThrown thrown(*proxy);
        project->updateAnalysisModule(*proxy);
    }
    proxy->customizeDirectory(local8Bit(folder.absolutePath()));
    proxy->writeAllFiles(kOrigObjects);
    emit exportSvg(folder.absoluteFilePath(kOrigSvg));
    proxy->createFunction(m_manager->name(), "get_optimum", "");
    const QString commandFile = folder.absolutePath() + "/" + kCommandFile;
    proxy->writeKmdFile(local8Bit(commandFile));
    {
        // A command file that cannot be read counts as empty: the patched one still repeats the run.
        QFile file;
        QByteArray commands;
        if (zoral::values::openRegularFile(file, commandFile).error == 0)
            commands = file.readAll();
        file.close();
        const QByteArray patched = patchedCommandFile(commands);
        std::string error;
        if (write_file_atomically(local8Bit(commandFile),
                                  std::string_view(patched.constData(), static_cast<std::size_t>(patched.size())),
                                  error) != 0)
            showUserMessage(MessageKind::Warning, "ZORAL", QString::fromLocal8Bit(error.c_str()));
    }

    EvaluationLock lock(m_lock);
    const QString algorithm = m_algorithm->currentText();
    bool accepted = false, kept = false;
    QString reason;
    {
        analysis::ProgressOptimisation progress(folder.absolutePath() + "/" + kIterations);
        const long long n = progressCount(m_manager, algorithm);
        if (n >= 0)
            progress.progressBar()->setRange(0, static_cast<int>(n));
        progress.setStatusText(algorithm == "genetic_algorithm" ? tr("Calculations completed:")
                                                                : tr("Iterations completed:"));
        accepted = progress.attachChannel(proxy->channel());
        // A run that an error stopped after complete evaluations has found something: zoral-analysis
        // holds its best point and has written its summary, and its iteration plots are kept too.
        kept = !accepted && progress.keepsBestDesign();
        if (kept) {
            reason = progress.failureReason();
            progress.writePlotsFile();
        }
    }
    if (!accepted && !kept) {
        // The run leaves nothing: its folder and element go, the analysis program gets the
        // project's objects back as the GUI has them.
        discardRun(name);
        userNames.restore(project->analysisList()->analyses());
        project->updateAnalysisModule(*proxy);
        return;
    }
    if (accepted)
        takeOverOptimisedHorn(*project, *proxy, m_manager);
    proxy->writeAllFiles(kOptimObjects);
    if (accepted) {
        restoreNames();  // after the run's own copy, before the project is saved
        emit exportSvg(folder.absoluteFilePath(kOptimSvg));
    } else {
        // The project keeps its design, the run's best one stays with the run: its drawing is made
        // from the run's copy, and the analysis program gets the project's objects back.
        const std::shared_ptr<Horn> horn = project->horn();
        const QString drawn = horn && horn->object() ? views::exportStoredHornSvg(
                                                           *proxy, folder.absoluteFilePath(kOptimObjects),
                                                           horn->object()->name(), folder.absoluteFilePath(kOptimSvg))
                                                     : QString();
        if (!drawn.isEmpty())
            showUserMessage(MessageKind::Warning, "ZORAL", drawn);
        userNames.restore(project->analysisList()->analyses());
        project->updateAnalysisModule(*proxy);
        m_tree->setup()->setFailure(name, reason);
    }
    auto inFolder = [&](const char* file) { return folder.absolutePath() + "/" + file; };
    m_tree->setup()->registerOptimisationResults(name, inFolder(kOrigObjects), inFolder(kOptimObjects),
                                                 folder.absoluteFilePath(kOrigSvg), folder.absoluteFilePath(kOptimSvg),
                                                 inFolder(kSummary), inFolder(kIterations));
    m_name->setText(m_tree->setup()->uniqueName(name));
    m_nameEdited = false;
    proxy->customizeDirectory(local8Bit(m_tree->setup()->projectDirectory().absolutePath()));
    if (m_save)
        m_save();
    if (kept)
        showUserMessage(MessageKind::Warning, tr("Optimising"),
                        tr("The optimisation stopped on an error: %1\nThe best design it found is kept under "
                           "Results as %2, marked as failed, with its summary: Revert to optimised design takes "
                           "it into the project.")
                            .arg(reason, name));
    QDialog::accept();
}

}  // namespace zoral::optimisation
