// test_support.h — helpers shared by the framework tests: temporary files, captured reports.
#pragma once
#include <functional>
#include <string>

namespace zoral::test {

// Writes text to a fresh file in a per-test temporary directory and returns its path.
std::string write_temp_file(const std::string& name, const std::string& text);
std::string temp_dir();
std::string read_file(const std::string& path);

// Runs fn and returns what it reported (console output of the message system).
std::string reports_of(const std::function<void()>& fn);

// A fresh message state: every report is put out again.
void reset_messages();

// Loads a class-definition text; returns the load status and the reports in *reports.
int load_idl_text(const std::string& text, std::string* reports = nullptr);
int load_fixture_idl();

}  // namespace zoral::test
