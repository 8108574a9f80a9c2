/*
 * Accumulates amounts as an exact integer count of 10^-20 units. Each double is written at 15
 * significant digits, and those digits, shifted by the exponent, are added. A long double running
 * sum is kept alongside. It takes over for good once an amount is non-finite or at least 10^16, or
 * once the exact total reaches 10^36. value() writes the units as decimal text and parses that
 * text once.
 */
#include "common/MoneySum.h"

#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kScale = 20;  // decimal places kept
const __int128 kLimit = __int128(1000000000000000000LL) * 1000000000000000000LL;  // 10^36

__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}

void MoneySum::add(double amount)
{
    m_rough += amount;
    if (!m_exact || amount == 0)
        return;
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e16) {
        m_exact = false;
        return;
    }
    // the amount's 15 significant digits: d.dddddddddddddde±x
    char buf[48];
    // Scientific form with 14 decimals yields exactly 15 digits; for example, 0.1 becomes
    // 1.00000000000000e-01.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::scientific, 14);
    Q_UNUSED(ec);
    __int128 digits = 0;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    int exponent = 0;
    if (p < end) {
        const char* e = p + 1;
        if (e < end && *e == '+')
            ++e;
        std::from_chars(e, end, exponent);  // the buffer holds no terminating zero
    }
    // digits x 10^(exponent - 14), in units of 10^-kScale
    const int shift = exponent - 14 + kScale;
    __int128 units;
    if (shift >= 0) {
        units = digits * power10(shift);
    } else {
        const __int128 d = power10(-shift);
        // The quotient is rounded half away from zero, because the sign is applied only
        // afterwards.
        units = (digits + d / 2) / d;  // below 10^-20: no money lives there
    }
    m_units += negative ? -units : units;
    if (m_units >= kLimit || m_units <= -kLimit)
        m_exact = false;
}

double MoneySum::value() const
{
    if (!m_exact)
        return double(m_rough);
    if (m_units == 0)
        return 0;
    __int128 u = m_units < 0 ? -m_units : m_units;
    std::string text;
    while (u > 0) {
        text.insert(text.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    if (m_units < 0)
        text.insert(text.begin(), '-');
    // The units followed by "e-20", so from_chars does the only rounding; 3·10^19 units read as
    // 0.3.
    text += "e-" + std::to_string(kScale);
    // the decimal text rounded once, correctly, to the nearest double
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

QString MoneySum::text() const { return NumberText::format(value()); }
