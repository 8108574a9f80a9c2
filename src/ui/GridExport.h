#pragma once
#include "workbook/Biff2Writer.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QTableView;

// Export of a grid to a file in one of five formats: an Excel 2.1 workbook (the program's BIFF2
// writer, GBK labels), tab-separated text, CSV (RFC 4180), an HTML table and an RTF table. Every format
// holds the visible columns in the order shown, under their titles, then every row in the order
// shown; numbers stay numbers and an empty (NULL) value leaves its cell empty. Text, CSV and HTML are
// UTF-8, text and CSV with a byte-order mark so that spreadsheet programs take them for UTF-8.
//
// Every Excel file of the program, here and from the lists' export (ListExport), is written by
// writeWorkbook; the lists' export alone lays its sheet out by the list rule (Layout::ListColumns).
//
// A file is written under a temporary name and moved into place only when it is complete: a failed
// export leaves no partial file and an existing file as it was.
namespace GridExport {

enum class Format { Excel, Text, Csv, Html, Rtf };

// "xls", "txt", "csv", "htm", "rtf".
QString extension(Format format);
// The name with "." and the extension appended unless its last three characters already are the
// extension, compared without regard to case ("fees.CSV" stays, "fees.html" becomes "fees.html.htm").
QString withExtension(const QString& fileName, Format format);

// Which columns of a grid a sheet holds and what a NULL becomes.
enum class Layout {
    // The visible columns in the order shown; a NULL leaves its cell empty.
    VisibleColumns,
    // The lists' export: every column of the grid in the order shown, a hidden one as an empty column of
    // the sheet; a NULL is written as 0 for a number and as an empty label for text.
    ListColumns,
};

// Rows of a workbook are 16 bits; the titles take row 0.
inline constexpr int kWorkbookRows = 65535;

// What a grid shows, read through its model: its columns by the layout in the order shown and their
// titles, the rows in the grid's order, the values typed as the model gives them for editing.
class Sheet {
public:
    explicit Sheet(const QTableView* grid, Layout layout = Layout::VisibleColumns);
    Layout layout() const { return m_layout; }
    int columnCount() const { return int(m_columns.size()); }
    // False for a hidden column that the list layout keeps as an empty column.
    bool holds(int column) const { return m_columns[column] >= 0; }
    // The model column a sheet column shows; -1 for an empty one.
    int modelColumn(int column) const { return m_columns[column]; }
    int rowCount() const;
    QString title(int column) const;
    QVariant value(int row, int column) const;

private:
    const QAbstractItemModel* m_model;
    Layout m_layout;
    QVector<int> m_columns;  // model columns in the order shown, -1 for a column left empty
};

// Writes the sheet to the file. Throws AppError with the reason when the file cannot be written; a
// workbook of more rows than it can hold is refused. For a workbook, the cells whose text it could not
// hold as shown (nothing is changed in the other formats).
XlsFile::LabelChanges write(const Sheet& sheet, Format format, const QString& fileName);

// The one Excel writer: the titles in row 0, then the first `rows` rows of the sheet (at most
// kWorkbookRows), each cell by its value's type and the layout's rule for NULL. `afterCell`, when
// given, runs after every column of every row (a throw from it abandons the file). Throws AppError
// when the file cannot be written; an existing file is replaced only by a complete one.
XlsFile::LabelChanges writeWorkbook(const Sheet& sheet, const QString& fileName, int rows,
                                    const std::function<void()>& afterCell = {});

}
