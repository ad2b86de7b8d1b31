// atomic_file.h — the one way the program writes a file. The text goes to a temporary file in the
// target's folder, is flushed to disk, checked and renamed over the target, so a full disk, a size
// limit or a crash leaves the earlier file as it was and every failure is reported with the file's
// name and the system's reason. Targets that are not regular files (devices, pipes) are written in
// place, still with every write checked.
#pragma once
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace zoral {

class AtomicFile {
public:
    AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // abandons an uncommitted file: the target is untouched

    // Starts writing `target`. Returns 0, or an errno value with `error` set to
    // "Cannot open file <target>: <reason>".
    int open(std::string_view target, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    const std::string& target() const { return target_; }

    // For writers built on stdio; failures are picked up again by commit.
    std::FILE* file() { return file_; }
    // For writers built on streams.
    std::ostream& stream();
    bool write(std::string_view bytes);

    // Flushes, syncs and closes the file and renames it over the target. Returns 0, or an errno
    // value with `error` set to "Cannot write file <target>: <reason>"; the target is then as it was.
    int commit(std::string& error);
    // Drops what was written; the target stays as it was.
    void abandon();

private:
    class Buf;
    std::string target_, temp_, real_target_of_temp_;
    std::FILE* file_ = nullptr;
    bool in_place_ = false;
    int first_error_ = 0;
    std::unique_ptr<Buf> buf_;
    std::unique_ptr<std::ostream> stream_;
};

// Writes `contents` as the whole of `target` through an AtomicFile. Returns 0 or an errno value with
// `error` set as AtomicFile does.
int write_file_atomically(std::string_view target, std::string_view contents, std::string& error);

}  // namespace zoral
