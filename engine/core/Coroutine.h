#pragma once
// C++20 coroutines from <coroutine>, or from <experimental/coroutine> where the standard library
// still keeps them there (libc++ 14, the one the web build's emscripten ships; clang 14 accepts
// C++20 coroutines through it). The names the engine uses are brought into std in that case, so
// routines read the same on every platform.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
