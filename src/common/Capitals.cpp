/*
 * Spells a decimal amount text in capital numerals, digit by digit. Each nonzero integer digit
 * gets the unit for its power of ten. A run of zeros is held back as one pending 零, written before
 * the next nonzero digit, and 万 and 元 are still written when their own digit is zero. The first
 * two decimal places become 角 and 分, and 整 closes any result that has no 分.
 */
#include "common/Capitals.h"

namespace {

// Picks the capital by the digit's offset from '0'; any character that is not an ASCII digit gives
// the empty text.
QString CapitalDigit(QChar c)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    return c >= u'0' && c <= u'9' ? QString(digits[c.unicode() - u'0']) : QString();
}

// Keyed by the first character of the power of ten written in decimal; so 10^10 and up repeat
// the units of 10^1 and up, as the receipts always did (amounts stay below 10^9).
QString CapitalUnit(int power)
{
    switch (QString::number(power).at(0).unicode()) {
    case u'0': return QStringLiteral("元");
    case u'1': case u'5': case u'9': return QStringLiteral("拾");
    case u'2': case u'6': return QStringLiteral("佰");
    case u'3': case u'7': return QStringLiteral("仟");
    case u'4': return QStringLiteral("万");
    case u'8': return QStringLiteral("亿");
    default: return {};
    }
}

// Only places 1 and 2 have a unit here; places 3 to 9 give a digit with no unit after it.
QString CapitalDecimalUnit(int place)
{
    switch (QString::number(place).at(0).unicode()) {
    case u'1': return QStringLiteral("角");
    case u'2': return QStringLiteral("分");
    default: return {};
    }
}

}

QString AmountInCapitals(const QString& amount)
{
    // The sign is spelled once and the rest is spelled as a positive amount, so "-5" gives 负伍元整.
    if (amount.startsWith(u'-'))
        return QStringLiteral("负") + AmountInCapitals(amount.mid(1));

    const QString zero = QStringLiteral("零");
    QString result;
    QString pending;
    const qsizetype point = amount.indexOf(u'.');
    const QString integerPart = point < 0 ? amount : amount.left(point);
    const int n = int(integerPart.size());
    for (int i = 0; i < n; ++i) {
        const QChar d = integerPart[i];
        const int power = n - 1 - i;
        // A zero writes no digit, only the pending 零; for "1005" the two zeros leave one 零, and
        // the 5 then writes 零伍元 after 壹仟.
        if (d == u'0') {
            pending = zero;
            const QChar lead = QString::number(power).at(0);
            if (lead == u'4' && !result.endsWith(QStringLiteral("亿")))
                result += QStringLiteral("万");
            else if (lead == u'0')
                result += QStringLiteral("元");
        } else {
            result += pending + CapitalDigit(d) + CapitalUnit(power);
            pending.clear();
        }
    }
    if (point >= 0) {
        const QString decimals = amount.mid(point + 1);
        for (int j = 1; j <= decimals.size(); ++j) {
            const QChar d = decimals[j - 1];
            // A zero decimal sets the pending 零 as well, so "10.05" writes 壹拾元 and then 零伍分.
            if (d == u'0') {
                pending = zero;
                continue;
            }
            const QString unit = CapitalDecimalUnit(j);
            // never a 零 in front of the 角 digit
            if (unit != QStringLiteral("角"))
                result += pending;
            result += CapitalDigit(d) + unit;
            pending.clear();
        }
    }
    // Only a result that reaches 分 goes without 整, so "10.5" gives 壹拾元伍角整.
    return result.contains(QStringLiteral("分")) ? result : result + QStringLiteral("整");
}
