/*
 * Builds Excel 97 workbook bytes for tests from small pieces. Little-endian numbers are joined
 * into records, which are joined into cell and string records. workbook() wraps the global and
 * cell records in a stream: BOF, code page, the globals, one sheet entry, EOF, then the sheet's
 * BOF, its cells and EOF. It then packs that stream into a compound file of four 512-byte parts:
 * header, one allocation-table sector, one directory sector, and the stream's sectors.
 */
#include "Biff8Book.h"

#include <QtEndian>
#include <cstring>

namespace Biff8Book {

QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray f64(double v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray record(quint16 type, const QByteArray& body) { return u16(type) + u16(quint16(body.size())) + body; }

QByteArray text(const QString& s)
{
    // Characters take one byte each, with option flag 0, only when every one is below 0x100;
    // otherwise the flag is 1 and each takes two bytes. For example, "é" gives 01 00, 00, E9.
    bool latin1 = true;
    for (QChar c : s)
        latin1 = latin1 && c.unicode() < 0x100;
    // The length counts UTF-16 units, not bytes.
    QByteArray out = u16(quint16(s.size())) + char(latin1 ? 0 : 1);
    for (QChar c : s)
        out += latin1 ? QByteArray(1, char(c.unicode())) : u16(c.unicode());
    return out;
}

QByteArray sharedStrings(const QStringList& strings)
{
    // Both counts are the list's size, so repeated strings still count as distinct entries.
    QByteArray body = u32(quint32(strings.size())) + u32(quint32(strings.size()));
    for (const QString& s : strings)
        body += text(s);
    return record(0x00FC, body);
}

namespace {

// Six bytes: row, column, then cell format 0.
QByteArray cellHead(quint16 row, quint16 column) { return u16(row) + u16(column) + u16(0); }

// Result bytes for a result that is not a number: kind in byte 0, value in byte 2, bytes 6 and 7
// set to 0xFF, the rest zero.
QByteArray special(quint8 kind, quint8 value)
{
    QByteArray r(8, '\0');
    r[0] = char(kind);
    r[2] = char(value);
    r[6] = char(0xFF);
    r[7] = char(0xFF);
    return r;
}

}

QByteArray labelSst(quint16 row, quint16 column, quint32 index) { return record(0x00FD, cellHead(row, column) + u32(index)); }

QByteArray number(quint16 row, quint16 column, double value) { return record(0x0203, cellHead(row, column) + f64(value)); }

QByteArray formula(quint16 row, quint16 column, const QByteArray& result, const QByteArray& tokens)
{
    // After the result come a zero u16 and a zero u32, then the token bytes with their length in
    // front.
    return record(0x0006, cellHead(row, column) + result + u16(0) + u32(0) + u16(quint16(tokens.size())) + tokens);
}

QByteArray numberResult(double value) { return f64(value); }
QByteArray textResult() { return special(0, 0); }
QByteArray booleanResult(bool value) { return special(1, value ? 1 : 0); }
QByteArray errorResult(quint8 code) { return special(2, code); }
QByteArray emptyResult() { return special(3, 0); }

QByteArray stringRecord(const QString& s) { return record(0x0207, text(s)); }

QByteArray workbook(const QByteArray& globals, const QByteArray& cells)
{
    // The two BOFs differ only in their second field.
    const QByteArray bof = record(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0'));
    const QByteArray sheetBof = record(0x0809, u16(0x0600) + u16(0x0010) + QByteArray(12, '\0'));
    const QByteArray eof = record(0x000A, {});
    const QByteArray head = bof + record(0x0042, u16(1200)) + globals;
    const QByteArray sheetName = QByteArray(1, char(6)) + char(0) + "Sheet1";
    // the sheet record holds the offset of the sheet's start, right after the globals
    const qsizetype boundSheetSize = 4 + 6 + sheetName.size();
    // The sheet record is 4 header bytes, 6 body bytes and the 8-byte name, so 18 bytes. sheetAt
    // is then the offset of sheetBof in the stream.
    const quint32 sheetAt = quint32(head.size() + boundSheetSize + eof.size());
    QByteArray stream = head + record(0x0085, u32(sheetAt) + u16(0) + sheetName) + eof + sheetBof + cells + eof;
    // at least the mini stream's cut-off, so that the stream lies in sectors of its own
    if (stream.size() < 4096)
        stream += QByteArray(4096 - stream.size(), '\0');

    // header, then sector 0 the allocation table, sector 1 the directory, sectors 2 on the stream
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const auto put16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    const auto put32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);          // allocation table sectors
    put32(header, 48, 1);          // directory
    put32(header, 56, 4096);       // mini stream cut-off
    put32(header, 60, 0xFFFFFFFE); // no mini table
    put32(header, 68, 0xFFFFFFFE); // no extension sectors
    // Only the first of the 109 table slots in the header is used, pointing at sector 0.
    for (int i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);

    // Entry 0 tags the table's own sector, and entry 1 ends the directory's one-sector chain. The
    // stream chains 2→3→… to its last sector. The one sector holds 128 entries, so the chain fits
    // at most 126 stream sectors.
    QByteArray fat(512, char(0xFF));
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, 0xFFFFFFFE);
    for (quint32 s = 0; s < streamSectors; ++s)
        put32(fat, int(4 * (2 + s)), s + 1 == streamSectors ? 0xFFFFFFFE : 2 + s + 1);

    QByteArray directory(512, '\0');
    // Entries are 128 bytes, four to the sector. The name is stored as UTF-16, and its length is
    // in bytes with the terminator, so "Workbook" gives 18. Both sibling links are set to none.
    const auto entry = [&](int index, const QString& name, quint8 kind, quint32 child, quint32 start, quint32 size) {
        const int e = 128 * index;
        for (int i = 0; i < name.size(); ++i)
            put16(directory, e + 2 * i, name[i].unicode());
        put16(directory, e + 64, quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
        directory[e + 66] = char(kind);
        directory[e + 67] = char(1);
        put32(directory, e + 68, 0xFFFFFFFF);
        put32(directory, e + 72, 0xFFFFFFFF);
        put32(directory, e + 76, child);
        put32(directory, e + 116, start);
        put32(directory, e + 120, size);
    };
    // The root's one child is entry 1, and it has no mini stream.
    entry(0, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    // The size recorded is the stream before its padding to whole sectors.
    entry(1, QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    // The last two entries are left empty to fill out the sector.
    entry(2, QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(3, QString(), 0, 0xFFFFFFFF, 0, 0);

    stream += QByteArray(int(streamSectors * 512 - stream.size()), '\0');
    // This order matches the sector numbers set in the header and the allocation table.
    return header + fat + directory + stream;
}

}
