// ExportFileName.cpp — getExportFileName over the plot windows' name chooser.
#include "ExportFileName.h"

#include "AppInfo.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace zoral::plot;

namespace zoral::app {

// Works out what a save dialog proposes: the base name, the folder to open in and the file finally
// chosen. The folder comes from the settings and the project file, and firstExistingFolder picks
// between them. getExportFileName leaves name and format handling to chooseExportFileName and
// supplies only the question itself.
QString exportBaseName(const QString& projectFile)
{
    return projectFile.isEmpty() ? QString() : QFileInfo(projectFile).baseName();
}

QString projectFolderOf(const QString& projectFile)
{
    // An unsaved project has no folder: absolutePath of its bare name would yield the current
    // working folder instead.
    return projectFile.isEmpty() || projectFile == kUntitled ? QString() : QFileInfo(projectFile).absolutePath();
}

QString chooserFolder(const QSettings& settings, const QString& key, const QString& projectFile, StartFolder first)
{
    const QString last = settings.value(key).toString(), project = projectFolderOf(projectFile);
    return firstExistingFolder(first == StartFolder::Project ? QStringList{project, last} : QStringList{last, project});
}

QString getExportFileName(QSettings& settings, const QList<QByteArray>& formats, QString format, const QString& key,
                          const QString& baseName, const QString& folder)
{
    QStringList names;
    // The chooser works on QString, so the byte-array format names are converted first, keeping
    // their order.
    for (const QByteArray& f : formats)
        names << QString::fromLatin1(f);
    return plotexport::chooseExportFileName(
        settings, names, format, key, baseName, folder,
        [](const QString& caption, const QString& proposed, const QString& filter, const QString& selected) {
            return chooseFile(FileDialogKind::Save, QObject::tr(caption.toUtf8().constData()), proposed, filter,
                              selected);
        });
}

}  // namespace zoral::app
