// text_input.cpp — see text_input.h.
#include "base/platform/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zoral {
namespace detail {

namespace {
constexpr std::size_t kPiece = 64 * 1024;
}

// The base copies the get pointers as they are. They stay valid because moving the vector hands
// over its storage without moving the bytes, so text read ahead but not yet taken goes along.
DescriptorReadBuf::DescriptorReadBuf(DescriptorReadBuf&& other) noexcept
    : std::streambuf(other),
      fd_(std::exchange(other.fd_, -1)),
      read_error_(other.read_error_),
      piece_(std::move(other.piece_))
{
    other.setg(nullptr, nullptr, nullptr);  // the get area now lies in this buffer's piece
}

DescriptorReadBuf& DescriptorReadBuf::operator=(DescriptorReadBuf&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first; overwriting fd_ would leak it.
        close();
        std::streambuf::operator=(other);
        fd_ = std::exchange(other.fd_, -1);
        read_error_ = other.read_error_;
        piece_ = std::move(other.piece_);
        other.setg(nullptr, nullptr, nullptr);
    }
    return *this;
}

DescriptorReadBuf::~DescriptorReadBuf() { close(); }

void DescriptorReadBuf::adopt(int fd)
{
    close();
    fd_ = fd;
    read_error_ = 0;
}

// Leaves read_error_ as it is, so a failed read can still be asked about after closing; adopt
// resets it. A second call does nothing more, as fd_ is then -1.
void DescriptorReadBuf::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    setg(nullptr, nullptr, nullptr);
}

// Called when the get area is used up. The end of the file and a failed read both give eof to the
// stream; only read_error_ tells them apart.
DescriptorReadBuf::int_type DescriptorReadBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (fd_ < 0)
        return traits_type::eof();
    piece_.resize(kPiece);
    ssize_t got = 0;
    // A signal that interrupts the read before any byte came is no error, so the read is tried
    // again.
    do
        got = ::read(fd_, piece_.data(), piece_.size());
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        if (got < 0)
            read_error_ = errno;
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    setg(piece_.data(), piece_.data(), piece_.data() + got);
    return traits_type::to_int_type(*gptr());
}

// Even a mere question for the position, offset 0 from cur, moves the descriptor back and drops
// the bytes read ahead; the next underflow reads them again.
DescriptorReadBuf::pos_type DescriptorReadBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which)
{
    if (fd_ < 0 || !(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_t to = 0;
    if (dir == std::ios_base::cur) {
        const off_t here = ::lseek(fd_, 0, SEEK_CUR);
        if (here < 0)
            return pos_type(off_type(-1));
        // With 65536 bytes read and 10 of them taken, the descriptor stands at 65536 and 65526 are
        // left, so offset 0 gives 10.
        to = here - static_cast<off_t>(egptr() - gptr()) + off;  // the bytes read ahead are not yet taken
    } else if (dir == std::ios_base::beg) {
        to = off;
    } else {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0)
            return pos_type(off_type(-1));
        to = end + off;
    }
    const off_t at = ::lseek(fd_, to, SEEK_SET);
    // The get area no longer matches the descriptor's position, so it is emptied and the next read
    // fetches from the new place.
    setg(nullptr, nullptr, nullptr);
    return at < 0 ? pos_type(off_type(-1)) : pos_type(off_type(at));
}

DescriptorReadBuf::pos_type DescriptorReadBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

}  // namespace detail

std::string file_kind_text(unsigned mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "a special file";
}

// The base is built before buf_ exists, so it starts with no buffer, which sets badbit; rdbuf then
// attaches buf_ and clears the state.
TextInputFile::TextInputFile() : std::istream(nullptr) { rdbuf(&buf_); }

TextInputFile::TextInputFile(TextInputFile&& other) noexcept
    : std::istream(std::move(other)), buf_(std::move(other.buf_))
{
    // The base's move leaves the buffer pointer null. Unlike rdbuf, set_rdbuf keeps the state bits
    // just moved over, such as an eof already reached.
    set_rdbuf(&buf_);
}

TextInputFile& TextInputFile::operator=(TextInputFile&& other) noexcept
{
    std::istream::operator=(std::move(other));  // the state; each stream keeps its own buffer
    buf_ = std::move(other.buf_);
    return *this;
}

int open_regular_file(const std::string& path, FileFault& fault)
{
    fault = {};
    // What the name is, before it is opened: opening a device may act on it (a tape rewinds).
    auto refuse_kind = [&fault](unsigned mode) {
        fault = S_ISDIR(mode) ? FileFault{EISDIR, std::strerror(EISDIR)}
                              : FileFault{EINVAL, file_kind_text(mode) + ", not a regular file"};
        return -1;
    };
    struct stat st {};
    // A failed stat is not reported here: the open below fails for its own reason or succeeds, and
    // the open file is looked at anyway.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse_kind(st.st_mode);
    // Without waiting: a fifo put in the file's place meanwhile opens at once, and the look at the
    // open file then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        fault = {e, std::strerror(e)};
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may change it.
        const int e = errno;
        ::close(fd);
        fault = {e, std::strerror(e)};
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse_kind(st.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileFault TextInputFile::open(const std::string& path)
{
    // The old file is closed even when the new one then cannot be opened, and clear keeps its eof
    // or failure from blocking reads of the new one.
    close();
    clear();
    FileFault fault;
    const int fd = open_regular_file(path, fault);
    if (fd < 0) {
        setstate(std::ios_base::failbit);
        return fault;
    }
    buf_.adopt(fd);
    return {};
}

void TextInputFile::adopt(int fd)
{
    close();
    clear();
    buf_.adopt(fd);
}

void TextInputFile::close() { buf_.close(); }

bool TextInputFile::rewind()
{
    // A file read to its end has eofbit and failbit set; they must go before it can be read again.
    // The buffer's read_error stays until another file is adopted.
    clear();
    if (!buf_.is_open() || buf_.pubseekpos(0, std::ios_base::in) != std::streampos(0)) {
        setstate(std::ios_base::failbit);
        return false;
    }
    return true;
}

FileFault binary_content_fault(TextInputFile& file)
{
    std::vector<char> head(64 * 1024);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the piece sets failbit, yet gcount tells how much came; only that part
    // is searched, not the zeros the vector was filled with. An empty file gives no fault.
    const auto end = head.begin() + file.gcount();
    FileFault fault;
    if (file.read_error() != 0) {
        fault = {file.read_error(), std::strerror(file.read_error())};
    } else if (const auto nul = std::find(head.begin(), end, '\0'); nul != end) {
        fault = {EILSEQ,
                 "not a text file, a NUL byte in line " + std::to_string(std::count(head.begin(), nul, '\n') + 1)};
    }
    file.rewind();
    return fault;
}

}  // namespace zoral
