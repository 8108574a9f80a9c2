#include "workbook/WorkbookReader.h"

#include "common/AppError.h"
#include "workbook/XlsReader.h"
#include "workbook/XlsxReader.h"

#include <QDir>
#include <QFile>

namespace {

// An .xls file is read whole; Excel 97-2003 workbooks of an office stay far below this.
constexpr qint64 kMaxXlsBytes = 128 * 1024 * 1024;

}

QString WorksheetText::cell(int row, int column) const
{
    // never a null string: an empty cell is stored as empty text, not as NULL
    const QString text = row >= 1 && row <= rows.size() ? rows[row - 1].value(column - 1) : QString();
    return text.isNull() ? QStringLiteral("") : text;
}

void WorksheetCells::add(int row, int column, const QString& text)
{
    if (row > kMaxWorksheetRows)
        throw AppError(QStringLiteral("工作表超过了%1行，不能导入。").arg(kMaxWorksheetRows));
    m_lastRow = std::max(m_lastRow, row);
    if (column > m_columns)
        return;
    if (m_sheet.rows.size() < row)
        m_sheet.rows.resize(row);
    QStringList& cells = m_sheet.rows[row - 1];
    while (cells.size() < column)
        cells << QString();
    cells[column - 1] = trimCellText(text);
}

WorksheetText WorksheetCells::take()
{
    m_sheet.rows.resize(m_lastRow);
    return std::move(m_sheet);
}

WorksheetText readFirstWorksheet(const QString& fileName, int columns)
{
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString());
        if (file.peek(4) == QByteArrayLiteral("PK\x03\x04")) {
            file.close();
            return XlsxReader::read(fileName, columns);
        }
        if (file.size() > kMaxXlsBytes)
            throw AppError(QStringLiteral("文件太大，不能作为Excel工作簿读取。"));
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw AppError(file.errorString());
        return XlsReader::read(data, columns);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("不能读取工作簿“%1”：\n%2").arg(QDir::toNativeSeparators(fileName), e.text()));
    }
}

QString trimCellText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
