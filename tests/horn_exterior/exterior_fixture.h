// exterior_fixture.h — a fresh object table with the project's class definitions, an out file and
// captured reports, for tests that read horn geometry objects and call the module's routines.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "class_module.h"
#include "idl.h"
#include "kav_lsi.h"
#include "name_aliases.h"
#include "object_input.h"
#include "object_manager.h"

namespace zoral::test {

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExteriorModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        KAV_LSI_RESET_STATE();
        static bool loaded = false;
        if (!loaded) {
            int status = -1;
            IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
            ASSERT_EQ(status, 0);
            loaded = true;
        }
        om_reset_for_tests();
        CLASS_MODULES_REGISTER();
        dir_ = std::filesystem::temp_directory_path() /
               ("zoral_exterior_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        lsi().out_file_name = (dir_ / "t.out").string();
        lsi().log_file_name = (dir_ / "t.log").string();
        int status = 0;
        KAV_LSI_OPEN_FILES(status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override
    {
        GUI_MODE_FLAG() = false;
        KAV_LSI_CLOSE_FILES();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Reads objects given in object-file text (a command of its own); returns what was reported.
    std::string read_objects(const std::string& text)
    {
        const std::filesystem::path file = dir_ / "objects.tor";
        std::ofstream(file) << text;
        return call([&] { OM_READALL(file.string()); });
    }
    // Runs fn as a command of its own; returns what it reported.
    template <class F>
    std::string call(F fn)
    {
        lsi().fatal_state = false;
        KAV_LSI_ERROR_RESET();
        ::testing::internal::CaptureStdout();
        fn();
        return ::testing::internal::GetCapturedStdout();
    }
    int number(const std::string& name)
    {
        int n = 0, status = 0;
        OM_FIND(name, n, status);
        return status == 0 ? n : 0;
    }
    bool complete(const std::string& name)
    {
        bool c = false;
        int status = 0;
        OM_GET_COMPLETE(number(name), c, status);
        return c;
    }
    // The out file written so far; the following lines go to a fresh one.
    std::string out_file()
    {
        KAV_LSI_CLOSE_FILES();
        std::string text = slurp(*lsi().out_file_name);
        lsi().out_file_name = (dir_ / ("t" + std::to_string(++outs_) + ".out")).string();
        int status = 0;
        KAV_LSI_OPEN_FILES(status);
        return text;
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

    std::filesystem::path dir_;
    int outs_ = 0;
};

}  // namespace zoral::test
