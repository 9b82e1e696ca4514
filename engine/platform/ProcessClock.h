#pragma once
// How long the process has been running, for start-up figures: on Linux from the moment the
// kernel started it (loading the libraries included), elsewhere from the program's static
// set-up, and in a page from the navigation.

namespace engine {

/// Seconds since the process started (see above); never negative.
double SecondsSinceProcessStart();

}  // namespace engine
