// rogue_launcher.cpp — stands where the GUI looks for zoral-analysis and lets strangers reach the
// GUI's port first: it opens rogue connections to the port the GUI named, and only once they are
// connected (and have sent what their kind sends) it becomes the real program by exec, with the
// same arguments and environment, so the GUI's process id is the real program's.
//
// Environment:
//   ROGUE_EXEC    the program to become (the real zoral-analysis)
//   ROGUE_KIND    "silent" (connects, sends nothing), "wrong_token" (a message of the token's length
//                 with other bytes), "wrong_length" (a short message), "partial_token" (the length
//                 and half the token, then nothing), "flood" (20 silent connections)
//   ROGUE_COUNT   optional number of connections of the kind (instead of 1, or 20 for "flood")
//   ROGUE_RECORD  optional file that receives the line "rogues <n>" once they are connected and
//                 "dropped <ms>" when the GUI has closed the first of them, ms after connecting
//   ZORAL_CHANNEL_TOKEN   as handed over by the GUI (the rogues never learn more than its length)
// The rogues are held by a child that dies with the real program.
#include "gui_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// What a rogue of the kind sends after connecting.
std::string opening(const std::string& kind, const std::string& token)
{
    if (kind == "wrong_token")
        return zoral_test::frame(std::string(token.size(), 'x'));
    if (kind == "wrong_length")
        return zoral_test::frame("hello");
    if (kind == "partial_token")
        return zoral_test::frame(token).substr(0, 4 + token.size() / 2);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = env("ROGUE_EXEC");
    if (argc < 3 || program.empty())
        return 2;
    const std::string kind = env("ROGUE_KIND");
    const std::string token = env("ZORAL_CHANNEL_TOKEN");

    int ready[2];
    if (::pipe(ready) != 0)
        return 2;
    const pid_t holder = ::fork();
    if (holder < 0)
        return 2;
    if (holder == 0) {
        ::close(ready[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // the rogues go when the real program goes
        std::vector<int> rogues;
        const std::string given = env("ROGUE_COUNT");
        const int count = !given.empty() ? std::atoi(given.c_str()) : kind == "flood" ? 20 : 1;
        for (int i = 0; i < count; ++i) {
            const int s = zoral_test::connect_to(argv[2]);
            if (s < 0)
                break;
            const std::string bytes = opening(kind, token);
            if (!bytes.empty() && ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
                break;
            rogues.push_back(s);
        }
        const std::string path = env("ROGUE_RECORD");
        if (!path.empty())
            std::ofstream(path, std::ios::app) << "rogues " << rogues.size() << std::endl;
        const auto connected = std::chrono::steady_clock::now();
        const char done = 1;
        (void)::write(ready[1], &done, 1);
        ::close(ready[1]);
        // Holds the connections and notes when the GUI drops the first of them; ended with the
        // real program at the latest.
        std::vector<pollfd> fds;
        for (int s : rogues)
            fds.push_back({s, POLLIN, 0});
        bool noted = false;
        while (!noted && !fds.empty() && ::poll(fds.data(), fds.size(), 120000) > 0)
            for (pollfd& p : fds) {
                char byte;
                if (noted || p.revents == 0 || ::recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0)
                    continue;
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - connected);
                if (!path.empty())
                    std::ofstream(path, std::ios::app) << "dropped " << ms.count() << std::endl;
                noted = true;
            }
        ::sleep(120);
        return 0;
    }
    ::close(ready[1]);
    char done = 0;
    (void)::read(ready[0], &done, 1);  // the rogues were first
    ::close(ready[0]);
    std::vector<char*> args(argv, argv + argc);
    args[0] = const_cast<char*>(program.c_str());
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    std::perror("execv");
    return 2;
}
