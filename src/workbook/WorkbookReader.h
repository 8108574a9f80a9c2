#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The first worksheet of a workbook as the office's imports read it: every cell as text, as Excel shows
// its value (numbers in the shortest general form, 3.0 as "3"; dates as "yyyy-mm-dd"), trimmed.
struct WorksheetText {
    // rows[i] holds the first cells of row i + 1; the last entry is the last row with a value in any column.
    QVector<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    // 1-based, as in the sheet; empty (never null) outside the cells read.
    QString cell(int row, int column) const;
};

// Gathers a sheet's cells in the order a reader meets them.
class WorksheetCells {
public:
    explicit WorksheetCells(int columns) : m_columns(columns) {}
    // 1-based; a row beyond kMaxWorksheetRows is refused. The text is trimmed here.
    void add(int row, int column, const QString& text);
    WorksheetText take();

private:
    int m_columns;
    int m_lastRow = 0;
    WorksheetText m_sheet;
};

// Reads the first worksheet of an .xls (Excel 2.1, 5.0/95, 97-2003) or .xlsx file, recognised by its
// content, keeping the first `columns` columns. A workbook is outside input: a damaged or oversized file
// is refused. Throws AppError with the file name and the reason.
WorksheetText readFirstWorksheet(const QString& fileName, int columns);

// Excel 97-2003 has 65,536 rows; larger sheets are refused rather than cut.
constexpr int kMaxWorksheetRows = 65536;

// A cell's text without the blanks and control characters around it (full-width spaces are text).
QString trimCellText(const QString& text);
