#include "workbook/WorkbookReader.h"

#include "common/AppError.h"
#include "workbook/BiffCheck.h"
#include "common/NumberText.h"
#include "workbook/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <freexl.h>

namespace {

// An .xls file is read whole to be checked; Excel 97-2003 workbooks of an office stay far below this.
constexpr qint64 kMaxXlsBytes = 128 * 1024 * 1024;

QString freexlFailure(int code)
{
    switch (code) {
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("工作簿的字符集不受支持。");
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("工作簿中有不能识别的文字。");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("工作簿太大，内存不足。");
    default:
        return QStringLiteral("文件已损坏，不能作为Excel工作簿读取（freexl %1）。").arg(code);
    }
}

QString cellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText::formatGeneral(v.value.double_value);
    case FREEXL_CELL_DATETIME: {
        // a date-time at midnight shows as the date alone
        const QString text = QString::fromUtf8(v.value.text_value);
        return text.endsWith(QLatin1String(" 00:00:00")) ? text.left(10) : text;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    default:
        return {};
    }
}

WorksheetText readXls(const QByteArray& data, int columns)
{
    const BiffCheck::Layout layout = BiffCheck::check(data);
    WorksheetText sheet;
    if (layout.firstWorksheet < 0) {
        // an Excel 2.1 file is one sheet, empty when it has no cells
        if (layout.biffVersion == 2)
            return sheet;
        throw AppError(QStringLiteral("工作簿中没有工作表。"));
    }

    // freexl reads the very bytes that were checked, not a file that may have changed since
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/estatefee-import-XXXXXX.xls"));
    if (!copy.open() || copy.write(data) != data.size() || !copy.flush())
        throw AppError(QStringLiteral("不能写入临时文件：%1").arg(copy.errorString()));

    const void* handle = nullptr;
    const auto closer = qScopeGuard([&] {
        if (handle)
            freexl_close(handle);
    });
    int rc = freexl_open(QFile::encodeName(copy.fileName()).constData(), &handle);
    if (rc != FREEXL_OK)
        throw AppError(freexlFailure(rc));
    rc = freexl_select_active_worksheet(handle, quint16(layout.firstWorksheet));
    unsigned int rows = 0;
    unsigned short width = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle, &rows, &width);
    if (rc != FREEXL_OK)
        throw AppError(freexlFailure(rc));

    int lastUsed = 0;
    for (unsigned int r = 0; r < rows && r < unsigned(kMaxWorksheetRows); ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < width; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(handle, r, c, &v);
            if (rc != FREEXL_OK)
                throw AppError(freexlFailure(rc));
            if (v.type == FREEXL_CELL_NULL)
                continue;
            lastUsed = int(r) + 1;
            if (c >= columns)
                continue;
            while (cells.size() <= c)
                cells << QString();
            cells[c] = trimCellText(cellText(v));
        }
        sheet.rows << cells;
    }
    sheet.rows.resize(lastUsed);

    // freexl has no formula results; a formula in the columns read would silently read as empty
    const QPoint* first = nullptr;
    for (const QPoint& f : layout.formulas)
        if (f.x() < columns && (!first || f.y() < first->y() || (f.y() == first->y() && f.x() < first->x())))
            first = &f;
    if (first)
        throw AppError(QStringLiteral("工作表第%1行第%2列是公式，不能读取它的值。请在Excel中把公式复制后“选择性粘贴”为数值，"
                                      "或把工作簿另存为.xlsx格式，再导入。")
                           .arg(first->y() + 1)
                           .arg(first->x() + 1));
    return sheet;
}

}

QString WorksheetText::cell(int row, int column) const
{
    // never a null string: an empty cell is stored as empty text, not as NULL
    const QString text = row >= 1 && row <= rows.size() ? rows[row - 1].value(column - 1) : QString();
    return text.isNull() ? QStringLiteral("") : text;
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
        return readXls(data, columns);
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
