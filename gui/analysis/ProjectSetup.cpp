// ProjectSetup.cpp — the set-up document's runs and results, their registration after a run, its
// look-ups and the deletion of runs.
#include "ProjectSetup.h"

#include "LogCategories.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"

#include <QFile>
#include <QMetaMethod>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace zoral::values;

namespace zoral::analysis {

namespace {
// The element names that count as runs. findElement, makeUniqueName and enclosingRun work from
// this list, so a new kind of run must be added here to be found by them. The order matters to
// findElement: an Analysis is returned before an Optimisation of the same name.
const QStringList kRunTags = {"Analysis", "Optimisation", "Tolerance"};

// Makes the folder of a run (or of a sub-analysis, what naming it); an existing one is reused. A
// folder that cannot be made stops the run before anything is written, which would otherwise land
// in the folder above it.
void makeRunFolder(const QDir& folder, const QString& what)
{
    const QByteArray path = QFile::encodeName(folder.absolutePath());
    // Trying mkdir first and judging its error afterwards leaves no gap between a test for the
    // folder and its making. One level is made, so the folder above must already exist.
    if (::mkdir(path.constData(), 0777) == 0)
        return;
    // errno is copied at once, because the Qt calls below may overwrite it before the message is
    // built.
    const int error = errno;
    // EEXIST is also reported for a plain file of that name, which could not hold results; hence
    // the second test.
    if (error == EEXIST && QFileInfo(folder.absolutePath()).isDir())
        return;
    throw TError(
        QString("The folder %1 of the run \"%2\" cannot be made: %3")
            .arg(QDir::toNativeSeparators(folder.absolutePath()), what, QString::fromLocal8Bit(std::strerror(error))));
}
}  // namespace

// The text goes to whoever listens to errorReported; with no listener a message window shows it
// instead, so an error is not lost either way.
void ProjectSetup::reportError(const QString& text, const QString& what)
{
    // simplified() turns the line breaks into single spaces, so text "T" and what "/Run" become
    // "An error occurred: T For: /Run".
    const QString message = QString("An error occurred:\n%1\nFor: %2").arg(text, what).simplified();
    if (isSignalConnected(QMetaMethod::fromSignal(&ProjectSetup::errorReported)))
        emit errorReported(message);
    else
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL Error", message);
}

// The signals of newDocument reach nobody here, since nothing can be connected yet; a view has to
// fetch its first model by other means than modelReplaced.
ProjectSetup::ProjectSetup(QObject* parent) : QObject(parent) { newDocument(); }

ProjectSetup::~ProjectSetup()
{
    emit modelReplaced(nullptr);  // views let go of the model first
    delete m_model;
}

// Builds a new model over m_document, which must therefore be set before the call. The old model
// is deleted after the signal, so views that still point at it can switch over while it is alive.
void ProjectSetup::installModel()
{
    DomModel* old = m_model;
    m_model = new DomModel(m_document);
    emit modelReplaced(m_model);
    delete old;
}

void ProjectSetup::newDocument()
{
    // A fresh document already holds its root element when the model is made, and m_root is valid
    // from then on for the methods that append or search runs.
    m_document = QDomDocument("Project");
    m_root = m_document.createElement("Project");
    m_document.appendChild(m_root);
    installModel();
    emit analysisCountChanged();
}

// QDomDocument copies share one tree, so the caller's handle and m_document afterwards refer to
// the same nodes, and a change through one is seen through the other.
void ProjectSetup::setDocument(QDomDocument document)
{
    m_document = document;
    // m_root must follow the new document; the old handle would keep addressing the previous tree,
    // and runs added later would not appear in this one.
    m_root = m_document.documentElement();
    installModel();
    // The saved plot windows ("AnalysisWindows") are reopened by the plot windows once they join the
    // program; the element stays in the document meanwhile.
    m_model->refresh();
    emit analysisCountChanged();
}

QDir ProjectSetup::projectSubDir(const QString& name) const { return projectSubDir(QStringList{name}); }

QDir ProjectSetup::projectSubDir(const QStringList& names) const
{
    // Like QDir::cd, a folder that is missing (or not a folder inside) leaves the walk where it is.
    QDir dir = m_projectDir;
    for (const QString& name : names) {
        QDir next;
        if (folderInside(dir, name, &next) && next.exists())
            dir = next;
    }
    return dir;
}

// Makes the folder first and the element last, so a refused name or a failed mkdir throws TError
// with the document still unchanged. Callers that must announce a changed count do so themselves.
QDomElement ProjectSetup::addRun(const QString& tag, const QString& name)
{
    QDir folder;
    if (const QString refusal = runNameRefusal(name); !refusal.isEmpty())
        throw TError(QString("\"%1\" cannot name a run: the name %2.").arg(name, refusal));
    if (!folderInside(m_projectDir, name, &folder))
        throw TError(QString("\"%1\" cannot name a run: a run name is one folder name inside the project "
                             "data folder.")
                         .arg(name));
    makeRunFolder(folder, name);
    QDomElement run = m_document.createElement(tag);
    run.setAttribute("name", name);
    // The path is kept relative to the project data folder, so it stays valid when the whole
    // folder is moved.
    run.setAttribute("path", m_projectDir.relativeFilePath(folder.absolutePath()));
    m_root.appendChild(run);
    m_model->refresh();
    return run;
}

// Of the three kinds of run added through addRun, this one announces a changed analysis count;
// removeRun announces it whatever the kind.
void ProjectSetup::addAnalysis(const QString& name)
{
    addRun("Analysis", name);
    emit analysisCountChanged();
}

void ProjectSetup::addOptimisation(const QString& name) { addRun("Optimisation", name); }

void ProjectSetup::addTolerance(const QString& name) { addRun("Tolerance", name); }

void ProjectSetup::addSubAnalysis(const QString& run, const QString& sub)
{
    // An unknown run throws here, before any folder is made for the sub-analysis.
    QDomElement element = findElement(run);
    QDir runDir, subDir;
    if (!folderInside(m_projectDir, run, &runDir) || !folderInside(runDir, sub, &subDir))
        throw TError(QString("\"%1\" cannot name a sub-analysis of run \"%2\": it must be one folder name "
                             "inside the run folder.")
                         .arg(sub, run));
    // The joined name serves the error message alone, for example "Run_0001/S1". The run's own
    // folder must exist already, because makeRunFolder makes a single level.
    makeRunFolder(subDir, run + "/" + sub);
    QDomElement e = m_document.createElement("SubAnalysis");
    e.setAttribute("name", sub);
    e.setAttribute("subpath", sub);
    element.appendChild(e);
    m_model->refresh();
}

namespace {
// A name of the numbered form: "_" and four characters at its end ("Run_0012").
bool numbered(const QString& name) { return name.size() > 5 && name.at(name.size() - 5) == '_'; }
}  // namespace

// Returns base itself when it is free, otherwise its stem with the next number. With "Run" and
// "Run_0012" taken, base "Run" has the stem "Run", the numbers found are 0 and 12, and the result
// is "Run_0013". used is filled in just when a numbered name is built; otherwise it keeps its old
// content.
QString ProjectSetup::makeUniqueName(const QString& base, QStringList* used) const
{
    QStringList names;
    for (const QString& tag : kRunTags) {
        const QDomNodeList list = m_document.elementsByTagName(tag);
        for (int i = 0; i < list.size(); ++i)
            names << list.at(i).toElement().attribute("name");
    }
    // Folders on disk count as taken too, even without an element in the document, since
    // makeRunFolder would reuse such a folder and mix its old files with the new run's.
    names << m_projectDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // These default names go through the numbering even when they are free: in an empty project
    // "Analysis_0001" gives the stem "Analysis", highest 0, and so "Analysis_0001" again.
    static const QStringList defaults = {"Analysis_0001", "Optimise_0001", "Tolerance_0001"};
    if (!names.contains(base) && !defaults.contains(base))
        return base;
    const QString stem = numbered(base) ? base.left(base.size() - 5) : base;
    int highest = 0;
    for (const QString& name : names) {
        // This is a plain prefix test, so "Runner_0020" also counts for the stem "Run". That can
        // leave a gap in the numbers but cannot produce a name already in use by such a run.
        if (!name.startsWith(stem))
            continue;
        const int number = numbered(name) ? name.right(4).toInt() : 0;  // 0 when not a number
        highest = std::max(highest, number);
    }
    if (used)
        *used = names;
    return stem + "_" + QString("%1").arg(highest + 1, 4, 10, QChar('0'));
}

void ProjectSetup::setComment(const QString& run, const QString& text)
{
    try {
        // The element returned is a handle to the node in the document, so setting an attribute on
        // this temporary changes the document itself. The model is not refreshed for a comment,
        // unlike in setFailure.
        findElement(run).setAttribute("comment", text);
    } catch (const TError&) {
        // a run that is gone has no comment to keep
    }
}

QString ProjectSetup::comment(const QString& run) const
{
    try {
        return findElement(run).attribute("comment");
    } catch (const TError&) {
        return {};
    }
}

void ProjectSetup::setFailure(const QString& run, const QString& reason)
{
    try {
        findElement(run).setAttribute("failed", reason);
    } catch (const TError&) {
        return;  // a run that is gone keeps nothing
    }
    m_model->refresh();
}

// An empty result means either that no failure is recorded or that the run does not exist; the two
// cannot be told apart here.
QString ProjectSetup::failure(const QString& run) const
{
    try {
        return findElement(run).attribute("failed");
    } catch (const TError&) {
        return {};
    }
}

// Stores file as it is given, without passing it through storedPath. The run's row changes and a
// result is added, so both the refresh and resultsAdded follow; an unknown run causes neither.
void ProjectSetup::setToleranceStatistics(const QString& run, const QString& file)
{
    try {
        findElement(run).setAttribute("tolerance_statistics", file);
    } catch (const TError&) {
        return;
    }
    refreshWithResults();
}

// Searches the direct children of the root, one run tag after the other, and returns the first
// match. It throws instead of returning a null element, so callers may use the result unchecked
// but must expect TError.
QDomElement ProjectSetup::findElement(const QString& name) const
{
    for (const QString& tag : kRunTags)
        for (QDomElement e = m_root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
            if (e.attribute("name") == name)
                return e;
    qCDebug(logAnalysis, "Could not find the requested analysis ");
    throw TError("No such analysis in project!");
}

// The first entry names the run, a later one a sub-analysis directly below it. When no
// sub-analysis matches, the run's own element is returned, so a misspelt sub-analysis name does
// not throw.
QDomElement ProjectSetup::findElement(const QStringList& runPath) const
{
    const QDomElement run = findElement(runPath.value(0));
    for (int i = 1; i < runPath.size(); ++i)
        for (QDomElement s = run.firstChildElement("SubAnalysis"); !s.isNull(); s = s.nextSiblingElement("SubAnalysis"))
            if (s.attribute("name") == runPath[i])
                return s;
    return run;
}

// Resolves the stored path against the run's folder, the same folder storedPath makes it relative
// to. A missing run, child or path attribute gives an empty string without a report.
QString ProjectSetup::childPath(const QString& run, const QString& child) const
{
    try {
        const QString path = findElement(run).firstChildElement(child).attribute("path");
        return path.isEmpty() ? QString() : projectSubDir(run).filePath(path);
    } catch (const TError&) {
        return {};
    }
}

QString ProjectSetup::cutPath(const QStringList& runPath)
{
    try {
        // An empty second entry means the run itself. It must not reach the search by path, where
        // an empty name would match a SubAnalysis that has no name attribute.
        const QDomElement owner = runPath.value(1).isEmpty() ? findElement(runPath.value(0)) : findElement(runPath);
        const QDomElement cuts = owner.firstChildElement("Cuts");
        // Thrown to the handler below, so that a run without cuts and an unknown run are reported
        // in the same way and both return an empty string.
        if (cuts.isNull())
            throw TError("Trying to retrieve path in a project without CUT!");
        return cuts.attribute("path");
    } catch (const TError& e) {
        reportError(e.message, "/" + runPath.join("/"));
        return {};
    }
}

QStringList ProjectSetup::analysisNames() const
{
    QStringList names;
    for (QDomElement e = m_root.firstChildElement("Analysis"); !e.isNull(); e = e.nextSiblingElement("Analysis"))
        if (!e.attribute("name").isEmpty())
            names << e.attribute("name");
    return names;
}

// Looks at Analysis elements alone, so for an optimisation or tolerance run, as for an unknown
// name, the list is empty and nothing is thrown.
QStringList ProjectSetup::subAnalysisNames(const QString& run) const
{
    QStringList names;
    for (QDomElement e = m_root.firstChildElement("Analysis"); !e.isNull(); e = e.nextSiblingElement("Analysis"))
        if (e.attribute("name") == run)
            for (QDomElement s = e.firstChildElement("SubAnalysis"); !s.isNull();
                 s = s.nextSiblingElement("SubAnalysis"))
                if (!s.attribute("name").isEmpty())
                    names << s.attribute("name");
    return names;
}

QStringList ProjectSetup::analysisAndOptimisationNames() const
{
    QStringList names;
    // One walk over all the root's children keeps the two kinds in document order; searching tag
    // by tag would group them.
    for (QDomElement e = m_root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if ((e.tagName() == "Analysis" || e.tagName() == "Optimisation") && !e.attribute("name").isEmpty())
            names << e.attribute("name");
    return names;
}

namespace {
QDomElement enclosing(QDomElement e, const QStringList& tags)
{
    // The walk starts at the element itself, so a run element is its own enclosing run. A null
    // element, or one outside the wanted tags, gives a null element.
    for (QDomNode n = e; !n.isNull(); n = n.parentNode())
        if (n.isElement() && tags.contains(n.nodeName()))
            return n.toElement();
    return {};
}
}  // namespace

QDomElement ProjectSetup::enclosingRun(const QDomElement& e) { return enclosing(e, kRunTags); }

QDomElement ProjectSetup::enclosingSubAnalysis(const QDomElement& e) { return enclosing(e, {"SubAnalysis"}); }

// Works on the path text alone, so neither file nor folder has to exist. Seen from /p/data/Run,
// the file /p/x/a.edi loses the common "/p"; "data" and "Run" remain and become two "..", giving
// "../../x/a.edi". A file directly in the folder gives just its name.
QFileInfo ProjectSetup::relativePath(const QFileInfo& file, const QDir& folder)
{
    QStringList from = folder.absolutePath().split('/');
    QStringList to = file.absolutePath().split('/');
    while (!from.isEmpty() && !to.isEmpty() && from.first() == to.first()) {
        from.removeFirst();
        to.removeFirst();
    }
    for (int i = 0; i < from.size(); ++i)
        to.prepend("..");
    QString text;
    for (const QString& part : to)
        text += part + "/";
    return QFileInfo(text + file.fileName());
}

// Paths are relative to the run's folder even for a sub-analysis: a file a.edi in the folder S1 of
// the run is stored as "S1/a.edi".
QString ProjectSetup::storedPath(const QStringList& runPath, const QString& file) const
{
    return relativePath(QFileInfo(file), projectSubDir(runPath.value(0))).filePath();
}

void ProjectSetup::refreshWithResults()
{
    m_model->refresh();
    emit resultsAdded();
}

// Finds or creates the nested elements named in chain below the run or sub-analysis, then sets the
// attribute and adds the frequencies on the innermost one. An empty attribute or an invalid value
// sets nothing, which serves results that are marked by their element alone. An unknown run is
// reported, not thrown, and the refresh and resultsAdded follow even then.
void ProjectSetup::setResultAttribute(const QStringList& runPath, const QStringList& chain, const QString& attribute,
                                      const QStringList* frequencies, const QStringList* before, const QVariant& value)
{
    try {
        QDomElement target = findElement(runPath);
        QDomElement anchor;
        // before names an element that the first chain element has to precede. It is created empty
        // when absent, so the order holds whichever result is registered first: registerCuts makes
        // B_Beam_Parameters_Frequency, puts Cuts ahead of it, and registerBeamParameters later
        // finds and fills it.
        if (before) {
            for (const QString& name : *before) {
                QDomElement next = target.firstChildElement(name);
                if (next.isNull())
                    next = target.appendChild(m_document.createElement(name)).toElement();
                target = next;
            }
            anchor = target;
        }
        for (int i = 0; i < chain.size(); ++i) {
            QDomElement next;
            // Only the first chain element is a sibling of the anchor; the rest nest below it as
            // usual. One that exists already is reused where it stands and is not moved.
            if (before && i == 0) {
                QDomNode parent = anchor.parentNode();
                next = parent.firstChildElement(chain[i]);
                if (next.isNull())
                    next = parent.insertBefore(m_document.createElement(chain[i]), anchor).toElement();
            } else {
                next = target.firstChildElement(chain[i]);
                if (next.isNull())
                    next = target.appendChild(m_document.createElement(chain[i])).toElement();
            }
            target = next;
        }
        if (!attribute.isEmpty() && value.isValid())
            target.setAttribute(attribute, value.toString());
        if (frequencies)
            for (int i = 0; i < frequencies->size(); ++i) {
                QDomElement f = m_document.createElement("frequency");
                f.setAttribute("f", frequencies->at(i));
                // The index is the position in the list, starting at 0, and row() hands it on as
                // i; the order of frequencies therefore has to match the order of the data.
                f.setAttribute("i", QString::number(i));
                target.appendChild(f);
            }
    } catch (const TError& e) {
        reportError(e.message, runPath.value(0));
    }
    refreshWithResults();
}

void ProjectSetup::registerGeometry(const QString& run, const QString& objectFile, const QString& svgFile)
{
    setResultAttribute({run}, {"Geometry"}, "path", nullptr, nullptr, storedPath({run}, objectFile));
    // The second call finds the Geometry element made by the first and adds svg to it, so both
    // paths end up on one element.
    setResultAttribute({run}, {"Geometry"}, "svg", nullptr, nullptr, storedPath({run}, svgFile));
}

void ProjectSetup::registerReturnLoss(const QStringList& runPath, const QString& file)
{
    setResultAttribute(runPath, {"Return_Loss"}, "path", nullptr, nullptr, storedPath(runPath, file));
}

void ProjectSetup::registerAdditionalData(const QStringList& runPath, const QString& file)
{
    setResultAttribute(runPath, {"Additional_Data"}, "path", nullptr, nullptr, storedPath(runPath, file));
}

void ProjectSetup::registerBeamParameters(const QStringList& runPath, const QString& file, bool beam, bool additional)
{
    const QStringList before = {"Additional_Data"};
    // The element with the path comes first; the quantities below it carry no path of their own
    // and rely on inheritedAttribute finding this one.
    setResultAttribute(runPath, {"B_Beam_Parameters_Frequency"}, "path", nullptr, additional ? &before : nullptr,
                       storedPath(runPath, file));
    const QStringList quantities = beam ? QStringList{"Efficiency",        "On_Axis_Directivity", "Max_CXP_Level",
                                                      "Max_CXP_Direction", "Beam_Widths",         "Phase_Centers"}
                                        : QStringList{"TL_Level_Maximum", "TL_Direction_Maximum", "Phase_Centers"};
    // Each quantity is a separate call with its own refresh and resultsAdded, so a beam
    // registration announces seven changes and the other kind four.
    for (const QString& q : quantities)
        setResultAttribute(runPath, {"B_Beam_Parameters_Frequency", q}, {}, nullptr, nullptr, {});
}

void ProjectSetup::registerCuts(const QStringList& runPath, const QString& file, const QStringList& frequencies)
{
    const QStringList before = {"B_Beam_Parameters_Frequency"};
    setResultAttribute(runPath, {"Cuts"}, "path", &frequencies, &before, storedPath(runPath, file));
}

void ProjectSetup::registerGrid(const QStringList& runPath, const QString& file, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Radiation_Patterns", "Grid"}, "path", &frequencies, nullptr,
                       storedPath(runPath, file));
}

void ProjectSetup::registerOhmicLoss(const QStringList& runPath)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Horn_Data_Frequency", "Ohmic_Loss"}, {}, nullptr, nullptr, {});
}

void ProjectSetup::registerS11EH(const QStringList& runPath)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Horn_Data_Frequency", "S11_EH"}, {}, nullptr, nullptr, {});
}

void ProjectSetup::registerThroatReflection(const QStringList& runPath, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Horn_Data_Modules", "Reflection_Coefficient_Throat"}, {},
                       &frequencies, nullptr, {});
}

void ProjectSetup::registerTransmissionCoefficients(const QStringList& runPath, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Horn_Data_Modules", "Transmission_Coefficients"}, {},
                       &frequencies, nullptr, {});
}

void ProjectSetup::registerApertureModalSpectra(const QStringList& runPath, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "Aperture_Modal_Spectra"}, {}, &frequencies, nullptr, {});
}

void ProjectSetup::registerApertureFields(const QStringList& runPath, const QString& file,
                                          const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "Aperture_Fields"}, "path", &frequencies, nullptr,
                       storedPath(runPath, file));
}

void ProjectSetup::registerSurfaceCurrents(const QStringList& runPath, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "B_Surface_Currents", "Surface_Currents"}, {}, &frequencies,
                       nullptr, {});
}

void ProjectSetup::registerFieldInsideHorn(const QStringList& runPath, const QStringList& frequencies)
{
    setResultAttribute(runPath, {"Additional_Data", "Field_Inside_Horn"}, {}, &frequencies, nullptr, {});
}

void ProjectSetup::registerRadiationPattern3D(const QStringList& runPath, double maxRadius,
                                              const QStringList& frequencies)
{
    // The radius is stored as text on the element above the frequencies, where row() reads it as
    // parentMaxRadius for a frequency row.
    setResultAttribute(runPath, {"Additional_Data", "B_Radiation_Patterns", "Radiation_Pattern_3D"}, "Max_Radius",
                       &frequencies, nullptr, QVariant(maxRadius));
}

// Unlike the other registrations this one creates its four elements anew on each call instead of
// looking for existing ones, and it returns silently, without a refresh, when the run is unknown.
void ProjectSetup::registerOptimisationResults(const QString& run, const QString& origObjectFile,
                                               const QString& optimObjectFile, const QString& origSvg,
                                               const QString& optimSvg, const QString& summaryFile,
                                               const QString& iterationFile)
{
    QDomElement element;
    try {
        element = findElement(run);
    } catch (const TError&) {
        return;
    }
    auto made = [&](const QString& tag, const QString& path, const QString& svg) {
        QDomElement e = m_document.createElement(tag);
        e.setAttribute("path", storedPath({run}, path));
        // The svg attribute is left out when there is no drawing, as for the summary and the
        // iteration file.
        if (!svg.isEmpty())
            e.setAttribute("svg", storedPath({run}, svg));
        return e;
    };
    const QDomNode first = element.firstChild();
    element.insertBefore(made("OptimSummary", summaryFile, {}), first);
    element.insertBefore(made("GeometryOrig", origObjectFile, origSvg), first);
    element.insertBefore(made("GeometryOptim", optimObjectFile, optimSvg), first);
    element.insertBefore(made("OptimIteration", iterationFile, {}), first);
    refreshWithResults();
}

// Asks for the project to be saved after the removal, whereas discardRun removes the run in the
// same way without that request.
void ProjectSetup::deleteAnalysisFiles(QDomElement run) { removeRun(std::move(run), true); }

void ProjectSetup::discardRun(const QString& name) { removeRun(findElement(name), false); }

void ProjectSetup::removeRun(QDomElement run, bool save)
{
    // The folder is found from the name, not from the stored path attribute. The element leaves
    // the document first, so the run is gone from the project even if its files cannot be deleted;
    // the user is then told.
    const QString name = run.attribute("name");
    m_root.removeChild(run);

    // Names come from the project file: only a plain folder inside the data folder is removed, with
    // everything it holds (what the run wrote under any name, and sub-analysis folders); a link in
    // it goes as a link, so nothing outside the run's folder is ever touched.
    QDir runDir;
    if (!folderInside(m_projectDir, name, &runDir)) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL",
                                       QString("The run \"%1\" does not name a folder inside the project data folder; "
                                               "no files were deleted.")
                                           .arg(name));
    } else if (!deleteProjectFilesDir(runDir, m_projectDir)) {
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Warning, "ZORAL",
            QString("Failed to remove directory %1").arg(m_projectDir.absoluteFilePath(name)));
    }
    m_model->refresh();
    if (save)
        emit saveProject();
    emit analysisCountChanged();
}

// An unknown name throws TError from findElement before anything is removed.
void ProjectSetup::removeAnalysisByName(const QString& name) { deleteAnalysisFiles(findElement(name)); }

// Deletes path and everything under it, and returns true when nothing of it is left. A failure
// does not stop the work on the other entries.
bool ProjectSetup::removeBelow(const QString& path, const QDir& projectDir)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at a link itself and not at its target, so a link to a folder is unlinked below
    // and not entered. A path that is already gone counts as deleted.
    if (::lstat(local.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        // An EDI file may be open in a plot window, which must let go of it first.
        if (S_ISREG(st.st_mode) && path.endsWith(".edi", Qt::CaseInsensitive) && m_releaseFile &&
            !m_releaseFile(projectDir.relativeFilePath(path)))
            return false;
        return ::unlink(local.constData()) == 0;
    }
    bool all = true;
    const QDir folder(path);
    // Hidden and system entries, among them broken links, have to be listed too, or the folder
    // would not be empty and rmdir would fail.
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        all = removeBelow(folder.filePath(entry), projectDir) && all;
    return all && ::rmdir(local.constData()) == 0;
}

bool ProjectSetup::deleteProjectFilesDir(const QDir& folder, const QDir& projectDir)
{
    return removeBelow(folder.absolutePath(), projectDir);
}

// Takes the nearest non-empty value, starting at the element itself and going up to and including
// the root. For a frequency in sub-analysis "S1" of "Run_0001" the name is "S1", where
// outermostAttribute gives "Run_0001".
QString ProjectSetup::inheritedAttribute(const QDomElement& element, const QString& name)
{
    for (QDomNode n = element; !n.isNull() && !n.isDocument(); n = n.parentNode()) {
        const QString value = n.toElement().attribute(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString ProjectSetup::outermostAttribute(const QDomElement& element, const QString& name)
{
    QList<QDomElement> chain;
    for (QDomNode n = element; !n.isNull() && n.isElement(); n = n.parentNode()) {
        if (n.parentNode().isDocument())  // the document's root element "Project" is not asked
            break;
        chain.prepend(n.toElement());
    }
    // The chain runs from the run downwards, so the first hit is the outermost. Presence decides
    // here: an attribute that is set but empty ends the search, which inheritedAttribute would
    // pass over.
    for (const QDomElement& e : chain)
        if (e.hasAttribute(name))
            return e.attribute(name);
    return {};
}

// Copies all a view needs to know about one row into plain values. Null nodes need no checks, as
// QDom answers them with empty strings or the given default; the has... flags tell a missing
// attribute or element from an empty one.
SetupRow ProjectSetup::row(const QModelIndex& index)
{
    SetupRow r;
    const QDomNode node = DomModel::nodeFromIndex(index);
    const QDomElement e = node.toElement();
    const QDomElement parent = node.parentNode().toElement();
    r.valid = !node.isNull();
    r.kind = node.nodeName();
    r.parentKind = node.parentNode().nodeName();
    r.hasName = e.hasAttribute("name");
    r.name = e.attribute("name");
    r.path = e.attribute("path");
    r.svg = e.attribute("svg");
    r.f = e.attribute("f");
    // A missing index, or one that is not a number, becomes 0, the first frequency.
    r.i = e.attribute("i", "0").toInt();
    r.parentHasName = parent.hasAttribute("name");
    r.parentName = parent.attribute("name");
    r.parentPath = parent.attribute("path");
    r.parentMaxRadius = parent.attribute("Max_Radius", "2.0");
    const QDomElement run = enclosingRun(e);
    r.hasRun = !run.isNull();
    r.runHasName = run.hasAttribute("name");
    r.run = run.attribute("name");
    r.sub = enclosingSubAnalysis(e).attribute("name");
    r.inheritedPath = inheritedAttribute(e, "path");
    r.inheritedName = inheritedAttribute(e, "name");
    r.outermostName = outermostAttribute(e, "name");
    r.toleranceStatistics = e.attribute("tolerance_statistics");
    const QDomElement original = e.firstChildElement("GeometryOrig");
    const QDomElement optimised = e.firstChildElement("GeometryOptim");
    r.hasOriginal = !original.isNull();
    r.hasOptimised = !optimised.isNull();
    r.originalSvg = original.attribute("svg");
    r.optimisedSvg = optimised.attribute("svg");
    return r;
}

// Tells whether one of the files is a known EDI result of one of the runs. The files must be given
// relative to the project data folder, as "Run_0001/name.edi"; the file name may also lie in a
// deeper folder such as a sub-analysis.
bool ProjectSetup::usesRunFiles(const QStringList& files, const QStringList& runs)
{
    QStringList ediFiles;
    for (const QString& known : knownResultFileNames())
        if (known.contains(".edi", Qt::CaseInsensitive))
            ediFiles << known;
    for (const QString& file : files)
        for (const QString& run : runs)
            if (file.startsWith(run + "/", Qt::CaseInsensitive) &&
                ediFiles.contains(QFileInfo(file).fileName(), Qt::CaseInsensitive))
                return true;
    return false;
}

}  // namespace zoral::analysis
