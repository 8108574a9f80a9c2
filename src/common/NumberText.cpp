/*
 * Converts between number text and values. Every parser first requires the whole text to match a
 * strict pattern, so blanks, separators and words such as inf are refused before any conversion.
 * parse and parseInteger then convert with Qt, and parseExtended with the C library in the C
 * locale. The throwing forms wrap these for values about to be stored. format writes 15
 * significant digits without an exponent by placing the digits around the point itself.
 */
#include "common/NumberText.h"

#include "common/AppError.h"

#include <QRegularExpression>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace NumberText {

namespace {

bool looksLikeNumber(const QString& text)
{
    // The mantissa is either digits with an optional point and fraction ("5", "5.", "5.25") or a
    // point followed by digits (".5"); a lone point is refused.
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return re.match(text).hasMatch();
}

}

std::optional<double> parse(const QString& text)
{
    if (!looksLikeNumber(text))
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A well-formed number too large for a double, such as 1e400, is refused as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long double> parseExtended(const QString& text)
{
    if (!looksLikeNumber(text))
        return std::nullopt;
    // the pattern admits only ASCII, and strtold_l reads the point whatever the process locale says
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray ascii = text.toLatin1();
    char* end = nullptr;
    const long double v = strtold_l(ascii.constData(), &end, c);
    // The whole text must be consumed and the value must be finite; 1e5000 overflows long double
    // and is refused.
    if (end != ascii.constData() + ascii.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInteger(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // A value beyond the 64-bit range, such as 9223372036854775808, fails here.
    if (!ok)
        return std::nullopt;
    return v;
}

double toDouble(const QString& text)
{
    const auto v = parse(text);
    if (!v)
        throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(text));
    return *v;
}

qint64 toInteger(const QString& text)
{
    // the stored whole numbers are 32-bit, as the columns always were
    const auto v = parseInteger(text);
    // For example, 2147483648 parses as a 64-bit integer but lies above the 32-bit maximum, so it
    // throws.
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        throw AppError(QStringLiteral("'%1' 不是有效的整数").arg(text));
    return *v;
}

bool withinReceiptRange(long double value)
{
    // 999999999.99 still has nine digits before the point; the capitals have no unit beyond
    return std::isfinite(value) && std::fabs(value) < 1e9L;
}

QString formatGeneral(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // 'g' with 15 digits switches to exponent form for very small or large values, so 1e-07 stays
    // "1e-07".
    return QString::number(value, 'g', 15);
}

QString format(double value)
{
    // Zero of either sign gives "0"; an infinity or NaN is written by QString::number.
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 ? QStringLiteral("0") : QString::number(value);
    // 15 significant digits, correctly rounded, then placed around the point by hand
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    Q_UNUSED(ec);
    const std::string_view s(buf, size_t(end - buf));
    const size_t e = s.find('e');
    const bool negative = s.front() == '-';
    std::string digits;
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    // Trailing zeros of the mantissa are dropped, so the result is the shortest form.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    const int before = exponent + 1;  // digits before the point
    // For 0.00001 the exponent is -5, so before is -4 and the text is "0.", then four zeros, then
    // "1".
    if (before <= 0) {
        out += "0." + std::string(size_t(-before), '0') + digits;
    } else if (size_t(before) >= digits.size()) {
        // For 1500 the digits are "15" and before is 4, so two zeros are appended.
        out += digits + std::string(size_t(before) - digits.size(), '0');
    } else {
        // For 263.7 the digits are "2637" and before is 3, giving "263" + "." + "7".
        out += digits.substr(0, size_t(before)) + '.' + digits.substr(size_t(before));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

}
