#pragma once
// Reads typed values off the front of a fuzzer's input; past the end every read gives zeros, so
// a target never runs out of bytes. (libFuzzer's own FuzzedDataProvider ships with clang only; the
// replay build of the normal test suite uses g++.)

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <typename T>
    T Raw() {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (auto& b : bytes) b = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    /// A string of up to `max` bytes, its length taken from the input.
    std::string String(std::size_t max) {
        const std::size_t n = Byte() % (max + 1);
        std::string s;
        for (std::size_t i = 0; i < n && !Empty(); ++i) s += static_cast<char>(Byte());
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace fuzz
