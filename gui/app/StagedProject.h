// StagedProject.h — a save or a Save As written whole under temporary names beside its target,
// then put in its place by the transaction both programs complete (base/platform/
// project_replacement.h), under the project's lock; and the reading of a project through that lock.
#pragma once
#include "base/platform/project_access.h"

#include <QByteArray>
#include <QString>

namespace zoral::app {

// Takes the project's lock alone for a save or a Save As of target (base/platform/project_access.h),
// waiting a moment for a reader or another window's save to end. 0, EWOULDBLOCK while another holds
// it (error "the project's lock <file> is held by another program"), or the errno of a folder that
// takes no lock file (full, read-only), with why in error.
int lockForReplacement(const QString& target, zoral::ProjectAccess& access, QString& error);
// Takes the project's lock shared, to read what a Save As copies; as lockForReplacement.
int lockForReading(const QString& target, zoral::ProjectAccess& access, QString& error);

// A project written whole under temporary names beside its target before it takes the target's
// place, so that a save that fails half way leaves the target (an existing project or nothing) as
// it was. The staged project file is the hidden ".<target name>.zoral-tmp-XXXXXX" beside the target,
// the name form of the program's temporaries (base/platform/atomic_file.h), made empty here; its
// data folder, made empty here, is dataFolderOf(staged) for a Save As, which copies the project's
// data folder into it, and a hidden folder in the target's data folder for a save, which has only
// its object file written there (stagedDataOf). Both bear the temporaries' mark until
// they are put in place, and stay locked (flock) until the staged project is put in place or
// discarded, so that the staged projects of earlier saves to the same name that were killed half
// way, which are removed here first, are told from one another window is writing and from the
// user's own files: only a marked leftover of this user that nobody holds locked, older than a
// moment, holding nothing of anyone else's, is removed (a data folder made and killed before its
// mark was set counts when it is empty). Nothing is removed while a record of an unfinished
// replacement of the target is there (completeInterruptedSave mends that first). False with the
// system's reason in error.
bool reserveStagedProject(const QString& target, QString& staged, QString& error, bool wholeCopy = true);
// The staged data folder of a staged project file: beside it for a Save As (wholeCopy), in the
// target's data folder for a save (base/platform/project_replacement.h, replacement_names).
QString stagedDataOf(const QString& target, const QString& staged, bool wholeCopy);
// Where zoral-analysis writes the object file of a staged project this window holds.
QString stagedObjectFile(const QString& staged);
// Whether staged is a staged project file this window reserved and holds.
bool isHeldStagedProject(const QString& staged);
// Writes the staged project file reserved by this window through the descriptor that holds its lock
// and its mark (emptied, written, synced): it keeps both, and its name, until it is put in place.
// False (error "Cannot write file <staged>: <reason>") when it fails, or when staged is no staged
// project this window holds.
bool writeStagedProjectFile(const QString& staged, const QByteArray& bytes, QString& error, int* errorCode = nullptr);
// Puts the staged project in place of target's (zoral::put_staged_project_in_place): for a Save As
// (wholeCopy) the data folder and the project file, for a save the object file geometry.kob and the
// project file, each named by what it holds in the record made first. The project file takes the
// mode the target's file had. False with the step, the file and the system's reason in error, and
// what was left (the record kept when renames could not be undone: the next open completes it);
// true with error telling what of the replaced files stayed, or empty.
bool putStagedProjectInPlace(const QString& staged, const QString& target, bool wholeCopy, QString& error);
// Removes a staged project that did not take its target's place, unless a replacement that could not
// rename back what it had renamed left it to its record (the next open completes it).
void discardStagedProject(const QString& staged);

// What completeInterruptedSave did.
struct InterruptedSave {
    // What to tell the user: what was done, or why nothing could be and what to do; empty when there
    // was nothing to mend.
    QString message;
    bool failed = false;  // the target is neither project whole: its files are left as they are
};
// Completes a save or Save As over target that was cut off (the program killed, the machine
// stopped) while it put its project in place: the one routine both programs run
// (zoral::complete_interrupted_save), which finds the record by its name form and knows it, and the
// files it names, by what they hold. The caller holds the project's lock alone (lockForReplacement).
InterruptedSave completeInterruptedSave(const QString& target);
// ".<name>.zoral-journal" beside the project file: the record of a replacement under way.
QString replacementRecordOf(const QString& target);

// A project file read as every reader reads one (zoral::open_project_for_reading): the project's
// lock held shared in access until the caller has had zoral-analysis read its object file, a
// replacement that was cut off completed first. failed: refused, message says why and what to do;
// otherwise message may tell what a completion did, missing says there is no such file, and reason
// (when not empty) why the file cannot be read ("it is larger than ...", "not readable (...)").
struct ProjectReading {
    zoral::ProjectAccess access;
    QByteArray bytes;
    QString message, reason;
    bool failed = false, missing = false;
};
ProjectReading readProjectFile(const QString& file, qint64 maxBytes);

}  // namespace zoral::app
