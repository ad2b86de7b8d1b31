// RunFolders.cpp — the folder checks of run and sub-analysis names.
#include "RunFolders.h"

#include "base/strings/control_characters.h"

#include <QFileInfo>
#include <QObject>

#include <climits>

namespace zoral::analysis {

// Checks names and paths before they are used as places on disk. The two name checks look at the
// text alone, and runNameRefusal also gives the user a reason. folderInside and fileInside compare
// canonical paths, so that a link counts by where it leads; both append "/" to the base, or
// "/data/run10" would pass as lying below "/data/run1". folderInside begins with the single-name
// check, and fileInRun strips the run name before it hands the rest to fileInside.
bool isSingleFolderName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c == '"' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

QString runNameRefusal(const QString& name)
{
    // Trimmed for this test only: " ab" is accepted with its leading blank, while "ab " is refused
    // further down.
    if (name.trimmed().isEmpty())
        return QObject::tr("is empty");
    if (name == "." || name == "..")
        return QObject::tr("is \"%1\", which names a folder of its own").arg(name);
    for (const QChar c : name) {
        if (c == '/')
            return QObject::tr("holds a \"/\", which separates folders");
        if (c == '"' || c == '\\' || c == ')' || c == ']')
            return QObject::tr("holds the character %1, which the commands to zoral-analysis cannot carry").arg(c);
    }
    // NAME_MAX counts bytes, not letters: where it is 255, a name of 200 letters "é" takes 400
    // bytes and is refused.
    const QByteArray bytes = name.toUtf8();
    if (has_control_character(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return QObject::tr("holds a control character");
    if (name.endsWith(' '))
        return QObject::tr("ends with a blank, which the commands to zoral-analysis drop");
    if (bytes.size() > NAME_MAX)
        return QObject::tr("is %1 bytes long in UTF-8, and a folder name can have at most %2")
            .arg(bytes.size())
            .arg(NAME_MAX);
    return {};
}

bool folderInside(const QDir& parent, const QString& name, QDir* folder)
{
    if (!isSingleFolderName(name))
        return false;
    // canonicalFilePath is empty for a path that does not exist, so nothing counts as inside a
    // missing parent.
    const QString base = QFileInfo(parent.absolutePath()).canonicalFilePath();
    if (base.isEmpty())
        return false;
    const QFileInfo target(parent.absoluteFilePath(name));
    if (target.exists()) {
        // A link among the folders may lead anywhere: the real place must still be below parent.
        const QString real = target.canonicalFilePath();
        if (!real.startsWith(base + '/'))
            return false;
    }
    // Written on success only, with the path as named rather than the resolved one; a null pointer
    // asks for the answer alone.
    if (folder)
        *folder = QDir(parent.absoluteFilePath(name));
    return true;
}

bool fileInside(const QDir& folder, const QString& path)
{
    const QString base = QFileInfo(folder.absolutePath()).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty())
        return false;
    // The nearest part of the path that exists is resolved (links followed); the rest, free of
    // "." and ".." after cleaning, is appended as it stands.
    QFileInfo known(QDir::cleanPath(folder.absoluteFilePath(path)));
    QString rest;
    while (!known.exists()) {
        rest = "/" + known.fileName() + rest;
        const QFileInfo up(known.absolutePath());
        // A root is its own parent; without this stop a path with no existing part would loop
        // forever.
        if (up.absoluteFilePath() == known.absoluteFilePath())
            return false;
        known = up;
    }
    return (known.canonicalFilePath() + rest).startsWith(base + '/');
}

QString fileInRun(const QDir& runDir, const QString& run, const QString& file)
{
    // With run "r1", "R1/sub/cut.edi" becomes "sub/cut.edi" and "r1/r1/cut.edi" becomes
    // "r1/cut.edi".
    const QString rest = file.startsWith(run + "/", Qt::CaseInsensitive) ? file.mid(run.size() + 1) : file;
    return fileInside(runDir, rest) ? QDir::cleanPath(runDir.absoluteFilePath(rest)) : QString();
}

const QStringList& knownResultFileNames()
{
    static const QStringList names = {"cut.edi",
                                      "geometry.svg",
                                      "geometry.kmd",
                                      "geometry.kob",
                                      "geometry_orig.kob",
                                      "geometry_orig.svg",
                                      "grid.edi",
                                      "reflections.dat",
                                      "reflections.edi",
                                      "swe.sph",
                                      "optim_summary.osm",
                                      "optim_iteration.opd",
                                      "tolerance_statistics.txt",
                                      "aperture.edi"};
    return names;
}

}  // namespace zoral::analysis
