// xml_reader_fuzzer.cpp — any bytes as an EDI file: reading must fail cleanly or succeed, and
// whatever was read must be written, read back and written again byte for byte as the first time
// (the stamp of the time aside).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "edi/edi_flat.h"
#include "edi/edi_types.h"

namespace {

std::string g_path;

bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

int open_old(int& handle) { return edi_open_file(&handle, g_path.data(), "old", static_cast<int>(g_path.size()), 3); }

// The file as written, its date-time stamp (the time of the opening) left out.
std::string written_text()
{
    std::string text;
    if (std::FILE* f = std::fopen(g_path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    const std::size_t stamp = text.find("<DateTime>");
    const std::size_t end = text.find("</DateTime>", stamp);
    if (stamp != std::string::npos && end != std::string::npos)
        text.erase(stamp, end - stamp);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_path = "/tmp/zoral_edi_fuzz_" + std::to_string(::getpid()) + ".edi";
    // A file may declare any sizes; keep each element block small so that the run measures
    // the reader, not the allocator.
    EDI::setAllocationLimit(1 << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!write_file(g_path, data, size))
        return 0;
    int handle = -1;
    if (open_old(handle) != 0)
        return 0;
    if (edi_close_file(&handle) != 0)
        std::abort();
    // The library wrote what it read; it must be able to read that again, and write it again alike.
    const std::string first = written_text();
    if (open_old(handle) != 0)
        std::abort();
    if (edi_close_file(&handle) != 0)
        std::abort();
    if (written_text() != first)
        std::abort();
    return 0;
}
