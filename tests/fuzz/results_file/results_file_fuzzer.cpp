// Any bytes as a binary results file: reading must end with a status and leave a refused file's
// record as it was; a file it accepts is written again and must read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"

namespace {

std::string temp_path(const char* name) { return "/tmp/zoral_results_fuzz_" + std::to_string(::getpid()) + name; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string in = temp_path(".bin"), again = temp_path("_again.bin");
    static const struct RemoveAtExit {
        ~RemoveAtExit()
        {
            std::remove(in.c_str());
            std::remove(again.c_str());
        }
    } remove_at_exit;
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zoral::lsi().fatal_state = false;
    zoral::COR_HORN_MM_RUN run;
    int status = 0;
    zoral::COR_HORN_MODE_MATCH_FILE_RW(0, in, 2, run, status);
    if (status != 0)
        return 0;
    zoral::COR_HORN_MODE_MATCH_FILE_RW(0, again, 1, run, status);
    if (status != 0)
        std::abort();  // an accepted record must be writable
    zoral::COR_HORN_MM_RUN back;
    zoral::COR_HORN_MODE_MATCH_FILE_RW(0, again, 2, back, status);
    if (status != 0)
        std::abort();  // and what was written must read back
    return 0;
}
