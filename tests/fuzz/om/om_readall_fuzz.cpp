// om_readall_fuzz.cpp — "files read all" on arbitrary object files: the three passes over the
// items, ghosts and pending objects, foreign objects, then writing, listing and deleting them all.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/foreign/foreign.h"
#include "class/function/function.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"

namespace {

std::string temp_path(const char* name) { return "/tmp/zoral_om_fuzz_" + std::to_string(::getpid()) + "_" + name; }

// References of every kind: single, sequence, "all", a derived class and a self-typed one.
const char* kClasses =
    "class base root\n2\n"
    "next                            _ generic\nreference                       _ base blank\n"
    "size                            _ generic\nunit                            _ 1.0\nlength                          "
    "_ mm\n"
    "class derived base\n0\n"
    "class holder root\n2\n"
    "items                           _ sequence\ngeneric\nreference                       _ base\n"
    "every                           _ generic\nreference                       _ base all\n"
    "class meta root [M]\n0\n";

void om(const char* keyword, const std::string& rest)
{
    zoral::OBJECT_MANAGER(keyword, rest, static_cast<int>(std::string(keyword).size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    const std::string path = temp_path("classes.idl");
    std::ofstream(path) << kClasses;
    int status = 0;
    zoral::IDL_LOAD(path, status);
    zoral::OM_REGISTER_FOREIGN_MODULE(zoral::FOREIGN_MESSAGE);
    zoral::OM_REGISTER_FUNCTION_MODULE(zoral::FUNCTION_MESSAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const std::string in = temp_path("in.kob"), out = temp_path("out.kob");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zoral::lsi().fatal_state = false;
    om("readall", in);
    om("browseobject", "");
    om("browseghost", "");
    om("writeall", out);
    om("listall", out);
    om("deleteall", "");
    return 0;
}
