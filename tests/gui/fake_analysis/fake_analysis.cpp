// fake_analysis.cpp — a scripted stand-in for zoral-analysis in the GUI's channel tests. It records
// its argv and every message it receives, answers from a script, and otherwise keeps a small table
// of objects so that "browse real objects" lists what was created, and writes the object file that
// "files write all" names.
//
// Environment:
//   FAKE_RECORD   file that receives the argv (one "argv <arg>" line each) and every message
//                 ("msg <hex>" lines), appended as they arrive
//   FAKE_SCRIPT   optional file of "<prefix-hex> <reply-hex>" lines: the first unused line whose
//                 prefix starts a received message is used once; the reply is sent as raw bytes
//                 (it carries its own length prefixes, so one reply may be several messages);
//                 a reply ending in "EXIT" sends what comes before and closes the connection;
//                 one beginning with "WAIT" is sent after 1.2 s
//   FAKE_MODE     "silent": never connect; "intruder": connect once without the token first;
//                 "no_token": connect without sending the token; "hang": never connect and never end
//   ZORAL_CHANNEL_TOKEN   as handed over by the GUI
#include "gui_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using zoral_test::dbl;
using zoral_test::frame;
using zoral_test::hex;
using zoral_test::record;
using zoral_test::unhex;

namespace {

bool sendAll(int s, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

bool readAll(int s, char* out, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(s, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::string trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* recordPath = std::getenv("FAKE_RECORD");
    std::ofstream log(recordPath ? recordPath : "/dev/null", std::ios::app);
    for (int i = 1; i < argc; ++i)
        log << "argv " << argv[i] << "\n";
    log.flush();
    // The out and log files, as the real program would create them.
    if (argc > 5) {
        std::ofstream(argv[4]) << "out\n";
        std::ofstream(argv[5]) << "log\n";
    }
    const std::string mode = std::getenv("FAKE_MODE") ? std::getenv("FAKE_MODE") : "";
    if (mode == "silent" || argc < 3)
        return 0;
    if (mode == "hang")  // a program stuck before it connects: only a signal ends it
        while (true)
            ::pause();
    const std::string token = std::getenv("ZORAL_CHANNEL_TOKEN") ? std::getenv("ZORAL_CHANNEL_TOKEN") : "";

    std::vector<std::pair<std::string, std::string>> script;
    std::vector<bool> used;
    if (const char* scriptPath = std::getenv("FAKE_SCRIPT")) {
        std::ifstream in(scriptPath);
        std::string prefix, reply;
        while (in >> prefix >> reply) {
            script.emplace_back(unhex(prefix == "-" ? "" : prefix), unhex(reply));
            used.push_back(false);
        }
    }

    if (mode == "intruder") {
        const int intruder = zoral_test::connect_to(argv[2]);
        sendAll(intruder, frame(std::string(token.size(), 'x')));  // a guess of the right length
        ::sleep(1);
        ::close(intruder);
    }
    const int s = zoral_test::connect_to(argv[2]);
    if (s < 0)
        return 1;
    if (mode != "no_token")
        sendAll(s, frame(token));

    std::map<std::string, std::string> objects;  // name -> type
    while (true) {
        unsigned char prefix[4];
        if (!readAll(s, reinterpret_cast<char*>(prefix), 4))
            return 0;
        const std::uint32_t n =
            prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<std::uint32_t>(prefix[3]) << 24);
        std::string message(n, '\0');
        if (n > 0 && !readAll(s, message.data(), n))
            return 0;
        log << "msg " << hex(message) << "\n";
        log.flush();
        if (mode == "deaf_to_quit" && trimmed(message) == "quit")  // busy in a computation for good
            while (true)
                ::pause();

        std::string reply;
        bool scripted = false;
        for (std::size_t i = 0; i < script.size(); ++i)
            if (!used[i] && message.compare(0, script[i].first.size(), script[i].first) == 0) {
                used[i] = true;
                reply = script[i].second;
                scripted = true;
                break;
            }
        if (!scripted) {
            const std::string word = trimmed(message.substr(0, std::min<std::size_t>(132, message.size())));
            char name[200], type[200];
            if (word == "browse real objects") {
                std::string list = record("objects") + dbl(static_cast<double>(objects.size()));
                for (const auto& [o, t] : objects)
                    list += record(o) + record(t) + dbl(0);
                reply = frame(list);
            } else if (std::sscanf(word.c_str(), "command object %199s create %199s", name, type) == 2) {
                objects[name] = type;
                reply = frame(record("ok"));
            } else if (std::sscanf(word.c_str(), "command object %199s delete", name) == 1) {
                objects.erase(name);
                reply = frame(record("ok"));
            } else if (word.rfind("files write all ", 0) == 0) {
                // As the real program does: the object file exists after the write.
                std::ofstream(trimmed(word.substr(16))) << "// objects\n";
                reply = frame(record("ok"));
            } else if (word.rfind("get_object", 0) == 0) {
                reply = frame(record("answer"));  // no value: a test scripts the values it wants
            } else {
                reply = frame(record("ok"));
            }
        }
        if (reply.rfind("WAIT", 0) == 0) {  // a slow command: the reply comes after 1.2 s
            ::usleep(1200000);
            reply.erase(0, 4);
        }
        if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "EXIT") == 0) {
            // The script's way to drop the connection mid-run, after what comes before.
            sendAll(s, reply.substr(0, reply.size() - 4));
            ::usleep(200000);
            ::close(s);
            return 0;
        }
        if (!reply.empty() && !sendAll(s, reply))
            return 0;
        if (trimmed(message) == "quit")
            return 0;
    }
}
