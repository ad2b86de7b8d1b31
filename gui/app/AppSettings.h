// AppSettings.h — the shell's settings operations: the normalisation at start, the recent-project
// list, and the default design frequency.
#pragma once
#include "KavroValues.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace zoral::app {

// Reads the marker size, snap distance, default units and default design frequency and writes them
// back, so that every such key exists after the first start; a design frequency of 0 or less
// becomes 0.1.
void normaliseSettings();

// Before the first use of the settings store: Qt's store writes its file through a link at its
// name and would wait for a writer of a FIFO there. When the file (the user's, under the config
// folder) is a symbolic link or not a regular file, the store of this run is moved to a folder of
// its own, which holds a copy of the settings a link names when they can be read, and the file is
// left as it is; the notice to show says so. Empty when the file is missing or a regular file.
QString guardSettingsFile();

// Writes what the settings store holds to its file now. The store replaces its file through a
// temporary beside it (Qt's QSaveFile, synced and renamed), so a write that fails keeps the earlier
// file; false then with "Cannot write file <file>: <reason>".
bool syncSettings(QString& error);
// syncSettings, a failure told to the user (a warning "ZORAL") once until a write succeeds again,
// so that every later change does not ask again while the disk stays full.
bool saveSettings(QWidget* parent);

// The list "MainWindow/recentFileList" with file moved (or added) to the front, one entry per
// exact path, cut to "MainWindow/recentSize"; stored and returned. The file is kept by its absolute
// path (absoluteProjectPath).
QStringList addRecentFile(const QString& file);
// The entries the menus show: at most limit entries of the stored list and its stored length.
QStringList recentFiles(int limit);
// "&1 horn.zoral": the menu text of entry index (from 0); when another of the entries has the same
// file name, its folder follows: "&1 horn.zoral (/work/a)".
QString recentEntryText(int index, const QString& path, const QStringList& entries = {});
// The entry's tool tip: the whole path, in the platform's spelling.
QString recentEntryToolTip(const QString& path);

// A frequency from a unit text and a value in that unit; an unknown or empty unit text gives
// the value in GHz, the program's default frequency unit.
kavro::Unit frequencyUnit(const QString& unit, double valueInUnit);
// The default design frequency of the settings ("Model/defaultfrequencyunit", "Model/FreqLow"),
// read without defaults as a new project reads it.
kavro::Unit storedDesignFrequency();

}  // namespace zoral::app
