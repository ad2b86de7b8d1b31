// ExportFileName.cpp — getExportFileName over the plot windows' name chooser.
#include "ExportFileName.h"

#include "AppInfo.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace zoral::plot;

namespace zoral::app {

QString exportBaseName(const QString& projectFile)
{
    return projectFile.isEmpty() ? QString() : QFileInfo(projectFile).baseName();
}

QString chooserFolder(const QSettings& settings, const QString& key, const QString& projectFile, StartFolder first)
{
    const auto existing = [](const QString& folder) {
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? QFileInfo(folder).absoluteFilePath() : QString();
    };
    const QString last = existing(settings.value(key).toString());
    const QString project =
        projectFile.isEmpty() || projectFile == kUntitled ? QString() : existing(QFileInfo(projectFile).absolutePath());
    const QString chosen =
        first == StartFolder::Project ? (project.isEmpty() ? last : project) : (last.isEmpty() ? project : last);
    return chosen.isEmpty() ? QDir::homePath() : chosen;
}

QString getExportFileName(QSettings& settings, const QList<QByteArray>& formats, QString format, const QString& key,
                          const QString& baseName, const QString& folder)
{
    QStringList names;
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
