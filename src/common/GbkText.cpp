/*
 * Converts between Unicode text and GBK bytes through iconv. Encoding skips iconv for pure ASCII
 * text. Otherwise it reuses one converter per thread, reset before each call, and writes one "?"
 * for each character that iconv rejects. Decoding opens a converter of its own on every call and
 * writes U+FFFD for each byte it rejects. truncated walks the GBK units by their lead byte, so a
 * double-byte character is never cut.
 */
#include "common/GbkText.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace GbkText {

namespace {

// Owns one descriptor from UTF-16LE to GBK; if it failed to open, convert returns an empty array.
class Converter {
public:
    Converter() : m_cd(iconv_open("GBK", "UTF-16LE")) {}
    ~Converter()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    QByteArray convert(const QString& text, bool* replaced)
    {
        QByteArray out;
        if (m_cd == iconv_t(-1))
            return out;
        // Clears any shift state left behind by the previous text converted on the same
        // descriptor.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Two bytes per UTF-16 unit is enough room, since a replacement takes one byte.
        out.resize(text.size() * 2);
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
        size_t inLeft = size_t(text.size()) * sizeof(QChar);
        char* dst = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG)
                break; // cannot happen: no GBK character is longer than its UTF-16 form
            // Not in GBK, or a broken surrogate: one "?" for the whole character.
            const QChar c = *reinterpret_cast<const QChar*>(in);
            // A valid surrogate pair counts as one character, so it gets a single "?" and both
            // units are skipped.
            size_t skip = sizeof(QChar);
            if (c.isHighSurrogate() && inLeft >= 2 * sizeof(QChar)
                && reinterpret_cast<const QChar*>(in)[1].isLowSurrogate())
                skip *= 2;
            *dst++ = '?';
            if (replaced)
                *replaced = true;
            --outLeft;
            in += skip;
            inLeft -= skip;
        }
        out.resize(int(dst - out.data()));
        return out;
    }

private:
    iconv_t m_cd;
};

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

}

QByteArray fromUnicode(const QString& text, bool* replaced)
{
    if (replaced)
        *replaced = false;
    // ASCII text is already its own GBK form, so no converter is needed.
    if (isAscii(text))
        return text.toLatin1();
    // Each thread gets its own descriptor, opened on first use, so concurrent callers never share
    // iconv state.
    thread_local Converter converter;
    return converter.convert(text, replaced);
}

QString toUnicode(const QByteArray& gbk)
{
    const iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(gbk);
    QString out;
    // Each GBK byte yields at most one UTF-16 unit, so the byte count bounds the output.
    out.resize(gbk.size());  // no GBK character is shorter than its UTF-16 form
    char* in = const_cast<char*>(gbk.constData());
    size_t inLeft = size_t(gbk.size());
    char* dst = reinterpret_cast<char*>(out.data());
    size_t outLeft = size_t(out.size()) * sizeof(QChar);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        // Stops rather than write past the buffer; the text converted so far is kept.
        if (errno == E2BIG || outLeft < sizeof(QChar))
            break;
        // a byte GBK does not know, or a character cut off at the end: one replacement, then on
        const QChar replacement(QChar::ReplacementCharacter);
        std::memcpy(dst, &replacement, sizeof(QChar));
        dst += sizeof(QChar);
        outLeft -= sizeof(QChar);
        // Only one byte is skipped, so a bad lead byte followed by a valid character still yields
        // that character.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(qsizetype((dst - reinterpret_cast<char*>(out.data())) / qsizetype(sizeof(QChar))));
    return out;
}

QByteArray truncated(const QByteArray& gbk, int maxBytes)
{
    if (gbk.size() <= maxBytes)
        return gbk;
    int end = 0;
    while (end < gbk.size()) {
        // Bytes from 0x81 up start a two-byte unit. For example, "A" followed by one double-byte
        // character is 3 bytes; with maxBytes 2 the loop stops at end 1 and returns "A".
        const int step = quint8(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return gbk.left(end);
}

}
