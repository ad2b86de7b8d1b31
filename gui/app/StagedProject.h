// StagedProject.h — a Save As written whole under temporary names beside its target, then put in
// its place, and the mending of one that was cut off while it did so.
#pragma once
#include <QByteArray>
#include <QString>

namespace zoral::app {

// A project written whole under temporary names beside its target before it takes the target's
// place, so that a save that fails half way leaves the target (an existing project or nothing) as
// it was. The staged project file is the hidden ".<target name>.zoral-tmp-XXXXXX" beside the target,
// the name form of the program's temporaries (base/platform/atomic_file.h), made empty here; its
// data folder is dataFolderOf(staged), made empty here. Both bear the temporaries' mark until they
// are put in place, and stay locked (flock) until the staged project is put in place or discarded,
// so that the staged projects of earlier Save As to the same name that were killed half way, which
// are removed here first, are told from one another window is writing and from the user's own
// files: only a marked leftover of this user that nobody holds locked, older than a moment, holding
// nothing of anyone else's, is removed (a data folder made and killed before its mark was set counts
// when it is empty). Nothing is removed while a record of an unfinished replacement of the target
// is there (completeInterruptedSave mends that first). False with the system's reason in error.
bool reserveStagedProject(const QString& target, QString& staged, QString& error);
// Whether staged is a staged project file this window reserved and holds.
bool isHeldStagedProject(const QString& staged);
// Writes the staged project file reserved by this window through the descriptor that holds its lock
// and its mark (emptied, written, synced): it keeps both, and its name, until it is put in place.
// False (error "Cannot write file <staged>: <reason>") when it fails, or when staged is no staged
// project this window holds.
bool writeStagedProjectFile(const QString& staged, const QByteArray& bytes, QString& error);
// Puts the staged project file and its data folder in place of target's. First a record of the
// replacement is made beside the target (base/platform/project_replacement.h): marked, locked, and
// naming the staged project and what the target's earlier data folder is (identities and contents),
// so that should this be cut off at any step, the next open or Save As of the target, or the next
// zoral-analysis run of it, completes it. A file of the user's under the record's name is left
// alone: the record then takes the other name. Then the staged file and folder lose their marks (the
// record covers them) and the file takes the mode the target's file had (a mode that cannot be given
// stops here); the data folders are exchanged in one step (where the file system refuses it, the
// earlier folder is renamed aside first), the staged file is renamed over the target, the earlier
// data folder is removed (a link as a link) and the record last. When a rename fails, what was
// renamed is renamed back; what cannot be is left to the record, which stays. False with the folder
// or file and the system's reason in error.
bool putStagedProjectInPlace(const QString& staged, const QString& target, QString& error);
// Removes a staged project that did not take its target's place, unless a replacement that could not
// rename back what it had renamed left it to its record (the next open completes it).
void discardStagedProject(const QString& staged);

// What completeInterruptedSave did.
struct InterruptedSave {
    // What to tell the user: what was done, or why nothing could be and what to do; empty when there
    // was nothing to mend (no record of the program's, one of no use) or only the leftovers of a
    // replacement that had already put the project in place went.
    QString message;
    bool failed = false;  // the target is neither project whole: its files are left as they are
};
// Completes a Save As over target that was cut off (the program killed, the machine stopped) while it
// put its project in place, as zoral-analysis does before it runs the project: one routine of the
// layer both programs link (zoral::complete_interrupted_save), which finds the record's files by
// their identities or, in a copy of the folder, by what they hold. A record that is not the
// program's (no mark) is left alone and blocks nothing; one that a Save As still at work holds, or
// whose saved file or folder is gone, fails, its message naming the record, what was found and
// what to do.
InterruptedSave completeInterruptedSave(const QString& target);
// ".<name>.zoral-journal" beside the project file: the record of a replacement under way.
QString replacementRecordOf(const QString& target);

}  // namespace zoral::app
