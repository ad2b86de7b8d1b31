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

// Why name cannot name a run, in words that complete "The name ... "; empty when it can. A run's
// name becomes its folder in the project data folder and ends the path of the analysis program's
// working directory: one folder name (not "." or "..", no "/", at most NAME_MAX bytes in UTF-8),
// without control characters, without the characters the analysis program's commands cannot
// carry (a double quote, "\", ")" and "]"), and not ending with a blank, which those commands drop.
// Blanks inside and letters of any script are fine.
QString runNameRefusal(const QString& name);

// The folder name inside parent, when name is a single folder name and the folder (after following
// links, when it exists) lies inside parent; false otherwise.
bool folderInside(const QDir& parent, const QString& name, QDir* folder);

// True when path (absolute, or relative to folder) names a file below folder once "." and ".."
// are resolved and, for an existing file, links followed: a path read from a project file that
// would reach elsewhere is refused.
bool fileInside(const QDir& folder, const QString& path);

// The absolute path of a result file given as "<run>/<path in the run folder>" (one leading run name,
// in any letter case; without it the whole text is the path), or empty when it leads out of runDir.
QString fileInRun(const QDir& runDir, const QString& run, const QString& file);

// The fixed names of the files a run writes into its folder and sub-folders (among them the EDI
// files plot windows read, which tell the windows a deletion affects); a deletion removes the run's
// folder with whatever it holds.
const QStringList& knownResultFileNames();

}  // namespace zoral::analysis
