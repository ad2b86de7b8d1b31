// work_storage.cpp — seven process-wide groups of work arrays, each grown only and held by one
// routine at a time.
#include "util/work_storage.h"

#include <array>
#include <cassert>
#include <memory>
#include <new>
#include <string_view>

#include "base/report/kav_lsi.h"
#include "util/linalg/lapack.h"

namespace zoral {
namespace {

constexpr int kMinimumCapacity = 1024;  // small requests never allocate

// A group is a set of equally long arrays of T sharing one capacity and one in_use flag, so they
// are requested, grown and released together. PerElement is the count of numbers per element, 3
// for vectors.
template <class T, int Arrays, int PerElement>
struct Group {
    // Must stay the first member: Storage initialises each group with this name alone, and the
    // rest take their defaults.
    std::string_view routine;
    std::array<std::unique_ptr<T[]>, Arrays> arrays{};
    int capacity = 0;           // elements (or 3-vectors) a request may use without allocating
    std::size_t allocated = 0;  // numbers in each array as allocated; outlives a capacity reset
    bool in_use = false;

    void request(int n, int& status)
    {
        if (in_use) {
            // Holding a group twice is a programming fault: the holder keeps its arrays.
            lsi().internal_error_pending = true;
            // failure sets capacity to 0 but leaves arrays and allocated alone, so the holder's
            // spans stay valid. After its release, the next request for a positive n allocates
            // again.
            return failure(status);
        }
        status = 0;
        if (n <= capacity) {
            in_use = true;
            return;
        }
        // The old arrays are freed before the new ones are made, so both sizes are never held
        // together. Their contents are lost, and spans taken earlier dangle.
        for (auto& a : arrays)
            a.reset();
        allocated = 0;
        capacity = std::max(n, kMinimumCapacity);
        // From empty, a request for 10 gives capacity 1024, hence 3072 numbers per array in a
        // vector group; a later request for 1000 reuses them. The product is taken in size_t
        // because three times a large int capacity can exceed int.
        const std::size_t extent = static_cast<std::size_t>(capacity) * PerElement;
        try {
            // The new numbers are left uninitialised, so the holder must write them before
            // reading.
            for (auto& a : arrays)
                a = std::make_unique_for_overwrite<T[]>(extent);
            // Set only once every array exists; if one allocation throws, all are dropped and
            // allocated stays 0, so array() returns empty spans. in_use also stays false, leaving
            // nothing to release.
            allocated = extent;
        } catch (const std::bad_alloc&) {
            for (auto& a : arrays)
                a.reset();
            return failure(status);
        }
        in_use = true;
    }

    void failure(int& status)
    {
        status = 1;
        capacity = 0;  // the next request allocates every array anew
        KAV_LSI_MESSAGE(routine, "FATAL", "Insufficient memory");
    }

    // The span covers everything allocated, often more than the n requested, so its size must not
    // be taken as the problem size. k counts from 1. Whether the group is held is not checked.
    std::span<T> array(int k) const
    {
        assert(k >= 1 && k <= Arrays);
        T* data = arrays[static_cast<std::size_t>(k - 1)].get();
        return data == nullptr ? std::span<T>{} : std::span<T>(data, allocated);
    }
};

using cplx = std::complex<double>;

struct Storage {
    Group<double, 6, 1> real{"STORAGE_ALLOC_REAL"};
    Group<double, 2, 3> real_vector{"STORAGE_ALLOC_REAL_VECTOR"};
    Group<float, 3, 3> short_real_vector{"STORAGE_ALLOC_SHORT_REAL_VECTOR"};
    Group<cplx, 4, 1> complex{"STORAGE_ALLOC_COMPLEX"};
    Group<cplx, 2, 3> complex_vector{"STORAGE_ALLOC_COMPLEX_VECTOR"};
    Group<std::int32_t, 1, 1> integer{"STORAGE_ALLOC_INTEGER"};
    Group<la::Int, 1, 1> mkl_integer{"STORAGE_ALLOC_MKL_INTEGER"};
};

Storage& storage()
{
    // Built on the first call and kept until the program ends. The language makes that
    // construction thread-safe, but the fields are plain, so calls on one group must not run at
    // the same time.
    static Storage s;
    return s;
}

}  // namespace

void STORAGE_ALLOC_REAL(int n, int& status) { storage().real.request(n, status); }
void STORAGE_ALLOC_REAL_VECTOR(int n, int& status) { storage().real_vector.request(n, status); }
void STORAGE_ALLOC_SHORT_REAL_VECTOR(int n, int& status) { storage().short_real_vector.request(n, status); }
void STORAGE_ALLOC_COMPLEX(int n, int& status) { storage().complex.request(n, status); }
void STORAGE_ALLOC_COMPLEX_VECTOR(int n, int& status) { storage().complex_vector.request(n, status); }
void STORAGE_ALLOC_INTEGER(int n, int& status) { storage().integer.request(n, status); }
void STORAGE_ALLOC_MKL_INTEGER(int n, int& status) { storage().mkl_integer.request(n, status); }

// Releasing only clears the flag. The memory and its contents stay for the next request, which
// reuses them if they are large enough.
void STORAGE_RELEASE_REAL() { storage().real.in_use = false; }
void STORAGE_RELEASE_REAL_VECTOR() { storage().real_vector.in_use = false; }
void STORAGE_RELEASE_SHORT_REAL_VECTOR() { storage().short_real_vector.in_use = false; }
void STORAGE_RELEASE_COMPLEX() { storage().complex.in_use = false; }
void STORAGE_RELEASE_COMPLEX_VECTOR() { storage().complex_vector.in_use = false; }
void STORAGE_RELEASE_INTEGER() { storage().integer.in_use = false; }
void STORAGE_RELEASE_MKL_INTEGER() { storage().mkl_integer.in_use = false; }

std::span<double> WORK_REAL(int k) { return storage().real.array(k); }
std::span<double> WORK_REAL_VECTOR(int k) { return storage().real_vector.array(k); }
std::span<float> WORK_SHORT_REAL_VECTOR(int k) { return storage().short_real_vector.array(k); }
std::span<std::complex<double>> WORK_COMPLEX(int k) { return storage().complex.array(k); }
std::span<std::complex<double>> WORK_COMPLEX_VECTOR(int k) { return storage().complex_vector.array(k); }
std::span<std::int32_t> WORK_INTEGER() { return storage().integer.array(1); }
// This compiles only while la::Int is the same type as std::int32_t, since a span does not convert
// between different integer types.
std::span<std::int32_t> WORK_MKL_INTEGER() { return storage().mkl_integer.array(1); }

// Counts elements, not numbers: a vector group reporting 1024 holds 3072 numbers per array. It is
// 0 before the first allocation and after a failed request, even one refused because the group was
// held.
int storage_capacity(StorageGroup group)
{
    Storage& s = storage();
    switch (group) {
    case StorageGroup::real:
        return s.real.capacity;
    case StorageGroup::real_vector:
        return s.real_vector.capacity;
    case StorageGroup::short_real_vector:
        return s.short_real_vector.capacity;
    case StorageGroup::complex:
        return s.complex.capacity;
    case StorageGroup::complex_vector:
        return s.complex_vector.capacity;
    case StorageGroup::integer:
        return s.integer.capacity;
    case StorageGroup::mkl_integer:
        return s.mkl_integer.capacity;
    }
    // Reached only by a value that matches none of the cases; a new group needs a case here and in
    // storage_in_use.
    return 0;
}

// True from a successful request until the release; a refused second request leaves it true for
// the first holder.
bool storage_in_use(StorageGroup group)
{
    Storage& s = storage();
    switch (group) {
    case StorageGroup::real:
        return s.real.in_use;
    case StorageGroup::real_vector:
        return s.real_vector.in_use;
    case StorageGroup::short_real_vector:
        return s.short_real_vector.in_use;
    case StorageGroup::complex:
        return s.complex.in_use;
    case StorageGroup::complex_vector:
        return s.complex_vector.in_use;
    case StorageGroup::integer:
        return s.integer.in_use;
    case StorageGroup::mkl_integer:
        return s.mkl_integer.in_use;
    }
    return false;
}

}  // namespace zoral
