// e2e_support.h — running zoral-analysis in a scratch directory and reading what it wrote.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zoral_test {

struct RunResult {
    int exit_status = -1;
    std::string out;  // standard output
};

// A fresh working directory, removed again by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
};

std::string program();  // the zoral-analysis under test
// Runs the program with args in dir, standard input from stdin_text; env entries "NAME=value"
// set a variable, a bare "NAME" removes it.
RunResult run_program(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& stdin_text = "",
                      const std::vector<std::string>& env = {});
std::vector<std::string> lines(const std::string& text);

}  // namespace zoral_test
