/*
 * Checks a workbook file against the way freexl reads it, and rejects files that the library would
 * misread, overrun or spend minutes on. check picks the path from the first bytes. A bare BIFF2
 * record stream goes to checkBiff2. A compound file has its allocation table and first directory
 * sector read by checkCompoundFile, which pulls out the workbook stream along its sector chain and
 * walks it with walkWorkbook. Both walks bound each read by the record size and feed cell formats,
 * sheet sizes and numeric values to a CellGuard. The returned Layout gives the BIFF version, the
 * first worksheet and its formula cells' positions. Every rejection throws AppError.
 */
#include "workbook/BiffCheck.h"

#include "common/AppError.h"

#include <QString>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace BiffCheck {

namespace {

// Allocation-table entries for an unused sector and for the last sector of a chain.
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// Record types. The names ending in 2 are the BIFF2 codes, and the rest are read in BIFF5 and
// BIFF8 workbook streams.
enum : quint16 {
    kEof = 0x000A,
    kContinue = 0x003C,
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
    kBof = 0x0809,
    kCodePage = 0x0042,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kSheet = 0x0085,
    kSst = 0x00FC,
    kDimension = 0x0200,
    kDimension2 = 0x0000,
    kSheetsOffset = 0x008E,
    kFormat2 = 0x001E,
    kFormat = 0x041E,
    kXf2 = 0x0043,
    kXf = 0x00E0,
    kInteger2 = 0x0002,
    kNumber2 = 0x0003,
    kNumber = 0x0203,
    kLabel2 = 0x0004,
    kLabel = 0x0204,
    kLabelSst = 0x00FD,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr2 = 0x0005,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
};

// freexl's fixed tables and buffers.
constexpr qint64 kMaxRecord = 8224;
// Longest record accepted when the workbook is read out of the mini stream.
constexpr qint64 kMaxMiniRecord = 8191;
constexpr int kMaxXf = 8192;
constexpr int kMaxFormats = 2048;
constexpr quint32 kMaxSharedStrings = 1024 * 1024;
// freexl holds every cell of every sheet in memory, 16 bytes each.
constexpr quint64 kMaxCells = 8u * 1024 * 1024;
// freexl counts a date out day by day from 1900: a huge date value would hold the window for minutes.
constexpr double kLastDate = 2958465; // 9999-12-31
// Limit on the sum of whole days over every date cell of the file. Values near kLastDate exhaust
// it after about 1352 cells (4e9 / 2958466), while recent dates around 45000 allow some 88,000
// cells.
constexpr double kDayBudget = 4e9;

[[noreturn]] void damaged(const char* detail)
{
    // The detail is an English phrase from the calling check, placed inside the message.
    throw AppError(QStringLiteral("文件已损坏，不能作为Excel工作簿读取（%1）。").arg(QString::fromLatin1(detail)));
}

[[noreturn]] void passwordProtected()
{
    throw AppError(QStringLiteral("工作簿设有密码，请在Excel中取消密码后再导入。"));
}

void need(bool condition, const char* detail)
{
    if (!condition)
        damaged(detail);
}

// Unchecked little-endian reads over a byte range. Each caller proves the bytes lie inside size
// with need before reading.
struct Span {
    const uchar* data = nullptr;
    qint64 size = 0;

    quint8 u8(qint64 at) const { return data[at]; }
    quint16 u16(qint64 at) const { return quint16(data[at] | data[at + 1] << 8); }
    quint32 u32(qint64 at) const { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; }
    double f64(qint64 at) const
    {
        quint64 bits = quint64(u32(at)) | quint64(u32(at + 4)) << 32;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

// A number format as freexl classifies it: does a cell in it become a date counted out day by day?
struct NumberFormat {
    quint16 index;
    bool countsDays;
};

// Counts letters in either case. For example, "yyyy-mm-dd" and "d-mmm" return true, while "h:mm",
// "0.00" and "yy" return false.
bool formatCountsDays(const QString& code)
{
    // freexl's test: the letters y, m, d and h in the format string
    bool y = false, m = false, d = false, h = false;
    for (QChar c : code) {
        switch (c.toLower().unicode()) {
        case 'y': y = true; break;
        case 'm': m = true; break;
        case 'd': d = true; break;
        case 'h': h = true; break;
        default: break;
        }
    }
    return (y && m && d && h) || (y && m) || (m && d);
}

// If bit 1 is set, the top 30 bits are a signed integer, kept by the arithmetic shift. Otherwise
// they are the top 30 bits of a double whose low 32 bits are zero. Bit 0 divides the value by 100.
// For example, raw 0x0A gives 2, and raw 0x0B gives 0.02.
double rkValue(quint32 raw)
{
    double v;
    if (raw & 2) {
        v = double(qint32(raw) >> 2);
    } else {
        const quint64 bits = quint64(raw & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (raw & 1) ? v / 100 : v;
}

// The cells and formats of one walk: the guards that do not depend on the BIFF version.
class CellGuard {
public:
    explicit CellGuard(int version) : m_version(version) {}

    // An XF's number is its position in m_xfs, so XF records must be added in file order.
    void addXf(quint16 format)
    {
        need(m_xfs.size() < kMaxXf, "too many cell formats");
        m_xfs.append(format);
    }
    // Only formats that count days are kept. A lookup that finds no entry treats the format as not
    // a date.
    void addFormat(quint16 index, bool countsDays)
    {
        if (countsDays && m_formats.size() < kMaxFormats)
            m_formats.append({index, true});
    }
    void addCells(quint64 rows, quint64 columns)
    {
        // The count runs over every sheet of the file. Two sheets of 65536×128 give 16,777,216
        // cells, which is over the 8,388,608 cap.
        m_cells += rows * columns;
        need(m_cells <= kMaxCells, "sheet too large");
    }
    void number(quint16 xf, double value)
    {
        // NaN, values below 1 and cells whose format is no date cost nothing.
        if (!countsDays(xf) || std::isnan(value) || value < 1)
            return;
        need(value <= kLastDate + 1, "date out of range");
        // Only whole days add to the budget. For example, 45000.75 adds 45000.
        m_days += std::floor(value);
        need(m_days <= kDayBudget, "too many dates");
    }

private:
    bool countsDays(quint16 xf) const
    {
        // An XF index past the known XFs counts as no date.
        if (xf >= m_xfs.size())
            return false;
        const quint16 format = m_xfs[xf];
        // In BIFF5 and later the built-in indices are classified by number before the custom table
        // is searched.
        if (m_version >= 5) {
            if ((format >= 14 && format <= 17) || format == 22)
                return true;
            if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47))
                return false;
        }
        for (const NumberFormat& f : m_formats)
            if (f.index == format)
                return f.countsDays;
        return false;
    }

    int m_version;
    QVector<quint16> m_xfs;
    QVector<NumberFormat> m_formats;
    quint64 m_cells = 0;
    double m_days = 0;
};

// ---- Excel 2.1: a bare record stream, as the program's own list export writes it ----

Layout checkBiff2(const Span& f)
{
    need(f.size >= 4 && f.u16(0) == kBof2, "no BIFF2 start");
    // Skips the BOF body, whatever its length.
    qint64 pos = 4 + f.u16(2);
    need(pos <= f.size, "record beyond the end of the file");

    CellGuard guard(2);
    // BIFF2 FORMAT records carry no index, so their order of appearance gives the number that XFs
    // refer to.
    int formatOrdinal = 0;
    bool dimension = false;
    bool cells = false;
    quint32 rows = 0;
    quint32 columns = 0;
    quint32 lastRow = 0;
    quint32 lastColumn = 0;
    QVector<QPoint> formulas;

    for (;;) {
        // The stream must end in an EOF record; running out of bytes first throws.
        need(pos + 4 <= f.size, "no end record");
        const quint16 type = f.u16(pos);
        const qint64 size = f.u16(pos + 2);
        const qint64 body = pos + 4;
        need(body + size <= f.size, "record beyond the end of the file");
        need(size <= kMaxRecord, "record too long");
        pos = body + size;

        switch (type) {
        case kEof: {
            // Without a size record, the sheet is charged for the bounding box of its cells. Cells
            // up to row 99 and column 4 cost 100×5 = 500 cells.
            if (cells && !dimension) {
                // freexl sizes the sheet from the cells it finds before it reads them
                rows = lastRow + 1;
                columns = lastColumn + 1;
                guard.addCells(rows, columns);
            }
            Layout layout;
            layout.biffVersion = 2;
            // -1 means the stream holds neither cells nor a size.
            layout.firstWorksheet = (cells || dimension) ? 0 : -1;
            layout.formulas = formulas;
            return layout;
        }
        case kSheetsOffset:
            throw AppError(QStringLiteral("不支持这种Excel 4.0工作簿格式。"));
        case kFilePass:
            passwordProtected();
        case kCodePage:
        case kDateMode:
            need(size >= 2, "short record");
            break;
        case kFormat2:
            need(size >= 1 && 1 + f.u8(body) <= size, "bad number format");
            // the text is in the workbook's code page; assume the worst for the date guard
            guard.addFormat(quint16(formatOrdinal++), true);
            break;
        case kXf2:
            need(size >= 3, "short record");
            // The format index is the low six bits of the XF body's third byte.
            guard.addXf(f.u8(body + 2) & 0x3F);
            break;
        case kDimension2:
            // a second size, or one after cells, makes freexl write past the cells it allocated
            need(!dimension && !cells, "misplaced sheet size");
            need(size >= 8, "short record");
            dimension = true;
            // Rows are read at body offset 2 and columns at offset 6. Every later cell must fall
            // below both.
            rows = f.u16(body + 2);
            columns = f.u16(body + 6);
            need(columns <= 256, "sheet too wide");
            guard.addCells(rows, columns);
            break;
        case kFormula:
            need(size >= 4, "short formula");
            // Stored as QPoint(column, row).
            formulas << QPoint(f.u16(body + 2), f.u16(body));
            break;
        case kInteger2:
        case kNumber2:
        case kBoolErr2:
        case kLabel2: {
            // The minimum body lengths that XlsCells' writer also produces: NUMBER 15, LABEL 8,
            // INTEGER and BOOLERR 9.
            const qint64 minimum = type == kNumber2 ? 15 : type == kLabel2 ? 8 : 9;
            need(size >= minimum, "short cell record");
            if (type == kLabel2)
                need(8 + f.u8(body + 7) <= size, "text longer than its record");
            const quint32 row = f.u16(body);
            const quint32 column = f.u16(body + 2);
            need(column < 256, "cell beyond column 256");
            if (dimension)
                need(row < rows && column < columns, "cell outside the sheet size");
            lastRow = std::max(lastRow, row);
            lastColumn = std::max(lastColumn, column);
            if (type == kNumber2)
                guard.number(f.u8(body + 4) & 0x3F, f.f64(body + 7));
            else if (type == kInteger2)
                guard.number(f.u8(body + 4) & 0x3F, f.u16(body + 7));
            cells = true;
            break;
        }
        default:
            break;
        }
    }
}

// ---- Excel 5 to 2003: the workbook stream inside a compound file ----

struct SheetEntry {
    // offset is the stream position of the sheet's BOF, as the SHEET record gives it, and type is
    // that record's type byte.
    quint32 offset;
    quint8 type;
    bool sized = false;
    QVector<QPoint> formulas;
};

// freexl's reading of the shared string table, step by step, with every read checked.
class SharedStrings {
public:
    // Called for the SST record and for each CONTINUE after it. Members carry a string that a
    // record boundary cut, along with the formatting bytes that spill into the next record.
    void record(const Span& r)
    {
        qint64 p = 0;
        if (!m_started) {
            need(r.size >= 8, "short string table");
            // The total string count is read from offset 4 of the first record. Strings past it
            // are not read.
            m_count = r.u32(4);
            need(m_count <= kMaxSharedStrings, "too many strings");
            m_started = true;
            p = 8;
        } else if (m_length > 0) {
            // the rest of a string that the previous record cut
            need(p + 1 <= r.size, "short string continuation");
            const bool wide = r.u8(p++) & 1;
            const qint64 chars = qint64(m_length) - m_offset;
            // The remaining characters are the string's length minus those already read. For
            // example, a 20-character string cut after 8 needs 12 more, which is 24 bytes if wide.
            p += wide ? chars * 2 : chars;
            need(p <= r.size, "string longer than its record");
            p += m_skip;
            // Formatting bytes that run past this record become the skip for the next one.
            m_skip = p >= r.size ? quint64(p - r.size) : 0;
            m_nextSkip = 0;
            m_length = 0;
            m_offset = 0;
            ++m_index;
        }
        for (quint32 i = m_index; i < m_count; ++i) {
            if (p >= r.size)
                return;
            // Skips formatting bytes that spilled over from the previous record before the next
            // string header.
            p += qint64(m_nextSkip);
            need(p + 3 <= r.size, "string header beyond its record");
            const quint16 length = r.u16(p);
            const quint8 flags = r.u8(p + 2);
            p += 3;
            quint64 extra = 0;
            // Flag 0x08 adds a 16-bit count of 4-byte runs, and flag 0x04 adds a 32-bit byte
            // count. Both sets of bytes follow the text and are skipped.
            if (flags & 0x08) {
                need(p + 2 <= r.size, "string header beyond its record");
                extra += quint64(r.u16(p)) * 4;
                p += 2;
            }
            if (flags & 0x04) {
                need(p + 4 <= r.size, "string header beyond its record");
                extra += r.u32(p);
                p += 4;
            }
            // freexl adds both in 32 bits
            m_skip = quint32(extra);
            m_nextSkip = 0;
            m_offset = 0;
            m_length = length;
            // Flag bit 0 means two bytes per character: 5 characters take 10 bytes.
            const qint64 required = (flags & 1) ? qint64(length) * 2 : length;
            const qint64 available = r.size - p;
            if (required > available) {
                // Records how many characters fit before the cut. For example, 7 bytes left for a
                // wide string count as 3.
                m_offset = quint32((flags & 1) ? available / 2 : available);
                return;
            }
            need(length > 0, "empty shared string");
            p += required + qint64(m_skip);
            // As at the continuation, any overrun past the record carries into the next record's
            // first skip.
            m_nextSkip = p >= r.size ? quint64(p - r.size) : 0;
            m_length = 0;
            m_skip = 0;
            m_index = i + 1;
        }
    }

private:
    bool m_started = false;
    quint32 m_count = 0;
    quint32 m_index = 0;
    quint32 m_length = 0;   // of the string a record cut, 0 for none
    quint32 m_offset = 0;   // characters of it already read
    quint64 m_skip = 0;     // formatting bytes after the current string
    quint64 m_nextSkip = 0; // formatting bytes that ran over into the next record
};

// A BIFF8 text: characters, one or two bytes wide, after optional formatting counts.
QString biff8Text(const Span& r, qint64 at, quint16 length)
{
    need(at + 1 <= r.size, "short text");
    const quint8 flags = r.u8(at);
    qint64 p = at + 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    const qint64 bytes = (flags & 1) ? qint64(length) * 2 : length;
    need(p + bytes <= r.size, "text longer than its record");
    QString text;
    for (int i = 0; i < length; ++i)
        text += (flags & 1) ? QChar(r.u16(p + 2 * i)) : QChar(r.u8(p + i));
    return text;
}

// A state machine over the records. The first BOF fixes the version. Records until EOF belong to
// that substream. After EOF only a BOF may follow, and it is matched to a SHEET entry by its
// stream position. mini selects the smaller record limit and turns off the zero-header stop.
Layout walkWorkbook(const Span& s, bool mini)
{
    qint64 pos = 0;
    int version = 0;
    enum { ExpectFirstBof, InSubstream, ExpectBof } state = ExpectFirstBof;
    quint16 previous = 0;
    QVector<SheetEntry> sheets;
    int current = -1; // the sheet of the substream being read, as freexl matches it
    bool cells = false;
    quint32 rows = 0;
    quint32 columns = 0;
    CellGuard guard(8);
    SharedStrings strings;

    for (;;) {
        if (pos + 4 > s.size)
            break;
        const quint16 type = s.u16(pos);
        const qint64 size = s.u16(pos + 2);
        // In a regular stream a header of type 0 and length 0 ends the walk, as trailing sector
        // padding does.
        if (!mini && type == 0 && size == 0)
            break;
        need(size <= (mini ? kMaxMiniRecord : kMaxRecord), "record too long");
        need(pos + 4 + size <= s.size, "record beyond the end of the workbook");
        const Span r{s.data + pos + 4, size};
        const qint64 offset = pos;
        pos += 4 + size;

        if (type == kContinue) {
            // previous is not updated on CONTINUE, so a run of CONTINUE records all stay linked to
            // the SST before them.
            if (previous == kSst)
                strings.record(r);
            continue;
        }
        previous = type;

        if (state != InSubstream) {
            need(type == kBof && size >= 4, "missing start of a sheet");
            if (state == ExpectFirstBof) {
                const quint16 v = r.u16(0);
                // 0x0500 reads as BIFF5 and 0x0600 as BIFF8.
                need(v == 0x0500 || v == 0x0600, "unknown BIFF version");
                version = v == 0x0600 ? 8 : 5;
                // A fresh guard takes the version, so the built-in date rules of BIFF5 and later
                // apply from the first XF onward.
                guard = CellGuard(version);
            } else {
                // A substream that no SHEET record points to keeps -1. Its size and formulas are
                // ignored, and any cell in it throws.
                current = -1;
                for (int i = 0; i < sheets.size(); ++i)
                    if (sheets[i].offset == offset) {
                        current = i;
                        break;
                    }
                cells = false;
            }
            state = InSubstream;
            continue;
        }

        switch (type) {
        case kEof:
            state = ExpectBof;
            break;
        case kFilePass:
            passwordProtected();
        case kSst:
            strings.record(r);
            break;
        case kCodePage:
        case kDateMode:
            need(size >= 2, "short record");
            break;
        case kSheet: {
            // A SHEET body holds the BOF offset at 0, the type at byte 5 and the name length at
            // byte 6. BIFF8 adds a width flag at byte 7 before the name.
            need(size >= (version == 8 ? 8 : 7), "short sheet record");
            const quint8 length = r.u8(6);
            need(length > 0, "sheet without a name");
            if (version == 5)
                need(7 + length <= size, "sheet name longer than its record");
            else
                need(8 + qint64(length) * (r.u8(7) ? 2 : 1) <= size, "sheet name longer than its record");
            sheets.append({r.u32(0), r.u8(5), false, {}});
            break;
        }
        case kDimension:
            need(size >= (version == 8 ? 14 : 10), "short sheet size");
            if (current >= 0) {
                need(!sheets[current].sized && !cells, "misplaced sheet size");
                // BIFF8 stores rows as 32 bits at offset 4 and columns at 10. BIFF5 stores 16 bits
                // at 2 and 6.
                rows = version == 8 ? r.u32(4) : r.u16(2);
                columns = r.u16(version == 8 ? 10 : 6);
                need(rows <= 65536 && columns <= 256, "sheet too large");
                guard.addCells(rows, columns);
                sheets[current].sized = true;
            }
            break;
        case kFormat:
            if (version == 8) {
                need(size >= 5, "short number format");
                const quint16 length = r.u16(2);
                need(length > 0, "empty number format");
                // BIFF8 FORMAT: the index at offset 0, the character count at 2 and the text from
                // offset 4. The text is parsed only to classify it as a date format.
                guard.addFormat(r.u16(0), formatCountsDays(biff8Text(r, 4, length)));
            } else {
                need(size >= 3 && 3 + r.u8(2) <= size, "bad number format");
                // freexl misreads this record's text: assume the worst for the date guard
                guard.addFormat(r.u16(0), true);
            }
            break;
        case kXf:
            need(size >= 4, "short cell format");
            guard.addXf(r.u16(2));
            break;
        case kFormula:
            need(size >= 4, "short formula");
            if (current >= 0)
                sheets[current].formulas << QPoint(r.u16(2), r.u16(0));
            break;
        case kNumber:
        case kBoolErr:
        case kRk:
        case kMulRk:
        case kLabel:
        case kLabelSst: {
            // Minimum bodies: NUMBER 14, RK and LABELSST 10, MULRK 6, LABEL and BOOLERR 8.
            const qint64 minimum = type == kNumber ? 14 : type == kRk || type == kLabelSst ? 10 : type == kMulRk ? 6 : 8;
            need(size >= minimum, "short cell record");
            // freexl drops cells it cannot place, and cells before the sheet size
            need(current >= 0 && sheets[current].sized, "cell outside a sheet");
            const quint32 row = r.u16(0);
            const quint32 column = r.u16(2);
            need(row < rows, "cell outside the sheet size");
            cells = true;
            if (type == kMulRk) {
                quint32 c = column;
                // Six-byte entries (XF, then RK value) start at offset 4 in consecutive columns.
                // The bound leaves the record's trailing bytes unread, so a size of 18 gives
                // entries at 4 and 10, covering two cells.
                for (qint64 off = 4; off + 6 < size; off += 6, ++c) {
                    need(c < columns, "cell outside the sheet size");
                    guard.number(r.u16(off), rkValue(r.u32(off + 2)));
                }
                break;
            }
            need(column < columns, "cell outside the sheet size");
            if (type == kNumber)
                guard.number(r.u16(4), r.f64(6));
            else if (type == kRk)
                guard.number(r.u16(4), rkValue(r.u32(6)));
            else if (type == kLabel) {
                const quint16 length = r.u16(6);
                if (version == 8) {
                    need(length > 0, "empty text cell");
                    // Read only so that its length is checked against the record; the text itself
                    // is dropped.
                    biff8Text(r, 8, length);
                } else {
                    need(8 + qint64(length) <= size, "text longer than its record");
                }
            }
            break;
        }
        default:
            break;
        }
    }

    Layout layout;
    layout.biffVersion = version;
    for (int i = 0; i < sheets.size(); ++i) {
        // freexl mishandles a sheet it found no size for (a chart sheet, or a sheet that is not there):
        // it may empty another sheet's cells without a word
        need(sheets[i].sized, "sheet without a size, or a chart sheet");
        // The first sheet of type 0 becomes the first worksheet and supplies the formulas
        // returned.
        if (sheets[i].type == 0 && layout.firstWorksheet < 0) {
            layout.firstWorksheet = i;
            layout.formulas = sheets[i].formulas;
        }
    }
    // Version 0 means no BOF was ever read.
    need(version != 0, "empty workbook");
    return layout;
}

// Follows a sector chain of `bytes` bytes that must end exactly there, as freexl reads it.
QByteArray chain(const Span& f, const QVector<quint32>& fat, qint64 sectorSize, qint64 sectors, quint32 start,
                 qint64 bytes)
{
    // Rejects a stream larger than the file before any memory is reserved for it.
    need(bytes <= sectors * sectorSize, "stream longer than the file");
    QByteArray out;
    out.reserve(int(bytes));
    quint32 sector = start;
    for (;;) {
        need(sector < sectors && sector < quint32(fat.size()), "broken sector chain");
        const qint64 take = std::min(sectorSize, bytes - out.size());
        out.append(reinterpret_cast<const char*>(f.data + (qint64(sector) + 1) * sectorSize), int(take));
        const quint32 next = fat[int(sector)];
        if (out.size() == bytes) {
            need(next == kEndOfChain, "sector chain longer than its stream");
            return out;
        }
        need(next != kEndOfChain, "sector chain shorter than its stream");
        sector = next;
    }
}

Layout checkCompoundFile(const Span& f)
{
    need(f.size >= 512, "short header");
    // The byte-order field at header offset 28 must hold the little-endian mark.
    need(f.u16(28) == 0xFFFE, "not little-endian");
    const quint16 shift = f.u16(30);
    // A shift of 9 gives 512-byte sectors and 12 gives 4096-byte sectors.
    need(shift == 9 || shift == 12, "bad sector size");
    const qint64 ss = qint64(1) << shift;
    // Sectors after the header block. A 5120-byte file with 512-byte sectors has 9.
    const qint64 sectors = f.size / ss - 1;
    need(sectors > 0, "no sectors");
    const auto valid = [&](quint32 s) { return qint64(s) < sectors; };
    const auto sector = [&](quint32 s) { return Span{f.data + (qint64(s) + 1) * ss, ss}; };
    const int perSector = int(ss / 4);

    // The allocation table, from the sectors that the header and the extension sectors list.
    QVector<quint32> fatSectors;
    // The header lists up to 109 allocation-table sectors from offset 76; free entries are
    // skipped.
    for (int i = 0; i < 109; ++i) {
        const quint32 v = f.u32(76 + 4 * i);
        if (v == kFreeSector)
            continue;
        need(valid(v), "allocation table outside the file");
        fatSectors << v;
    }
    // The count of extension sectors is at offset 72 and the first of them at 68. Each holds table
    // sector numbers, with the next extension sector in its last slot.
    const quint32 extensionSectors = f.u32(72);
    if (extensionSectors > 0) {
        need(extensionSectors <= quint32(sectors), "allocation table outside the file");
        quint32 next = f.u32(68);
        quint32 blocks = 0;
        bool end = false;
        for (;;) {
            need(valid(next), "allocation table outside the file");
            const Span block = sector(next);
            ++blocks;
            for (int i = 0; i < perSector; ++i) {
                const quint32 v = block.u32(4 * i);
                if (v == kEndOfChain) {
                    end = true;
                    break;
                }
                if (i == perSector - 1) {
                    next = v;
                } else if (v != kFreeSector) {
                    need(valid(v), "allocation table outside the file");
                    fatSectors << v;
                }
            }
            if (blocks == extensionSectors || end)
                break;
        }
        // Fewer extension sectors than the header declares, cut off by an end mark, are rejected.
        need(blocks == extensionSectors, "allocation table cut short");
    }
    need(!fatSectors.isEmpty(), "no allocation table");
    // Bounds the table against what the file could need, so a forged header cannot inflate memory
    // use.
    need(fatSectors.size() <= sectors / perSector + 110, "allocation table too large");
    QVector<quint32> fat;
    fat.reserve(fatSectors.size() * perSector);
    for (quint32 s : fatSectors) {
        const Span block = sector(s);
        for (int i = 0; i < perSector; ++i)
            fat << block.u32(4 * i);
    }

    // freexl reads only the first directory sector.
    const quint32 directory = f.u32(48);
    need(valid(directory), "directory outside the file");
    const Span dir = sector(directory);
    bool rootFound = false;
    quint32 rootStart = 0;
    quint32 rootSize = 0;
    bool bookFound = false;
    quint32 bookStart = 0;
    quint32 bookSize = 0;
    for (int i = 0; i < int(ss / 128) && !bookFound; ++i) {
        const qint64 e = 128 * i;
        // A UTF-16 name of at most 64 bytes, read up to its first zero character.
        const quint16 nameBytes = dir.u16(e + 64);
        need(nameBytes <= 64 && nameBytes % 2 == 0, "bad directory name");
        QString name;
        for (int c = 0; c < nameBytes / 2; ++c) {
            const quint16 u = dir.u16(e + 2 * c);
            if (u == 0)
                break;
            name += QChar(u);
        }
        if (name == QLatin1String("Root Entry")) {
            rootFound = true;
            // Each directory entry keeps its first sector at offset 116 and its size at 120.
            rootStart = dir.u32(e + 116);
            rootSize = dir.u32(e + 120);
        }
        if (name == QLatin1String("EncryptedPackage"))
            passwordProtected();
        if (name == QLatin1String("Workbook") || name == QLatin1String("Book")) {
            bookFound = true;
            bookStart = dir.u32(e + 116);
            bookSize = dir.u32(e + 120);
        }
    }
    if (!bookFound)
        throw AppError(QStringLiteral("文件中没有Excel工作簿数据。"));

    // freexl honours the mini stream cut-off only when the file has a mini allocation table
    const quint32 miniCutoff = f.u32(64) > 0 ? f.u32(56) : 0;
    if (bookSize <= miniCutoff) {
        // freexl reads the whole mini stream and takes the workbook from its start
        need(rootFound && rootSize > 0, "no root entry");
        const QByteArray ministream = chain(f, fat, ss, sectors, rootStart, rootSize);
        need(bookSize <= rootSize, "workbook longer than the mini stream");
        // Walks the first bookSize bytes of the mini stream as the workbook, with mini record
        // limits.
        return walkWorkbook(Span{reinterpret_cast<const uchar*>(ministream.constData()), qint64(bookSize)}, true);
    }
    const QByteArray book = chain(f, fat, ss, sectors, bookStart, bookSize);
    return walkWorkbook(Span{reinterpret_cast<const uchar*>(book.constData()), book.size()}, false);
}

}

// Chooses the reader from the file's first bytes: the compound-file signature, then the BIFF2 BOF,
// then the BIFF3 and BIFF4 BOF codes, which get their own refusal. Anything else is not a
// workbook.
Layout check(const QByteArray& file)
{
    const Span f{reinterpret_cast<const uchar*>(file.constData()), file.size()};
    static const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (f.size >= 8 && std::memcmp(f.data, signature, 8) == 0)
        return checkCompoundFile(f);
    if (f.size >= 4 && f.u16(0) == kBof2)
        return checkBiff2(f);
    if (f.size >= 4 && (f.u16(0) == kBof3 || f.u16(0) == kBof4))
        throw AppError(QStringLiteral("不支持Excel 3.0和4.0格式的工作簿，请在Excel中另存为Excel 97-2003格式后再导入。"));
    throw AppError(QStringLiteral("文件不是Excel工作簿。"));
}

}
