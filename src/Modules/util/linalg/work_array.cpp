// work_array.cpp — the storage behind WorkArray: plain aligned allocations, and for large ones
// 2 MiB alignment with the advice to back them by transparent huge pages.
#include "util/linalg/work_array.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace zoral::work_array_detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLine = 64;  // a cache line: what the BLAS kernels like to start on

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* acquire(std::size_t bytes)
{
    const bool huge = bytes >= kHugePage;
    const std::size_t align = huge ? kHugePage : kLine;
    void* p = std::aligned_alloc(align, round_up(bytes > 0 ? bytes : 1, align));
    if (p == nullptr)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the kernel has no huge pages to give, the pages stay small.
    if (huge)
        (void)::madvise(p, round_up(bytes, kHugePage), MADV_HUGEPAGE);
#endif
    return p;
}

void release(void* p) noexcept { std::free(p); }

}  // namespace zoral::work_array_detail
