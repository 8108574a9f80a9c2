#pragma once
#include <QtGlobal>
#include <cfenv>

// Rounding of amounts by the decimal-places setting.

// x rounded to n places (none for n <= 0), in 80-bit extended precision under the current rounding
// mode, which the program leaves at to-nearest: an exact half goes to the even neighbour
// (0.125 -> 0.12; 2.675 -> 2.67 because the double nearest 2.675 lies below the half).
double RoundToDecimals(int places, double value);

enum class FpuRounding {
    Nearest = FE_TONEAREST,
    Down = FE_DOWNWARD,
    Up = FE_UPWARD,
    TowardZero = FE_TOWARDZERO
};

// x rounded to a whole number under the given mode (Up: 12.01 -> 13, -2.5 -> -2). The caller's
// rounding mode is back in force afterwards, also when the value has no 64-bit integer
// (NaN, infinite, out of range): that throws AppError.
qint64 RoundUpToInt(long double value, FpuRounding mode);
