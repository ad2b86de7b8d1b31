// memory_bound_test.cpp — the memory a computation may take is bounded by what the system has free:
// a machine whose MemAvailable is small refuses an estimate past it, naming both, whatever the
// process's own limits allow.
#include "base/platform/memory_bound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file of /proc/meminfo's form, read in its place while the test runs.
class FreeMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = fs::temp_directory_path() / ("memory_bound_test_" + std::to_string(::getpid()));
        std::ofstream(file_) << "MemTotal:       16000000 kB\nMemFree:          200000 kB\n"
                                "MemAvailable:     100000 kB\nBuffers:           10000 kB\n";
        zoral::memory_set_meminfo_file(file_.string());
    }
    void TearDown() override
    {
        zoral::memory_set_meminfo_file("");
        fs::remove(file_);
    }
    fs::path file_;
};

}  // namespace

// 100000 kB free: 102.4 MB, far below any limit of the test's own process (none, or the 4 GB the
// sanitizers' runs may set), so that the free memory alone decides.
TEST_F(FreeMemory, TheFreeMemoryBoundsTheEstimate)
{
    EXPECT_EQ(zoral::memory_available_bytes(), 102400000.0);
    EXPECT_EQ(zoral::memory_refusal(102400000.0, "The analysis", "21 modes"), std::nullopt);
    EXPECT_EQ(zoral::memory_refusal(150e6, "The analysis", "5020 modes (additional_modes 5000)"),
              "The analysis needs about 150 MB of memory for 5020 modes (additional_modes 5000), more than the "
              "103 MB available");
    // What the program holds already counts on top of what is free.
    EXPECT_EQ(zoral::memory_refusal(150e6, "The analysis", "21 modes", 60e6), std::nullopt);
    // /proc/meminfo again: the figure is the machine's own.
    zoral::memory_set_meminfo_file("");
    EXPECT_NE(zoral::memory_available_bytes(), 102400000.0);
}
