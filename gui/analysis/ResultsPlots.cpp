// ResultsPlots.cpp — the results tree's plot roads: the selected results of a run drawn as curve
// windows through the plot handler, the plot data selection dialogs behind "Specify ...", the
// aperture modal spectra, horn drawings and the summaries of runs.
#include "ResultsPlots.h"

#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "EDIDualRange.h"
#include "EDIQuadSelector.h"
#include "OptimisationSummary.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "ResultRecords.h"
#include "ResultSelection.h"
#include "SummaryPlot.h"
#include "UserMessage.h"

#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMdiSubWindow>
#include <QSettings>

#include <algorithm>

using namespace zoral::plot;

namespace zoral::analysis {

ResultsPlots::ResultsPlots(AnalysisManager* tree) : m_tree(tree) {}

// The handler's drop callback holds this object's pointer, so it is taken out before the object
// goes. A handler destroyed earlier has already turned the QPointer to null, and nothing is called
// on it.
ResultsPlots::~ResultsPlots()
{
    if (m_dropTarget)
        m_dropTarget->setDropHandler(nullptr);
}

// Resolves the path inside the run's folder, then expresses the result relative to the project
// data folder, the form in which the plot roads name files. With a run folder "R1" directly under
// the data folder, "S/cut.edi" becomes "R1/S/cut.edi".
QString ResultsPlots::dataFile(const QString& run, const QString& path) const
{
    const ProjectSetup* setup = m_tree->setup();
    return setup->projectDirectory().relativeFilePath(setup->projectSubDir(run).filePath(path));
}

// Replaces everything that was made over the previous handler, so it can be called again at any
// time. A null handler leaves both dialog pointers null, which specifyPlot, returnLossFromFile and
// patternFromFile test before they do anything.
void ResultsPlots::setPlotHandler(PlotHandler* handler)
{
    m_selection = std::make_unique<ResultSelection>(handler);
    // The spectrogram selector reads through the handler it was made with.
    delete m_spectrogramSelector;
    // A null pointer is what makes makeSpectrogramSelector build a new selector, over the current
    // handler, the next time a spectrogram is asked for.
    m_spectrogramSelector = nullptr;
    delete m_fieldCutSelector;
    delete m_generalSelector;
    m_fieldCutSelector = m_generalSelector = nullptr;
    // The previous handler must lose its callback before the pointer to it is overwritten, or its
    // windows' drops would still arrive here. When the same handler is passed again, the callback
    // is cleared and then set anew below.
    if (m_dropTarget)
        m_dropTarget->setDropHandler(nullptr);
    m_dropTarget = handler;
    if (!handler)
        return;
    // The handler passes the window first and dropDocument takes it last, hence the swapped
    // arguments. The captured pointer is the reason for the clearing in the destructor.
    handler->setDropHandler([this](PlotWidget* window, const QByteArray& document) { dropDocument(document, window); });
    m_fieldCutSelector = new EDIQuadSelector(handler, fieldCutPlotSetup(), m_tree);
    m_fieldCutSelector->setSpecialButton(QObject::tr("Recalculate Cuts"),
                                         QIcon(":/icons/Resources/analysis-redo-calculation.png"), true);
    // With the tree as context object, Qt drops the connection as soon as either the tree or the
    // dialog is destroyed.
    QObject::connect(m_fieldCutSelector, &EDIQuadSelector::specialButtonPressed, m_tree,
                     [this](bool reopen) { recalculateAndAnalysePlots(reopen); });
    m_generalSelector = new EDIQuadSelector(handler, ohmicLossPlotSetup(), m_tree);
}

// Each selected row goes through plotFile by itself, with its own curves, axes and title; curves
// of different rows are not collected into one plot call here. Rows of several files under one
// title are the business of plotFrequencyFiles.
void ResultsPlots::plotSelected(const PlotSetupList& setup, const QList<QMap<QString, int>>& presets, bool amplitude,
                                bool phase, PlotWidget* window)
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        plotFile(setup, presets, amplitude, phase, window, run, row.sub, dataFile(run, row.inheritedPath));
    }
}

// Gathers the curves of all presets into one record and plots them with a single call, so that the
// presets share axes and title. Without a handler, or with a file that does not fit the setup, it
// returns without plotting.
void ResultsPlots::plotFile(const PlotSetupList& setup, const QList<QMap<QString, int>>& presets, bool amplitude,
                            bool phase, PlotWidget* window, const QString& run, const QString& sub, const QString& file)
{
    PlotHandler* handler = m_tree->m_plotHandler;
    if (!handler)
        return;
    const QStringList names{run, sub};
    // The setup has to be in place before setFile, whose answer tells whether the file fits that
    // setup.
    m_selection->setParameters(setup);
    if (!m_selection->setFile(file, names))
        return;  // not the classes this plot expects
    QPair<QString, QString> typeTitle{"NotSpecified", ""};
    QMap<int, AxisSetup> axes;
    CurveRecords curves;
    for (const QMap<QString, int>& preset : presets)
        for (const auto& curve : m_selection->configure(preset, names, amplitude, phase, axes, typeTitle))
            curves.add(*curve);
    // Run "R1" with sub-analysis "S" gives "R1 - S - "; without a sub-analysis it is just "R1 - ".
    // The test below keeps a title that already contains this text from getting it twice.
    const QString prefix = run + " - " + (sub.isEmpty() ? QString() : sub + " - ");
    if (!typeTitle.second.contains(prefix))
        typeTitle.second.prepend(prefix);
    curves.plot(*handler, PlotSetup{typeTitle.first, typeTitle.second, axes}, window, true);
}

// Lists every choice of one index per count, with the last index running fastest: {2, 3} gives
// {0,0}, {0,1}, {0,2}, {1,0}, {1,1}, {1,2}. Each recursion drops the first count, until a single
// one is left.
QList<QList<int>> ResultsPlots::indexCombinations(const QList<int>& counts)
{
    QList<QList<int>> result;
    // No counts give no combinations, rather than one empty combination. plotFrequencyFiles relies
    // on this to tell that only the frequency is to be selected.
    if (counts.isEmpty())
        return result;
    if (counts.size() == 1) {
        for (int i = 0; i < counts.first(); ++i)
            result.append(QList<int>{i});
        return result;
    }
    const QList<QList<int>> rest = indexCombinations(counts.mid(1));
    // A zero anywhere among the counts empties the whole result: for {2, 0} the rest is empty, so
    // the inner loop never appends.
    for (int j = 0; j < counts.first(); ++j)
        for (const QList<int>& tail : rest)
            result.append(QList<int>{j} + tail);
    return result;
}

// Groups the selected rows by file, so that each file is opened once for all its frequencies. The
// names and the modification time come from the first row met for a file; later rows add only
// their index. The map is walked in key order, not in selection order, while the indices inside an
// entry keep the selection order.
QMap<QString, FrequencySelection> ResultsPlots::selectedFrequencyFiles() const
{
    QMap<QString, FrequencySelection> files;
    for (const QModelIndex& i : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(i);
        const QString key = row.run + "/" + row.inheritedPath;
        auto it = files.find(key);
        if (it == files.end()) {
            FrequencySelection s;
            s.names = QStringList{row.run, row.sub};
            // Without a handler the path cannot be resolved, and the time stays an invalid
            // QDateTime.
            if (m_tree->m_plotHandler)
                s.modified = QFileInfo(m_tree->m_plotHandler->resolvePath(key)).lastModified();
            s.indices << row.i;
            files.insert(key, s);
        } else {
            it->indices << row.i;
        }
    }
    return files;
}

void ResultsPlots::plotSelectedCombinations(const PlotSetupList& setup, QStringList presetNames, bool amplitude,
                                            bool phase, PlotWidget* window)
{
    plotFrequencyFiles(setup, std::move(presetNames), amplitude, phase, window, selectedFrequencyFiles());
}

// Collects the curves of all files, frequencies and combinations into one plot call. Two selected
// frequencies with preset groups of 2 and 3 items make 2 x 6 = 12 configure calls for a file.
void ResultsPlots::plotFrequencyFiles(const PlotSetupList& setup, QStringList presetNames, bool amplitude, bool phase,
                                      PlotWidget* window, const QMap<QString, FrequencySelection>& files)
{
    PlotHandler* handler = m_tree->m_plotHandler;
    if (!handler)
        return;
    m_selection->setParameters(setup);
    if (files.isEmpty())
        return;
    // The title names only the first file of the map, even when curves of several files are drawn
    // together. Empty names are left out, so no stray separator appears.
    QString prefix;
    for (const QString& name : files.first().names)
        if (!name.isEmpty())
            prefix += name + " - ";
    CurveRecords curves;
    QMap<int, AxisSetup> axes;
    QPair<QString, QString> typeTitle{"NotSpecified", ""};
    for (auto it = files.begin(); it != files.end(); ++it) {
        const bool ok = m_selection->setFile(it.key(), it->names);
        // Names found here are kept for the files that follow, so that all of them are combined
        // over the same groups.
        if (presetNames.isEmpty()) {
            // The file's list groups except the frequency; the range and the result are the last two.
            presetNames = m_selection->parameterNames();
            presetNames.removeAll("Frequency");
            // Four names left after removing the frequency keep their first two. The lower bound
            // of 0 matters for a single name: a length of -1 would make mid() return the whole
            // list instead of nothing.
            presetNames = presetNames.mid(0, std::max<int>(0, presetNames.size() - 2));
        }
        if (!ok)
            continue;
        QList<int> counts;
        for (const QString& name : presetNames)
            counts << m_selection->itemCount(name);
        const QList<QList<int>> combinations = indexCombinations(counts);
        // One map serves all passes over a file. This is sound because each pass overwrites the
        // same keys: the frequency, and one entry for every preset name.
        QMap<QString, int> selection{{"Frequency", 0}};
        for (int frequency : it->indices) {
            selection["Frequency"] = frequency;
            QList<std::shared_ptr<PlotCurveParametric>> made;
            // Reached when there are no preset groups or when one of them has no items; the
            // frequency is then the only thing selected.
            if (combinations.isEmpty()) {
                made = m_selection->configure(selection, it->names, amplitude, phase, axes, typeTitle);
            } else {
                for (const QList<int>& c : combinations) {
                    for (int j = 0; j < c.size(); ++j)
                        selection[presetNames[j]] = c[j];
                    made += m_selection->configure(selection, it->names, amplitude, phase, axes, typeTitle);
                }
            }
            for (const auto& curve : made)
                curves.add(*curve);
        }
    }
    if (!prefix.isEmpty() && !typeTitle.second.contains(prefix))
        typeTitle.second.prepend(prefix);
    curves.plot(*handler, PlotSetup{typeTitle.first, typeTitle.second, axes}, window, true);
}

void ResultsPlots::specifyPlot(const PlotSetupList& setup, bool fieldCut, bool amplitude, bool phase)
{
    EDIQuadSelector* dialog = fieldCut ? m_fieldCutSelector : m_generalSelector;
    // Both dialogs exist only while there is a plot handler, and a setup list of any length other
    // than five opens nothing.
    if (!dialog || setup.size() != 5)
        return;
    // The dialog is not modal: set up once per selected row, in selection order, it ends showing the
    // last one.
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.runOr("Analysis");
        const QString file = dataFile(run, row.inheritedPath);
        // The general dialog serves several result kinds and needs the setup of the current one.
        // The field cut dialog keeps the setup it was made with in setPlotHandler.
        if (!fieldCut)
            dialog->setParameters(setup);
        if (!dialog->setFile(file, {run, row.sub}))
            continue;
        dialog->setPlotCombination(amplitude, phase);
        dialog->show();
    }
}

// The run's name is read from the parent row, since the selected row itself only names the
// drawing. All drawings go to the viewer in one call, each paired with its run.
void ResultsPlots::showGeometries(const QString& defaultRun, const QString& title)
{
    AnalysisViewer* viewer = m_tree->m_viewer;
    if (!viewer)
        return;
    QList<QPair<QString, QString>> files;
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = ProjectSetup::row(index.parent()).nameOr(defaultRun);
        files.append({m_tree->setup()->projectSubDir(run).absolutePath() + "/" + row.svg, run});
    }
    viewer->showSvgFiles(files, title);
}

// Here the selected row itself names the run folder, unlike in showGeometries. A row takes part
// only when it has both drawings, flagged and with file names; other rows are passed over.
void ResultsPlots::compareGeometries()
{
    AnalysisViewer* viewer = m_tree->m_viewer;
    if (!viewer)
        return;
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        if (!row.hasOptimised || !row.hasOriginal)
            continue;
        const QDir folder(m_tree->setup()->projectSubDir(row.nameOr("Optimisation")).absolutePath());
        if (row.optimisedSvg.isEmpty() || row.originalSvg.isEmpty())
            continue;
        viewer->compareSvgFiles(folder.absoluteFilePath(row.optimisedSvg), folder.absoluteFilePath(row.originalSvg));
    }
}

void ResultsPlots::openSummary(const QString& title, const QString& file)
{
    AnalysisViewer* viewer = m_tree->m_viewer;
    if (!viewer)
        return;
    auto* window = new OptimisationSummary(viewer);
    window->setTitle(title);
    window->setFileName(file);
    // Only after this call can the window have a QMdiSubWindow as its parent. If it has none, the
    // cast yields null and the sizing is skipped.
    viewer->addPlotWindow(window, PlotViewer::TextViewer);
    // The window opens large enough for its lines, as far as the results area allows, and wholly
    // inside the area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        const QRect area = viewer->viewport()->rect();
        // What the sub-window adds around its content, such as title bar and borders; the text
        // size alone does not include it.
        const QSize frame = sub->size() - window->size();
        const QSize wanted = (window->textSize() + frame).boundedTo(area.size());
        // Bounded a second time because the minimum size hint may exceed the area. Text of 500 x
        // 900 with a frame of 10 x 30 in an area of 800 x 600 wants 510 x 930 and gets 510 x 600,
        // if the hint is smaller.
        sub->resize(wanted.expandedTo(sub->minimumSizeHint()).boundedTo(area.size()));
        QPoint at = sub->pos();
        // Uses the width after resizing, so it must follow the resize. At x = 400 with a width of
        // 510 in an area of 800, the window moves to 290. The outer maximum with 0 keeps the left
        // edge visible should the window still be wider than the area.
        at.setX(std::max(0, std::min(at.x(), area.width() - sub->width())));
        at.setY(std::max(0, std::min(at.y(), area.height() - sub->height())));
        sub->move(at);
    }
}

// The default name counts only for a run row: "R1" gives that name inside folder "R1", while a
// result row below "R1" gives its own path there. A row without a path gives an empty string,
// which the callers take as nothing to open.
QString ResultsPlots::runFile(const QModelIndex& index, const QString& defaultName) const
{
    const QString path = ProjectSetup::row(index).path;
    const QString parentPath = ProjectSetup::row(index.parent()).path;
    if (path.isEmpty())
        return {};
    // A result row names its file inside its run's folder; the run row names the folder.
    const ProjectSetup* setup = m_tree->setup();
    return !parentPath.isEmpty() ? setup->projectSubDir(parentPath).absoluteFilePath(path)
                                 : setup->projectSubDir(path).absoluteFilePath(defaultName);
}

void ResultsPlots::showOptimisationSummary()
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const QString file = runFile(index, "optim_summary.osm");
        if (!file.isEmpty())
            openSummary(QObject::tr("Optimisation summary"), file);
    }
}

void ResultsPlots::showIterationPlots()
{
    AnalysisViewer* viewer = m_tree->m_viewer;
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const QString path = runFile(index, "optim_iteration.opd");
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.exists()) {
            zoral::values::showUserMessage(
                zoral::values::MessageKind::Information, "ZORAL",
                QObject::tr("The iteration data file could not be found.\n\nExpected: ") + path);
            continue;
        }
        // Tested only now, so that the message about a missing file appears even when there is no
        // viewer.
        if (!viewer)
            continue;
        QString error;
        // The reader obtains its windows through the callback, so none is opened before it asks
        // for one. On failure the error is shown, and windows already made are not closed here.
        if (!readSummaryPlots(
                path,
                [viewer] {
                    auto* plot = new SummaryPlot(viewer);
                    viewer->addPlotWindow(plot, PlotViewer::PlotWindow);
                    return plot;
                },
                error))
            zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", error);
    }
}

void ResultsPlots::showToleranceSummary()
{
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        if (row.toleranceStatistics.isEmpty())
            continue;
        openSummary(QObject::tr("Tolerance analysis results"),
                    m_tree->setup()->projectSubDir(row.nameOr("Tolerance")).absoluteFilePath(row.toleranceStatistics));
    }
}

// Works in two passes per row: first the numbers of propagating TE and TM modes at the row's
// frequency, then the mode spectra, split at those numbers. A row that fails at any step is
// skipped and the next one still gets its turn.
void ResultsPlots::plotApertureModalSpectra()
{
    PlotHandler* handler = m_tree->m_plotHandler;
    if (!handler)
        return;
    for (const QModelIndex& index : m_tree->selectedRows()) {
        const SetupRow row = ProjectSetup::row(index);
        const QString run = row.outermostName;
        const QString sub = row.sub;
        const QStringList names{run, sub};
        const QString file = dataFile(run, row.inheritedPath);
        QPair<QString, QString> typeTitleTE{"NotSpecified", ""}, typeTitleTM{"NotSpecified", ""};
        QMap<int, AxisSetup> axes;
        // One curve of each mode type (the "Generic" rows "TE" and "TM") for the given selection.
        using Curve = std::shared_ptr<PlotCurveParametric>;
        // Finds the types by name, ignoring case, so their order in the file does not matter. It
        // reads the names of the file currently set, so setFile must come first. The selection is
        // taken by value, which leaves the caller's map unchanged. A type that is absent leaves
        // its curve null, which the callers test.
        const auto curvesByType = [&](QMap<QString, int> selection, Curve& te, Curve& tm) {
            const QStringList types = m_selection->itemNames("Generic");
            for (int c = 0; c < types.size(); ++c) {
                const bool isTE = types[c].compare("TE", Qt::CaseInsensitive) == 0;
                if (!isTE && types[c].compare("TM", Qt::CaseInsensitive) != 0)
                    continue;
                selection["Generic"] = c;
                const QList<Curve> made =
                    m_selection->configure(selection, names, true, false, axes, isTE ? typeTitleTE : typeTitleTM);
                (isTE ? te : tm) = made.isEmpty() ? nullptr : made.first();
            }
        };
        // The numbers of propagating TE and TM modes over frequency, read at the row's frequency.
        m_selection->setParameters(propagatingModesPlotSetup());
        if (!m_selection->setFile(file, names))
            continue;
        Curve countTE, countTM;
        curvesByType({}, countTE, countTM);
        if (!countTE || !countTM)
            continue;
        // The curves' sizes and samples are read directly below, so their data must be loaded
        // before that.
        handler->loadCurveData({countTE.get(), countTM.get()});
        const int i = row.i;
        // Both curves are checked, as each has its own length. The sign is tested first so that
        // the casts to an unsigned type never see a negative index.
        if (i < 0 || static_cast<std::size_t>(i) >= countTE->dataSize() ||
            static_cast<std::size_t>(i) >= countTM->dataSize())
            continue;
        const int propagatingTE = static_cast<int>(countTE->sample(i).y());
        const int propagatingTM = static_cast<int>(countTM->sample(i).y());

        // The same selection object now gets another setup, so the file has to be set again
        // although it has not changed.
        m_selection->setParameters(modeSpectrumPlotSetup());
        if (!m_selection->setFile(file, names))
            continue;
        Curve spectrumTE, spectrumTM;
        // The index that picked the sample in the count curves now picks the item of the
        // "Frequency" group, so counts and spectrum belong to the same frequency.
        curvesByType({{"Frequency", i}}, spectrumTE, spectrumTM);
        if (!spectrumTE || !spectrumTM)
            continue;
        const QString prefix = run + " - " + (sub.isEmpty() ? QString() : sub + " - ");
        // The spectrum's first modes (the propagating ones) in green, the rest in red, one window
        // per mode type.
        const auto plotSpectrum = [&](PlotCurveParametric& propagating, int count, QPair<QString, QString>& typeTitle) {
            // The style is applied before the copy is made, and the colours after it, because only
            // the colours are to differ between the two curves.
            PlotCurveParametric::applyStickStyle(propagating);
            PlotCurveParametric rest;
            rest.fromXml(propagating.toXml(true, nullptr), nullptr);
            propagating.setCurveColor(Qt::green);
            rest.setCurveColor(Qt::red);
            // Copied out first, because the next statement overwrites the entry. For modes {0, 20}
            // and a count of 6, the green curve gets {0, 6} and the red one {6, 14}.
            const ParameterRange modes = propagating.parameters().value("HornModes");
            propagating.parameters()["HornModes"] = {modes.begin, count};
            rest.parameters()["HornModes"] = {count, modes.length - count};
            if (!typeTitle.second.contains(prefix))
                typeTitle.second.prepend(prefix);
            CurveRecords curves;
            // An empty range adds no curve: with no propagating mode only the red part is drawn,
            // and with all modes propagating only the green one.
            if (count != 0)
                curves.add(propagating);
            if (modes.length - count != 0)
                curves.add(rest);
            curves.plot(*handler, PlotSetup{typeTitle.first, typeTitle.second, axes}, nullptr, false);
        };
        plotSpectrum(*spectrumTE, propagatingTE, typeTitleTE);
        plotSpectrum(*spectrumTM, propagatingTM, typeTitleTM);
    }
}

QString ResultsPlots::chooseResultFile(const QString& caption, const QString& messageTitle)
{
    const QDir projectDir = m_tree->setup()->projectDirectory();
    // Until the project is saved its data folder is the working folder, and a name relative to it
    // would not survive the saving.
    if (projectDir.absolutePath() == QDir::currentPath()) {
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Information, messageTitle,
            QObject::tr("Please create and save a new project\nprior to opening the data file."));
        return {};
    }
    QSettings settings;
    const QString start = settings.value("MainWindow/CurrentPath", QDir::homePath()).toString();
    const QString filter = QObject::tr("EDI file (*.edi)");
    // A chooser set on the tree takes the place of the Qt file dialog and gets the same caption,
    // start folder and filter.
    const QString chosen = m_tree->m_chooseFile ? m_tree->m_chooseFile(caption, start, filter)
                                                : QFileDialog::getOpenFileName(nullptr, caption, start, filter);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return {};
    const QFileInfo file(chosen);
    // Remembered only once an existing file was chosen, so a cancelled dialog leaves the starting
    // folder as it was.
    settings.setValue("MainWindow/CurrentPath", file.absolutePath());
    // A file outside the data folder gets a path beginning with "../"; on Windows, one on another
    // drive stays absolute.
    return projectDir.relativeFilePath(file.absoluteFilePath());
}

void ResultsPlots::returnLossFromFile()
{
    if (!m_generalSelector)
        return;
    // Set before the question because the dialog's window title, read in the next statement, heads
    // the message shown for an unsaved project.
    m_generalSelector->setParameters(returnLossPlotSetup());
    const QString file = chooseResultFile(QObject::tr("Open return loss file"), m_generalSelector->windowTitle());
    if (file.isEmpty())
        return;
    m_generalSelector->setParameters(returnLossPlotSetup());
    // A file of no run: no run name in front of its plot titles (an empty list would keep the
    // names of the tree's last plot).
    m_generalSelector->setFile(file, {QString()});
    m_generalSelector->show();
}

void ResultsPlots::patternFromFile()
{
    if (!m_fieldCutSelector)
        return;
    const QString file = chooseResultFile(QObject::tr("Open pattern cut file"), m_fieldCutSelector->windowTitle());
    if (file.isEmpty())
        return;
    // No setParameters call is needed, as this dialog keeps its field cut setup. The empty run
    // name also matters for "Recalculate Cuts": recalculateAndAnalysePlots stops when the first
    // title prefix is empty, since no run stands behind the file.
    m_fieldCutSelector->setFile(file, {QString()});
    m_fieldCutSelector->show();
}

}  // namespace zoral::analysis
