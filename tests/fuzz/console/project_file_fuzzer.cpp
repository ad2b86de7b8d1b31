// Any bytes as a project file: its sections give the title, the object file and the command file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "main/console/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/zoral_project_fuzz_" + std::to_string(::getpid()) + ".zpr";
    static const struct RemoveAtExit {
        ~RemoveAtExit() { std::remove(path.c_str()); }
    } remove_at_exit;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string command = "zoral.kmd", object;
    bool project = false;
    zoral::READ_PROJECT_FILE(path, command, object, project);
    return 0;
}
