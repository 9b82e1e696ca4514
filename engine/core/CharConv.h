#pragma once
// std::from_chars and std::to_chars for floating-point numbers, where the standard library has
// only the integer forms (libc++ 14, the web build's). There the same contract is kept with the
// C library: parsing in the "C" locale's format only (no leading '+' or spaces, the whole token
// or a partial match as from_chars reports it), and printing the shortest text that reads back
// to the same value.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
using std::from_chars;
using std::to_chars;
#else
using std::from_chars;
using std::to_chars;

namespace charconv_detail {
template <typename T>
T Read(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, end);
    else
        return std::strtod(text, end);
}
}  // namespace charconv_detail

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T> > >
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
    // strtod wants a terminated string and accepts forms from_chars does not.
    if (first == last || *first == '+' || *first == ' ' || last - first > 64)
        return {first, std::errc::invalid_argument};
    char text[72];
    std::memcpy(text, first, std::size_t(last - first));
    text[last - first] = '\0';
    char* end = nullptr;
    const T parsed = charconv_detail::Read<T>(text, &end);
    if (end == text) return {first, std::errc::invalid_argument};
    value = parsed;
    return {first + (end - text), std::errc()};
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T> > >
std::to_chars_result to_chars(char* first, char* last, T value) {
    char text[40];
    int length = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        char* end = nullptr;
        if (charconv_detail::Read<T>(text, &end) == value) break;
    }
    if (length <= 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, std::size_t(length));
    return {first + length, std::errc()};
}
#endif

}  // namespace engine
