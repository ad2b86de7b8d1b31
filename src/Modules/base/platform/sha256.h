// sha256.h — SHA-256 (FIPS 180-4): the digest by which a project replacement's record names the
// files and folders it renames or removes, so that a copy of them is known by what it holds.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zoral {

class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest of everything added; the object is spent.
    std::array<std::uint8_t, 32> digest();
    // The digest as 64 lower-case hexadecimal digits.
    std::string hex();

private:
    void block(const std::uint8_t* p);
    std::uint32_t h_[8];
    std::uint8_t buffer_[64];
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

// The digest of text, as 64 hexadecimal digits.
std::string sha256_hex(std::string_view text);

}  // namespace zoral
