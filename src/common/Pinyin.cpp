/*
 * Reads GBK text unit by unit and keeps the first letter of each unit's reading. A byte above 0x80
 * with a byte after it forms a two-byte unit. Units in rows 0xA2, 0xA3 and 0xA6 are read through
 * small range checks. Every other double-byte unit looks up its syllable number in the index
 * table, then that syllable's letters. A single byte is kept only if it is a digit, a letter or
 * one of the listed symbols.
 */
#include "common/Pinyin.h"

#include "common/GbkText.h"
#include "common/PinyinTables.h"

namespace {

// Row 0xA2 of GBK: numbered symbols read as their number.
QString numberedSymbol(uchar trail)
{
    struct Run {
        uchar first;
        uchar last;
    };
    // small Roman, 1. to 20., (1) to (20), circled 1 to 10, parenthesised 一 to 十, capital Roman
    static constexpr Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    // A trail byte reads as its position within its run, counted from 1; a trail byte in no run
    // gives nothing.
    for (const Run& r : runs)
        if (trail >= r.first && trail <= r.last)
            return QString::number(trail - r.first + 1);
    return {};
}

// Row 0xA6 of GBK: Greek capitals from 0xA1, small letters from 0xC1, in alphabet order.
QString greekLetter(uchar trail)
{
    static const char* const latin[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
                                          "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};
    // Capitals and small letters index the same list, so both read as the same lower-case Latin
    // letters.
    if (trail >= 0xA1 && trail <= 0xB8)
        return QString::fromLatin1(latin[trail - 0xA1]);
    if (trail >= 0xC1 && trail <= 0xD8)
        return QString::fromLatin1(latin[trail - 0xC1]);
    return {};
}

// Row 0xA3 of GBK: full-width brackets, digits and letters read as their ASCII character.
QString fullWidthAscii(uchar trail)
{
    if (trail < 0xA0)
        return {};
    // In this row a trail byte minus 0x80 gives the ASCII code; only brackets, digits and letters
    // are kept.
    const char c = char(trail - 0x80);
    const bool ok = c == '(' || c == ')' || c == '[' || c == ']' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                    || (c >= 'a' && c <= 'z');
    return ok ? QString(QLatin1Char(c)) : QString();
}

bool passesUnchanged(uchar c)
{
    if (c >= '0' && c <= '9')
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    static constexpr char others[] = "!\"#$%&()*+-.:<>?@[]^";
    for (const char* p = others; *p; ++p)
        if (c == uchar(*p))
            return true;
    return false;
}

QString syllableOf(uchar lead, uchar trail)
{
    // Lead 0xFF and trail 0xFF lie outside the table.
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
        return {};
    // The index is row-major with 191 columns, so lead 0x82 and trail 0x41 give entry 192.
    const quint16 n = PinyinIndexTable[(lead - 0x81) * PinyinIndexColumns + (trail - 0x40)];
    // Syllable numbers start at 1, so 0 and any number past the table both give no reading.
    if (n == 0 || n > PinyinSyllableCount)
        return {};
    const PinyinSyllable& s = PinyinSyllableTable[n - 1];
    return QString::fromLatin1(s.letters, s.length);
}

}

QString PinyinOfChar(const char* unit, int length)
{
    if (length <= 0)
        return {};
    const uchar lead = uchar(unit[0]);
    if (length == 2 && lead >= 0x81 && uchar(unit[1]) >= 0x40) {
        const uchar trail = uchar(unit[1]);
        switch (lead) {
        case 0xA2:
            // Trail bytes up to 0xA0 in this row have no reading.
            return trail > 0xA0 ? numberedSymbol(trail) : QString();
        case 0xA3:
            return fullWidthAscii(trail);
        case 0xA6:
            return greekLetter(trail);
        default:
            return syllableOf(lead, trail);
        }
    }
    return passesUnchanged(lead) ? QString(QLatin1Char(char(lead))) : QString();
}

QString PinyinInitials(const QByteArray& gbk)
{
    QString result;
    const int n = int(gbk.size());
    for (int i = 0; i < n;) {
        // A lead byte at the very end has no trail byte. It is read alone and, being above 0x7F,
        // gives nothing.
        const int length = uchar(gbk[i]) > 0x80 && i + 1 < n ? 2 : 1;
        const QString reading = PinyinOfChar(gbk.constData() + i, length);
        // Only the first letter counts, so a Greek reading such as "th" contributes just "t".
        if (!reading.isEmpty())
            result += reading[0];
        i += length;
    }
    return result;
}

// Characters that GBK cannot hold become "?" in the conversion, and "?" passes unchanged, so each
// such character adds "?".
QString PinyinInitials(const QString& text) { return PinyinInitials(GbkText::fromUnicode(text)); }
