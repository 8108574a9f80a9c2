#include "ui/GridExport.h"

#include "common/AppError.h"
#include "workbook/Biff2Writer.h"
#include "common/NumberText.h"
#include "ui/CellValues.h"
#include "ui/XlsCells.h"

#include <QDir>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>
#include <algorithm>

namespace {

constexpr qsizetype kFlushChars = 256 * 1024;

using CellValues::isInteger;
using CellValues::isNumber;

// A cell's text: numbers in their shortest form, NULL empty.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (isInteger(v))
        return v.toString();
    if (isNumber(v))
        return NumberText::format(v.toDouble());
    return v.toString();
}

[[noreturn]] void fail(const QSaveFile& file)
{
    throw AppError(QStringLiteral("文件写入失败：%1\n%2")
                       .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

// Text written in UTF-8 through a temporary file that replaces the target only when complete.
class TextOut {
public:
    TextOut(const QString& fileName, bool byteOrderMark) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail(m_file);
        if (byteOrderMark)
            m_buffer += QChar(0xFEFF);
    }
    TextOut& operator<<(const QString& s)
    {
        m_buffer += s;
        if (m_buffer.size() >= kFlushChars)
            flush();
        return *this;
    }
    TextOut& operator<<(QLatin1StringView s)
    {
        m_buffer += s;
        return *this;
    }
    TextOut& operator<<(QChar c)
    {
        m_buffer += c;
        return *this;
    }
    void commit()
    {
        flush();
        if (!m_file.commit())
            fail(m_file);
    }

private:
    void flush()
    {
        const QByteArray bytes = m_buffer.toUtf8();
        m_buffer.clear();
        if (m_file.write(bytes) != bytes.size())
            fail(m_file);
    }

    QSaveFile m_file;
    QString m_buffer;
};

// ---- text and CSV: one line per row; a field holding the separator, a quote or a line break is
// quoted, its quotes doubled (RFC 4180, and how spreadsheet programs read tab-separated text too)

QString delimited(const QString& field, QChar separator)
{
    const bool quote = field.contains(separator) || field.contains(u'"') || field.contains(u'\n') ||
                       field.contains(u'\r');
    if (!quote)
        return field;
    QString out = field;
    out.replace(u'"', QLatin1String("\"\""));
    return u'"' + out + u'"';
}

void writeDelimited(const GridExport::Sheet& sheet, const QString& fileName, QChar separator)
{
    TextOut out(fileName, true);
    const auto line = [&](auto cell) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            if (c > 0)
                out << separator;
            out << delimited(cell(c), separator);
        }
        out << QLatin1StringView("\r\n");
    };
    line([&](int c) { return sheet.title(c); });
    for (int r = 0; r < sheet.rowCount(); ++r)
        line([&](int c) { return cellText(sheet.value(r, c)); });
    out.commit();
}

// ---- HTML: one table, text escaped

QString htmlEscaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    out.replace(u'\n', QLatin1String("<br/>"));
    out.replace(u'\r', QLatin1String("<br/>"));
    return out;
}

void writeHtml(const GridExport::Sheet& sheet, const QString& fileName)
{
    TextOut out(fileName, false);
    out << QLatin1StringView("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n")
        << QLatin1StringView("<style>table{border-collapse:collapse}th,td{border:1px solid #808080;padding:2px 4px}"
                             "td.n{text-align:right}</style>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>");
    for (int c = 0; c < sheet.columnCount(); ++c)
        out << QLatin1StringView("<th>") << htmlEscaped(sheet.title(c)) << QLatin1StringView("</th>");
    out << QLatin1StringView("</tr>\r\n");
    for (int r = 0; r < sheet.rowCount(); ++r) {
        out << QLatin1StringView("<tr>");
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const QVariant v = sheet.value(r, c);
            out << (isNumber(v) && !v.isNull() ? QLatin1StringView("<td class=\"n\">") : QLatin1StringView("<td>"))
                << htmlEscaped(cellText(v)) << QLatin1StringView("</td>");
        }
        out << QLatin1StringView("</tr>\r\n");
    }
    out << QLatin1StringView("</table>\r\n</body>\r\n</html>\r\n");
    out.commit();
}

// ---- RTF: a table; everything outside printable ASCII is written as \uN? so that the file is plain
// ASCII and any word processor reads the Chinese whatever its code page

QString rtfEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += QChar(u);
        } else if (u == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out += QChar(u);
        } else if (u < 0x20 || u == 0x7F) {
            // other control characters have no place in a table cell
        } else {
            // a signed 16-bit number; characters beyond the BMP go as their two surrogates
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

// Text width in places: wide characters take two.
int rtfPlaces(const QString& text)
{
    int places = 0;
    for (QChar ch : text)
        places += ch.unicode() < 0x2E80 ? 1 : 2;
    return places;
}

// Landscape A4 with half-inch margins, in twips.
constexpr int kRtfPaperWidth = 16838;
constexpr int kRtfPaperHeight = 11906;
constexpr int kRtfMargin = 720;
constexpr int kRtfMinColumn = 600;
constexpr int kRtfMaxColumn = 6000;

// Narrows the widest columns until the table fits the width: columns narrower than an even share keep
// their width, the others share what is left (a word processor wraps their text in the cell). A table
// of more columns than even the narrowest width lets fit gets equal columns.
void fitToWidth(QVector<int>& widths, int available)
{
    if (widths.isEmpty())
        return;
    int total = 0;
    for (int w : widths)
        total += w;
    if (total <= available)
        return;
    QVector<int> order(widths.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] < widths[b]; });
    int left = available;
    for (int k = 0; k < order.size(); ++k) {
        const int share = left / int(order.size() - k);
        const int i = order[k];
        if (widths[i] > share) {
            // this and every wider column take an even share
            for (int j = k; j < order.size(); ++j)
                widths[order[j]] = left / int(order.size() - k);
            return;
        }
        left -= widths[i];
    }
}

void writeRtf(const GridExport::Sheet& sheet, const QString& fileName)
{
    const int columns = sheet.columnCount();
    QVector<int> places(columns);
    for (int c = 0; c < columns; ++c)
        places[c] = rtfPlaces(sheet.title(c));
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            places[c] = std::max(places[c], rtfPlaces(cellText(sheet.value(r, c))));
    // 10 points, or 8 where the table would not fit the page at 10; a half-width place takes 5.5 twips a
    // half-point, and each cell a margin
    const int available = kRtfPaperWidth - 2 * kRtfMargin;
    QVector<int> widths(columns);
    int halfPoints = 0;
    for (int size : {20, 16}) {
        halfPoints = size;
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            widths[c] = std::clamp(places[c] * size * 11 / 2 + 240, kRtfMinColumn, kRtfMaxColumn);
            total += widths[c];
        }
        if (total <= available)
            break;
    }
    fitToWidth(widths, available);
    // the table's outer frame on the row, the inner lines at the bottom and right of each cell: half the
    // size of four borders a cell on a long list
    QString rowStart = QStringLiteral("\\trowd\\trgaph60\\trleft0\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10");
    int right = 0;
    for (int c = 0; c < columns; ++c) {
        right += widths[c];
        rowStart += QStringLiteral("\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx%1").arg(right);
    }
    rowStart += QLatin1String("\r\n");

    TextOut out(fileName, false);
    // the font table names 宋体 in code page 936
    out << QLatin1StringView("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 "
                             "\\'cb\\'ce\\'cc\\'e5;}}\r\n");
    out << QStringLiteral("\\paperw%1\\paperh%2\\landscape\\margl%3\\margr%3\\margt%3\\margb%3\\f0\\fs%4\r\n")
               .arg(kRtfPaperWidth)
               .arg(kRtfPaperHeight)
               .arg(kRtfMargin)
               .arg(halfPoints);
    out << rowStart;
    for (int c = 0; c < columns; ++c)
        out << QLatin1StringView("\\pard\\intbl\\qc{\\b ") << rtfEscaped(sheet.title(c))
            << QLatin1StringView("}\\cell\r\n");
    out << QLatin1StringView("\\row\r\n");
    for (int r = 0; r < sheet.rowCount(); ++r) {
        out << rowStart;
        for (int c = 0; c < columns; ++c) {
            const QVariant v = sheet.value(r, c);
            out << (isNumber(v) ? QLatin1StringView("\\pard\\intbl\\qr ") : QLatin1StringView("\\pard\\intbl\\ql "))
                << rtfEscaped(cellText(v)) << QLatin1StringView("\\cell\r\n");
        }
        out << QLatin1StringView("\\row\r\n");
    }
    out << QLatin1StringView("\\pard\\par\r\n}\r\n");
    out.commit();
}

// ---- Excel: the program's BIFF2 writer

XlsFile::LabelChanges writeExcel(const GridExport::Sheet& sheet, const QString& fileName)
{
    if (sheet.rowCount() > GridExport::kWorkbookRows)
        throw AppError(QStringLiteral("列表有%1行，Excel文件最多只能容纳%2行数据，请缩小查询范围或导出为其它格式。")
                           .arg(sheet.rowCount())
                           .arg(GridExport::kWorkbookRows));
    return GridExport::writeWorkbook(sheet, fileName, sheet.rowCount());
}

}

namespace GridExport {

QString extension(Format format)
{
    switch (format) {
    case Format::Excel:
        return QStringLiteral("xls");
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Rtf:
        return QStringLiteral("rtf");
    }
    return {};
}

QString withExtension(const QString& fileName, Format format)
{
    const QString ext = extension(format);
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

Sheet::Sheet(const QTableView* grid, Layout layout) : m_model(grid->model()), m_layout(layout)
{
    const QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!grid->isColumnHidden(logical))
            m_columns << logical;
        else if (layout == Layout::ListColumns)
            m_columns << -1;
    }
}

int Sheet::rowCount() const { return m_model ? m_model->rowCount() : 0; }

QString Sheet::title(int column) const
{
    return holds(column) ? m_model->headerData(m_columns[column], Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
}

QVariant Sheet::value(int row, int column) const
{
    return holds(column) ? m_model->data(m_model->index(row, m_columns[column]), Qt::EditRole) : QVariant();
}

XlsFile::LabelChanges write(const Sheet& sheet, Format format, const QString& fileName)
{
    switch (format) {
    case Format::Excel:
        return writeExcel(sheet, fileName);
    case Format::Text:
        writeDelimited(sheet, fileName, u'\t');
        break;
    case Format::Csv:
        writeDelimited(sheet, fileName, u',');
        break;
    case Format::Html:
        writeHtml(sheet, fileName);
        break;
    case Format::Rtf:
        writeRtf(sheet, fileName);
        break;
    }
    return {};
}

XlsFile::LabelChanges writeWorkbook(const Sheet& sheet, const QString& fileName, int rows,
                                    const std::function<void()>& afterCell)
{
    rows = std::min(rows, kWorkbookRows);
    const XlsCells::Null null =
        sheet.layout() == Layout::ListColumns ? XlsCells::Null::ZeroOrEmptyLabel : XlsCells::Null::NoCell;
    std::unique_ptr<XlsFile> f = XlsCreate(fileName);
    XlsWriteFormat(*f, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    for (int c = 0; c < sheet.columnCount(); ++c)
        if (sheet.holds(c))
            XlsWriteLabel(*f, 0, quint16(c), sheet.title(c));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            if (sheet.holds(c))
                XlsCells::write(*f, quint16(r + 1), quint16(c), sheet.value(r, c), null);
            if (afterCell)
                afterCell();
        }
    }
    XlsClose(*f);
    return f->labelChanges;
}

}
