/*
 * Test helpers that split a file into BIFF records (2-byte type, 2-byte length, then the body,
 * little-endian) and render each record as one line of text. Tests can then compare an exported
 * file with expected lines. exportHead gives the lines the export is expected to begin with.
 */
#include "Biff2Records.h"

#include <QFile>

#include <iconv.h>

QString fromGbk(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Double the input is always enough: GBK's single bytes become one UTF-8 byte, and its
    // two-byte characters become at most three.
    QByteArray out(bytes.size() * 2, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return QStringLiteral("<not GBK: %1>").arg(QString::fromLatin1(bytes.toHex()));
    out.resize(int(dst - out.data()));
    return QString::fromUtf8(out);
}

QByteArray Record::bytes() const
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(type, out.data());
    // Rebuilds the header from the body; a body over 65535 bytes would wrap its length.
    qToLittleEndian<quint16>(quint16(body.size()), out.data() + 2);
    return out + body;
}

QString Record::text() const
{
    const auto cell = [this](const char* kind, int size, const QString& value) {
        // A cell record must have exactly its fixed size, otherwise the whole record is shown in
        // hex. The three bytes from offset 4 are shown only when some of them are not zero.
        if (body.size() != size)
            return QStringLiteral("BAD %1").arg(QString::fromLatin1(bytes().toHex()));
        QString s = QStringLiteral("%1 %2,%3 %4").arg(QLatin1String(kind)).arg(u16(0)).arg(u16(2)).arg(value);
        if (body.mid(4, 3) != QByteArray(3, '\0'))
            s += QStringLiteral(" attributes %1").arg(QString::fromLatin1(body.mid(4, 3).toHex()));
        return s;
    };
    switch (type) {
    case 0x0009:
        return body.size() == 4 ? QStringLiteral("BOF %1 %2").arg(u16(0)).arg(u16(2)) : QStringLiteral("BAD BOF");
    case 0x0042:
        return body.size() == 2 ? QStringLiteral("CODEPAGE %1").arg(u16(0)) : QStringLiteral("BAD CODEPAGE");
    case 0x001F:
        return body.size() == 2 ? QStringLiteral("FORMATCOUNT %1").arg(u16(0)) : QStringLiteral("BAD FORMATCOUNT");
    case 0x001E:
        // The first byte is the string length and must account for every remaining byte.
        if (body.isEmpty() || body.size() != 1 + quint8(body[0]))
            return QStringLiteral("BAD FORMAT");
        return QStringLiteral("FORMAT ") + QString::fromLatin1(body.mid(1));
    case 0x0002:
        return cell("I", 9, body.size() == 9 ? QString::number(u16(7)) : QString());
    case 0x0003:
        return cell("N", 15,
                    body.size() == 15 ? QString::number(qFromLittleEndian<double>(body.constData() + 7), 'g', 17)
                                      : QString());
    case 0x0004: {
        // The label length byte sits at offset 7, and the text starts at 8: a length of 5 needs a
        // body of 13 bytes.
        const int n = body.size() > 7 ? quint8(body[7]) : -1;
        return cell("L", 8 + n, body.size() == 8 + n ? fromGbk(body.mid(8)) : QString());
    }
    case 0x000A:
        return body.isEmpty() ? QStringLiteral("EOF") : QStringLiteral("BAD EOF");
    default:
        return QStringLiteral("UNKNOWN %1").arg(QString::fromLatin1(bytes().toHex()));
    }
}

QList<Record> readRecords(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    QList<Record> out;
    int at = 0;
    // Stops when a header or body would run past the end. Leftover bytes become a record of type
    // 0xFFFF, which text() renders as UNKNOWN with its hex.
    while (at + 4 <= data.size()) {
        const int length = qFromLittleEndian<quint16>(data.constData() + at + 2);
        if (at + 4 + length > data.size())
            break;
        out << Record{qFromLittleEndian<quint16>(data.constData() + at), data.mid(at + 4, length)};
        at += 4 + length;
    }
    if (at != data.size())
        out << Record{0xFFFF, QByteArray("BAD TAIL")};
    return out;
}

QStringList recordTexts(const QString& path)
{
    QStringList out;
    for (const Record& r : readRecords(path))
        out << r.text();
    return out;
}

// These 21 entries match the "FORMATCOUNT 21" line.
static const QStringList kBuiltinFormats = {
    "General", "0", "0.00", "#,##0", "#,##0.00",
    R"(/"$/"#,##0_);//(/"$/"#,##0//))",
    R"(/"$/"#,##0_);[Red]//(/"$/"#,##0//))",
    R"(/"$/"#,##0.00_);//(/"$/"#,##0.00//))",
    R"(/"$/"#,##0.00_);[Red]//(/"$/"#,##0.00//))",
    "0%", "0.00%", "0.00E+00", "m/d/yy", "d//-mmm//-yy", "d//-mmm", "mmm//-yy",
    "h:mm// AM/PM", "h:mm:ss// AM/PM", "h:mm", "h:mm:ss", "m/d/yy// h:mm",
};

QStringList exportHead()
{
    QStringList head{"BOF 5 16", "CODEPAGE 936", "FORMATCOUNT 21"};
    for (const QString& f : kBuiltinFormats)
        head << "FORMAT " + f;
    // The one format added after the built-in ones.
    head << "FORMAT yyyy-mm-dd hh:mm:ss";
    return head;
}
