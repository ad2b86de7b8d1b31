// work_storage.h — process-wide work arrays that a routine borrows for one computation instead of
// allocating its own. Each group grows only (at least 1024 elements) and is held by one routine at a
// time; the groups are independent of each other.
#pragma once
#include <complex>
#include <cstdint>
#include <span>

namespace zoral {

// Request: on status 0 the group is the caller's and each of its arrays holds at least n elements
// (n 3-vectors for the vector groups, as 3n consecutive numbers). Contents are whatever the last
// holder left. On status 1 the failure ("Insufficient memory") is reported already: the group is
// held by someone else, or memory ran out. Release on every way out; releasing twice is harmless.
// Request groups before a parallel loop and release them after it.
void STORAGE_ALLOC_REAL(int n, int& status);               // WORK_REAL(1..6): double
void STORAGE_ALLOC_REAL_VECTOR(int n, int& status);        // WORK_REAL_VECTOR(1..2): 3n double
void STORAGE_ALLOC_SHORT_REAL_VECTOR(int n, int& status);  // WORK_SHORT_REAL_VECTOR(1..3): 3n float
void STORAGE_ALLOC_COMPLEX(int n, int& status);            // WORK_COMPLEX(1..4): complex<double>
void STORAGE_ALLOC_COMPLEX_VECTOR(int n, int& status);     // WORK_COMPLEX_VECTOR(1..2): 3n complex
void STORAGE_ALLOC_INTEGER(int n, int& status);            // WORK_INTEGER: int32
void STORAGE_ALLOC_MKL_INTEGER(int n, int& status);        // WORK_MKL_INTEGER: LAPACK's integer
void STORAGE_RELEASE_REAL();
void STORAGE_RELEASE_REAL_VECTOR();
void STORAGE_RELEASE_SHORT_REAL_VECTOR();
void STORAGE_RELEASE_COMPLEX();
void STORAGE_RELEASE_COMPLEX_VECTOR();
void STORAGE_RELEASE_INTEGER();
void STORAGE_RELEASE_MKL_INTEGER();

// The arrays of a held group, k from 1; each span covers the whole capacity.
std::span<double> WORK_REAL(int k);
std::span<double> WORK_REAL_VECTOR(int k);
std::span<float> WORK_SHORT_REAL_VECTOR(int k);
std::span<std::complex<double>> WORK_COMPLEX(int k);
std::span<std::complex<double>> WORK_COMPLEX_VECTOR(int k);
std::span<std::int32_t> WORK_INTEGER();
std::span<std::int32_t> WORK_MKL_INTEGER();

// For tests and diagnostics.
enum class StorageGroup { real, real_vector, short_real_vector, complex, complex_vector, integer, mkl_integer };
int storage_capacity(StorageGroup group);
bool storage_in_use(StorageGroup group);

}  // namespace zoral
