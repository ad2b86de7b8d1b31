// edi_token_bench.cpp — reading EDI files that hold one long token: the time must grow with the
// token's length, not with its square (the parser scans an open token again at every read).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "edi/edi_flat.h"

namespace {

std::string bench_path(const char* kind, long long bytes)
{
    return "/tmp/zoral_edi_token_bench_" + std::to_string(::getpid()) + "_" + kind + "_" + std::to_string(bytes) +
           ".edi";
}

// A run of digits after the declaration (a name token the parser must see the end of), a start tag
// with one long attribute value, a long comment between the elements, and one long number among
// the values of a variable (character data the reader holds until the number ends).
std::string document(const std::string& kind, long long bytes)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string run(static_cast<std::size_t>(bytes), '7');
    if (kind == "digits")
        return head + run;
    if (kind == "attribute")
        return head + "<EDIFile><Header Name=\"" + run + "\"></Header></EDIFile>\n";
    if (kind == "value")
        return head +
               "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"V\" ID=\"1\"><Sizes> 2</Sizes>"
               "<Component Type=\"int\"><Value> 1 " +
               run + "</Value></Component></Variable></Folder></Declarations></EDIFile>\n";
    return head + "<EDIFile><!--" + run + "--></EDIFile>\n";
}

void BM_ReadLongToken(benchmark::State& state, const char* kind)
{
    const long long bytes = state.range(0) << 20;
    const std::string path = bench_path(kind, bytes);
    {
        std::ofstream out(path, std::ios::binary);
        out << document(kind, bytes);
    }
    int rc = 0;
    for (auto _ : state) {
        int h = -1;
        rc = edi_open_file(&h, path.data(), "old", static_cast<int>(path.size()), 3);
        if (rc == 0) {
            edi_discard_file(&h);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(rc == 0 ? "read" : "refused");
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLongToken, digits, "digits")->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLongToken, attribute, "attribute")
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLongToken, value, "value")->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLongToken, comment, "comment")
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
