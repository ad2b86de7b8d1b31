// ProjectSetup.h — the project set-up document: every run of the project, the result files each
// run produced and the user's comments, their registration after a run, the look-ups the results
// tree and the dialogs make, and the deletion of runs with their known files. No widget: the
// questions to the user stay with the views, the release of open files is a callback.
#pragma once
#include "DomModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zoral::analysis {

// What the views need of one row of the set-up document, read out once. The *Or functions keep the
// fallback names the actions have always used when a row names no run.
struct SetupRow {
    bool valid = false;
    QString kind, parentKind;  // the node's and its parent's names (tag names of elements)
    QString name, path, svg, f;
    bool hasName = false;
    int i = 0;  // the "i" of a "frequency" row
    QString parentName, parentPath, parentMaxRadius;
    bool parentHasName = false;
    QString run;              // the enclosing run's name, "" without one
    bool hasRun = false;      // the row is a run or lies inside one
    bool runHasName = false;  // an enclosing run with a "name"
    QString sub;              // the enclosing sub-analysis's name, "" without one
    QString inheritedPath, inheritedName, outermostName;
    QString toleranceStatistics;
    QString originalSvg, optimisedSvg;  // of the children "GeometryOrig" and "GeometryOptim"
    bool hasOriginal = false, hasOptimised = false;

    QString nameOr(const QString& fallback) const { return hasName ? name : fallback; }
    QString parentNameOr(const QString& fallback) const { return parentHasName ? parentName : fallback; }
    QString runOr(const QString& fallback) const { return runHasName ? run : fallback; }
};

class ProjectSetup : public QObject {
    Q_OBJECT
public:
    explicit ProjectSetup(QObject* parent = nullptr);
    ~ProjectSetup() override;

    // The document as a whole.
    void newDocument();
    void setDocument(QDomDocument document);
    QDomDocument document() const { return m_document; }
    DomModel* domModel() const { return m_model; }
    void setProjectDirectory(const QDir& folder) { m_projectDir = folder; }
    QDir projectDirectory() const { return m_projectDir; }
    QDir projectSubDir(const QString& name) const;
    QDir projectSubDir(const QStringList& names) const;

    // Runs. A run name must be a single folder name; an unfit name throws TError.
    void addAnalysis(const QString& name);
    void addOptimisation(const QString& name);
    void addTolerance(const QString& name);
    void addSubAnalysis(const QString& run, const QString& sub);
    QString makeUniqueName(const QString& base, QStringList* used) const;
    QString uniqueName(const QString& base) const { return makeUniqueName(base, nullptr); }
    void setComment(const QString& run, const QString& text);
    QString comment(const QString& run) const;
    void setToleranceStatistics(const QString& run, const QString& file);
    // A run kept although it stopped on an error: its element's "failed" holds the reason, which the
    // results tree shows with the run. Empty for a run that ended as asked (or none of that name).
    void setFailure(const QString& run, const QString& reason);
    QString failure(const QString& run) const;

    // Looking up.
    QDomElement findElement(const QString& name) const;  // throws TError
    QDomElement findElement(const QStringList& runPath) const;
    QString childPath(const QString& run, const QString& child) const;
    QString cutPath(const QStringList& runPath);
    QStringList analysisNames() const;
    QStringList subAnalysisNames(const QString& run) const;
    QStringList analysisAndOptimisationNames() const;
    static QDomElement enclosingRun(const QDomElement& e);
    static QDomElement enclosingSubAnalysis(const QDomElement& e);
    static QFileInfo relativePath(const QFileInfo& file, const QDir& folder);
    static QString inheritedAttribute(const QDomElement& element, const QString& name);
    static QString outermostAttribute(const QDomElement& element, const QString& name);
    // The row of the results tree's index (an index of domModel()).
    static SetupRow row(const QModelIndex& index);
    // True when one of files (paths relative to the data folder) is an EDI result file of one of the
    // runs: a run's files lie in its folder and anywhere below it.
    static bool usesRunFiles(const QStringList& files, const QStringList& runs);
    // The windows (each with the files it shows) that show a result file of one of the runs.
    template <class Window>
    static QList<QPair<Window, QStringList>> windowsUsingRunFiles(const QList<QPair<Window, QStringList>>& windows,
                                                                  const QStringList& runs)
    {
        QList<QPair<Window, QStringList>> affected;
        for (const auto& window : windows)
            if (usesRunFiles(window.second, runs))
                affected << window;
        return affected;
    }

    // Registering a run's results (files by their full paths).
    void registerGeometry(const QString& run, const QString& objectFile, const QString& svgFile);
    void registerReturnLoss(const QStringList& runPath, const QString& file);
    void registerAdditionalData(const QStringList& runPath, const QString& file);
    void registerBeamParameters(const QStringList& runPath, const QString& file, bool beam, bool additional);
    void registerCuts(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerGrid(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerOhmicLoss(const QStringList& runPath);
    void registerS11EH(const QStringList& runPath);
    void registerThroatReflection(const QStringList& runPath, const QStringList& frequencies);
    void registerTransmissionCoefficients(const QStringList& runPath, const QStringList& frequencies);
    void registerApertureModalSpectra(const QStringList& runPath, const QStringList& frequencies);
    void registerApertureFields(const QStringList& runPath, const QString& file, const QStringList& frequencies);
    void registerSurfaceCurrents(const QStringList& runPath, const QStringList& frequencies);
    void registerFieldInsideHorn(const QStringList& runPath, const QStringList& frequencies);
    void registerRadiationPattern3D(const QStringList& runPath, double maxRadius, const QStringList& frequencies);
    void registerOptimisationResults(const QString& run, const QString& origObjectFile, const QString& optimObjectFile,
                                     const QString& origSvg, const QString& optimSvg, const QString& summaryFile,
                                     const QString& iterationFile);
    void setResultAttribute(const QStringList& runPath, const QStringList& chain, const QString& attribute,
                            const QStringList* frequencies, const QStringList* before, const QVariant& value);

    // Deleting runs.
    void deleteAnalysisFiles(QDomElement run);
    void removeAnalysisByName(const QString& name);  // throws TError for an unknown run
    // Removes a run that a launch registered and that did not run to its end, as the deletion
    // does, but asks for no save: the project file, saved before the launch, never held it, and a
    // save now would write what the failed launch left (an object zoral-analysis refused).
    void discardRun(const QString& name);
    // Removes a run's folder with everything in it, whatever the run wrote there; links are removed
    // as links, never followed, and an EDI file the file releaser keeps stays with the folders
    // above it. True when the folder went.
    bool deleteProjectFilesDir(const QDir& folder, const QDir& projectDir);

    // Who may hold a result file open (the plot windows): asked, with the file's path relative to
    // the project data folder, before an EDI file is removed; false keeps the file.
    void setFileReleaser(std::function<bool(const QString&)> releaser) { m_releaseFile = std::move(releaser); }

signals:
    // A new item model over a new document: views show it instead.
    void modelReplaced(DomModel* model);
    // Results were registered: a view shows the first run opened.
    void resultsAdded();
    void saveProject();
    void analysisCountChanged();
    // A registration or a look-up of a run's results failed: the text, ready to show. The results
    // tree shows it in its error box; without a view the message goes to the user directly.
    void errorReported(const QString& text);

private:
    void reportError(const QString& text, const QString& what);
    void installModel();
    QDomElement addRun(const QString& tag, const QString& name);
    void removeRun(QDomElement run, bool save);
    // path (a file, a link, or a folder with all below it) removed; true when it is gone.
    bool removeBelow(const QString& path, const QDir& projectDir);
    QString storedPath(const QStringList& runPath, const QString& file) const;
    void refreshWithResults();

    QDomDocument m_document;
    QDomElement m_root;
    QDir m_projectDir;
    DomModel* m_model = nullptr;
    std::function<bool(const QString&)> m_releaseFile;
};

}  // namespace zoral::analysis
