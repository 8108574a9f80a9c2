#include "workbook/XlsReader.h"

#include "common/AppError.h"
#include "workbook/CellValues.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <iconv.h>

namespace XlsReader {

namespace {

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr qint64 kMiniSector = 64;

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
    kSheetsOffset = 0x008E,
    kFormat2 = 0x001E,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kInteger2 = 0x0002,
    kNumber2 = 0x0003,
    kNumber = 0x0203,
    kLabel2 = 0x0004,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kLabelSst = 0x00FD,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr2 = 0x0005,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString2 = 0x0007,
    kString = 0x0207,
};

[[noreturn]] void damaged(const char* detail)
{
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

struct Span {
    const uchar* data = nullptr;
    qint64 size = 0;

    quint8 u8(qint64 at) const { return data[at]; }
    quint16 u16(qint64 at) const { return quint16(data[at] | data[at + 1] << 8); }
    quint32 u32(qint64 at) const { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; }
    double f64(qint64 at) const
    {
        const quint64 bits = quint64(u32(at)) | quint64(u32(at + 4)) << 32;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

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

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: damaged("unknown error value");
    }
}

// Text of Excel 2.1 to 95 is in the workbook's code page, converted through the C library's iconv.
class CodePage {
public:
    CodePage() = default;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }

    void set(quint16 codePage) { m_codePage = codePage; }

    QString text(const uchar* bytes, qint64 size)
    {
        const char* chars = reinterpret_cast<const char*>(bytes);
        if (std::all_of(bytes, bytes + size, [](uchar b) { return b < 0x80; }))
            return QString::fromLatin1(chars, size);
        // code page 1200 marks an Excel 97 workbook, whose one-byte texts are the low bytes of UTF-16
        if (m_codePage == 1200)
            return QString::fromLatin1(chars, size);
        open();
        QString out(size, Qt::Uninitialized);
        char* in = const_cast<char*>(chars);
        size_t inLeft = size_t(size);
        char* dst = reinterpret_cast<char*>(out.data());
        size_t outLeft = size_t(out.size()) * sizeof(QChar);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &in, &inLeft, &dst, &outLeft) == size_t(-1))
            throw AppError(QStringLiteral("工作簿中有不能识别的文字。"));
        out.resize(qsizetype((dst - reinterpret_cast<char*>(out.data())) / qsizetype(sizeof(QChar))));
        return out;
    }

private:
    void open()
    {
        if (m_cd != iconv_t(-1))
            return;
        QByteArray name;
        switch (m_codePage) {
        case 367: name = "ASCII"; break;
        case 936: name = "GBK"; break;
        case 950: name = "BIG5"; break;
        case 1361: name = "JOHAB"; break;
        case 10000:
        case 32768: name = "MACINTOSH"; break;
        case 32769: name = "CP1252"; break;
        default: name = "CP" + QByteArray::number(m_codePage); break;
        }
        if (m_codePage != 0)
            m_cd = iconv_open("UTF-16LE", name.constData());
        if (m_cd == iconv_t(-1))
            throw AppError(QStringLiteral("工作簿的字符集不受支持。"));
    }

    quint16 m_codePage = 0; // none given
    iconv_t m_cd = iconv_t(-1);
};

// A record's body with the CONTINUE records after it, read front to back: a long text runs on from one
// into the next.
class Body {
public:
    QVarLengthArray<Span, 2> parts;

    const Span& first() const { return parts[0]; }

    quint8 byte()
    {
        while (m_pos >= parts[m_part].size) {
            need(m_part + 1 < parts.size(), "text longer than its record");
            ++m_part;
            m_pos = 0;
        }
        return parts[m_part].data[m_pos++];
    }
    quint16 u16()
    {
        const quint8 low = byte();
        return quint16(low | byte() << 8);
    }
    quint32 u32()
    {
        const quint16 low = u16();
        return quint32(low) | quint32(u16()) << 16;
    }
    void seek(qint64 at)
    {
        m_part = 0;
        m_pos = at;
    }
    void skip(quint64 bytes)
    {
        while (bytes > 0) {
            if (m_pos >= parts[m_part].size) {
                need(m_part + 1 < parts.size(), "text longer than its record");
                ++m_part;
                m_pos = 0;
                continue;
            }
            const quint64 n = std::min(bytes, quint64(parts[m_part].size - m_pos));
            m_pos += qint64(n);
            bytes -= n;
        }
    }

    // An Excel 97 text: a 16-bit length, option flags, characters of one or two bytes, formatting after them.
    QString text()
    {
        const quint16 length = u16();
        const quint8 flags = byte();
        const quint32 runs = (flags & 0x08) ? u16() : 0;
        const quint32 phonetic = (flags & 0x04) ? u32() : 0;
        const QString text = characters(length, flags & 1);
        skip(quint64(runs) * 4 + phonetic);
        return text;
    }

private:
    // Where a record ends inside the characters, the next begins with a byte that says how wide the rest is.
    QString characters(quint32 count, bool wide)
    {
        QString out;
        out.reserve(count);
        while (out.size() < qsizetype(count)) {
            const Span& p = parts[m_part];
            if (m_pos >= p.size) {
                need(m_part + 1 < parts.size(), "text longer than its record");
                ++m_part;
                m_pos = 0;
                wide = byte() & 1;
                continue;
            }
            const qint64 available = (p.size - m_pos) / (wide ? 2 : 1);
            need(available > 0, "text longer than its record");
            const qint64 n = std::min<qint64>(available, count - out.size());
            if (wide) {
                for (qint64 i = 0; i < n; ++i)
                    out += QChar(p.u16(m_pos + 2 * i));
            } else {
                out += QLatin1String(reinterpret_cast<const char*>(p.data + m_pos), n);
            }
            m_pos += wide ? 2 * n : n;
        }
        return out;
    }

    int m_part = 0;
    qint64 m_pos = 0;
};

// The records of a stream from an offset on; CONTINUE records join the record before them.
class Records {
public:
    Records(const Span& stream, qint64 at, bool continues) : m_s(stream), m_pos(at), m_continues(continues) {}

    // False at the end of the stream.
    bool next(quint16& type, Body& body)
    {
        if (m_pos + 4 > m_s.size)
            return false;
        type = m_s.u16(m_pos);
        body.parts.clear();
        body.parts.append(take());
        body.seek(0);
        while (m_continues && m_pos + 4 <= m_s.size && m_s.u16(m_pos) == kContinue)
            body.parts.append(take());
        return true;
    }

private:
    Span take()
    {
        const qint64 size = m_s.u16(m_pos + 2);
        need(m_pos + 4 + size <= m_s.size, "record beyond the end of the workbook");
        const Span body{m_s.data + m_pos + 4, size};
        m_pos += 4 + size;
        return body;
    }

    Span m_s;
    qint64 m_pos;
    bool m_continues;
};

// The cells of the first worksheet, with what the workbook says about how they show.
class Sheet {
public:
    Sheet(int version, int columns) : m_version(version), m_cells(columns) {}

    CodePage codePage;
    bool date1904 = false;
    QVector<QString> sharedStrings;
    // Excel 5 on: the number format of each cell format, and the codes of the formats the workbook defines.
    QVector<quint16> xfFormats;
    QHash<int, QString> formatCodes;
    // Excel 2.1: the formats in their order, each a date format or not.
    QVector<bool> dateFormats2;

    void prepareDates()
    {
        m_dateXfs.clear();
        for (quint16 format : std::as_const(xfFormats))
            m_dateXfs << CellValues::isDateFormat(format, formatCodes.value(format));
    }

    // A record of the sheet: a cell is kept, anything else passed over.
    void cell(quint16 type, Body& body)
    {
        const Span& r = body.first();
        const auto minimum = [&](qint64 size) { need(r.size >= size, "short cell record"); };
        if (m_version == 2) {
            switch (type) {
            case kInteger2:
                minimum(9);
                number(r, dateFormat2(r), r.u16(7));
                return;
            case kNumber2:
                minimum(15);
                number(r, dateFormat2(r), r.f64(7));
                return;
            case kLabel2:
                minimum(8);
                need(8 + r.u8(7) <= r.size, "text longer than its record");
                add(r, codePage.text(r.data + 8, r.u8(7)));
                return;
            case kBoolErr2:
                minimum(9);
                boolErr(r, r.u8(7), r.u8(8));
                return;
            case kFormula:
                minimum(15);
                formula(r, dateFormat2(r), 7);
                return;
            case kString2:
                need(r.size >= 1 && 1 + r.u8(0) <= r.size, "text longer than its record");
                stringResult(codePage.text(r.data + 1, r.u8(0)));
                return;
            default:
                return;
            }
        }
        switch (type) {
        case kNumber:
            minimum(14);
            number(r, dateXf(r.u16(4)), r.f64(6));
            return;
        case kRk:
            minimum(10);
            number(r, dateXf(r.u16(4)), rkValue(r.u32(6)));
            return;
        case kMulRk: {
            minimum(12);
            const quint16 row = r.u16(0);
            quint16 column = r.u16(2);
            for (qint64 at = 4; at + 6 <= r.size - 2; at += 6, ++column)
                m_cells.add(row + 1, column + 1,
                            CellValues::numberText(rkValue(r.u32(at + 2)), dateXf(r.u16(at)), date1904));
            return;
        }
        case kLabel:
        case kRString:
            minimum(8);
            add(r, text(body, 6));
            return;
        case kLabelSst: {
            minimum(10);
            const quint32 index = r.u32(6);
            need(index < quint32(sharedStrings.size()), "shared string beyond the table");
            add(r, sharedStrings[int(index)]);
            return;
        }
        case kBoolErr:
            minimum(8);
            boolErr(r, r.u8(6), r.u8(7));
            return;
        case kFormula:
            minimum(14);
            formula(r, dateXf(r.u16(4)), 6);
            return;
        case kString:
            stringResult(text(body, 0));
            return;
        default:
            return;
        }
    }

    // A text in the record's own form: Excel 97's, or a 16-bit length and bytes in the code page.
    QString text(Body& body, qint64 at)
    {
        body.seek(at);
        if (m_version == 8)
            return body.text();
        const Span& r = body.first();
        need(at + 2 <= r.size, "short text");
        const quint16 length = r.u16(at);
        need(at + 2 + length <= r.size, "text longer than its record");
        return codePage.text(r.data + at + 2, length);
    }

    WorksheetText take() { return m_cells.take(); }

private:
    bool dateXf(quint16 xf) const { return xf < m_dateXfs.size() && m_dateXfs[xf]; }
    // Excel 2.1 cells name their number format in their second attribute byte.
    bool dateFormat2(const Span& r) const
    {
        const int format = r.u8(5) & 0x3F;
        return format < dateFormats2.size() && dateFormats2[format];
    }

    void add(const Span& r, const QString& text) { m_cells.add(r.u16(0) + 1, r.u16(2) + 1, text); }
    void number(const Span& r, bool dateFormat, double value)
    {
        add(r, CellValues::numberText(value, dateFormat, date1904));
    }
    void boolErr(const Span& r, quint8 value, quint8 isError)
    {
        add(r, isError ? errorText(value) : CellValues::booleanText(value != 0));
    }

    // A formula's last result, saved with it: a number in its place; otherwise its kind there, with a text
    // in the STRING record that follows.
    void formula(const Span& r, bool dateFormat, qint64 at)
    {
        m_pendingRow = -1;
        if (r.u16(at + 6) != 0xFFFF) {
            number(r, dateFormat, r.f64(at));
            return;
        }
        switch (r.u8(at)) {
        case 0:
            // empty until its STRING record comes
            add(r, QString());
            m_pendingRow = r.u16(0);
            m_pendingColumn = r.u16(2);
            break;
        case 1:
            boolErr(r, r.u8(at + 2), 0);
            break;
        case 2:
            boolErr(r, r.u8(at + 2), 1);
            break;
        case 3:
            add(r, QString());
            break;
        default:
            damaged("unknown formula result");
        }
    }
    void stringResult(const QString& text)
    {
        if (m_pendingRow < 0)
            return;
        m_cells.add(m_pendingRow + 1, m_pendingColumn + 1, text);
        m_pendingRow = -1;
    }

    int m_version;
    WorksheetCells m_cells;
    QVector<bool> m_dateXfs;
    int m_pendingRow = -1;
    int m_pendingColumn = 0;
};

// The records every version shares before its cells: a password, the code page of its texts, the
// date system.
void readWorkbookSetting(Sheet& sheet, quint16 type, const Span& r)
{
    if (type == kFilePass)
        passwordProtected();
    need(r.size >= 2, "short record");
    if (type == kCodePage)
        sheet.codePage.set(r.u16(0));
    else
        sheet.date1904 = r.u16(0) == 1;
}

// ---- Excel 2.1: a bare record stream, as the program's own list export writes it ----

WorksheetText readBiff2(const Span& f, int columns)
{
    Sheet sheet(2, columns);
    Records records(f, 0, false);
    quint16 type = 0;
    Body body;
    records.next(type, body);
    for (;;) {
        need(records.next(type, body), "no end record");
        const Span& r = body.first();
        switch (type) {
        case kEof:
            return sheet.take();
        case kSheetsOffset:
            throw AppError(QStringLiteral("不支持这种Excel 4.0工作簿格式。"));
        case kFilePass:
        case kCodePage:
        case kDateMode:
            readWorkbookSetting(sheet, type, r);
            break;
        case kFormat2:
            need(r.size >= 1 && 1 + r.u8(0) <= r.size, "bad number format");
            sheet.dateFormats2 << CellValues::isDateFormat(-1, sheet.codePage.text(r.data + 1, r.u8(0)));
            break;
        default:
            sheet.cell(type, body);
            break;
        }
    }
}

// ---- Excel 5 to 2003: the workbook stream inside a compound file ----

void readSharedStrings(Sheet& sheet, Body& body)
{
    const Span& r = body.first();
    need(r.size >= 8, "short string table");
    const quint32 count = r.u32(4);
    body.seek(8);
    // every string takes three bytes at least: no count beyond what the records hold
    qint64 bytes = 0;
    for (const Span& p : body.parts)
        bytes += p.size;
    need(count <= bytes / 3, "string table shorter than its count");
    sheet.sharedStrings.reserve(int(count));
    for (quint32 i = 0; i < count; ++i)
        sheet.sharedStrings << body.text();
}

WorksheetText readWorkbook(const Span& s, int columns)
{
    Records globals(s, 0, true);
    quint16 type = 0;
    Body body;
    need(globals.next(type, body) && type == kBof && body.first().size >= 4, "missing start of the workbook");
    const quint16 v = body.first().u16(0);
    need(v == 0x0500 || v == 0x0600, "unknown BIFF version");
    const int version = v == 0x0600 ? 8 : 5;
    Sheet sheet(version, columns);

    qint64 worksheet = -1;
    for (bool end = false; !end;) {
        need(globals.next(type, body), "no end record");
        const Span& r = body.first();
        switch (type) {
        case kEof:
            end = true;
            break;
        case kFilePass:
        case kCodePage:
        case kDateMode:
            readWorkbookSetting(sheet, type, r);
            break;
        case kSst:
            if (version == 8)
                readSharedStrings(sheet, body);
            break;
        case kFormat:
            need(r.size >= 2, "short number format");
            if (version == 8) {
                body.seek(2);
                sheet.formatCodes.insert(r.u16(0), body.text());
            } else {
                need(r.size >= 3 && 3 + r.u8(2) <= r.size, "bad number format");
                sheet.formatCodes.insert(r.u16(0), sheet.codePage.text(r.data + 3, r.u8(2)));
            }
            break;
        case kXf:
            need(r.size >= 4, "short cell format");
            sheet.xfFormats << r.u16(2);
            break;
        case kSheet:
            // the first worksheet; chart, macro and module sheets are none
            need(r.size >= 6, "short sheet record");
            if (worksheet < 0 && r.u8(5) == 0)
                worksheet = r.u32(0);
            break;
        default:
            break;
        }
    }
    if (worksheet < 0)
        throw AppError(QStringLiteral("工作簿中没有工作表。"));
    sheet.prepareDates();

    Records cells(s, worksheet, version == 8);
    need(cells.next(type, body) && type == kBof, "missing start of a sheet");
    // a chart placed on the sheet is a substream of its own inside the sheet's
    int nested = 0;
    for (;;) {
        need(cells.next(type, body), "no end record");
        if (type == kBof || type == kBof2 || type == kBof3 || type == kBof4)
            ++nested;
        else if (type == kEof && nested == 0)
            return sheet.take();
        else if (type == kEof)
            --nested;
        else if (nested == 0)
            sheet.cell(type, body);
    }
}

// The sectors of a compound file, or of its mini stream, and the table that chains them.
struct Sectors {
    Span data;
    qint64 size;
    qint64 first; // sectors before sector 0: the header
    QVector<quint32> table;

    qint64 count() const { return data.size / size - first; }

    // Follows a chain from start; `bytes` long exactly, or to its end when negative.
    QByteArray chain(quint32 start, qint64 bytes) const
    {
        need(bytes <= count() * size, "stream longer than the file");
        QByteArray out;
        if (bytes >= 0)
            out.reserve(int(bytes));
        quint32 sector = start;
        // a chain longer than the table has sectors is a loop
        for (qint64 steps = 0;; ++steps) {
            if (bytes < 0 && sector == kEndOfChain)
                return out;
            need(sector < count() && sector < quint32(table.size()) && steps < table.size(), "broken sector chain");
            const qint64 take = bytes < 0 ? size : std::min(size, bytes - out.size());
            out.append(reinterpret_cast<const char*>(data.data + (qint64(sector) + first) * size), int(take));
            const quint32 next = table[int(sector)];
            if (out.size() == bytes) {
                need(next == kEndOfChain, "sector chain longer than its stream");
                return out;
            }
            need(bytes < 0 || next != kEndOfChain, "sector chain shorter than its stream");
            sector = next;
        }
    }
};

QVector<quint32> words(const QByteArray& bytes)
{
    const Span s{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()};
    QVector<quint32> out;
    out.reserve(int(s.size / 4));
    for (qint64 i = 0; i + 4 <= s.size; i += 4)
        out << s.u32(i);
    return out;
}

WorksheetText readCompoundFile(const Span& f, int columns)
{
    need(f.size >= 512, "short header");
    need(f.u16(28) == 0xFFFE, "not little-endian");
    const quint16 shift = f.u16(30);
    need(shift == 9 || shift == 12, "bad sector size");
    Sectors big{f, qint64(1) << shift, 1, {}};
    const qint64 sectors = big.count();
    need(sectors > 0, "no sectors");
    const auto valid = [&](quint32 s) { return qint64(s) < sectors; };
    const auto sector = [&](quint32 s) { return Span{f.data + (qint64(s) + 1) * big.size, big.size}; };
    const int perSector = int(big.size / 4);

    // The allocation table, from the sectors that the header and the extension sectors list.
    QVector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i) {
        const quint32 v = f.u32(76 + 4 * i);
        if (v == kFreeSector)
            continue;
        need(valid(v), "allocation table outside the file");
        fatSectors << v;
    }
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
        need(blocks == extensionSectors, "allocation table cut short");
    }
    need(!fatSectors.isEmpty(), "no allocation table");
    need(fatSectors.size() <= sectors / perSector + 110, "allocation table too large");
    big.table.reserve(fatSectors.size() * perSector);
    for (quint32 s : fatSectors) {
        const Span block = sector(s);
        for (int i = 0; i < perSector; ++i)
            big.table << block.u32(4 * i);
    }

    const QByteArray directory = big.chain(f.u32(48), -1);
    const Span dir{reinterpret_cast<const uchar*>(directory.constData()), directory.size()};
    bool rootFound = false;
    quint32 rootStart = 0;
    quint32 rootSize = 0;
    int bookRank = 0; // 2 for "Workbook", 1 for Excel 5's "Book"
    quint32 bookStart = 0;
    quint32 bookSize = 0;
    for (qint64 e = 0; e + 128 <= dir.size; e += 128) {
        const quint16 nameBytes = dir.u16(e + 64);
        need(nameBytes <= 64 && nameBytes % 2 == 0, "bad directory name");
        QString name;
        for (int c = 0; c < nameBytes / 2; ++c) {
            const quint16 u = dir.u16(e + 2 * c);
            if (u == 0)
                break;
            name += QChar(u);
        }
        const quint8 kind = dir.u8(e + 66);
        if (kind == 5) {
            rootFound = true;
            rootStart = dir.u32(e + 116);
            rootSize = dir.u32(e + 120);
        }
        if (kind != 2)
            continue;
        if (name.compare(QLatin1String("EncryptedPackage"), Qt::CaseInsensitive) == 0)
            passwordProtected();
        const int rank = name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ? 2
                         : name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0   ? 1
                                                                                          : 0;
        if (rank > bookRank) {
            bookRank = rank;
            bookStart = dir.u32(e + 116);
            bookSize = dir.u32(e + 120);
        }
    }
    if (bookRank == 0)
        throw AppError(QStringLiteral("文件中没有Excel工作簿数据。"));

    QByteArray book;
    if (bookSize < f.u32(56)) {
        // a small stream lies in the mini stream, in sectors of 64 bytes chained by the mini table
        need(rootFound, "no root entry");
        const QByteArray ministream = big.chain(rootStart, rootSize);
        const Sectors mini{Span{reinterpret_cast<const uchar*>(ministream.constData()), ministream.size()}, kMiniSector,
                           0, words(big.chain(f.u32(60), qint64(f.u32(64)) * big.size))};
        book = mini.chain(bookStart, bookSize);
    } else {
        book = big.chain(bookStart, bookSize);
    }
    return readWorkbook(Span{reinterpret_cast<const uchar*>(book.constData()), book.size()}, columns);
}

}

WorksheetText read(const QByteArray& file, int columns)
{
    const Span f{reinterpret_cast<const uchar*>(file.constData()), file.size()};
    static const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (f.size >= 8 && std::memcmp(f.data, signature, 8) == 0)
        return readCompoundFile(f, columns);
    if (f.size >= 4 && f.u16(0) == kBof2)
        return readBiff2(f, columns);
    if (f.size >= 4 && (f.u16(0) == kBof3 || f.u16(0) == kBof4))
        throw AppError(QStringLiteral("不支持Excel 3.0和4.0格式的工作簿，请在Excel中另存为Excel 97-2003格式后再导入。"));
    throw AppError(QStringLiteral("文件不是Excel工作簿。"));
}

}
