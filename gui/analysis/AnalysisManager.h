// AnalysisManager.h — the results tree: the project set-up document (every run of the project, the
// result files each run produced, the user's comments), its registrations after a run and the
// deletion of runs with their known files.
#pragma once
#include "DomModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

#include <functional>

namespace zoral::analysis {

class AnalysisManager : public QTreeView {
    Q_OBJECT
public:
    explicit AnalysisManager(QWidget* parent = nullptr);
    ~AnalysisManager() override;

    // The document as a whole.
    void newDocument();
    void setDocument(QDomDocument document);
    QDomDocument document() const { return m_document; }
    DomModel* domModel() const { return m_model; }
    void setProjectDirectory(const QDir& folder);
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

    // Who may hold a result file open (the plot windows): asked, with the file's path relative to
    // the project data folder, before an EDI file is removed; false keeps the file.
    void setFileReleaser(std::function<bool(const QString&)> releaser) { m_releaseFile = std::move(releaser); }

    void refreshAndExpand();

public slots:
    bool deleteProjectFilesDir(const QDir& folder, const QDir& projectDir);

signals:
    void revertToDesign(QString run);
    void analysisWindowsStatesChanged(bool changed);
    void saveProject();
    void exportSwe(QStringList runPath);
    void analysisCountChanged();

private:
    void installModel();
    QDomElement addRun(const QString& tag, const QString& name);
    QString storedPath(const QStringList& runPath, const QString& file) const;
    void reportError(const QString& text, const QString& what);

    QDomDocument m_document;
    QDomElement m_root;
    QDir m_projectDir;
    DomModel* m_model = nullptr;
    std::function<bool(const QString&)> m_releaseFile;
};

}  // namespace zoral::analysis
