// work_array.h — grow-only storage for the large matrices of a computation that writes them before
// it reads them: not zero-filled when it grows, and, from 2 MiB up, aligned to 2 MiB and offered to
// the kernel for transparent huge pages. A fresh matrix of some tens of megabytes otherwise costs
// one page fault per 4 KiB on its first touch, which on a virtual machine can take longer than
// factorising it.
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace zoral {

namespace work_array_detail {
// Storage of at least `bytes` bytes (huge-page aligned and advised from 2 MiB up); throws
// std::bad_alloc. Released with release().
void* acquire(std::size_t bytes);
void release(void* p) noexcept;
}  // namespace work_array_detail

template <class T>
class WorkArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a work array holds plain numbers");

public:
    WorkArray() = default;
    // A copy holds the same elements (and at least as many as the source).
    WorkArray(const WorkArray& other) { *this = other; }
    WorkArray& operator=(const WorkArray& other)
    {
        if (this != &other) {
            grow(other.m_size);
            if (other.m_size > 0)
                std::memcpy(m_data, other.m_data, other.m_size * sizeof(T));
        }
        return *this;
    }
    WorkArray(WorkArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    WorkArray& operator=(WorkArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~WorkArray() { clear(); }

    // At least n elements. When it has to grow, what it held is lost and the new elements are
    // undefined until written. Throws std::bad_alloc (then it is empty).
    void grow(std::size_t n)
    {
        if (n <= m_size)
            return;
        clear();
        m_data = static_cast<T*>(work_array_detail::acquire(n * sizeof(T)));
        m_size = n;
    }
    // Gives the storage back.
    void clear() noexcept
    {
        work_array_detail::release(m_data);
        m_data = nullptr;
        m_size = 0;
    }

    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    T* begin() noexcept { return m_data; }
    T* end() noexcept { return m_data + m_size; }
    const T* begin() const noexcept { return m_data; }
    const T* end() const noexcept { return m_data + m_size; }
    T& operator[](std::size_t i) noexcept { return m_data[i]; }
    const T& operator[](std::size_t i) const noexcept { return m_data[i]; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace zoral
