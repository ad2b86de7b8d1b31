// RunFolders.cpp — the folder checks of run and sub-analysis names.
#include "RunFolders.h"

#include <QFileInfo>

namespace zoral::analysis {

bool isSingleFolderName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c == '"' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

bool folderInside(const QDir& parent, const QString& name, QDir* folder)
{
    if (!isSingleFolderName(name))
        return false;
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
    if (folder)
        *folder = QDir(parent.absoluteFilePath(name));
    return true;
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
