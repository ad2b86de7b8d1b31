// special_files.h — the files of other kinds that tests put where a program writes (a FIFO with a
// reader, a bound socket), and a child process with a deadline for work that may wait on one.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace zoral_test {

// A reader of a FIFO that is there before the program starts and reads until it is told to stop,
// so the program finds a reader and never one that has gone.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ >= 0)
            thread_ = std::thread([this] { loop(); });
    }
    ~FifoReader() { stop(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool ready() const { return fd_ >= 0; }
    // Everything read, once the writer is done.
    std::string stop()
    {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            drain();
            ::close(fd_);
        }
        return got_;
    }

private:
    void loop()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
            drain();
        }
    }
    void drain()
    {
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            got_.append(buffer, static_cast<std::size_t>(n));
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::string got_;
    std::thread thread_;
};

// A socket bound to path, as a server leaves one in a folder.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        bound_ = fd_ >= 0 && name.size() < sizeof address.sun_path &&
                 (name.copy(address.sun_path, name.size()),
                  ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    }
    ~BoundSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// What `work` answers, run in a child process, which is killed when it has not answered within a
// minute (it waits for a fifo's reader or writer); nothing for a child that waited.
inline std::optional<std::string> answer_in_child(const std::function<std::string()>& work)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        const std::string answer = work();
        (void)!::write(pipe_fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string answer;
    pollfd p{pipe_fds[0], POLLIN, 0};
    bool waited = false;
    for (char buffer[512];;) {
        if (::poll(&p, 1, 60000) <= 0) {
            waited = true;
            break;
        }
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (waited)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (waited)
        return std::nullopt;
    return answer;
}

}  // namespace zoral_test
