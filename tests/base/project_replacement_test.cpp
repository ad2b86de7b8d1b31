// project_replacement_test.cpp — a project replacement as one transaction: SHA-256 against the
// standard's vectors, the record known only by what it holds, folders told by every byte (not by
// sizes), trees removed without following a link, a save and a Save As stopped dead at each of their
// steps and completed — in the folder itself and in its copies by cp -a, cp -r, rsync -a, tar and on
// a tmpfs — to the saved project whole or refused, never mixed; what the record does not name by
// what it holds (a user's file at the target, a look-alike of the record, also on a file system
// without user extended attributes) left byte for byte; and the project's lock keeping readers and
// a replacement apart.
#include "base/platform/project_replacement.h"
#include "base/platform/file_tree.h"
#include "base/platform/project_access.h"
#include "base/platform/sha256.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zoral;

namespace {

struct Folder {
    explicit Folder(const std::string& under = "/tmp")
    {
        std::string name = under + "/zoral_replacement_XXXXXX";
        path = ::mkdtemp(name.data());
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

void write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every name below folder with what it holds ("<folder>" for a folder, "-> text" for a link).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& folder)
{
    Snapshot s;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            s[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            s[rel] = "<folder>";
        else
            s[rel] = read(it->path().string());
    }
    return s;
}
// The project's own names: the project file and everything below its data folder.
Snapshot projectPair(const std::string& folder)
{
    Snapshot s = snapshot(folder), pair;
    for (const auto& [name, bytes] : s)
        if (name == "kill.zoral" || name == "kill.zoral_data" || name.rfind("kill.zoral_data/", 0) == 0)
            pair[name] = bytes;
    return pair;
}
std::string differences(const Snapshot& want, const Snapshot& got)
{
    std::string d;
    for (const auto& [name, bytes] : want)
        if (!got.count(name))
            d += "missing " + name + "\n";
        else if (got.at(name) != bytes)
            d += "changed " + name + "\n";
    for (const auto& [name, bytes] : got)
        if (!want.count(name))
            d += "added " + name + "\n";
    return d;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Where a copy moved to a tmpfs goes: /dev/shm, a folder of this process's own.
std::string shmRoot() { return "/dev/shm/zoral_replacement_" + std::to_string(::getpid()); }
std::string shmCopy() { return shmRoot() + "/copy"; }

constexpr const char* kSuffix = "Ab3dE9";

// The earlier project at folder/kill.zoral, with two runs, and the saved one, whose runs were saved
// again with result files of the very same sizes and other bytes: a record that told them by names
// and sizes would take one for the other.
void placeEarlier(const std::string& folder)
{
    write(folder + "/kill.zoral", "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n<earlier 15 GHz/>\n");
    write(folder + "/kill.zoral_data/geometry.kob", "feed_radius : 9.5 mm\n");
    write(folder + "/kill.zoral_data/zoral.kmd", "quit\n");
    write(folder + "/kill.zoral_data/Analysis_0001/horn1/horn1.edi", "earlier results 0001");
    write(folder + "/kill.zoral_data/Analysis_0002/horn1/horn1.edi", "earlier results 0002");
}
// The saved project as a Save As stages it (kind save_as), or as a save does: only the project file
// and the object file.
void placeStaged(const std::string& folder, ReplacementKind kind)
{
    const std::string staged = folder + "/.kill.zoral.zoral-tmp-" + kSuffix;
    write(staged, "[Comment]\nProject comment\n[KOB file]\ngeometry.kob\n<saved 16 GHz/>\n");
    write(replacement_names(folder + "/kill.zoral", kSuffix, kind).staged_data + "/geometry.kob",
          "feed_radius : 9.7 mm\n");
    if (kind == ReplacementKind::save_as) {
        write(staged + "_data/zoral.kmd", "quit\n");
        write(staged + "_data/Analysis_0001/horn1/horn1.edi", "saved results  0001");
        write(staged + "_data/Analysis_0001/horn1/horn1.edi", "saved results 00001");
        write(staged + "_data/Analysis_0002/horn1/horn1.edi", "saved results 00002");
    }
}
// The project as the whole replacement leaves it.
Snapshot savedProject(ReplacementKind kind)
{
    Folder f;
    placeEarlier(f.path);
    placeStaged(f.path, kind);
    EXPECT_EQ(put_staged_project_in_place(f.path + "/kill.zoral", kSuffix, kind, 0644).error, 0);
    return projectPair(f.path);
}
Snapshot earlierProject()
{
    Folder f;
    placeEarlier(f.path);
    return projectPair(f.path);
}

// The copies a user makes of the project's folder, each into a fresh folder `to`.
struct CopyTool {
    const char* name;
    std::function<int(const std::string& from, const std::string& to)> copy;
};
const CopyTool kCopies[] = {
    {"the folder itself", nullptr},
    {"cp -a", [](const std::string& a, const std::string& b) { return run("cp -a '" + a + "' '" + b + "'"); }},
    {"cp -r", [](const std::string& a, const std::string& b) { return run("cp -r '" + a + "' '" + b + "'"); }},
    {"rsync -a", [](const std::string& a, const std::string& b) { return run("rsync -a '" + a + "/' '" + b + "/'"); }},
    {"tar",
     [](const std::string& a, const std::string& b) {
         return run("mkdir -p '" + b + "' && tar -C '" + a + "' -cf - . | tar -C '" + b + "' -xf -");
     }},
    {"moved to a tmpfs",
     [](const std::string& a, const std::string& b) {
         return run("mkdir -p '" + fs::path(b).parent_path().string() + "' && cp -r '" + a + "' '" + b + "'");
     }},
};

}  // namespace

TEST(Sha256, GivesTheStandardsDigests)
{
    // FIPS 180-4 examples (NIST's "SHA256.pdf") and the million-'a' message.
    const struct {
        std::string message, digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 10));
        EXPECT_EQ(sha256_hex(c.message), c.digest);
        // Added in pieces of every size across a block's end: the same digest.
        Sha256 pieces;
        for (std::size_t at = 0, n = 1; at < c.message.size(); at += n, n = n % 97 + 1)
            pieces.add(std::string_view(c.message).substr(at, n));
        EXPECT_EQ(pieces.hex(), c.digest);
    }
}

TEST(ReplacementRecord, IsKnownByWhatItHoldsAndNothingElse)
{
    ReplacementRecord r;
    r.kind = ReplacementKind::save;
    r.target_leaf = "my horn.zoral";
    r.suffix = kSuffix;
    r.mode = 0640;
    r.saved[0] = sha256_hex("object");
    r.saved[1] = sha256_hex("file");
    r.earlier[1] = sha256_hex("earlier file");
    const std::string text = replacement_record_text(r);
    const auto back = parse_replacement_record(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(replacement_record_text(*back), text);
    EXPECT_TRUE(back->earlier[0].empty());
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_FALSE(parse_replacement_record(text.substr(0, cut)));
    }
    // Any byte changed: the record's own digest no longer holds.
    for (std::size_t at = 0; at < text.size(); at += 7) {
        std::string changed = text;
        changed[at] = changed[at] == 'a' ? 'b' : 'a';
        SCOPED_TRACE("changed at " + std::to_string(at));
        EXPECT_FALSE(parse_replacement_record(changed));
    }
    // The user's notes under the record's name, and a record of the earlier form (no digests).
    EXPECT_FALSE(parse_replacement_record("my own notes\n"));
    EXPECT_FALSE(parse_replacement_record(
        "ZORAL project replacement\nstaged Ab3dE9\nfile 1 2\ndata 1 3\nearlier none\nmode 644\nend\n"));
}

// A folder is told by every byte below it; a copy by any of the tools holds the same.
TEST(TreeDigest, TellsSameSizeFilesApartAndACopyHoldsTheSame)
{
    Folder f;
    write(f.path + "/a/geometry.kob", "radius : 9.5 mm\n");
    write(f.path + "/a/Analysis_0001/horn1.edi", "0123456789");
    ::symlink("Analysis_0001", (f.path + "/a/latest").c_str());
    const TreeDigest a = tree_digest(f.path + "/a");
    ASSERT_TRUE(a.present);
    ASSERT_EQ(a.error, 0);
    for (const CopyTool& tool : kCopies) {
        if (!tool.copy)
            continue;
        SCOPED_TRACE(tool.name);
        const std::string to = std::string(tool.name) == "moved to a tmpfs" ? shmCopy() : f.path + "/copy";
        fs::remove_all(to);
        fs::remove_all(shmRoot());
        ASSERT_EQ(tool.copy(f.path + "/a", to), 0);
        EXPECT_EQ(tree_digest(to).digest, a.digest);
        fs::remove_all(to);
    }
    fs::remove_all(shmRoot());
    write(f.path + "/b/geometry.kob", "radius : 9.5 mm\n");
    write(f.path + "/b/Analysis_0001/horn1.edi", "0123456780");  // the same size, one byte other
    ::symlink("Analysis_0001", (f.path + "/b/latest").c_str());
    EXPECT_NE(tree_digest(f.path + "/b").digest, a.digest);
    EXPECT_FALSE(tree_digest(f.path + "/gone").present);
    // A file's digest does not depend on its name.
    write(f.path + "/x", "same");
    write(f.path + "/y", "same");
    EXPECT_EQ(tree_digest(f.path + "/x").digest, tree_digest(f.path + "/y").digest);
}

// Removal never reaches through a link: a link below the folder goes as a link, a folder given as
// a link goes as the link, and what they name stays.
TEST(RemoveTree, NeverFollowsALink)
{
    Folder f;
    write(f.path + "/elsewhere/keep.txt", "the user's");
    write(f.path + "/tree/a/b.txt", "ours");
    ::symlink((f.path + "/elsewhere").c_str(), (f.path + "/tree/a/link").c_str());
    ::symlink((f.path + "/elsewhere").c_str(), (f.path + "/given").c_str());
    EXPECT_EQ(remove_tree(f.path + "/tree"), 0);
    EXPECT_EQ(remove_tree(f.path + "/given"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.path + "/tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.path + "/given")));
    EXPECT_EQ(read(f.path + "/elsewhere/keep.txt"), "the user's");
    EXPECT_EQ(remove_tree(f.path + "/nothing"), 0);
}

// A save and a Save As stopped dead before each of their steps, as a kill leaves them, on a file
// system that exchanges two names in one step and on one that refuses: the folder and each copy of
// it, completed, hold the earlier project or the saved one whole, byte for byte; never a mix, and
// no record or staged name is left.
TEST(ProjectReplacement, StoppedAtAnyStepIsCompletedWholeInTheFolderAndInEveryCopy)
{
    const Snapshot earlier = earlierProject();
    for (const ReplacementKind kind : {ReplacementKind::save_as, ReplacementKind::save}) {
        const Snapshot saved = savedProject(kind);
        ASSERT_NE(saved, earlier);
        for (const bool exchanging : {true, false}) {
            SCOPED_TRACE(std::string(kind == ReplacementKind::save ? "save" : "Save As") +
                         (exchanging ? ", exchanging" : ", refusing to exchange"));
            const auto refusing = [&](const std::string& step) {
                return !exchanging && step.rfind("exchange ", 0) == 0 ? EINVAL : 0;
            };
            // The whole run, its steps counted.
            std::vector<std::string> steps;
            {
                Folder f;
                placeEarlier(f.path);
                placeStaged(f.path, kind);
                const ReplacementOutcome whole =
                    put_staged_project_in_place(f.path + "/kill.zoral", kSuffix, kind, 0644, [&](const std::string& s) {
                        if (refusing(s) == 0)
                            steps.push_back(s);
                        return refusing(s);
                    });
                ASSERT_EQ(whole.error, 0) << whole.message;
                EXPECT_EQ(differences(saved, projectPair(f.path)), "");
                EXPECT_EQ(snapshot(f.path).size(), saved.size()) << "a name of the staging is left";
            }
            for (std::size_t stop = 1; stop <= steps.size(); ++stop) {
                SCOPED_TRACE("stopped before step " + std::to_string(stop) + ": " + steps[stop - 1]);
                Folder f;
                const std::string folder = f.path + "/p";
                placeEarlier(folder);
                placeStaged(folder, kind);
                std::size_t taken = 0;
                const ReplacementOutcome cut =
                    put_staged_project_in_place(folder + "/kill.zoral", kSuffix, kind, 0644, [&](const std::string& s) {
                        if (refusing(s) != 0)
                            return refusing(s);
                        return ++taken == stop ? kStopDead : 0;
                    });
                ASSERT_TRUE(cut.stopped);
                // Every copy is made of the state the cut left, before anything completes it.
                std::vector<std::string> places;
                for (const CopyTool& tool : kCopies) {
                    std::string at = folder;
                    if (tool.copy) {
                        at = std::string(tool.name) == "moved to a tmpfs"
                                 ? shmCopy()
                                 : f.path + "/copy-" + std::to_string(places.size());
                        fs::remove_all(at);
                        ASSERT_EQ(tool.copy(folder, at), 0);
                    }
                    places.push_back(at);
                }
                for (std::size_t c = 0; c < places.size(); ++c) {
                    SCOPED_TRACE(kCopies[c].name);
                    const std::string& at = places[c];
                    const InterruptedSaveOutcome done = complete_interrupted_save(at + "/kill.zoral", refusing);
                    ASSERT_FALSE(done.failed) << done.message;
                    Snapshot now = projectPair(at);
                    // Cut before its record, a save leaves its staged copy, which the next save clears.
                    if (stop == 1)
                        std::erase_if(now,
                                      [](const auto& e) { return e.first.find(".zoral-tmp-") != std::string::npos; });
                    EXPECT_TRUE(now == saved || now == earlier) << "saved:\n"
                                                                << differences(saved, now) << "earlier:\n"
                                                                << differences(earlier, now);
                    if (now != saved) {
                        // Only before the record: nothing of the project was touched.
                        EXPECT_EQ(stop, 1u);
                    }
                    for (const auto& [name, bytes] : snapshot(at))
                        EXPECT_TRUE(name.rfind("kill.zoral", 0) == 0 ||
                                    (stop == 1 && name.rfind(".kill.zoral.zoral-tmp-", 0) == 0))
                            << name << " is left";
                }
                for (std::size_t c = 1; c < places.size(); ++c)
                    fs::remove_all(places[c]);
                fs::remove_all(shmRoot());
            }
        }
    }
}

// After the cut, something the record does not name by what it holds stands where the replacement
// goes on: it is refused, naming what differs, and everything stays byte for byte.
TEST(ProjectReplacement, WhatTheRecordDoesNotNameIsNeitherRenamedOverNorRemoved)
{
    const struct Row {
        const char* name;
        ReplacementKind kind;
        int stopAt;  // the step before which the replacement was cut (1: the record)
        std::function<void(const std::string& folder)> change;
        const char* why;
    } rows[] = {
        {"a file of the user's at the target after the data folders were exchanged", ReplacementKind::save_as, 4,
         [](const std::string& d) { write(d + "/kill.zoral", "the user's own project file\n"); },
         "/kill.zoral holds another file than the project file the save replaced"},
        {"a data folder of the user's where the earlier one was", ReplacementKind::save_as, 3,
         [](const std::string& d) {
             fs::remove_all(d + "/kill.zoral_data");
             write(d + "/kill.zoral_data/mine.txt", "the user's");
         },
         "/kill.zoral_data holds another folder than the data folder the save replaced"},
        {"the saved object file changed by hand", ReplacementKind::save, 3,
         [](const std::string& d) {
             write(d + "/kill.zoral_data/.geometry.kob.zoral-tmp-Ab3dE9_data/geometry.kob", "feed_radius : 9.8 mm\n");
         },
         "holds another file than the saved object file"},
        {"a result of the earlier project rewritten with the same size", ReplacementKind::save_as, 3,
         [](const std::string& d) {
             write(d + "/kill.zoral_data/Analysis_0001/horn1/horn1.edi", "earlier results 0009");
         },
         "/kill.zoral_data holds another folder than the data folder the save replaced"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder f;
        placeEarlier(f.path);
        placeStaged(f.path, row.kind);
        int taken = 0;
        std::vector<std::string> names;
        ASSERT_TRUE(
            put_staged_project_in_place(f.path + "/kill.zoral", kSuffix, row.kind, 0644, [&](const std::string& s) {
                names.push_back(s);
                return ++taken == row.stopAt ? kStopDead : 0;
            }).stopped);
        row.change(f.path);
        const Snapshot before = snapshot(f.path);
        const InterruptedSaveOutcome done = complete_interrupted_save(f.path + "/kill.zoral");
        EXPECT_TRUE(done.failed);
        EXPECT_NE(done.message.find(row.why), std::string::npos) << done.message;
        EXPECT_NE(done.message.find("remove the record to keep"), std::string::npos) << done.message;
        EXPECT_EQ(differences(before, snapshot(f.path)), "");
    }
}

// The record kept under its other name beside a look-alike of the user's is found by its name form
// once the look-alike is gone too; and a look-alike is never taken for a record or removed, also on a
// file system that keeps no user extended attributes (ramfs, mounted where the test may).
TEST(ProjectReplacement, ALookAlikeStaysAndTheRecordUnderItsOtherNameIsFound)
{
    Folder base;
    const std::string ramfs = base.path + "/ramfs";
    fs::create_directories(ramfs);
    const bool mounted = ::mount("ramfs", ramfs.c_str(), "ramfs", 0, nullptr) == 0;
    for (const std::string& at : {base.path + "/disk", ramfs}) {
        if (at == ramfs && !mounted) {
            std::cout << "[  SKIPPED ] on a ramfs: mounting one needs root (" << std::strerror(errno) << ")\n";
            continue;
        }
        SCOPED_TRACE(at == ramfs ? "on a ramfs (no user extended attributes)" : "on the test's disk");
        const std::string folder = at + "/p";
        if (at == ramfs) {
            fs::create_directories(folder);
            ASSERT_NE(::setxattr(folder.c_str(), "user.zoral.probe", "1", 1, 0), 0);  // none kept there
        }
        placeEarlier(folder);
        placeStaged(folder, ReplacementKind::save_as);
        const std::string mine = "my notes on the horn\n";
        write(folder + "/.kill.zoral.zoral-journal", mine);
        int taken = 0;
        ASSERT_TRUE(put_staged_project_in_place(folder + "/kill.zoral", kSuffix, ReplacementKind::save_as, 0644,
                                                [&](const std::string&) { return ++taken == 4 ? kStopDead : 0; })
                        .stopped);
        EXPECT_TRUE(fs::exists(folder + "/.kill.zoral.zoral-journal-" + std::string(kSuffix)));
        EXPECT_EQ(read(folder + "/.kill.zoral.zoral-journal"), mine);
        fs::remove(folder + "/.kill.zoral.zoral-journal");  // the user clears their notes
        const InterruptedSaveOutcome done = complete_interrupted_save(folder + "/kill.zoral");
        EXPECT_FALSE(done.failed) << done.message;
        EXPECT_NE(done.message.find("ZORAL has completed it"), std::string::npos) << done.message;
        EXPECT_EQ(differences(savedProject(ReplacementKind::save_as), projectPair(folder)), "");
        // The look-alike back, and a whole save over it: it stays, byte for byte.
        write(folder + "/.kill.zoral.zoral-journal", mine);
        placeStaged(folder, ReplacementKind::save);
        EXPECT_EQ(put_staged_project_in_place(folder + "/kill.zoral", kSuffix, ReplacementKind::save, 0644).error, 0);
        EXPECT_EQ(read(folder + "/.kill.zoral.zoral-journal"), mine);
        EXPECT_FALSE(complete_interrupted_save(folder + "/kill.zoral").failed);
        EXPECT_EQ(read(folder + "/.kill.zoral.zoral-journal"), mine);
    }
    if (mounted)
        ::umount2(ramfs.c_str(), MNT_DETACH);
}

// A record of another user's, and two records at once, are refused; the files stay as they are.
TEST(ProjectReplacement, ARecordOfAnotherUserOrTwoRecordsAreRefused)
{
    for (const bool another : {false, true}) {
        if (another && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] another user's record: making one (lchown) needs root\n";
            continue;
        }
        SCOPED_TRACE(another ? "another user's" : "two records");
        Folder f;
        placeEarlier(f.path);
        placeStaged(f.path, ReplacementKind::save_as);
        int taken = 0;
        ASSERT_TRUE(put_staged_project_in_place(f.path + "/kill.zoral", kSuffix, ReplacementKind::save_as, 0644,
                                                [&](const std::string&) { return ++taken == 3 ? kStopDead : 0; })
                        .stopped);
        const std::string record = f.path + "/.kill.zoral.zoral-journal";
        if (another)
            ASSERT_EQ(::lchown(record.c_str(), 65534, 65534), 0);
        else
            fs::copy_file(record, record + "-Zz9Yy8");
        const Snapshot before = snapshot(f.path);
        const InterruptedSaveOutcome done = complete_interrupted_save(f.path + "/kill.zoral");
        EXPECT_TRUE(done.failed);
        EXPECT_NE(done.message.find(another ? "belongs to another user (uid 65534)" : "records of a replacement"),
                  std::string::npos)
            << done.message;
        EXPECT_EQ(differences(before, snapshot(f.path)), "");
    }
}

// Readers share the project's lock and a replacement holds it alone: a replacement waits out a
// reader and is refused, a reader is refused while a replacement holds it, and the lock file goes
// with its last holder.
TEST(ProjectAccess, ReadersShareAndAReplacementIsAlone)
{
    Folder f;
    placeEarlier(f.path);
    const std::string target = f.path + "/kill.zoral";
    std::string error;
    ProjectAccess reader, second, replacement;
    ASSERT_EQ(reader.acquire(target, ProjectAccess::Mode::read, 0, error), 0) << error;
    EXPECT_EQ(second.acquire(target, ProjectAccess::Mode::read, 0, error), 0) << error;
    EXPECT_EQ(replacement.acquire(target, ProjectAccess::Mode::replace, 50, error), EWOULDBLOCK);
    EXPECT_NE(error.find("is held by another program"), std::string::npos) << error;
    reader.release();
    second.release();
    EXPECT_FALSE(fs::exists(project_lock_of(target)));
    ASSERT_EQ(replacement.acquire(target, ProjectAccess::Mode::replace, 0, error), 0) << error;
    ProjectOpening opening = open_project_for_reading(target);
    EXPECT_TRUE(opening.failed && opening.busy);
    EXPECT_NE(opening.message.find("is being saved by another program now"), std::string::npos) << opening.message;
    replacement.release();
    opening = open_project_for_reading(target);
    ASSERT_FALSE(opening.failed) << opening.message;
    EXPECT_GE(opening.fd, 0);
    ::close(opening.fd);
    // A file of the user's at the lock's name is used as it is and stays.
    opening.access.release();
    write(project_lock_of(target), "mine\n");
    ASSERT_EQ(reader.acquire(target, ProjectAccess::Mode::read, 0, error), 0) << error;
    reader.release();
    EXPECT_EQ(read(project_lock_of(target)), "mine\n");
}
