// ExportFileName.cpp — getExportFileName and its naming rules.
#include "ExportFileName.h"

#include "AppInfo.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zoral::app {

QString proposedExportName(const QString& folder, const QString& baseName, const QString& format)
{
    const QDir dir(folder);
    QString name = baseName + "." + format;
    for (int i = 1; dir.exists(name); ++i)
        name = QString("%1_%2.%3").arg(baseName).arg(i).arg(format);
    return name;
}

QString exportBaseName(const QString& projectFile)
{
    return projectFile.isEmpty() ? QString() : QFileInfo(projectFile).baseName();
}

QString getExportFileName(QSettings& settings, const QList<QByteArray>& formats, QString format, const QString& key,
                          const QString& baseName, const QString& folder)
{
    if (!key.isEmpty())
        format = settings.value(key, format).toString();
    QString filter;
    for (const QByteArray& s : formats)
        filter += QString("%1 (*.%1);;").arg(QString::fromLatin1(s));
    filter += "*.* (*.*)";
    const QString start = folder.isEmpty() ? settings.value(key::exportPath, QDir::homePath()).toString() : folder;
    const QString proposed = QDir(start).absoluteFilePath(proposedExportName(start, baseName, format));
    QString name =
        chooseFile(FileDialogKind::Save, QObject::tr("Save File"), proposed, filter, QString("%1 (*.%1)").arg(format));
    if (name.isEmpty())
        return {};
    QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty()) {
        suffix = format;
        name += "." + format;
    }
    settings.setValue(key::exportPath, QFileInfo(name).absolutePath());
    if (!key.isEmpty() && !suffix.isEmpty())
        settings.setValue(key, suffix);
    return name;
}

}  // namespace zoral::app
