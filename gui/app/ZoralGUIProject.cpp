// ZoralGUIProject.cpp — the project lifecycle of the main window: new, close, open, save and save
// as, and the project handed to the undo menu and the page controllers.
#include "AnalysisListModel.h"
#include "AppInfo.h"
#include "AppSettings.h"
#include "BoundedXml.h"
#include "ExportFileName.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "LogCategories.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "ResultsPageController.h"
#include "RevertedDesign.h"
#include "TError.h"
#include "TabStates.h"
#include "UndoMenu.h"
#include "UserDialogs.h"
#include "ValueLineEdits.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUndoStack>
#include <QtDebug>

#include <cerrno>
#include <cstring>

using namespace zoral::values;
using namespace zoral::widgets;

namespace zoral::app {
namespace {

void warn(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning)
{
    ask(parent, {icon, "ZORAL", text, QMessageBox::Ok, QMessageBox::Ok});
}

bool neverSaved(const QString& name) { return name.isEmpty() || name == kUntitled; }

}  // namespace

void ZoralGUI::connectProject(const std::shared_ptr<HornProject>& project)
{
    if (m_project) {
        disconnect(m_project.get(), nullptr, this, nullptr);
        disconnect(m_project.get(), nullptr, m_designFrequency, nullptr);
        m_project.reset();
    }
    m_project = project;
    m_analysisSetup->setProject(project);
    m_results->setProject(project);
    m_undoMenu->setProjectStack(m_project ? m_project->undoStack() : nullptr);
    m_geometry->setProject(project);
    m_optimisation->setProject(project);
    if (!m_project)
        return;
    connect(m_project.get(), &HornProject::nameChanged, this, [this] { updateWindowTitle(); });
    connect(m_project.get(), &HornProject::modified, m_mainWindow, &QWidget::setWindowModified);
    connect(m_project.get(), &HornProject::changed, this, &ZoralGUI::hornChanged);
    connect(m_project.get(), &HornProject::designFrequencyChanged, m_designFrequency, &TUnitLineEdit::setUnit);
}

bool ZoralGUI::newProject(bool offerStartDialog) { return replaceProject(offerStartDialog, true); }

void ZoralGUI::closeProject() { replaceProject(false, false); }

// keepName: a new project is "Untitled"; a closed one has no name.
bool ZoralGUI::replaceProject(bool offerStartDialog, bool keepName)
{
    // A pan or zoom mode chosen for the old drawing is no way to meet the next one.
    if (m_project)
        m_geometry->select();
    if (m_project && !m_project->isClean()) {
        switch (askUnsavedChanges(m_mainWindow)) {
        case QMessageBox::Save:
            if (!saveProject())
                return false;  // not saved: the project stays, nothing is lost
            break;
        case QMessageBox::Discard:
            break;
        default:
            return false;
        }
    }
    try {
        std::weak_ptr<HornProject> old = m_project;
        if (m_project) {
            m_project->undoStack()->clear();
            m_project->undoStack()->setClean();
        }
        connectProject(nullptr);
        m_lock.release();
        m_projectStamp = m_objectStamp = FileStamp();
        m_commandFiles.clear();
        if (!old.expired())
            warn(this, tr("ZORAL has detected an internal error.\n Please restart ZORAL!"));
        connectProject(HornProject::create(this));
        hornChanged();
        m_project->setFileName(keepName ? kUntitled : QString());
        updateWindowTitle();
        m_designFrequency->setUnit(storedDesignFrequency());
        emit closeAllAnalysisWindows();
        emit closeAllEDIFiles();
        // The 3D window shows the old project's horn: it goes with the project's other windows.
        if (View3DDialog* view3D = m_geometry->view3DDialog())
            view3D->close();
        m_setup = newSetupDocument();
        m_results->attachAnalysisPages();
        hornChanged();
        if (m_proxy)
            m_proxy->deleteAllObjects();
    } catch (const TError& e) {
        warn(this, e.message);
    }
    m_tabWidget->setCurrentIndex(kTabGeometry);
    if (offerStartDialog)
        newProjectDialog();
    return true;
}

void ZoralGUI::openProject(const QString& given)
{
    // Every name read, kept or sent on from here is absolute (the command line's is often not).
    const QString file = absoluteProjectPath(given);
    if (!m_proxy) {
        m_tabWidget->setCurrentIndex(kTabGeometry);
        hornChanged();
        return;
    }
    // The file is read as every reader reads a project: under the project's lock, after a save or
    // Save As over it that was cut off has been completed (and the user told); one that cannot be
    // is not opened half replaced. It is read and its set-up checked before the open project is let
    // go: a file that cannot be opened leaves the open project, and the file, as they are. A file
    // that does not exist goes on to the analysis program, which names it.
    QByteArray bytes;
    {
        const ProjectReading reading = readProjectFile(file, kProjectFileMaxBytes);
        if (reading.failed) {
            warn(m_mainWindow,
                 tr("The project %1 cannot be opened.").arg(QDir::toNativeSeparators(file)) + "\n" + reading.message);
            return;
        }
        if (!reading.message.isEmpty())
            warn(m_mainWindow, reading.message, QMessageBox::Information);
        if (!reading.missing && !reading.reason.isEmpty()) {
            warn(m_mainWindow, tr("The project %1 cannot be opened: it is %2. The file is left as it is.")
                                   .arg(QDir::toNativeSeparators(file), reading.reason));
            return;
        }
        bytes = reading.bytes;
    }
    QMap<QString, QString> sections = splitProjectSections(bytes);
    QString setupError;
    QDomDocument setup = readSetupDocument(sections.value("project setup"), &setupError);
    if (!setupError.isEmpty()) {
        // Opened with an empty set-up, the next save would write the user's runs and windows away.
        warn(m_mainWindow, tr("The project %1 cannot be opened: its project setup is %2. The file is left as it is.")
                               .arg(QDir::toNativeSeparators(file), setupError));
        return;
    }
    // A value the field cannot hold would be clamped or read as 0 and written back at the next save.
    if (const QString refusal = designFrequencyRefusal(setup); !refusal.isEmpty()) {
        warn(m_mainWindow, tr("The project %1 cannot be opened: its %2. The file is left as it is.")
                               .arg(QDir::toNativeSeparators(file), refusal));
        return;
    }
    // Two windows on one project overwrite each other's saves: the user hears of the others first.
    if (const QList<ProjectLock::Holder> holders = m_lock.otherHolders(file); !holders.isEmpty()) {
        QStringList named;
        for (const ProjectLock::Holder& h : holders)
            named << ProjectLock::describe(h);
        const QString shown = QDir::toNativeSeparators(file), who = named.join("; ");
        const QString where = holders.size() == 1
                                  ? tr("The project %1 is open in another window of ZORAL (%2).\n").arg(shown, who)
                                  : tr("The project %1 is open in %2 other windows of ZORAL (%3).\n")
                                        .arg(shown, QString::number(holders.size()), who);
        if (ask(m_mainWindow,
                {QMessageBox::Warning, "ZORAL",
                 where + tr("A save in either window replaces what the other saved; each save asks before it does.\n"
                            "Open the project here as well?"),
                 QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel}) != QMessageBox::Open)
            return;
    }
    try {
        if (!newProject(false))
            return;
        m_geometry->select();
        QString application, version;
        readProjectHeader(setup, application, version);
        if (checkProjectVersion(m_mainWindow, application, version) != QMessageBox::Open) {
            m_tabWidget->setCurrentIndex(kTabGeometry);
            hornChanged();
            return;
        }
        // The project file and its object file are read under one hold of the project's lock, so
        // that no save puts another project in place between the two. Should the file have been
        // replaced since it was first read, what it holds now is what opens.
        ProjectReading reading = readProjectFile(file, kProjectFileMaxBytes);
        if (reading.failed || (!reading.missing && !reading.reason.isEmpty())) {
            warn(m_mainWindow, tr("The project %1 cannot be opened.").arg(QDir::toNativeSeparators(file)) + "\n" +
                                   (reading.failed ? reading.message : reading.reason));
            return;
        }
        if (reading.bytes != bytes) {
            QString again;
            const QMap<QString, QString> now = splitProjectSections(reading.bytes);
            QDomDocument nowSetup = readSetupDocument(now.value("project setup"), &again);
            if (again.isEmpty())
                again = designFrequencyRefusal(nowSetup);
            if (!again.isEmpty()) {
                warn(m_mainWindow, tr("The project %1 cannot be opened: it was replaced while it was opened, and "
                                      "its project setup now is %2. The file is left as it is.")
                                       .arg(QDir::toNativeSeparators(file), again));
                return;
            }
            bytes = reading.bytes;
            sections = now;
            setup = nowSetup;
        }
        const QString dataFolder = dataFolderOf(file);
        QDir().mkpath(dataFolder);
        const QString objectFile = dataFolder + "/" + sections.value("kob file");
        m_proxy->readAllFiles(objectFile.toLocal8Bit().toStdString());
        reading.access.release();
        QSet<QString> incomplete = m_proxy->browseIncomplete({});
        const QSet<QString> ghosts = m_proxy->browseGhosts({});
        incomplete.subtract(ghosts);
        if (!incomplete.isEmpty() || !ghosts.isEmpty()) {
            m_proxy->deleteAllObjects();
            QString report;
            if (!incomplete.isEmpty()) {
                report += "\nIncomplete Objects:";
                for (const QString& n : incomplete)
                    report += "\n\t" + n;
            }
            if (!ghosts.isEmpty()) {
                report += "\nUndefined Objects (ghosts):";
                for (const QString& n : ghosts)
                    report += "\n\t" + n;
            }
            warn(m_mainWindow, tr("Loading failed, the project contains undefined references or incomplete objects\n") +
                                   report +
                                   "\nThe references or objects must be manually deleted from the file "
                                   "'geometry.kob'.");
            return;
        }
        m_project->loadFromAnalysisModule(*m_proxy);
        const kavro::Unit frequency = readDesignFrequency(setup);
        m_project->setDesignFrequency(frequency);
        m_designFrequency->setUnit(frequency);
        m_setup = setup;
        addRecentFile(file);
        // However it was opened (the command line, File > Open, a recent project), its folder is
        // where the choosers of the next projects start.
        QSettings().setValue(key::currentPath, QFileInfo(file).absolutePath());
        m_project->setFileName(file);
        rememberProjectFiles(file, &bytes);
        m_results->attachAnalysisPages();
        m_results->reopenAnalysisWindows();
        updateWindowTitle();
        m_tabWidget->setCurrentIndex(kTabGeometry);
        hornChanged();
        holdProject(file);
    } catch (const TError& e) {
        warn(m_mainWindow, e.message, QMessageBox::Critical);
        newProject(true);
        m_tabWidget->setCurrentIndex(kTabGeometry);
        hornChanged();
    }
}

void ZoralGUI::revertToDesign(QString objectFile)
{
    qCDebug(logApp, "Reverting!!!   %s", qPrintable(objectFile));
    if (!m_proxy || !m_project)
        return;
    if (!m_project->isClean() &&
        ask(m_mainWindow, {QMessageBox::Warning, "ZORAL",
                           tr("This action cannot be undone! It is recommended to save the project before doing "
                              "this..."),
                           QMessageBox::Save | QMessageBox::Discard, QMessageBox::NoButton}) == QMessageBox::Save)
        saveProject();
    try {
        // The run's copy names the run's own files and holds the objects it made for itself: the
        // design comes back, the project's output files and objects stay its own.
        const analysis::RevertedDesign design(m_project->analysisList()->analyses(), *m_proxy);
        m_project->clear();
        m_proxy->deleteAllObjects();
        m_proxy->readAllFiles(objectFile.toLocal8Bit().toStdString());
        design.dropRunObjects(*m_proxy);
        m_project->loadFromAnalysisModule(*m_proxy);
        const QStringList without = design.restoreOutputFiles(m_project->analysisList()->analyses(), *m_proxy);
        m_geometry->selectionChanged(geometry::TObjectPtr());
        // What the views show is no longer what the project file holds: quitting asks again.
        m_project->undoStack()->resetClean();
        if (!without.isEmpty())
            warn(m_mainWindow,
                 tr("The design taken back holds analyses the project did not have: %1. They write no result "
                    "files, as the run's own copies named files of the run's folder.")
                     .arg(without.join(", ")));
    } catch (const TError& e) {
        // The objects are gone from both sides: the views must not keep drawing the old horn.
        m_project->setHornObject(nullptr);
        warn(m_mainWindow, e.message);
    }
    hornChanged();
}

void ZoralGUI::loadProject()
{
    // The chooser comes first: cancelling it leaves the open project, its windows and its changes
    // as they are. Only a chosen file replaces the project (openProject asks about its changes).
    // It opens beside the open project, where its neighbours usually are; only a project that
    // opened leaves its folder for the next start (openProject keeps it).
    QSettings s;
    const QString file = chooseFile(
        FileDialogKind::Open, tr("Choose a file"),
        chooserFolder(s, key::currentPath, m_project ? m_project->fileName() : QString(), StartFolder::Project),
        kProjectFilter);
    if (file.isEmpty())
        return;
    openProject(file);
    updateWindowTitle();
}

// shownAs: the project file the staged copy file takes the place of once it is whole.
bool ZoralGUI::writeProjectFile(QString file, QString shownAs)
{
    if (!m_proxy || !m_project)
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += ".zoral";
    file = absoluteProjectPath(file);
    const QString oldName = m_project->fileName();
    const QString target = shownAs.isEmpty() ? file : shownAs;
    if (shownAs.isEmpty())
        QDir().mkpath(dataFolderOf(file));
    const QString objectFile = shownAs.isEmpty() ? dataFolderOf(file) + "/" + kObjectFileName : stagedObjectFile(file);
    // The staged copy's names never reach the user while it is removed again: the target's do.
    const auto shown = [&](QString text) {
        return shownAs.isEmpty()
                   ? text
                   : text.replace(QFileInfo(objectFile).absolutePath(), dataFolderOf(target)).replace(file, target);
    };
    // What a failure leaves: a staged copy's failure leaves the project's files as they were.
    const QString untouched =
        shownAs.isEmpty()
            ? QString()
            : "\n" + tr("The project was not saved: nothing of it was replaced, and %1 and %2 hold the project as it "
                        "was before.")
                         .arg(QDir::toNativeSeparators(target),
                              QDir::toNativeSeparators(dataFolderOf(target) + "/" + kObjectFileName));
    try {
        m_project->writeObjectFile(objectFile, *m_proxy);
        // The plot area keeps its window states in "AnalysisWindows", always the last child.
        m_results->writeAnalysisWindows();
        writeProjectHeader(m_setup, kApplicationName, kProgramVersion);
        writeDesignFrequency(m_setup, m_project->designFrequency());
        QString reason;
        int error = 0;
        if (!writeFileAtomically(file, projectFileBytes(kObjectFileName, m_setup), reason, &error)) {
            if (shownAs.isEmpty())
                m_project->undoStack()->resetClean();
            m_project->setFileName(oldName);
            warn(m_mainWindow, projectWriteFailure(target, error) + "\n" + shown(reason) + untouched);
            return false;
        }
    } catch (const TError& e) {
        m_project->setFileName(oldName);
        warn(m_mainWindow, shown(e.message) + untouched, QMessageBox::Critical);
        return false;
    }
    // A staged copy takes its name, and counts as saved, once it is in place.
    m_project->setFileName(shownAs.isEmpty() ? file : oldName);
    updateWindowTitle();
    if (shownAs.isEmpty()) {
        m_project->markSaved();
        rememberProjectFiles(file);
    }
    return true;
}

bool ZoralGUI::lockForSaving(const QString& target, zoral::ProjectAccess& access, bool wholeCopy)
{
    QString why;
    const int err = lockForReplacement(target, access, why);
    if (err == 0) {
        // What an earlier save to the same name left half done is completed before it is replaced.
        const InterruptedSave mended = completeInterruptedSave(target);
        if (mended.failed) {
            const QString shown = QDir::toNativeSeparators(target);
            warn(m_mainWindow, (wholeCopy ? tr("The project was not saved as %1.").arg(shown)
                                          : tr("The project %1 was not saved.").arg(shown)) +
                                   "\n" + mended.message);
            return false;
        }
        if (!mended.message.isEmpty())
            warn(m_mainWindow, mended.message, QMessageBox::Information);
        return true;
    }
    if (err != EWOULDBLOCK && wholeCopy)  // the copy's folder could not be made there either
        ask(m_mainWindow, {QMessageBox::Warning, tr("Save as"),
                           tr("Could not create destination directory \"%1\"")
                                   .arg(QFileInfo(dataFolderOf(target)).absoluteFilePath()) +
                               "\n" + QString::fromLocal8Bit(std::strerror(err)),
                           QMessageBox::Ok, QMessageBox::Ok});
    else if (err == EWOULDBLOCK)
        warn(m_mainWindow, tr("The project %1 was not saved: it is being read or saved by another program or window "
                              "now (%2). Nothing was written; save again once it has ended.")
                               .arg(QDir::toNativeSeparators(target), why));
    else  // the folder takes no new file: the save could write nothing there either
        warn(m_mainWindow, projectWriteFailure(target, err) + "\n" +
                               tr("Nothing was written: the folder %1 takes no new file (%2).")
                                   .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                        QString::fromLocal8Bit(std::strerror(err))));
    return false;
}

QString ZoralGUI::projectWriteFailure(const QString& file, int error)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    // Only a refusal of the right to write is a matter of permissions; a full disk or a failing
    // device is named as the system names it.
    if (error == 0 || error == EACCES || error == EPERM || error == EROFS)
        return tr("Failed to write project file %1. Please check that you have write permissions.").arg(path);
    return tr("Failed to write project file %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

bool ZoralGUI::writeStagedProject(const QString& target, const QString& copiedFrom)
{
    const bool wholeCopy = !copiedFrom.isNull();
    const QString title = wholeCopy ? tr("Save as") : QString("ZORAL");
    QString staged, reason;
    if (!reserveStagedProject(target, staged, reason, wholeCopy)) {
        ask(m_mainWindow, {QMessageBox::Warning, title,
                           tr("Could not create destination directory \"%1\"")
                                   .arg(QFileInfo(dataFolderOf(target)).absoluteFilePath()) +
                               "\n" + reason,
                           QMessageBox::Ok, QMessageBox::Ok});
        return false;
    }
    if (wholeCopy && !copiedFrom.isEmpty()) {
        // What is copied is read under the open project's lock, shared: no save of it in another
        // window puts another project in place while it is copied.
        zoral::ProjectAccess source;
        QString busy;
        if (lockForReading(m_project->fileName(), source, busy) != 0 ||
            !copyFolder(copiedFrom, dataFolderOf(staged), reason)) {
            discardStagedProject(staged);
            ask(m_mainWindow, {QMessageBox::Warning, title,
                               busy.isEmpty() ? QString(reason).replace(staged, target)
                                              : tr("The project %1 cannot be copied now: %2, a save in another window. "
                                                   "Nothing was written; save again once it has ended.")
                                                    .arg(QDir::toNativeSeparators(m_project->fileName()), busy),
                               QMessageBox::Ok, QMessageBox::Ok});
            return false;
        }
    }
    if (!writeProjectFile(staged, target)) {
        discardStagedProject(staged);
        return false;
    }
    if (!putStagedProjectInPlace(staged, target, wholeCopy, reason)) {
        discardStagedProject(staged);
        warn(m_mainWindow,
             tr("Failed to write project file %1.").arg(QFileInfo(target).absoluteFilePath()) + "\n" + reason);
        return false;
    }
    if (!reason.isEmpty())
        warn(m_mainWindow, reason, QMessageBox::Information);
    return true;
}

bool ZoralGUI::warnOfIncompleteObjects()
{
    QString lines;
    try {
        lines = m_proxy ? m_proxy->incompleteObjectLines() : QString();
    } catch (const TError& e) {
        // The file is written; what the analysis program holds could not be asked.
        warn(m_mainWindow, e.message);
        return false;
    }
    if (lines.isEmpty())
        return false;
    warn(m_mainWindow, tr("No calculations - incomplete objects!\n"
                          "zoral-analysis holds these objects without values an analysis needs:\n") +
                           lines + tr("\nThe project was saved with them."));
    return true;
}

bool ZoralGUI::saveProject()
{
    if (!m_project)
        return false;
    const QString name = m_project->fileName();
    if (neverSaved(name))
        return saveProjectAs();
    if (refuseProjectFiles(name, {name, dataFolderOf(name) + "/" + kObjectFileName}))
        return false;
    // One transaction, under the project's lock alone from here to its end: the object file and
    // the project file written under hidden names and put in place together, so that any cut
    // leaves the project as it was or as saved, or for the next reader to complete.
    zoral::ProjectAccess access;
    if (!lockForSaving(name, access))
        return false;
    if (!confirmOverwrite(name))
        return false;
    forgetVanishedRuns(name);
    const bool written = writeStagedProject(name);
    addRecentFile(name);
    if (!written)
        return false;
    m_project->markSaved();
    m_project->setFileName(name);
    updateWindowTitle();
    rememberProjectFiles(name);
    warnOfIncompleteObjects();
    return true;
}

bool ZoralGUI::refuseProjectFiles(const QString& project, const QStringList& files)
{
    QStringList refusals;
    for (const QString& f : files)
        if (const QString refusal = projectFileRefusal(f); !refusal.isEmpty())
            refusals << refusal;
    if (refusals.isEmpty())
        return false;
    warn(m_mainWindow, tr("The project %1 was not saved: nothing was written.").arg(QDir::toNativeSeparators(project)) +
                           "\n" + refusals.join("\n") + "\n" +
                           tr("Remove what stands there or name another file with File > Save As."));
    return true;
}

void ZoralGUI::rememberProjectFiles(const QString& file, const QByteArray* projectBytes)
{
    m_projectStamp = projectBytes ? stampOf(file, *projectBytes) : stampOf(file);
    const QDir data(dataFolderOf(file));
    m_objectStamp = stampOf(data.filePath(kObjectFileName));
    // The command files the data folder holds beside the objects, should it be removed from outside.
    m_commandFiles.clear();
    for (const QFileInfo& f : data.entryInfoList({"*.kmd"}, QDir::Files | QDir::Readable | QDir::Hidden)) {
        QByteArray bytes;
        if (readBoundedFile(f.absoluteFilePath(), kProjectFileMaxBytes, bytes))
            m_commandFiles.insert(f.fileName(), bytes);
    }
}

void ZoralGUI::holdProject(const QString& file)
{
    const ProjectLock::Failure failure = m_lock.acquire(file);
    if (!failure)
        return;
    QString text =
        tr("This window holds no lock on the project %1: %2").arg(QDir::toNativeSeparators(file), failure.reason);
    if (failure.kind == ProjectLock::Failure::FolderRefuses)
        text += ".\n" + tr("File > Save writes into the same folder and will fail there as well; File > Save As "
                           "to another folder keeps the work.");
    else
        text += tr(", which ZORAL leaves as it is.");
    text += "\n" + tr("Another window of ZORAL that opens the project is not warned that this one has it open.");
    warn(m_mainWindow, text);
}

bool ZoralGUI::confirmOverwrite(const QString& file)
{
    QStringList changed;
    if (changedSince(file, m_projectStamp))
        changed << QDir::toNativeSeparators(file);
    const QString objectFile = dataFolderOf(file) + "/" + kObjectFileName;
    if (changedSince(objectFile, m_objectStamp))
        changed << QDir::toNativeSeparators(objectFile);
    if (changed.isEmpty())
        return true;
    return ask(m_mainWindow,
               {QMessageBox::Warning, "ZORAL",
                tr("Since this window opened or last saved the project, another window or program has changed:\n"
                   "\t%1\n"
                   "Save overwrites those changes with this window's project; Cancel leaves the files as they are "
                   "and keeps this window's changes unsaved.\nOverwrite them?")
                    .arg(changed.join("\n\t")),
                QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel}) == QMessageBox::Save;
}

void ZoralGUI::forgetVanishedRuns(const QString& file)
{
    const QDir data(dataFolderOf(file));
    // Only a folder this window saw: a project opened from a file whose data folder never existed
    // has nothing to miss.
    const bool folderGone = m_objectStamp.exists && !QFileInfo(data.absolutePath()).isDir();
    QStringList gone;
    QList<QDomElement> goneRuns;
    const QDomElement root = m_setup.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName(), name = e.attribute("name");
        if ((tag == "Analysis" || tag == "Optimisation" || tag == "Tolerance") && !name.isEmpty() &&
            !QFileInfo(data.filePath(name)).isDir()) {
            gone << name;
            goneRuns << e;
        }
    }
    if (!folderGone && gone.isEmpty())
        return;
    const QString folder = QDir::toNativeSeparators(data.absolutePath());
    QString text;
    if (folderGone)
        text = gone.isEmpty() ? tr("The data folder %1 was removed from outside ZORAL; it held no runs.").arg(folder)
                              : tr("The data folder %1 was removed from outside ZORAL, and with it the runs\n\t%2")
                                    .arg(folder, gone.join("\n\t"));
    else
        text = tr("The folders of these runs were removed from the data folder %1 from outside ZORAL:\n\t%2")
                   .arg(folder, gone.join("\n\t"));
    if (folderGone)
        text += "\n" + tr("The save writes the project's objects and command files into the data folder again.");
    if (!gone.isEmpty())
        text += "\n" + tr("The project file keeps only the runs whose folders exist; the plot windows of the runs "
                          "that are gone are closed.");
    warn(m_mainWindow, text);
    m_results->closeWindowsOfRuns(gone);
    QDomElement parent = m_setup.documentElement();
    for (const QDomElement& e : goneRuns)
        parent.removeChild(e);
    if (m_project) {
        m_project->setup()->domModel()->refresh();
        emit m_project->setup()->analysisCountChanged();
    }
    if (!folderGone)
        return;
    QDir().mkpath(data.absolutePath());
    for (auto c = m_commandFiles.cbegin(); c != m_commandFiles.cend(); ++c) {
        QString reason;
        if (!writeFileAtomically(data.filePath(c.key()), c.value(), reason))
            warn(m_mainWindow, reason);
    }
}

bool ZoralGUI::saveProjectAs()
{
    if (!m_project)
        return false;
    QSettings s;
    QString file =
        chooseFile(FileDialogKind::Save, tr("Choose a file"),
                   chooserFolder(s, key::currentPath, m_project->fileName(), StartFolder::Project), kProjectFilter);
    if (file.isEmpty())
        return false;
    // zoral-analysis reads a double quote as the end of the file name that holds it: no run, save or
    // export of such a project could name its files. What was typed is refused, not cut short.
    if (file.contains('"')) {
        warn(m_mainWindow, tr("The project was not saved as %1: a project's path cannot hold a double quote (\"), "
                              "which zoral-analysis reads as the end of a file name. Name the project without one.")
                               .arg(QDir::toNativeSeparators(file)));
        return false;
    }
    if (!file.endsWith(".zoral"))
        file += ".zoral";
    file = absoluteProjectPath(file);
    const QString name = m_project->fileName();
    // The project's own file chosen again (by its name or through a link): there is nothing to copy,
    // and the user asked for the project on disk to be what they see. It is saved as Save saves it.
    if (!neverSaved(name) && isSameProjectFile(file, name)) {
        s.setValue(key::currentPath, QFileInfo(file).absolutePath());
        return saveProject();
    }
    if (refuseProjectFiles(file, {file}))
        return false;
    const QString oldData = dataFolderOf(name), newData = dataFolderOf(file);
    if (!neverSaved(name) && isSameOrBelow(oldData, newData)) {
        warn(m_mainWindow, tr("Cannot save a copy of the project to a subfolder of the original project!"));
        return false;
    }
    // The target's data folder is replaced: it must not hold the project being saved.
    if (!neverSaved(name) && isSameOrBelow(newData, name)) {
        warn(m_mainWindow, tr("Cannot save the project into a folder that holds the original project!"));
        return false;
    }
    // Another window holds the target open (its runs may be writing into its data folder): the
    // copy would take the place of the files that window works on.
    if (const QList<ProjectLock::Holder> holders = m_lock.otherHolders(file); !holders.isEmpty()) {
        QStringList named;
        for (const ProjectLock::Holder& h : holders)
            named << ProjectLock::describe(h);
        warn(m_mainWindow, tr("The project was not saved as %1: that project is open in another window of ZORAL "
                              "(%2). Nothing was written; close it there, or name another file.")
                               .arg(QDir::toNativeSeparators(file), named.join("; ")));
        return false;
    }
    s.setValue(key::currentPath, QFileInfo(file).absolutePath());
    // The copy is written whole under temporary names beside the target (the data folder copied,
    // the objects and the project file written) and only then put in place, under the target's lock
    // alone, so a failure on the way leaves the target, an existing project there, and the open
    // project's name as they were. What an earlier save to the same name left half done is
    // completed before it is replaced.
    zoral::ProjectAccess access;
    if (!lockForSaving(file, access, true))
        return false;
    if (!writeStagedProject(file, neverSaved(name) ? QString("") : oldData)) {
        m_project->setFileName(name);  // its files are as they were, and so is what the history knows of them
        updateWindowTitle();
        return false;
    }
    m_project->markSaved();
    m_project->setFileName(file);
    updateWindowTitle();
    m_results->attachAnalysisPages();  // new runs go to the copy's data folder
    addRecentFile(file);
    rememberProjectFiles(file);
    holdProject(file);
    warnOfIncompleteObjects();
    return true;
}

}  // namespace zoral::app
