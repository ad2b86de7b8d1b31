// module_harness.h — class modules driven in-process through the object manager: the set-up every
// such test starts from, a GoogleTest fixture over it for tests that read objects from text, and a
// harness that writes attribute values straight into an object's tree (as the GUI's data mode does).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace zoral::test {

// The project's class definitions (read once per process), an empty object table with the class
// modules registered, and fresh out and log files (t.out, t.log) in a scratch directory named after
// the process and the running test. The destructor closes the files and removes the directory.
class ClassModuleSession {
public:
    explicit ClassModuleSession(const std::string& prefix);
    ~ClassModuleSession();
    ClassModuleSession(const ClassModuleSession&) = delete;
    ClassModuleSession& operator=(const ClassModuleSession&) = delete;

    const std::filesystem::path& dir() const { return scratch_.path(); }
    // 0 when the class definitions were read and both files opened; what failed has been reported.
    int status() const { return status_; }

private:
    zoral_test::ScratchDir scratch_;
    int status_ = 0;
};

// The next call is a command of its own: an earlier failure does not silence its reports.
void fresh_command();
int object_number(const std::string& name);     // 0 when there is no such object
bool object_complete(const std::string& name);  // false for an incomplete or missing object

// A test whose objects are read from object-file text; prefix names its scratch directory.
class ClassModuleTest : public ::testing::Test {
protected:
    explicit ClassModuleTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // Runs fn and returns what it reported on standard output.
    template <class F>
    static std::string captured(F fn)
    {
        ::testing::internal::CaptureStdout();
        fn();
        return ::testing::internal::GetCapturedStdout();
    }
    // Runs fn as a command of its own; returns what it reported.
    template <class F>
    static std::string reports(F fn)
    {
        fresh_command();
        return captured(fn);
    }
    // Reads objects given in object-file text (a command of its own); returns what was reported.
    std::string read_objects(const std::string& text);
    int number(const std::string& name) { return object_number(name); }
    bool complete(const std::string& name) { return object_complete(name); }
    // The out file written so far; the following lines go to a fresh one.
    std::string out_file();
    void write(const std::string& name, const std::string& text) const;

    std::filesystem::path dir_;  // the test's scratch directory, set by SetUp

private:
    std::string prefix_;
    std::optional<ClassModuleSession> session_;
    int outs_ = 0;
};

// Objects created and sent messages as the command loop does, with attribute values written straight
// into the object's tree; the out file and the reports are collected as they grow.
class ModuleHarness {
public:
    ModuleHarness();  // class definitions loaded, empty object table, fresh out and log files
    ~ModuleHarness() = default;
    int create(const std::string& name, const std::string& cls);  // object number, 0 on failure
    // Values of one attribute; a struct or sequence gets all values, with units where given.
    void put(const std::string& name, const std::string& attribute, const std::vector<double>& values,
             const std::vector<std::string>& units);
    void put_reference(const std::string& name, const std::string& attribute, const std::string& target);
    void put_row(const std::string& name, const std::string& attribute, int row, int rows,
                 const std::vector<double>& values);
    int send(const std::string& name, const std::string& word);  // status of the message
    int number(const std::string& name) { return object_number(name); }
    std::string out();      // out-file text since the last call
    std::string reports();  // reports since the last call
    bool complete(const std::string& name) { return object_complete(name); }
    const std::filesystem::path& dir() const { return session_.dir(); }

    void capture(const std::function<void()>& fn);  // runs fn, keeping what it reported

private:
    ClassModuleSession session_;
    std::string out_path_;
    std::size_t out_seen_ = 0;
    std::string captured_;
};

}  // namespace zoral::test
