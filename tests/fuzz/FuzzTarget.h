#pragma once
// One fuzz target a file. The fuzz build (clang, libFuzzer, ASan/UBSan; scripts/fuzz) links each
// with libFuzzer's driver; the normal build links it with ReplayMain.cpp, which runs the seed
// corpus and every recorded crash through it as a CTest test, so a crash once found stays fixed.
//
// A target aborts when an invariant it checks fails: to libFuzzer that is a crash like any other.

#include <cstddef>
#include <cstdint>

#define FUZZ_TARGET(...) extern "C" int LLVMFuzzerTestOneInput(__VA_ARGS__)

/// One input; returns 0. Defined by each target through FUZZ_TARGET.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
/// Called once before the first input, by both drivers.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
