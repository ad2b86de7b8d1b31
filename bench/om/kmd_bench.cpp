// kmd_bench.cpp — the read rate of command files: a project's command file of n comment lines read
// into held commands ("readkmd"), and the line reader every command, project and object file goes
// through. The time per line stays level as n grows: a file's length costs time alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/platform/text_lines.h"
#include "class/function/function.h"
#include "framework/object_manager/object_manager.h"
#include "quiet_om.h"

namespace {

using zoral_bench::om;

std::string temp_path(const std::string& name)
{
    return "/tmp/zoral_kmd_bench_" + std::to_string(::getpid()) + "_" + name;
}

std::string comment_lines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "# comment line " + std::to_string(i) + " of a long command file\n";
    return text + "quit\n";
}

void BM_ReadCommandFile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    static const bool registered = [] {
        zoral::OM_REGISTER_FUNCTION_MODULE(zoral::FUNCTION_MESSAGE);
        return true;
    }();
    (void)registered;
    const std::string file = temp_path("commands.kmd");
    std::ofstream(file) << comment_lines(n);
    for (auto _ : state)
        om("readkmd", file);
    std::remove(file.c_str());
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadCommandFile)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_ReadTextLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string text = comment_lines(n);
    std::string line;
    for (auto _ : state) {
        std::istringstream in(text);
        int count = 0;
        while (zoral::read_text_line(in, line) == zoral::TextLine::line)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_ReadTextLines)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
