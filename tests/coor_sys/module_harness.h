// module_harness.h — drives class modules through the object manager as the command loop does, with
// attribute values written straight into the object's tree (as the GUI's data mode does), and
// collects the out file and the reports.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zoral::test {

class ModuleHarness {
public:
    ModuleHarness();   // class definitions loaded, empty object table, fresh out and log files
    ~ModuleHarness();
    int create(const std::string& name, const std::string& cls);  // object number, 0 on failure
    // Values of one attribute; a struct or sequence gets all values, with units where given.
    void put(const std::string& name, const std::string& attribute, const std::vector<double>& values,
             const std::vector<std::string>& units);
    void put_reference(const std::string& name, const std::string& attribute, const std::string& target);
    void put_row(const std::string& name, const std::string& attribute, int row, int rows,
                 const std::vector<double>& values);
    int send(const std::string& name, const std::string& word);  // status of the message
    int number(const std::string& name);
    std::string out();      // out-file text since the last call
    std::string reports();  // reports since the last call
    bool complete(const std::string& name);

    void capture(const std::function<void()>& fn);  // runs fn, keeping what it reported

private:
    std::string out_path_;
    std::size_t out_seen_ = 0;
    std::string captured_;
};

}  // namespace zoral::test
