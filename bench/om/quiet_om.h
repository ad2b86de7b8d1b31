// quiet_om.h — the object manager run from a benchmark with its reports sent to /dev/null: they are
// not what is measured, and the benchmark's own table must still reach the screen.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "framework/object_manager/object_manager.h"

namespace zoral_bench {

inline void om(const std::string& keyword, const std::string& rest)
{
    static const int null = ::open("/dev/null", O_WRONLY);
    std::cout.flush();
    std::fflush(stdout);
    const int screen = ::dup(1);
    ::dup2(null, 1);
    zoral::OBJECT_MANAGER(keyword, rest, static_cast<int>(keyword.size()));
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(screen, 1);
    ::close(screen);
}

}  // namespace zoral_bench
