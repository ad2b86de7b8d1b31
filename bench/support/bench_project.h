// bench_project.h — the set-up of a benchmark that works on objects: the class definitions loaded,
// the class modules registered, the objects read from object-file text into a scratch directory
// that stays the working directory, reports kept in its out and log files. Header only.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/skeleton/class_module.h"
#include "class/source/source.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"

namespace zoral_bench {

class BenchProject {
public:
    // prefix names the scratch directory; objects is object-file text.
    BenchProject(const std::string& prefix, const char* objects)
        : dir_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        using namespace zoral;
        KAV_LSI_RESET_STATE();
        int status = 0;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
        if (status != 0)
            return;
        om_reset_for_tests();
        source_reset_for_tests();
        CLASS_MODULES_REGISTER();
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        lsi().out_file_name = (dir_ / "bench.out").string();
        lsi().log_file_name = (dir_ / "bench.log").string();
        KAV_LSI_OPEN_FILES(status);
        std::ofstream(dir_ / "objects.tor") << objects;
        OM_READALL((dir_ / "objects.tor").string());
        ready_ = status == 0 && !lsi().error_seen;
    }
    ~BenchProject()
    {
        zoral::KAV_LSI_CLOSE_FILES();
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(dir_, ec);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

    bool ready() const { return ready_; }
    // The object's number, 0 when there is none.
    int number(const char* name) const
    {
        int n = 0, status = 0;
        zoral::OM_FIND(name, n, status);
        return status == 0 ? n : 0;
    }

private:
    std::filesystem::path dir_;
    bool ready_ = false;
};

}  // namespace zoral_bench
