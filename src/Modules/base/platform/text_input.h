// text_input.h — a text file the program reads that the user names (project, command and object
// files): opened once, without waiting for anyone, and only when it is a regular file.
#pragma once
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/platform/file_faults.h"

namespace zoral {

namespace detail {
// The bytes of an open descriptor, read in pieces; it owns the descriptor.
class DescriptorReadBuf : public std::streambuf {
public:
    DescriptorReadBuf() = default;
    DescriptorReadBuf(DescriptorReadBuf&& other) noexcept;
    DescriptorReadBuf& operator=(DescriptorReadBuf&& other) noexcept;
    ~DescriptorReadBuf() override;
    void adopt(int fd);  // closes the descriptor held before
    void close();
    bool is_open() const { return fd_ >= 0; }
    int read_error() const { return read_error_; }  // errno of a read that failed, 0 for none

protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    int fd_ = -1;
    int read_error_ = 0;
    std::vector<char> piece_;
};
}  // namespace detail

// An input stream on one file, named once: what is checked is what is read. A file that is not a
// regular file is never read: a fifo would make the program wait for a writer (and a second
// opening for another one), a device may never end.
class TextInputFile : public std::istream {
public:
    TextInputFile();
    TextInputFile(TextInputFile&& other) noexcept;
    TextInputFile& operator=(TextInputFile&& other) noexcept;
    ~TextInputFile() override = default;

    // Opens path for reading; error 0 when it is open. A folder gives EISDIR, a fifo, a device or a
    // socket EINVAL with its kind as the reason ("a FIFO, not a regular file"), else the errno of
    // the opening with its text; the stream is then closed and in its failed state.
    FileFault open(const std::string& path);
    // Reads the descriptor fd of a regular file open_regular_file opened (the project file that
    // open_project_for_reading opened under the project's lock); the stream owns it from now on.
    void adopt(int fd);
    bool is_open() const { return buf_.is_open(); }
    void close();
    // Back to the first byte with the stream's state cleared: the same file read again without
    // opening its name again. False when the file is not open or cannot be positioned.
    bool rewind();
    // A read of the open file that failed (an I/O error): its errno; 0 when none failed.
    int read_error() const { return buf_.read_error(); }

private:
    detail::DescriptorReadBuf buf_;
};

// The one opening of a file the user names for reading, under TextInputFile and every other reader
// (the file units, the GUI's files): path is looked at before it is opened and the open descriptor
// after, without waiting for a fifo's writer. The descriptor (close-on-exec, blocking reads), or -1
// with fault as TextInputFile::open gives it.
int open_regular_file(const std::string& path, FileFault& fault);

// "a FIFO", "a character device", "a block device", "a socket", "a symbolic link" or "a special
// file": what a file of this st_mode is, for the refusal of a file that is not a regular file.
std::string file_kind_text(unsigned mode);

// The first 64 KiB of the open file hold a NUL byte: a program, an image, random bytes. Error
// EILSEQ with "not a text file, a NUL byte in line <n>", else error 0; the file is rewound.
FileFault binary_content_fault(TextInputFile& file);

}  // namespace zoral
