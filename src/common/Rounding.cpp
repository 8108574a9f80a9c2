#include "common/Rounding.h"

#include "common/AppError.h"

#include <cmath>

namespace {

class RoundingModeScope {
public:
    explicit RoundingModeScope(int mode) : m_saved(std::fegetround()) { std::fesetround(mode); }
    ~RoundingModeScope() { std::fesetround(m_saved); }
    RoundingModeScope(const RoundingModeScope&) = delete;
    RoundingModeScope& operator=(const RoundingModeScope&) = delete;

private:
    int m_saved;
};

}

double RoundToDecimals(int places, double value)
{
    long double p = 1;
    for (int i = 0; i < places; ++i)
        p *= 10;
    // The product is exact in 80 bits for n <= 3; nearbyintl keeps values beyond 64-bit integers.
    const long double whole = std::nearbyintl(static_cast<long double>(value) * p);
    return static_cast<double>(whole / p);
}

qint64 RoundUpToInt(long double value, FpuRounding mode)
{
    long double whole;
    {
        RoundingModeScope scope{int(mode)};
        // volatile keeps the rounding between the two mode changes (GCC has no FENV_ACCESS)
        volatile long double in = value;
        volatile long double out = std::nearbyintl(in);
        whole = out;
    }
    // 2^63 as an extended value: every qint64 lies in [-2^63, 2^63).
    constexpr long double limit = 9223372036854775808.0L;
    if (!(whole >= -limit && whole < limit))
        throw AppError(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint64>(whole);
}
