// e2e_support.cpp — child-process runs of zoral-analysis for the end-to-end tests.
#include "e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zoral_test {

ScratchDir::ScratchDir()
{
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zoral_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const
{
    std::ofstream(path_ / name) << text;
}

std::string ScratchDir::read(const std::string& name) const
{
    std::ifstream in(path_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::string program() { return std::string(ZORAL_BIN_DIR) + "/zoral-analysis"; }

RunResult run_program(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& stdin_text,
                      const std::vector<std::string>& env)
{
    dir.write(".stdin", stdin_text);
    const std::string out_path = (dir.path() / ".stdout").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(127);
        const int in = ::open(".stdin", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        for (const std::string& e : env) {
            if (e.find('=') == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv;
        const std::string prog = program();
        argv.push_back(const_cast<char*>(prog.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = dir.read(".stdout");
    return r;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

}  // namespace zoral_test
