// wire_bytes.h — the channel's byte order, spelled out: doubles and lengths travel little-endian
// whatever the host's order is.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zoral::wire {

inline void appendDouble(std::vector<char>& out, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Reads 8 bytes at p; the caller has checked that they exist.
inline double readDouble(const char* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return std::bit_cast<double>(bits);
}

inline void appendInt32(std::vector<char>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

inline std::int32_t readInt32(const char* p)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace zoral::wire
