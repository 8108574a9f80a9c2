/*
 * Writes a BIFF2 worksheet record by record. Each XlsWrite* function appends one little-endian
 * record to XlsFile::buffer, and recordDone hands the buffer to the QSaveFile once it reaches 64
 * KiB. XlsCreate opens the file and writes the fixed head (BOF, code page, format count and
 * formats) before any cell. Each cell record then carries its row, its column and the three
 * attribute bytes currently held in XlsFile. XlsClose writes EOF, flushes what remains and
 * commits; every failed write or commit throws through fail.
 */
#include "workbook/Biff2Writer.h"

#include "common/AppError.h"
#include "common/GbkText.h"

#include <QDir>
#include <QtEndian>
#include <iterator>

namespace {

// Record type codes, written as the first 16 bits of each record header.
constexpr quint16 kBof = 0x0009;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kInteger = 0x0002;
constexpr quint16 kNumber = 0x0003;
constexpr quint16 kLabel = 0x0004;
constexpr quint16 kFormat = 0x001E;
constexpr quint16 kFormatCount = 0x001F;
constexpr quint16 kCodePage = 0x0042;

// The buffer is flushed only once it holds at least this much. XlsCreate reserves 512 bytes more,
// enough for the largest record, a 267-byte label, to land past the threshold without the buffer
// growing.
constexpr int kFlushSize = 64 * 1024;

// Excel's built-in number formats, with slashes where Excel's own table has backslashes.
const char* const kBuiltinFormats[] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "/\"$/\"#,##0_);//(/\"$/\"#,##0//)",
    "/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)",
    "/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)",
    "/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d//-mmm//-yy",
    "d//-mmm",
    "mmm//-yy",
    "h:mm// AM/PM",
    "h:mm:ss// AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy// h:mm",
};
// 21 entries, which is also the count XlsCreate writes into the format-count record.
constexpr quint16 kBuiltinFormatCount = quint16(std::size(kBuiltinFormats));

[[noreturn]] void fail(const XlsFile& f)
{
    // The message carries the file's native path and the QSaveFile error text.
    throw AppError(QStringLiteral("文件写入失败：%1\n%2")
                       .arg(QDir::toNativeSeparators(f.file.fileName()), f.file.errorString()));
}

void flush(XlsFile& f)
{
    // An empty buffer makes no write call, so flushing twice in a row is harmless.
    if (f.buffer.isEmpty())
        return;
    // A short write is tried again, so that the second attempt reports why the disk took no more.
    for (qint64 done = 0; done < f.buffer.size();) {
        const qint64 n = f.file.write(f.buffer.constData() + done, f.buffer.size() - done);
        // A write returning 0 or -1 ends the export with the file's own error string.
        if (n <= 0)
            fail(f);
        done += n;
    }
    f.buffer.resize(0);
}

void put16(XlsFile& f, quint16 v)
{
    // Low byte first: 0x0204 becomes the bytes 04 02.
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    f.buffer.append(bytes, 2);
}

void put8(XlsFile& f, quint8 v) { f.buffer.append(char(v)); }

void recordDone(XlsFile& f)
{
    // Runs only after a whole record, so the flush size check happens at record boundaries.
    if (f.buffer.size() >= kFlushSize)
        flush(f);
}

void cellStart(XlsFile& f, quint16 type, quint16 bodyLength, quint16 row, quint16 column)
{
    // A cell body starts with row (2), column (2) and three attribute bytes, 7 bytes in all.
    // Callers' body lengths add the value: INTEGER 7+2=9, NUMBER 7+8=15, LABEL 7+1+text.
    XlsWriteRecordHeader(f, type, bodyLength);
    put16(f, row);
    put16(f, column);
    put8(f, f.protection);
    put8(f, f.fontFormat);
    put8(f, f.style);
}

QByteArray recordText(const QString& text)
{
    // Cut to 255 bytes so that the length fits the record's single length byte.
    return GbkText::truncated(GbkText::fromUnicode(text), 255);
}

}

std::unique_ptr<XlsFile> XlsCreate(const QString& fileName)
{
    auto f = std::make_unique<XlsFile>(fileName);
    // Where no temporary file can be made beside it (a writable file in a read-only folder), write in place.
    f->file.setDirectWriteFallback(true);
    // Unbuffered because the XlsFile buffer already batches the writes.
    if (!f->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(*f);
    f->buffer.reserve(kFlushSize + 512);
    XlsWriteBOF(*f, 5, 0x0010);
    // Without it other readers take the labels for Latin-1.
    XlsWriteCodePage(*f, 936);
    // The count must match the number of FORMAT records that follow, which is why both come from
    // the same table.
    XlsWriteFormatCount(*f, kBuiltinFormatCount);
    for (const char* format : kBuiltinFormats)
        XlsWriteFormat(*f, QString::fromLatin1(format));
    // All three attribute bytes start at zero for every cell until a caller changes them.
    XlsSetCellProtection(*f, false, false);
    XlsSetCellFontFormat(*f, 0, 0);
    XlsSetCellStyle(*f, 0, false, false, false, false, false);
    return f;
}

void XlsWriteRecordHeader(XlsFile& f, quint16 type, quint16 length)
{
    put16(f, type);
    put16(f, length);
}

void XlsWriteBOF(XlsFile& f, quint16 version, quint16 type)
{
    XlsWriteRecordHeader(f, kBof, 4);
    put16(f, version);
    put16(f, type);
    recordDone(f);
}

void XlsWriteEOF(XlsFile& f)
{
    XlsWriteRecordHeader(f, kEof, 0);
    recordDone(f);
}

void XlsWriteCodePage(XlsFile& f, quint16 codePage)
{
    XlsWriteRecordHeader(f, kCodePage, 2);
    put16(f, codePage);
    recordDone(f);
}

void XlsWriteFormatCount(XlsFile& f, quint16 count)
{
    XlsWriteRecordHeader(f, kFormatCount, 2);
    put16(f, count);
    recordDone(f);
}

void XlsWriteFormat(XlsFile& f, const QString& format)
{
    const QByteArray text = recordText(format);
    // The body is a length byte plus the text. For example, "0.00" is 4 bytes, so the body length
    // is 5.
    XlsWriteRecordHeader(f, kFormat, quint16(text.size() + 1));
    put8(f, quint8(text.size()));
    f.buffer.append(text);
    recordDone(f);
}

void XlsWriteInteger(XlsFile& f, quint16 row, quint16 column, qint64 value)
{
    // For example, 70000 and -1 are both written as NUMBER records holding 70000.0 and -1.0.
    if (value < 0 || value > 0xFFFF) {
        XlsWriteNumber(f, row, column, double(value));
        return;
    }
    cellStart(f, kInteger, 9, row, column);
    put16(f, quint16(value));
    recordDone(f);
}

void XlsWriteNumber(XlsFile& f, quint16 row, quint16 column, double value)
{
    cellStart(f, kNumber, 15, row, column);
    char bytes[8];
    // An 8-byte IEEE double in little-endian order, matching every other field of the record.
    qToLittleEndian(value, bytes);
    f.buffer.append(bytes, 8);
    recordDone(f);
}

void XlsWriteLabel(XlsFile& f, quint16 row, quint16 column, const QString& text)
{
    bool replaced = false;
    const QByteArray gbk = GbkText::fromUnicode(text, &replaced);
    const QByteArray bytes = GbkText::truncated(gbk, 255);
    // cut compares the byte count before and after truncation, and nul looks at the bytes actually
    // written. A 300-byte label holding an emoji adds 1 to cells, 1 to cut and 1 to replaced.
    const bool cut = bytes.size() < gbk.size();
    const bool nul = bytes.contains('\0');
    if (cut || replaced || nul) {
        ++f.labelChanges.cells;
        f.labelChanges.cut += cut;
        f.labelChanges.replaced += replaced;
        f.labelChanges.nul += nul;
    }
    // The body is the 7-byte cell start, one length byte and the text, so a 10-byte label has a
    // body of 18.
    cellStart(f, kLabel, quint16(bytes.size() + 8), row, column);
    put8(f, quint8(bytes.size()));
    f.buffer.append(bytes);
    recordDone(f);
}

void XlsClose(XlsFile& f)
{
    // EOF goes into the buffer before the last flush, so it is on disk before commit publishes the
    // file.
    XlsWriteEOF(f);
    flush(f);
    if (!f.file.commit())
        fail(f);
}

void XlsSetCellProtection(XlsFile& f, bool hidden, bool locked)
{
    // Hidden sets the value 128 and locked sets 64. For example, hidden and locked together give
    // 192.
    f.protection = quint8((hidden ? 128 : 0) + (locked ? 64 : 0));
}

void XlsSetCellFontFormat(XlsFile& f, quint8 fontIndex, quint8 formatIndex)
{
    // The font index times 64 plus the format index. For example, font 1 with format 2 gives 66.
    f.fontFormat = quint8(fontIndex * 64 + formatIndex);
}

void XlsSetCellStyle(XlsFile& f, quint8 alignment, bool shaded, bool bottomBorder, bool topBorder,
                     bool rightBorder, bool leftBorder)
{
    // Alignment goes in the low values with the flags above it. For example, right alignment (3)
    // with a bottom border gives 67, and adding shading gives 195.
    f.style = quint8(alignment + (shaded ? 128 : 0) + (bottomBorder ? 64 : 0) + (topBorder ? 32 : 0)
                     + (rightBorder ? 16 : 0) + (leftBorder ? 8 : 0));
}
