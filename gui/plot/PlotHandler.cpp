// PlotHandler.cpp — EDI file cache, window creation, time-stamp check and curve colours.
#include "PlotHandler.h"

#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>
#include <QDialog>
#include <QErrorMessage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSet>
#include <QSettings>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "EdiStatusWindows.h"
#include "PlotCommands.h"
#include "PlotCurveParametric.h"
#include "PlotSpectrogram.h"
#include "PlotViewer.h"
#include "SpectrogramWidget.h"
#include "UndoSteps.h"
#include "UserMessage.h"

namespace zoral::plot {

namespace {
// Reads EDI files for plot windows and keeps them open in a cache keyed by the name the curves
// carry. A worker thread opens a file while loadEdiFile waits in a dialog's event loop; values are
// then read through the cached handle. Curves pass through checkCurveFiles, loadCurveData and
// attachCurves in that order, while spectrograms have a shorter path of their own. reloadFile
// notes the axis values each curve showed through the old handle, then finds them again in the new
// file. Curves that fail the file check are gathered into one report; errors in reading values are
// told one by one.
QString folded(const QString& text) { return text.simplified(); }

QString domainMissingText(const QString& domain, const EDIVariable& variable)
{
    return "Error: Could not find variable domain:\n\n\t\"" + domain + "\"\n\nIn composite EDI variable:\n\n\t\"" +
           variable.name + "\"\nOf class:\t\"" + variable.variableClass +
           "\"\n\nThe data could not be loaded for processing.";
}

// A curve's line in the report of curves whose data could not be loaded: its title and its file.
QString failedCurveLine(const QString& title, const QString& file)
{
    return "\"" + title + "\"\t In file:   " + file + "    ";
}

void inform(const QString& title, const QString& text)
{
    zoral::values::showUserMessage(zoral::values::MessageKind::Information, title, text);
}

// The types loadPlot opens as a PlotWidget. "Spectrogram" is not among them because loadPlot
// handles it before it looks here. A type found in neither place is refused with a message, so a
// new kind of curve plot has to be entered here before its saved windows can be read back.
const QStringList& curvePlotTypes()
{
    static const QStringList types = {"ReturnLoss",
                                      "ReflectionCoefficient",
                                      "OhmicLoss",
                                      "Efficiency",
                                      "OnAxisDirectivity",
                                      "LevelCxMax",
                                      "DirectionCxMax",
                                      "LevelTrackLobeMax",
                                      "DirectionTrackLobeMax",
                                      "ReflectionCoefficient:S11EH",
                                      "ReflectionCoefficient:Modules",
                                      "TransmissionCoefficient:Modules",
                                      "ModeSpectrum",
                                      "FieldCut",
                                      "Field:RadiationPattern",
                                      "BeamWidthPlot",
                                      "BeamWidth",
                                      "PhaseCenterPlot",
                                      "PhaseCenter",
                                      "PeakPlot",
                                      "FieldComponents:E",
                                      "TransmissionCoefficient:S11EH",
                                      "PeakDirectivity",
                                      "PeakDirection"};
    return types;
}
// First positions and counts of every domain of the variable from the selections; the error text
// when a selection names no domain of it.
QString domainBox(const EDIVariable& variable, const ParameterMap& params, QVector<int>& firsts, QVector<int>& counts)
{
    // Each domain starts at position 1 with a count of 1, so one that params doesn't mention is
    // read at its first value. For domain sizes 5 and 181 and a selection of the whole second
    // domain, firsts becomes {1, 1} and counts {1, 181}.
    firsts.fill(1, variable.domainSizes.size());
    counts.fill(1, variable.domainSizes.size());
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const int d = variable.domainIndexOfClass(it.key());
        if (d < 0 || d >= variable.domainSizes.size())
            return domainMissingText(it.key(), variable);
        PlotHandler::selectionToBox(it->begin, it->length, variable.domainSizes[d], firsts[d], counts[d]);
    }
    return {};
}
}  // namespace

PlotHandler::PlotHandler(QObject* parent, QWidget* parentWidget, PlotViewer* viewer, const QString& applicationName)
    : QObject(parent),
      m_parentWidget(parentWidget),
      m_viewer(viewer),
      m_worker(new EDIHandler),
      m_statusDialog(new EDIIndexStatus(parentWidget)),
      m_applicationName(applicationName)
{
    // Both directions are queued: FileOpen runs in the worker's thread, and its answer waits until
    // an event loop runs in this object's thread. loadEdiFile relies on that, since the answer
    // can't be delivered before its dialog's loop has started.
    connect(this, &PlotHandler::openFile, m_worker, &EDIHandler::FileOpen, Qt::QueuedConnection);
    connect(m_worker, &EDIHandler::fileOpened, this, &PlotHandler::fileOpenFinished, Qt::QueuedConnection);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The worker was created without a parent because an object that has one can't be moved to
    // another thread. The connection to the thread's finished signal deletes it instead.
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);

    connect(this, &PlotHandler::fileOpenCallReturned, m_statusDialog, &EDIIndexStatus::receiveCloseSignal);
    m_errorDialog = new QErrorMessage(parentWidget);
}

PlotHandler::~PlotHandler()
{
    for (const CacheEntry& e : qAsConst(m_cache))
        edifile::close(e.handle);
    // quit() ends the thread's event loop after a FileOpen that is still running has returned, and
    // wait() blocks until the thread is done. Past this point no worker code runs that could reach
    // the members.
    m_thread.quit();
    m_thread.wait();
    delete m_statusDialog;
    // An error dialog with a parent is left for that parent to delete.
    if (m_errorDialog && !m_errorDialog->parent())
        delete m_errorDialog;
}

void PlotHandler::setUndoStack(QUndoStack* stack)
{
    // The links to the former stack are cut first, so it no longer calls into this handler. A null
    // stack is allowed: no new links are made, and keptCurves then finds nothing.
    QObject::disconnect(m_cleanLink);
    QObject::disconnect(m_indexLink);
    m_undoStack = stack;
    if (stack) {
        m_cleanLink = connect(stack, &QUndoStack::cleanChanged, this, &PlotHandler::undoStackCleanStateChanged);
        // Once the stack has moved (and the step that moved it has returned), a plot step whose
        // curves are all gone is not left where Undo or Redo would offer it.
        m_indexLink =
            connect(stack, &QUndoStack::indexChanged, this, &PlotHandler::dropDeadSteps, Qt::QueuedConnection);
    }
}

void PlotHandler::dropDeadSteps()
{
    // A command that isn't a PlotCommand doesn't count as dead in this test, so steps of other
    // kinds on the same stack aren't dropped for want of curves.
    widgets::dropDeadStepsNextToIndex(m_undoStack, [](const QUndoCommand& command) {
        const auto* step = dynamic_cast<const PlotCommand*>(&command);
        return step && step->curvesGone();
    });
}

void PlotHandler::showPlotError(const QString& text)
{
    m_errorDialog->setWindowTitle(m_applicationName + " Plot Error");
    m_errorDialog->showMessage(text);
}

void PlotHandler::fileOpenFinished(int status, int handle, const QString& reason)
{
    // The answer is stored before the signal goes out, because that signal closes the dialog and
    // loadEdiFile reads these three members as soon as its loop has ended.
    m_openStatus = status;
    m_openHandle = handle;
    m_openReason = reason;
    emit fileOpenCallReturned();
}

// Relative names start from the data folder or, without one, from the current directory. A
// canonical path exists only for a file that is there; for a missing file the plain absolute path
// is returned, so messages can still name it.
QString PlotHandler::resolvePath(const QString& name) const
{
    const QDir base = m_dataFolder ? *m_dataFolder : QDir::current();
    const QFileInfo info(base.absoluteFilePath(name));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool PlotHandler::isFileChanged(const QString& name, const QFileInfo& cached) const
{
    // The name is resolved afresh, since the data folder may have changed since the file was
    // cached. The same name can then mean another file, which counts as changed just as a new time
    // stamp or a vanished file does.
    const QFileInfo now(resolvePath(name));
    if (!now.exists() || now.absoluteFilePath() != cached.absoluteFilePath())
        return true;
    auto it = m_cache.constFind(name);
    return it == m_cache.cend() || now.lastModified() != it->modified;
}

bool PlotHandler::loadEdiFile(const QString& name)
{
    // An unchanged cached file is answered at once without the worker, so callers can call this
    // before every use of a file. After a true result the cache holds an entry for the name.
    auto cached = m_cache.find(name);
    if (cached != m_cache.end()) {
        if (!isFileChanged(name, cached->info))
            return true;
        // The entry goes with its handle: a stale handle must not be closed twice or kept for ever
        // when the reopen below fails.
        edifile::close(cached->handle);
        m_cache.erase(cached);
    }
    const QString path = resolvePath(name);
    if (!QFileInfo::exists(path)) {
        showPlotError(folded(tr("Could not find file: ") + path));
        return false;
    }
    m_statusDialog->setWindowModality(Qt::WindowModal);
    // Status -1 stands until the worker answers, so a loop that ends without an answer is treated
    // as a failed open and not as a leftover success from the file before.
    m_openStatus = -1;
    m_openHandle = 0;
    m_openReason.clear();
    ++m_opens;
    emit openFile(path, 2);
    m_statusDialog->exec();  // the worker's answer arrives inside this loop and closes it
    if (m_openStatus == 0) {
        CacheEntry entry;
        entry.handle = m_openHandle;
        entry.info = QFileInfo(path);
        entry.modified = entry.info.lastModified();
        entry.variables = edifile::index(m_openHandle, this);
        // An entry is made only for a file that opened. checkCurveFiles uses its absence to
        // recognise a file the reader refused.
        m_cache.insert(name, entry);
        return true;
    }
    // The reader's own reason names the line and column of a damaged file.
    inform(m_applicationName + " EDI access", tr("Could not open file:\n\n") + path + "\n\nEDI description:\n" +
                                                  edifile::statusText(m_openStatus) +
                                                  (m_openReason.isEmpty() ? QString() : "\n" + m_openReason));
    return false;
}

// Loads the file if needed and hands out its variables with the file's modification time. On
// failure the list is empty and the time is the present one, so a caller has to judge by the list
// and not by the time.
EDIVariableList PlotHandler::fileVariables(const QString& name, QDateTime* time)
{
    if (loadEdiFile(name) && QFileInfo::exists(resolvePath(name))) {
        const CacheEntry& e = m_cache[name];
        if (time)
            *time = e.modified;
        return e.variables;
    }
    if (time)
        *time = QDateTime::currentDateTime();
    return {};
}

// Looks in the cache and opens nothing: a file that has not been loaded, or was released, has no
// handle here.
std::optional<int> PlotHandler::fileHandle(const QString& name) const
{
    const auto it = m_cache.constFind(name);
    if (it == m_cache.cend())
        return std::nullopt;
    return it->handle;
}

bool PlotHandler::releaseEdiFile(const QString& name)
{
    auto it = m_cache.find(name);
    if (it == m_cache.end())
        return true;
    // A close that returns -6 keeps the entry, and with it the handle, and tells the caller so
    // with false. After any other status the entry goes. A name that isn't cached counts as
    // released.
    if (edifile::close(it->handle) == -6)
        return false;
    m_cache.erase(it);
    return true;
}

void PlotHandler::releaseAllEdiFiles()
{
    // keys() returns a list of its own, so releaseEdiFile can erase entries while the loop runs.
    for (const QString& name : m_cache.keys())
        releaseEdiFile(name);
}

namespace {

// The selection of an axis whose values are after that covers the values the selection r covered on
// an axis whose values were before: none when after lacks one of its ends.
std::optional<ParameterRange> sameValues(const ParameterRange& r, const std::vector<double>& before,
                                         const std::vector<double>& after)
{
    if (before.empty() || after.empty())
        return std::nullopt;
    const int n = static_cast<int>(before.size());
    int first = 1, count = 1;
    PlotHandler::selectionToBox(r.begin, r.length, n, first, count);
    const auto position = [&](double value) {
        // The values are written with the file's precision: a float's sampling reads back within it.
        const double slack = 1e-6 * std::max(1.0, std::abs(value));
        // The slack is relative for large values and absolute below 1: a value of 15000 matches
        // within 0.015, a value of 0 within 0.000001. Without the lower bound, values near zero
        // would have to match almost exactly.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (std::abs(after[i] - value) <= slack)
                return static_cast<int>(i);
        return -1;
    };
    // For positions 2 to 4 on an axis 0, 5, 10, 15, 20, 25 the ends are the values 10 and 20. On a
    // new axis from 0 to 25 in steps of 2.5 these lie at 4 and 8, so the result is begin 4, length
    // 5: the same span with more points.
    const int begin = position(before[static_cast<std::size_t>(first - 1)]);
    if (begin < 0)
        return std::nullopt;
    // A length of 0 marks a single value and has to stay 0. With length 1 loadCurveData could take
    // this domain for the one the curve runs along.
    if (r.length == 0)
        return ParameterRange{begin, 0};
    const int end = position(before[static_cast<std::size_t>(first + count - 2)]);
    // This catches an end value that is missing (-1) as well as a new axis that runs the other
    // way.
    if (end < begin)
        return std::nullopt;
    const int size = static_cast<int>(after.size());
    // A selection of the whole axis (a pattern along all its angles) stays the whole axis where the
    // new axis still holds the values at its two ends: the curve keeps every value it showed and
    // shows what the file now holds between and beyond them, as a window opened now would (a cut
    // of one angle made a cut of many is not left showing its one point).
    if (first == 1 && count == n)
        return ParameterRange{0, r.length < 0 ? -1 : size};
    // A selection to the axis's end keeps going to the end where the new axis ends at the same value.
    if (r.length < 0 && first + count - 1 == n && end == size - 1)
        return ParameterRange{begin, -1};
    return ParameterRange{begin, end - begin + 1};
}

}  // namespace

// Gives the axis of each domain the curve has a selection for. It is all or nothing: one domain
// that can't be found or read gives an empty map, which reloadFile takes as values that are no
// longer there.
QMap<QString, PlotHandler::DomainAxis> PlotHandler::domainValues(const CacheEntry& entry,
                                                                 const PlotCurveParametric& curve)
{
    std::shared_ptr<EDIVariable> variable;
    for (const auto& v : entry.variables)
        if (v->variableClass == curve.variableClass()) {
            variable = v;
            break;
        }
    if (!variable)
        return {};
    QMap<QString, DomainAxis> values;
    for (auto it = curve.parameters().cbegin(); it != curve.parameters().cend(); ++it) {
        const auto domain = edifile::findDomainVariable(curve.variableClass(), it.key(), entry.variables);
        const int d = variable->domainIndexOfClass(it.key());
        if (!domain || d < 0 || d >= variable->domainSizes.size())
            return {};
        EDIData x;
        const int size = variable->domainSizes[d];
        // Positions in the file count from 1, so this reads the whole axis whatever the curve has
        // selected of it. sameValues needs the full axis to turn positions into values and back.
        if (edifile::read(entry.handle, *domain, {1}, {size}, x) < 0)
            return {};
        // A domain of other values than reals (the field components) is known by its size alone.
        values.insert(it.key(),
                      {size, x.reals.size() == static_cast<std::size_t>(size) ? x.reals : std::vector<double>()});
    }
    return values;
}

QList<QPair<PlotWidget*, PlotCurve*>> PlotHandler::keptCurves() const
{
    QList<QPair<PlotWidget*, PlotCurve*>> kept;
    if (!m_undoStack)
        return kept;
    // Undo commands can have child commands, as macros do, so the walk goes down the whole tree of
    // each command on the stack. Steps whose window is gone or no longer open are passed over.
    std::function<void(const QUndoCommand*)> walk = [&](const QUndoCommand* command) {
        if (const auto* step = dynamic_cast<const PlotCommand*>(command))
            if (PlotWidget* window = step->window(); window && isPlotWindowOpen(window))
                for (PlotCurve* c : step->keptCurves())
                    kept.append({window, c});
        for (int i = 0; i < command->childCount(); ++i)
            walk(command->child(i));
    };
    for (int i = 0; i < m_undoStack->count(); ++i)
        walk(m_undoStack->command(i));
    return kept;
}

QList<PlotCurve*> PlotHandler::curvesHeldOutOf(const PlotWidget* window) const
{
    QList<PlotCurve*> held;
    for (const auto& [w, c] : keptCurves())
        if (w == window)
            held.append(c);
    return held;
}

// Returns false when no curve of the file is shown or kept by an undo step. True means that the
// file concerned some curve, even when the new file could not be read.
bool PlotHandler::reloadFile(const QString& name)
{
    struct Shown {
        PlotWidget* window;
        PlotCurveParametric* curve;
        QMap<QString, DomainAxis> before;
        bool kept;  // held out of its window by an undo step, not shown
    };
    QList<Shown> shown;
    // This iterator is valid until releaseEdiFile erases the entry. The old axis values therefore
    // have to be collected first, while the old handle is still open.
    const auto cached = m_cache.constFind(name);
    // A curve can come up more than once in the walks below. Noting it twice would move its
    // selection twice, or delete it twice if its values are gone.
    QSet<PlotCurve*> noted;
    const auto note = [&](PlotWidget* window, PlotCurve* c, bool kept) {
        if (auto* curve = dynamic_cast<PlotCurveParametric*>(c);
            curve && curve->fileName() == name && !noted.contains(c)) {
            noted.insert(c);
            shown.append({window, curve,
                          cached == m_cache.cend() ? QMap<QString, DomainAxis>() : domainValues(*cached, *curve),
                          kept});
        }
    };
    if (m_viewer)
        for (QMdiSubWindow* sub : m_viewer->subWindowList())
            if (auto* window = qobject_cast<PlotWidget*>(sub->widget()))
                for (PlotCurve* c : window->curves())
                    note(window, c, false);
    // The curves an undo step holds out of their windows are read again too: an Undo or Redo that
    // brings one back shows what the file holds now, or nothing where it holds its values no more.
    for (const auto& [window, c] : keptCurves())
        note(window, c, true);
    // The old file's handle goes in any case: the next read is of the new file.
    releaseEdiFile(name);
    if (shown.isEmpty())
        return false;
    if (!loadEdiFile(name))
        return true;  // the reader has said why the new file cannot be read; the windows keep what they show
    // The entry is the new file's: from here on domainValues reads through the new handle, while
    // s.before still holds the old axes.
    const CacheEntry& now = m_cache[name];
    QList<PlotCurveParametric*> redrawn;
    QSet<PlotWidget*> windows;
    QStringList gone, keptGone;
    for (const Shown& s : shown) {
        // Windows that lose a curve are entered too, so they are redrawn without it at the end.
        windows.insert(s.window);
        const QMap<QString, DomainAxis> after = domainValues(now, *s.curve);
        ParameterMap moved;
        for (auto it = s.curve->parameters().cbegin(); it != s.curve->parameters().cend(); ++it) {
            std::optional<ParameterRange> range;
            if (s.before.contains(it.key()) && after.contains(it.key())) {
                const DomainAxis &was = s.before[it.key()], &is = after[it.key()];
                // An axis without real values keeps the selection where it keeps its size.
                if (was.values.empty() && is.values.empty())
                    range = was.size == is.size ? std::optional<ParameterRange>(*it) : std::nullopt;
                else
                    range = sameValues(*it, was.values, is.values);
            }
            // One lost domain is enough to give the curve up. The break leaves moved shorter than
            // the curve's parameters, which is what the comparison after the loop looks for: one
            // range found out of two means the curve goes.
            if (!range)
                break;
            moved.insert(it.key(), *range);
        }
        if (moved.size() != s.curve->parameters().size()) {
            (s.kept ? keptGone : gone) << failedCurveLine(s.curve->title().text(), name);
            // The selection and the undo steps that name the curve let go of it (CurveRef); the
            // window stays one of the file's run.
            s.window->noteFileTakenOut(name);
            s.window->clearSelection();
            s.curve->detach();
            delete s.curve;
            continue;
        }
        // The new selection has to be in place before loadCurveData reads the values, and the new
        // time lets the curve pass the time check when the project is opened again.
        s.curve->parameters() = moved;
        s.curve->setFileTime(now.modified);
        redrawn.append(s.curve);
    }
    // The surviving curves are read together after the sorting out, so the windows are redrawn
    // once with their final set of curves.
    loadCurveData(redrawn);
    for (PlotWidget* window : windows) {
        window->replot();
        window->updateAxes();
    }
    // The steps that held only curves now gone are not offered by Undo and Redo.
    dropDeadSteps();
    QStringList told;
    if (!gone.isEmpty())
        told << tr("The file %1 was calculated again and no longer holds the values of these curves, which were "
                   "taken out of their windows:\n\n")
                        .arg(name) +
                    gone.join("\n");
    if (!keptGone.isEmpty())
        told << tr("The file %1 was calculated again and no longer holds the values of these curves, taken out of "
                   "their windows before, which Undo and Redo can no longer bring back:\n\n")
                        .arg(name) +
                    keptGone.join("\n");
    if (!told.isEmpty())
        inform(m_applicationName + " Analysis", told.join("\n\n"));
    // The windows are saved with the new file's time.
    if (m_viewer)
        emit m_viewer->savedWindowsChanged();
    return true;
}

PlotWidget* PlotHandler::loadPlot(const QDomElement& element)
{
    const QString type = element.attribute("type", "Undefined");
    if (type == "Spectrogram") {
        auto* window = new SpectrogramWidget(this);
        // A spectrogram window joins the viewer before its XML is read, because isPlotWindowOpen
        // looks for it there afterwards: a window closed during the reading is reported as null. A
        // curve window is read first and added after that.
        if (m_viewer)
            m_viewer->addPlotWindow(window, PlotViewer::PlotWindow);
        window->fromXml(element);
        // A window read back stays when its data cannot be read (it keeps its saved items).
        return isPlotWindowOpen(window) || !m_viewer ? window : nullptr;
    }
    if (!curvePlotTypes().contains(type)) {
        inform(m_applicationName + " - Load plots.",
               "Found unknown plot type:\n\n\"" + type +
                   "\"\n\nThis may be due to version differences. Do not save this\n"
                   "project with this version of the application if you want\nto keep this data.");
        return nullptr;
    }
    auto* window = new PlotWidget(this);
    window->fromXml(element);
    if (m_viewer)
        m_viewer->addPlotWindow(window, PlotViewer::PlotWindow);
    return window;
}

PlotWidget* PlotHandler::plotCurves(const PlotSetup* setup, const QList<QDomElement>& curves, PlotWidget* window,
                                    bool recolour)
{
    return placeCurves(setup, curves, window, recolour, nullptr);
}

// Gives the indices, counted in the list handed in, of the curves that could not be shown. The
// curves keep their saved colours. Without a window nothing is done and the list is empty.
QList<int> PlotHandler::restoreCurves(const QList<QDomElement>& curves, PlotWidget* window)
{
    QList<int> unread;
    if (window)
        placeCurves(nullptr, curves, window, false, &unread);
    return unread;
}

// Shared by plotCurves and restoreCurves. A null window asks for a new one; a non-null unread
// marks a window read back from a project, and then refused curves are listed by index and
// reported as kept.
PlotWidget* PlotHandler::placeCurves(const PlotSetup* setup, const QList<QDomElement>& curves, PlotWidget* window,
                                     bool recolour, QList<int>* unread)
{
    const bool created = window == nullptr;
    CurveFailures failures;
    // The files are checked before a window is created, so a request of which nothing can be shown
    // leaves the viewer untouched.
    const QList<PlotCurveParametric*> passed = checkCurveFiles(curves, failures, unread);
    if (created && passed.isEmpty()) {
        // Nothing to show: no empty window is left behind, and the project's windows stay as they were.
        if (!failures.lines.isEmpty())
            reportFailedCurves(setup ? setup->title : QString(), failures);
        return nullptr;
    }
    if (created) {
        window = new PlotWidget(this);
        if (setup)
            window->configure(*setup);
        if (m_viewer)
            m_viewer->addPlotWindow(window, PlotViewer::PlotWindow);
    }
    PlotWidget* result = attachCurves(passed, failures, window, recolour);
    // The axes are fitted for a new window only. A window that was there before keeps the ranges
    // the user or the project gave it.
    if (created && result) {
        window->updateAxes();
        window->fitAxis(QwtPlot::xBottom, 0, 0);
        window->fitAxis(QwtPlot::yLeft, 0.05, 0);
        window->fitAxis(QwtPlot::yRight, 0.05, 0);
        for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::xTop, QwtPlot::yRight})
            window->checkFixedStep(axis);
        if (PlotWidget::acceptsCurveType(window->plotType(), "ReturnLoss")) {
            const QSettings settings("KAVRO", "ZORAL");
            // The zero minimum comes before the inversion because it reads the upper bound. On an
            // axis from 0 to 40 the inverted division has 0 as its upper bound, and the order the
            // other way round would set a scale from 0 to 0.
            if (settings.value("useZeroAsMinimumOnReturnLossAxis", false).toBool()) {
                window->setAxisScale(QwtPlot::yLeft, 0, window->axisScaleDiv(QwtPlot::yLeft).upperBound());
                window->replot();  // also makes the new division current
            }
            if (settings.value("invertReturnLossAxis", true).toBool()) {
                // The attribute on the engine governs scales computed later, while the division
                // already in place has to be turned round by hand.
                window->axisScaleEngine(QwtPlot::yLeft)->setAttribute(QwtScaleEngine::Inverted, true);
                QwtScaleDiv div = window->axisScaleDiv(QwtPlot::yLeft);
                div.invert();
                window->setAxisScaleDiv(QwtPlot::yLeft, div);
                window->replot();
            }
        }
    }
    if (result) {
        const QString type = window->plotType();
        const bool field = PlotWidget::acceptsCurveType(type, "Field:RadiationPattern") ||
                           PlotWidget::acceptsCurveType(type, "FieldComponents:E");
        // For field plots this fit replaces the general one made above for the two vertical axes.
        if (field && created) {
            window->fitAxis(QwtPlot::yLeft, 0.05, 76);
            window->fitAxis(QwtPlot::yRight, 0.05, 0);
        }
        if (field || PlotWidget::acceptsCurveType(type, "ModeSpectrum")) {
            window->makeLegendCheckable();
            window->action_curves_ShowAll();
        }
        // Every entry readable whole as the window opens: "0.0 ° @ 15 GHz" alone tells no
        // co-polar from a cross-polar curve.
        if (created)
            window->showLegendWhole();
    }
    return result;
}

// Sorts the saved curves into those that can be loaded and those refused. The caller takes over
// the curves returned; the refused ones are deleted here and live on as text lines in failures
// and, if asked for, as indices in unread.
QList<PlotCurveParametric*> PlotHandler::checkCurveFiles(const QList<QDomElement>& elements, CurveFailures& failures,
                                                         QList<int>* unread)
{
    QList<PlotCurveParametric*> passed;
    QSet<QString> unreadable;  // files there that the reader refused, each told once by loadEdiFile
    failures.kept = unread != nullptr;
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement& e = elements[i];
        auto* curve = new PlotCurveParametric;
        curve->fromXml(e, nullptr);
        // The cache is keyed by name, so bringing names to the form relative to the data folder
        // lets curves of one file share one entry and one open handle.
        if (m_dataFolder)
            curve->setFileName(m_dataFolder->relativeFilePath(curve->fileName()));
        const QString name = curve->fileName();
        const QString line = failedCurveLine(curve->title().text(), curve->fileName());
        // A window read back from the project keeps what it could not show, and says which and why.
        const auto refuseUnreadable = [&] {
            if (unread) {
                unread->append(i);
                failures.lines.append(line);
                failures.unreadable = true;
            }
            delete curve;
        };
        // A file that was refused once is not opened again for its other curves, or the user would
        // get the reader's message once per curve.
        if (unreadable.contains(name)) {
            refuseUnreadable();
            continue;
        }
        QDateTime fileTime;
        EDIVariableList variables;
        if (!name.isEmpty()) {
            // Whether the file exists is noted before the load. A file that is there and still has
            // no cache entry afterwards was refused by the reader; one that isn't there is dealt
            // with below as missing.
            const bool there = QFileInfo::exists(resolvePath(name));
            variables = fileVariables(name, &fileTime);
            if (there && !m_cache.contains(name)) {
                unreadable.insert(name);
                refuseUnreadable();
                continue;
            }
        }
        const bool gone = variables.isEmpty();
        // The saved time has whole seconds: compare the file's time at that resolution too.
        fileTime.setTime(QTime(fileTime.time().hour(), fileTime.time().minute(), fileTime.time().second()));
        // Up to ten seconds either way count as the same file. With a saved time of 12:00:00, a
        // file of 12:00:10.7 is cut to 12:00:10 and passes, while one of 12:00:11 is refused as
        // changed.
        if (!gone && qAbs(curve->fileTime().secsTo(fileTime)) <= 10) {
            passed.append(curve);
            continue;
        }
        failures.lines.append(line);
        (gone ? failures.missing : failures.changed) = true;
        if (unread)
            unread->append(i);
        delete curve;
    }
    return passed;
}

void PlotHandler::reportCurvesOfOtherTypes(const QString& plotTitle, const QString& plotType,
                                           const QList<QDomElement>& curves)
{
    // Besides sparing an empty message, this protects the call of first() below, which needs at
    // least one element. The message names the type of that first curve.
    if (curves.isEmpty())
        return;
    QString text = tr("On analysis plot") + ": " + plotTitle + "\n\n" +
                   tr("Failed to load data for the following curves") + ": \n\n";
    for (const QDomElement& e : curves) {
        PlotCurveParametric curve;
        curve.fromXml(e, nullptr);
        text += failedCurveLine(curve.title().text(), curve.fileName()) + "\n";
    }
    text +=
        "\n" + tr("Due to") + ": " +
        tr("A plot of type \"%1\" cannot show curves of type \"%2\".").arg(plotType, curves.first().attribute("type"));
    inform(m_applicationName + " Analysis", text);
}

void PlotHandler::reportFailedCurves(const QString& plotTitle, const CurveFailures& failures)
{
    QString text = tr("On analysis plot") + ": " + plotTitle + "\n\n" +
                   tr("Failed to load data for the following curves") + ": \n\n";
    for (const QString& line : failures.lines)
        text += line + "\n";
    QStringList reasons;
    if (failures.missing)
        reasons << tr("Missing (or renamed) data file(s).");
    if (failures.unreadable)
        reasons << tr("Data file(s) that could not be read.");
    // Time stamps are mentioned beside other reasons only when the curves are kept. Otherwise a
    // missing file together with a changed one is reported as missing alone.
    if (failures.changed && (failures.kept || reasons.isEmpty()))
        reasons << tr("Differences in data file time stamps.");
    text += "\n" + tr("Due to") + ": " + reasons.join(" ");
    if (failures.kept)
        text += "\n\n" + tr("The window keeps these curves as they were saved: the project is saved with them, and "
                            "they are shown when it is opened again with their data readable.");
    inform(m_applicationName + " Analysis", text);
}

// Adds curves to a window that is already there, so the pointer must not be null. The axes aren't
// fitted anew, unlike for a window that placeCurves creates.
PlotWidget* PlotHandler::addCurves(const QList<QDomElement>& elements, PlotWidget* window, bool recolour)
{
    CurveFailures failures;
    const QList<PlotCurveParametric*> passed = checkCurveFiles(elements, failures);
    return attachCurves(passed, failures, window, recolour);
}

PlotWidget* PlotHandler::attachCurves(const QList<PlotCurveParametric*>& passed, const CurveFailures& failures,
                                      PlotWidget* window, bool recolour)
{
    if (!passed.isEmpty()) {
        // The values come before the symbols, because adjustSymbolToPointCount looks at the number
        // of points a curve has.
        loadCurveData(passed);
        // Curves added to a window that has some take colours its curves do not have, so that the
        // legend tells every curve apart.
        QSet<QRgb> taken;
        for (const PlotCurve* c : window->curves())
            taken.insert(c->pen().color().rgba());
        // The sequence starts from black again for each call, and colours in use are skipped: in a
        // window with a black and a red curve the first added curve becomes green.
        restartCurveColors();
        for (PlotCurveParametric* c : passed) {
            c->attach(window);
            if (recolour) {
                QColor color = nextCurveColor();
                // The number of tries is bounded by the number of colours taken, so the loop ends
                // even if the generated colours keep hitting ones in use. In that case a colour
                // may repeat.
                for (int tries = 0; taken.contains(color.rgba()) && tries <= taken.size(); ++tries)
                    color = nextCurveColor();
                taken.insert(color.rgba());
                c->setCurveColor(color);
            }
            adjustSymbolToPointCount(*c);
        }
        window->replot();
        window->updateAxes();
    }
    if (!failures.lines.isEmpty())
        reportFailedCurves(window->title().text(), failures);
    return window;
}

// Turns a selection that counts from 0 into the file's positions from 1, cut to an axis of n
// values. With n = 10, begin 7 and length 5 give first 8 and count 3; begin 2 with length -1 gives
// first 3 and count 8, the rest of the axis. Length 0 is a single value. A begin that is negative
// or the largest int starts at 1, which also keeps begin + 1 from overflowing.
void PlotHandler::selectionToBox(int begin, int length, int n, int& first, int& count)
{
    first = begin >= 0 && begin < std::numeric_limits<int>::max() ? std::min(begin + 1, n) : 1;
    const int rest = n - first + 1;
    count = length == 0 ? 1 : length > 0 ? std::min(length, rest) : rest;
}

// Fills each curve with two reads: the x values from the domain it runs along, then the y values
// as a box over the variable's domains. A failure is told and the loop goes on with the next
// curve, so one bad curve doesn't hold up the others.
void PlotHandler::loadCurveData(const QList<PlotCurveParametric*>& curves)
{
    for (PlotCurveParametric* curve : curves) {
        if (!loadEdiFile(curve->fileName()))
            continue;
        // This refers to the entry inside the cache, so the file must not be released between here
        // and the last read of this curve.
        const CacheEntry& entry = m_cache[curve->fileName()];
        std::shared_ptr<EDIVariable> variable;
        for (const auto& v : entry.variables)
            if (v->variableClass == curve->variableClass()) {
                variable = v;
                break;
            }
        if (!variable) {
            showPlotError(
                folded("Could not find class: '" + curve->variableClass() + "'\nIn file: " + curve->fileName()));
            continue;
        }
        const auto& params = curve->parameters();
        QString error;
        QString reference;
        // The first domain whose selection isn't a single value supplies the x values. With one
        // frequency (length 0) and all angles (length -1), the curve runs along the angles.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it->length != 0) {
                reference = it.key();
                break;
            }
        EDIData x;
        int status = 0;
        if (reference.isEmpty()) {
            error =
                "Error: Could not determine reference variable.\n\nA data retrieval parameter was incorrect.\n"
                "The data could not be loaded for processing.";
        } else {
            const auto domain = edifile::findDomainVariable(curve->variableClass(), reference, entry.variables);
            const int d = variable->domainIndexOfClass(reference);
            if (!domain || d < 0 || domain->domainSizes.isEmpty()) {
                error = "Error: The file holds no values of the variable domain \"" + reference +
                        "\".\n\nThe data could not be loaded for processing.";
            } else {
                int first = 1, count = 1;
                selectionToBox(params[reference].begin, params[reference].length, variable->domainSizes[d], first,
                               count);
                status = edifile::read(entry.handle, *domain, {first}, {count}, x);
            }
        }
        QVector<int> firsts, counts;
        // Only the first error found is kept, so the message names the earliest cause and not one
        // that follows from it.
        if (error.isEmpty())
            error = domainBox(*variable, params, firsts, counts);
        if (!reference.isEmpty())
            curve->setTitleText(curve->title().text().isEmpty() ? QString("Title not defined") : curve->title().text());
        if (!error.isEmpty()) {
            inform(m_applicationName, error);
            continue;
        }
        EDIData y;
        // A failed read of the x values keeps its status, and the y values aren't read. One
        // message below then covers both reads.
        if (status >= 0)
            status = edifile::read(entry.handle, *variable, firsts, counts, y);
        if (status < 0) {
            // The curve stays without values; the user learns why.
            inform(m_applicationName + " EDI access", tr("Could not read the values of class '") +
                                                          curve->variableClass() + "'\nIn file: " + curve->fileName() +
                                                          "\n\nEDI description:\n" + edifile::statusText(status));
            continue;
        }
        // Each x needs one y. If two domains were selected as ranges of 5 and 10 values, the box
        // would give 50 values for an axis of 5 or 10, and the curve is refused here.
        if (y.size() != x.reals.size()) {
            // A curve left without values would leave its window empty without a word.
            inform(m_applicationName + " Plot Error",
                   tr("Could not load the values of curve \"%1\"\nIn file: %2\n\nThe file gives %3 values of "
                      "class '%4' for %5 values of the domain \"%6\".")
                       .arg(curve->title().text(), curve->fileName())
                       .arg(y.size())
                       .arg(curve->variableClass())
                       .arg(x.reals.size())
                       .arg(reference));
            continue;
        }
        if (y.elementType == edifile::kComplex || y.elementType == edifile::kDcomplex)
            curve->setCurveData(x.reals, y.complexes);
        else
            curve->setCurveData(x.reals, y.reals);
    }
}

SpectrogramWidget* PlotHandler::plotSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window)
{
    return placeSpectrograms(elements, window, false);
}

bool PlotHandler::restoreSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window)
{
    // False means there was no window or a file could not be loaded. In the second case the window
    // is still open and the report has been shown.
    return window && placeSpectrograms(elements, window, true);
}

SpectrogramWidget* PlotHandler::placeSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window,
                                                  bool keep)
{
    const bool created = window == nullptr;
    if (created) {
        window = new SpectrogramWidget(this);
        if (m_viewer)
            m_viewer->addPlotWindow(window, PlotViewer::PlotWindow);
    }
    QList<PlotSpectrogram*> items;
    for (const QDomElement& e : elements) {
        auto* item = new PlotSpectrogram;
        item->fromXml(e);
        items.append(item);
    }
    // True means that at least one file could not be loaded. The whole set is then given up,
    // including items whose data did load; none is attached yet, so all are deleted here.
    if (loadSpectrogramData(items)) {
        if (keep) {
            // A window read back from the project stays, keeping what it was saved with.
            CurveFailures failures;
            failures.kept = true;
            for (PlotSpectrogram* item : items) {
                // Items whose file is in the cache were not the cause and are left out of the
                // report.
                if (m_cache.contains(item->fileName()))
                    continue;
                // A window's item is saved without its title: it is the window's.
                const QString title = item->title().text().isEmpty() ? window->title().text() : item->title().text();
                failures.lines.append(failedCurveLine(title, item->fileName()));
                (QFileInfo::exists(resolvePath(item->fileName())) ? failures.unreadable : failures.missing) = true;
            }
            qDeleteAll(items);
            reportFailedCurves(window->title().text(), failures);
            return nullptr;
        }
        qDeleteAll(items);
        // Inside the viewer the window sits in a frame, and closing that takes both away. This
        // applies to a window handed in by the caller as well as to a new one.
        if (QWidget* frame = window->parentWidget(); frame && isPlotWindowOpen(window))
            frame->close();
        else
            window->close();
        return nullptr;
    }
    for (PlotSpectrogram* item : items) {
        item->attach(window);
        item->setColorMap(window->colorMap());
        item->setDisplayMode(QwtPlotSpectrogram::ImageMode, true);
        if (created)
            window->setAxesFromItem(*item);
    }
    // A new window takes its colour range from the data of its spectrogram. In an existing window
    // the range in force on the right axis is put back after the new items are attached.
    if (created) {
        window->fitAxis(QwtPlot::xBottom, 0, 0);
        window->fitAxis(QwtPlot::yLeft, 0, 0);
        if (PlotSpectrogram* first = window->spectrogram())
            window->setColorRange(first->raster().valueRange);
    } else if (window->spectrogram()) {
        // The replot comes before the division is read, so the bounds are those of the scale now
        // in force.
        window->replot();
        const QwtScaleDiv& div = window->axisScaleDiv(QwtPlot::yRight);
        window->setColorRange(QwtInterval(div.lowerBound(), div.upperBound()));
    }
    return window;
}

// Returns true only if a file could not be loaded. A missing class, a missing domain or a failed
// read of the values is told to the user and leaves the item in the list without values, and the
// result stays false.
bool PlotHandler::loadSpectrogramData(const QList<PlotSpectrogram*>& items)
{
    bool failed = false;
    for (PlotSpectrogram* item : items) {
        if (!loadEdiFile(item->fileName())) {
            failed = true;
            continue;
        }
        const CacheEntry& entry = m_cache[item->fileName()];
        std::shared_ptr<EDIVariable> variable;
        for (const auto& v : entry.variables)
            if (v->variableClass == item->className()) {
                variable = v;
                break;
            }
        if (!variable) {
            // Skipped as a curve of an unknown class is, and told in the same words.
            showPlotError(folded("Could not find class: '" + item->className() + "'\nIn file: " + item->fileName()));
            continue;
        }
        item->setDomainClasses(variable->domainClasses);
        const auto params = item->parameters();
        QString error;
        const QPair<QString, QString> axes = item->axes();
        // Pass 0 reads the x axis and pass 1 the y axis, each cut to the item's own selection. An
        // error in the first pass keeps the second from running and overwriting it.
        for (int k = 0; k < 2 && error.isEmpty(); ++k) {
            const QString domainClass = k == 0 ? axes.first : axes.second;
            const auto domain = edifile::findDomainVariable(item->className(), domainClass, entry.variables);
            const int d = variable->domainIndexOfClass(domainClass);
            if (!domain || d < 0) {
                error = "Error: The file holds no values of the variable domain \"" + domainClass +
                        "\".\n\nThe data could not be loaded for processing.";
                break;
            }
            const ParameterRange selection = params.value(domainClass);
            int first = 1, count = 1;
            selectionToBox(selection.begin, selection.length, variable->domainSizes[d], first, count);
            EDIData values;
            edifile::read(entry.handle, *domain, {first}, {count}, values);
            if (k == 0)
                item->setXData(values);
            else
                item->setYData(values);
        }
        QVector<int> firsts, counts;
        if (error.isEmpty())
            error = domainBox(*variable, params, firsts, counts);
        if (!error.isEmpty()) {
            inform(m_applicationName + " Analysis", error);
            continue;
        }
        EDIData z;
        const int status = edifile::read(entry.handle, *variable, firsts, counts, z);
        if (status < 0) {
            // The item stays without values; the user learns why.
            inform(m_applicationName + " EDI access", tr("Could not read the values of class '") + item->className() +
                                                          "'\nIn file: " + item->fileName() + "\n\nEDI description:\n" +
                                                          edifile::statusText(status));
            continue;
        }
        // The counts go along with the values because they say how many positions were read in
        // each domain.
        item->setZData(z, counts);
    }
    return failed;
}

// Compares addresses and doesn't look into the window, so it can be asked about a pointer whose
// window may be gone. Without a viewer no window counts as open.
bool PlotHandler::isPlotWindowOpen(const PlotWidget* window) const
{
    if (!m_viewer)
        return false;
    for (QMdiSubWindow* s : m_viewer->subWindowList())
        if (s->widget() == window)
            return true;
    return false;
}

namespace {
// The counter and the generator's state belong to the program and not to one handler, so all plot
// windows draw on the same colour sequence until it is restarted.
int& colorCounter()
{
    static int counter = 0;
    return counter;
}

// A 15-bit generator of our own: the colour formula expects values up to 32767 on every platform.
unsigned& randomState()
{
    static unsigned state = 1;
    return state;
}

int random15()
{
    // Unsigned arithmetic wraps in a defined way, so the sequence is the same wherever unsigned
    // has 32 bits. From state 1 the new state is 2745024, whose upper half gives 41.
    randomState() = randomState() * 214013u + 2531011u;
    return static_cast<int>((randomState() >> 16) & 0x7FFF);
}
}  // namespace

void PlotHandler::restartCurveColors()
{
    // Both states are reset together. After a restart the named colours and the generated ones
    // that follow come in the same order as before.
    randomState() = 1;
    colorCounter() = 0;
}

QColor PlotHandler::randomCurveColor()
{
    random15();
    // The three numbers are drawn into variables because the order in which function arguments are
    // evaluated isn't fixed. Drawn inside the QColor call, the same numbers could land in
    // different channels on another compiler.
    const int a = int(random15() / 32767.0 * 48), b = int(random15() / 32767.0 * 48),
              c = int(random15() / 32767.0 * 48);
    // Each channel falls as its number grows from 0 to 48: red and blue from 239 to 80, green from
    // 223 to 64. Generated colours are thus neither white nor black.
    return QColor(int((48 - a) / 48.0 * 207 + a + 32), int((48 - b) / 48.0 * 207 + b + 16),
                  int((48 - c) / 48.0 * 207 + c + 32));
}

QColor PlotHandler::nextCurveColor()
{
    static const Qt::GlobalColor named[] = {Qt::black,    Qt::red,         Qt::green,    Qt::blue,       Qt::magenta,
                                            Qt::cyan,     Qt::yellow,      Qt::gray,     Qt::darkRed,    Qt::darkGreen,
                                            Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan, Qt::darkYellow, Qt::darkGray};
    // Calls 0 to 14 after a restart give the named colours, starting with black and leaving out
    // white; from the sixteenth call on the colours are generated.
    const int i = colorCounter()++;
    return i < 15 ? QColor(named[i]) : randomCurveColor();
}

// Makes curves with few points visible. More than 15 points leave the symbol alone, 2 to 15 get
// ellipses, and a curve with one point, which has no line to draw, gets a larger cross. A curve
// without points is treated like one with a single point.
void PlotHandler::adjustSymbolToPointCount(PlotCurve& curve)
{
    const std::size_t n = curve.dataSize();
    if (n > 15)
        return;
    const QwtSymbol* old = curve.symbol();
    // Pen, brush and size are copied out first, because setSymbol hands the new symbol to the
    // curve and deletes the old one.
    const QPen pen = old ? old->pen() : QPen(Qt::black);
    const QBrush brush = old ? old->brush() : QBrush(Qt::gray);
    const QSize size = n >= 2 ? (old ? old->size() : QSize(5, 5)) : QSize(10, 10);
    curve.setSymbol(new QwtSymbol(n >= 2 ? QwtSymbol::Ellipse : QwtSymbol::XCross, brush, pen, size));
}

}  // namespace zoral::plot
