// RunFolders.h — where a run's files may live: run and sub-analysis names become folder names in
// the project data folder, and names read from a project file are outside input, so every folder
// the analysis management creates or empties is checked to be one plain folder below that folder.
#pragma once
#include <QDir>
#include <QString>

namespace zoral::analysis {

// A name that is one plain folder name: not empty, not "." or "..", no "/" or "\", no quote and no
// control character (so that it can also stand unquoted in an analysis command).
bool isSingleFolderName(const QString& name);

// The folder name inside parent, when name is a single folder name and the folder (after following
// links, when it exists) lies inside parent; false otherwise.
bool folderInside(const QDir& parent, const QString& name, QDir* folder);

// The fixed names of the files a run writes into its folder and sub-folders, the only files run
// deletion removes.
const QStringList& knownResultFileNames();

}  // namespace zoral::analysis
