#pragma once
// Which axes the on-screen joystick reports.

#include <cstdint>

enum class AxisOptions : std::int32_t { Both = 0, Horizontal = 1, Vertical = 2 };
