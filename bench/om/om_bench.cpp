// om_bench.cpp — reading an object file of n objects, each referring to the next one in the file, so
// that every object is first met as a reference and then defined. The time per object stays level
// as n grows (objects are found by their name through an index, not by a search of the table).
// Also a "command object NAME set ( ... )" of n bytes, as the GUI sends a table: its text is read
// where it stands on its way to the parser, and the time per byte stays level as n grows.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "base/report/kav_lsi.h"
#include "class/foreign/foreign.h"
#include "class/function/function.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "quiet_om.h"

namespace {

using zoral_bench::om;

std::string temp_path(const std::string& name)
{
    return "/tmp/zoral_om_bench_" + std::to_string(::getpid()) + "_" + name;
}

// One class whose single member refers to another object of the class, and one of a table.
const char* kClasses =
    "class link root\n1\n"
    "next                            _ generic\nreference                       _ link blank\n"
    "class values root\n1\n"
    "rows                            _ table\n2\n*\nreal\nreal\n";

bool load_classes()
{
    static const bool loaded = [] {
        const std::string path = temp_path("classes.idl");
        std::ofstream(path) << kClasses;
        int status = 0;
        zoral::IDL_LOAD(path, status);
        std::remove(path.c_str());
        zoral::OM_REGISTER_FOREIGN_MODULE(zoral::FOREIGN_MESSAGE);
        zoral::OM_REGISTER_FUNCTION_MODULE(zoral::FUNCTION_MESSAGE);
        return status == 0;
    }();
    return loaded;
}

void BM_ReadObjectFile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!load_classes()) {
        state.SkipWithError("the class definitions were not accepted");
        return;
    }
    const std::string file = temp_path("objects.kob");
    {
        std::ofstream out(file);
        for (int i = 0; i < n; ++i) {
            out << "o" << i << "  link\n(\n";
            if (i + 1 < n)
                out << "  next : ref(o" << i + 1 << ")\n";
            out << ")\n";
        }
    }
    for (auto _ : state) {
        om("readall", file);
        state.PauseTiming();
        int number = 0, status = 1;
        zoral::OM_FIND("o" + std::to_string(n - 1), number, status);
        const int defined = zoral::OM_DEFINED_COUNT();
        om("deleteall", "");
        state.ResumeTiming();
        if (status != 0 || defined != n) {
            state.SkipWithError("the objects were not all read");
            break;
        }
    }
    std::remove(file.c_str());
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadObjectFile)
    ->RangeMultiplier(4)
    ->Range(1 << 9, 1 << 15)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The text of a "set" of a table of two columns with rows to n bytes, its line ends written as
// the GUI writes them ("%&%").
std::string table_set(std::size_t n)
{
    std::string text = "set ( rows : table (%&%";
    for (int i = 0; text.size() + 24 < n; ++i)
        text += "  " + std::to_string(i) + ".5  " + std::to_string(i) + ".25%&%";
    return text + ") )";
}

void BM_SetObjectCommand(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    if (!load_classes()) {
        state.SkipWithError("the class definitions were not accepted");
        return;
    }
    om("object", "v create values");
    const std::string command = "v " + table_set(n);
    for (auto _ : state)
        om("object", command);
    int number = 0, status = 1;
    zoral::OM_FIND("v", number, status);
    if (status != 0 || zoral::OM_DEFINED_COUNT() != 1)
        state.SkipWithError("the object was not set");
    om("deleteall", "");
    state.SetComplexityN(static_cast<benchmark::IterationCount>(n));
    state.SetBytesProcessed(state.iterations() * static_cast<benchmark::IterationCount>(command.size()));
}
BENCHMARK(BM_SetObjectCommand)
    ->RangeMultiplier(8)
    ->Range(1 << 12, 1 << 24)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
