// ResultsPlots.h — the result windows the results tree's entries open: curve plots of the selected
// results through the plot handler (directly or through the plot data selection dialogs), horn
// drawings, spectrograms, 3D result windows and summaries, and the results computed afterwards from
// a run's stored objects.
#pragma once
#include "PlotSetupLists.h"

#include <QDateTime>
#include <QMap>
#include <QModelIndexList>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace zoral::plot {
class EDIDualRange;
class PlotHandler;
class PlotWidget;
}  // namespace zoral::plot
class EDIQuadSelector;

namespace zoral::analysis {

class AnalysisManager;
class CalculateCuts;
class EDIQuadSelector;
class ResultSelection;

// The selected "frequency" rows of one result file: the run and sub-analysis names, the file's
// modification time and the rows' "i" values in selection order.
struct FrequencySelection {
    QStringList names;
    QDateTime modified;
    QList<int> indices;
};

class ResultsPlots {
public:
    explicit ResultsPlots(AnalysisManager* tree);
    ~ResultsPlots();
    ResultsPlots(const ResultsPlots&) = delete;
    ResultsPlots& operator=(const ResultsPlots&) = delete;

    // The handler the windows open through; makes the data selection dialogs over it.
    void setPlotHandler(plot::PlotHandler* handler);
    ResultSelection* resultSelection() const { return m_selection.get(); }
    plot::EDIDualRange* spectrogramSelector() const { return m_spectrogramSelector; }

    // The two plot roads: every selected row's file with the presets, and the selected "frequency"
    // rows of each file with every combination of the preset groups' rows.
    void plotSelected(const PlotSetupList& setup, const QList<QMap<QString, int>>& presets, bool amplitude, bool phase,
                      plot::PlotWidget* window);
    void plotSelectedCombinations(const PlotSetupList& setup, QStringList presetNames, bool amplitude, bool phase,
                                  plot::PlotWidget* window);
    static QList<QList<int>> indexCombinations(const QList<int>& counts);
    QMap<QString, FrequencySelection> selectedFrequencyFiles() const;

    // The drag document of the selected rows: the document type "ZORAL", its root "ZORALDATA" with
    // one "PlotWidget" naming the result files. Empty when the selection cannot be dragged: rows
    // of several kinds, or of a kind that no plot window takes.
    QByteArray dragDocument(const QModelIndexList& selected) const;
    // A drag document dropped on a plot window: the window gets the curves of the files it names,
    // as the tree's plot entries draw them. Anything else is left alone.
    void dropDocument(const QByteArray& document, plot::PlotWidget* window);
    // The data selection dialog on the clicked row's file ("Specify ...").
    void specifyPlot(const PlotSetupList& setup, bool fieldCut, bool amplitude, bool phase);
    void plotApertureModalSpectra();

    // Horn drawings and summaries of the selected runs.
    void showGeometries(const QString& defaultRun, const QString& title);
    void compareGeometries();
    void showOptimisationSummary();
    void showIterationPlots();
    void showToleranceSummary();

    // Spectrograms and the 3D windows (by the entry's key), one per selected "frequency" row.
    void radiationPatternSpectrogram();
    void uvGridSpectrogram();
    void uvGridSpectrogramSelected(bool phase);
    void open3DPlots(const QString& key);

    // Results computed afterwards from a run's stored analysis, when their file is missing: file is
    // the run name, "/" and the file's path inside the run folder. True when the file is there to
    // plot: it was, or the computation made it. A computation that failed (a damaged results file)
    // has said why in its progress dialog, and leaves no file.
    bool calculateApertureFields(const QString& run, const QString& sub, const QString& file);
    bool calculateUVGrid(const QString& run, const QString& sub, const QString& file);
    void plotApertureFields(bool amplitude, bool phase);
    void plotApertureFieldsSelected(bool amplitude, bool phase);
    void recalculatePlots();
    // "Recalculate Cuts" of the pattern dialog: the cuts of the run it shows, then the dialog again
    // when reopen is set.
    void recalculateAndAnalysePlots(bool reopen);

    // Plotting a result file the user picks, outside the tree (needs a saved project).
    void returnLossFromFile();
    void patternFromFile();

private:
    void plotFile(const PlotSetupList& setup, const QList<QMap<QString, int>>& presets, bool amplitude, bool phase,
                  plot::PlotWidget* window, const QString& run, const QString& sub, const QString& file);
    void plotFrequencyFiles(const PlotSetupList& setup, QStringList presetNames, bool amplitude, bool phase,
                            plot::PlotWidget* window, const QMap<QString, FrequencySelection>& files);
    bool checkedEntry(const QString& key) const;
    // The plot windows of the file a finished recalculation wrote, read again from it.
    void redrawRecalculated(const CalculateCuts& dialog);
    bool calculateField(const QString& run, const QString& sub, const QString& file, bool grid);
    plot::EDIDualRange* makeSpectrogramSelector();
    void openSummary(const QString& title, const QString& file);
    QString runFile(const QModelIndex& index, const QString& defaultName) const;
    // The file of a row relative to the project data folder.
    QString dataFile(const QString& run, const QString& path) const;
    // Asks for an EDI file to plot; "" when there is no saved project, the user cancelled or the
    // file is gone. The answer is relative to the project data folder.
    QString chooseResultFile(const QString& caption, const QString& messageTitle);

    AnalysisManager* m_tree;
    std::unique_ptr<ResultSelection> m_selection;
    plot::EDIDualRange* m_spectrogramSelector = nullptr;  // a child dialog of the tree, kept between uses
    // The plot data selection dialogs behind the "Specify ..." entries: one for field cuts (with
    // "Recalculate Cuts"), one for every other result kind. Made with the plot handler.
    EDIQuadSelector* m_fieldCutSelector = nullptr;
    EDIQuadSelector* m_generalSelector = nullptr;
    QPointer<plot::PlotHandler> m_dropTarget;  // the handler whose windows' drops come here
};

}  // namespace zoral::analysis
