// PlotHandler.h — the one object behind all result plot windows: the cache of opened EDI files
// (opened on a worker thread), the data folder, the printer, the undo stack and the curve
// clipboard; it makes plot windows from saved elements and from curve descriptions.
#pragma once
#include <QDateTime>
#include <QDir>
#include <QDomElement>
#include <QErrorMessage>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPrinter>
#include <QThread>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "EdiResultFile.h"
#include "PlotViewer.h"
#include "PlotWidget.h"

namespace zoral::plot {

class PlotCurve;
class PlotCurveParametric;
class PlotSpectrogram;
class SpectrogramWidget;
class EDIIndexStatus;

class PlotHandler : public QObject {
    Q_OBJECT
public:
    PlotHandler(QObject* parent, QWidget* parentWidget, PlotViewer* viewer, const QString& applicationName);
    ~PlotHandler() override;

    PlotViewer* viewer() const { return m_viewer; }
    QString applicationName() const { return m_applicationName; }
    void setViewer(PlotViewer* viewer) { m_viewer = viewer; }
    QPrinter& printer() { return m_printer; }
    QUndoStack* undoStack() const { return m_undoStack; }
    // The project's stack, on which the plot windows push their commands; its clean state is told
    // on as projectAnalysisPlotsChanged.
    void setUndoStack(QUndoStack* stack);
    const QDir* dataFolder() const { return m_dataFolder ? &*m_dataFolder : nullptr; }
    void setDataFolder(const QDir& folder) { m_dataFolder = folder; }
    // Missing files and unknown classes are told in this box, on which the user can switch off the
    // repeats of a message; its title names the plot error.
    QErrorMessage* errorDialog() const { return m_errorDialog; }
    void showPlotError(const QString& text);

    // What a drop of "Text/xml" data on a window does (the results tree's drag document names the
    // result files whose curves the window gets); without one a drop is refused.
    using DropHandler = std::function<void(PlotWidget* window, const QByteArray& document)>;
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    const DropHandler& dropHandler() const { return m_dropHandler; }

    QString resolvePath(const QString& name) const;
    bool loadEdiFile(const QString& name);
    bool isFileChanged(const QString& name, const QFileInfo& cached) const;
    EDIVariableList fileVariables(const QString& name, QDateTime* time = nullptr);
    bool releaseEdiFile(const QString& name);
    void releaseAllEdiFiles();
    int cachedFileCount() const { return m_cache.size(); }
    int fileOpenCount() const { return m_opens; }  // opens sent to the worker so far
    // The handle of a file in the table of indexed files (by the name it was loaded under).
    std::optional<int> fileHandle(const QString& name) const;

    // A result file the program has just written again (the cuts recalculated with a new sampling):
    // every window's curves of it are read again from the new file, each at the same domain values
    // it showed (a new sampling moves their positions), and take the new file's time, so that they
    // show what the file holds and open again from the saved project. A curve whose values the new
    // file no longer holds is taken out of its window, and the user is told which. The curves the
    // undo steps hold out of their windows (cut, deleted, pasted and undone) are read again or
    // deleted the same way, so that no Undo or Redo brings back values the file no longer holds
    // (the steps name curves by CurveRef). False when no window shows the file.
    bool reloadFile(const QString& name);
    // The curves the project's undo steps hold out of the window (cut, deleted, or pasted and undone).
    QList<PlotCurve*> curvesHeldOutOf(const PlotWidget* window) const;

    PlotWidget* loadPlot(const QDomElement& element);
    // A new window (none given) is set up from setup when there is one, and fitted; when none of
    // the curves can be shown no window is made (the user is told why) and none is returned.
    PlotWidget* plotCurves(const PlotSetup* setup, const QList<QDomElement>& curves, PlotWidget* window, bool recolour);
    // The saved curves of a window read back into it, their saved colours kept. A curve whose data
    // cannot be read now (its file missing, unreadable or changed since) is not shown: its
    // position in curves is returned, and the report tells that the window keeps it as saved.
    QList<int> restoreCurves(const QList<QDomElement>& curves, PlotWidget* window);
    PlotWidget* addCurves(const QList<QDomElement>& curves, PlotWidget* window, bool recolour);
    void loadCurveData(const QList<PlotCurveParametric*>& curves);
    // A spectrogram window with one item per "SpectrogramData" element (a new one when none is
    // given); none when a data file could not be loaded, and the window is then closed.
    SpectrogramWidget* plotSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window);
    // A saved spectrogram window's items read back into it: false when their data could not be
    // loaded, the window then staying empty (the report tells that it keeps them as saved).
    bool restoreSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window);
    // True when at least one item's data file could not be loaded.
    bool loadSpectrogramData(const QList<PlotSpectrogram*>& items);
    bool isPlotWindowOpen(const PlotWidget* window) const;
    // Saved curves a window of plotType cannot show: told in the failure report of the window's
    // plot, one line per curve with its file, and why.
    void reportCurvesOfOtherTypes(const QString& plotTitle, const QString& plotType, const QList<QDomElement>& curves);

    // Curve colours: 15 named colours, then random ones from a fixed start.
    static QColor nextCurveColor();
    static void restartCurveColors();
    static QColor randomCurveColor();
    static void adjustSymbolToPointCount(PlotCurve& curve);

    void copyCurves(const QList<PlotCurve*>& curves) const;
    QList<QDomElement> pastedCurveElements();
    static bool clipboardHasCurves();
    static constexpr const char* kCurveMime = "KAVRO/serialized-curves";

    // 1-based first position and count of one domain selection (begin, length) on a domain of size n.
    static void selectionToBox(int begin, int length, int n, int& first, int& count);

signals:
    void openFile(const QString& path, int mode);
    void fileOpenCallReturned();
    void projectAnalysisPlotsChanged(bool changed);

public slots:
    void fileOpenFinished(int status, int handle, const QString& reason);
    void undoStackCleanStateChanged(bool clean) { emit projectAnalysisPlotsChanged(!clean); }
    // Takes off the history the plot steps next to the stack's index whose curves are all gone.
    void dropDeadSteps();

private:
    struct CacheEntry {
        EDIVariableList variables;
        QFileInfo info;
        QDateTime modified;
        int handle = 0;
    };
    // Why curves failed the time-stamp check, and whether their window keeps them as saved.
    struct CurveFailures {
        QStringList lines;  // one per curve: its title and file
        bool missing = false, unreadable = false, changed = false;
        bool kept = false;
    };
    // The curves that pass; with unread, also the curves of files the reader refused are listed
    // as failures, and the positions of every failed element are appended to it.
    QList<PlotCurveParametric*> checkCurveFiles(const QList<QDomElement>& elements, CurveFailures& failures,
                                                QList<int>* unread = nullptr);
    SpectrogramWidget* placeSpectrograms(const QList<QDomElement>& elements, SpectrogramWidget* window, bool keep);
    PlotWidget* placeCurves(const PlotSetup* setup, const QList<QDomElement>& curves, PlotWidget* window, bool recolour,
                            QList<int>* unread);
    // The checked curves attached to the window with their values; failures reported.
    PlotWidget* attachCurves(const QList<PlotCurveParametric*>& passed, const CurveFailures& failures,
                             PlotWidget* window, bool recolour);
    void reportFailedCurves(const QString& plotTitle, const CurveFailures& failures);
    // One domain of a file: its size, and its values when they are reals (else none).
    struct DomainAxis {
        int size = 0;
        std::vector<double> values;
    };
    // The curves the project's undo steps hold out of their open windows, with those windows.
    QList<QPair<PlotWidget*, PlotCurve*>> keptCurves() const;
    // Each of the curve's domains (by the domain's class) in a file of the cache: empty when the
    // file holds no variable of the curve's class or not all of its domains.
    static QMap<QString, DomainAxis> domainValues(const CacheEntry& entry, const PlotCurveParametric& curve);

    QWidget* m_parentWidget;
    QPointer<PlotViewer> m_viewer;
    QThread m_thread;
    EDIHandler* m_worker;
    int m_openStatus = -1;
    int m_openHandle = 0;
    QString m_openReason;  // the reader's reason for the last failed open
    int m_opens = 0;
    EDIIndexStatus* m_statusDialog;
    QString m_applicationName;
    QMap<QString, CacheEntry> m_cache;
    std::optional<QDir> m_dataFolder;
    QPrinter m_printer{QPrinter::ScreenResolution};
    QPointer<QUndoStack> m_undoStack;  // the project's, gone with it
    QMetaObject::Connection m_cleanLink, m_indexLink;
    QList<QDomElement> m_pasted;
    QDomDocument m_pastedDocument;
    QPointer<QErrorMessage> m_errorDialog;
    DropHandler m_dropHandler;
};

}  // namespace zoral::plot
