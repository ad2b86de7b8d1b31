// ProjectFile.h — the project file (".zoral": eight section lines, then the set-up XML) and the
// project's data folder ("<file>_data" beside it).
#pragma once
#include "KavroValues.h"
#include "StagedProject.h"

#include <QByteArray>
#include <QDomDocument>
#include <QMap>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace zoral::app {

// Section name (lower case) -> text, whitespace simplified but for "project setup", which runs to the
// end and keeps its text as written (only trimmed).
QMap<QString, QString> splitProjectSections(const QByteArray& bytes);

// The whole file: lines 1 to 8 for the object file kobName, then the document (indent 1, each
// element's attributes in the order of their names, so every process writes the same bytes), UTF-8.
QByteArray projectFileBytes(const QString& kobName, const QDomDocument& setup);

// The largest project file that is opened; its set-up document is bound by the same size. A project
// of many runs with every result registered stays far below it.
constexpr qint64 kProjectFileMaxBytes = qint64(128) << 20;

// An empty set-up document: doctype and root "Project".
QDomDocument newSetupDocument();
// Parses the "project setup" text, through the bounded XML reader. Text that is not XML, is nested
// deeper than the reader's bound or is larger than kProjectFileMaxBytes gives an empty document,
// and error (when given) receives why, as readBoundedXml phrases it ("not readable XML (line 3,
// column 7: ...)"); no text at all is an empty set-up, not an error.
QDomDocument readSetupDocument(const QString& text, QString* error = nullptr);

// Header attributes of a root "Project" (tag compared without regard to case).
void writeProjectHeader(QDomDocument& document, const QString& application, const QString& version);
void readProjectHeader(const QDomDocument& document, QString& application, QString& version);
// The root's "DesignFrequency" element: value in the unit's own display unit, and the unit text.
void writeDesignFrequency(QDomDocument& document, const kavro::Unit& frequency);
// Reads the element; a missing one is first written from the settings' default design frequency.
kavro::Unit readDesignFrequency(QDomDocument& document);
// Why the root's "DesignFrequency" element cannot be taken, as a phrase that follows "its": a unit
// that is no frequency unit, a value that is no number, or one that is not above 0 or lies beyond
// the largest frequency the design-frequency field holds; long values are shortened. Empty when the
// element is fit or missing (a missing one takes the settings' default).
QString designFrequencyRefusal(const QDomDocument& document);

// What a project file or object file held when this window last read or wrote it, so that a save
// can tell whether something else has replaced it since. Equal size and modification time count
// as unchanged; otherwise the content's hash decides (a copy that kept the bytes is no change).
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray hash;
};
// The stamp of the file as it is now (its bytes hashed); a missing file gives exists false.
FileStamp stampOf(const QString& path);
// The stamp of bytes this window has just read from path.
FileStamp stampOf(const QString& path, const QByteArray& bytes);
// True when path now holds something other than what stamp recorded: a file that is there and
// differs, or one that came where there was none. A file that is gone holds nobody's work and does
// not count.
bool changedSince(const QString& path, const FileStamp& stamp);

// Pairwise comparison of dotted versions up to the shorter length (non-numbers count as 0):
// negative when a is older than b, 0 when equal so far, positive when newer.
int compareVersions(const QString& a, const QString& b);
// The question a project of another application or a newer version asks; empty to open at once.
QString projectVersionQuestion(const QString& application, const QString& version);
// QMessageBox::Open to go on, or the button the user pressed (Cancel is the default).
QMessageBox::StandardButton checkProjectVersion(QWidget* parent, const QString& application, const QString& version);

// A project file's name as the project keeps it and hands it on: absolute (a relative name is taken
// against the present working folder) and cleaned. An empty name and "Untitled" are no file and stay
// as they are. zoral-analysis changes its working folder for a run, so a relative name it is given
// stops naming the project's files after the first analysis.
QString absoluteProjectPath(const QString& file);
// "<file>_data": the file name with its extension, followed by "_data".
QString dataFolderOf(const QString& projectFile);
// True when candidate is folder itself or lies below it (absolute paths, compared without regard
// to case).
bool isSameOrBelow(const QString& folder, const QString& candidate);
// True when a and b name one project file: the same absolute path, or, where both are there, the
// same file found through links.
bool isSameProjectFile(const QString& a, const QString& b);
// Copies the readable files and subfolders (no symbolic links) of source into destination, each
// file through the program's file writer and with its modification time kept (saved plot windows
// check their data files' times); the first failure ends the copy, with what failed and the
// system's reason in error.
bool copyFolder(const QString& source, const QString& destination, QString& error);
// copyFolder, its failure reported in a warning box "Save as".
bool copyDataFolder(QWidget* parent, const QString& source, const QString& destination);
// Removes the writable files and readable subfolders, then the folder itself.
bool removeDataFolder(const QString& folder);

// Why path cannot take one of a project's files (the project file, its object file): a symbolic
// link (never written through nor replaced), a folder, a FIFO, a device or a socket, as
// "Cannot open file <path>: <reason>". Empty when path is missing, a regular file or cannot be
// looked at (the save then tells why it cannot write there).
QString projectFileRefusal(const QString& path);

// Replaces path with bytes through the program's one file writer (a temporary file in the same
// folder, synced and renamed), so that a failed write leaves the earlier file intact; false with
// the file and the system's reason in error. A staged project file this window holds
// (reserveStagedProject) is written through the descriptor that holds its lock and mark instead.
// errorCode (when given) receives the errno of the failure (0 when it is not known).
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString& error, int* errorCode = nullptr);

}  // namespace zoral::app
