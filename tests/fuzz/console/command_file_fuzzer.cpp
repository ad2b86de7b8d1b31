// Any bytes as a command file: the reader takes lines, joins continuations, skips comments and,
// after an error, the rest up to QUIT; it must end, never crash and never hold more than its bound.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/report/kav_lsi.h"
#include "main/console/kav_cui.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    std::freopen("/dev/null", "r", stdin);   // the console is never read
    zoral::KAV_LSI_INIT();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/zoral_command_fuzz_" + std::to_string(::getpid()) + ".kmd";
    static const struct RemoveAtExit {
        ~RemoveAtExit() { std::remove(path.c_str()); }
    } remove_at_exit;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zoral::CuiState& c = zoral::cui();
    c.command_file.close();
    c.command_file.clear();
    c.command_file_name = path;
    c.command_file.open(path);
    c.command_file_open = true;
    c.project = true;  // at the end of the file the reader stops instead of turning to the console
    c.prompt_mode = false;
    c.line_counter = 0;
    c.at_file_start = true;
    c.end_of_input = false;
    zoral::lsi().error_seen = false;
    for (int i = 0; i < 100000 && c.command_file_open && !c.end_of_input; ++i) {
        zoral::VString line;
        zoral::KAV_CUI_GET_COMLINE(line);
    }
    return 0;
}
