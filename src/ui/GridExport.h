#pragma once
#include "workbook/Biff2Writer.h"

#include <QString>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class QTableView;

// Export of a grid to a file in one of five formats: an Excel 2.1 workbook (the program's BIFF2
// writer, GBK labels), tab-separated text, CSV (RFC 4180), an HTML table and an RTF table. Every format
// holds the visible columns in the order shown, under their titles, then every row in the order
// shown; numbers stay numbers and an empty (NULL) value leaves its cell empty. Text, CSV and HTML are
// UTF-8, text and CSV with a byte-order mark so that spreadsheet programs take them for UTF-8.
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

// What a grid shows, read through its model: the visible columns in the order shown and their titles,
// the rows in the grid's order, the values typed as the model gives them for editing.
class Sheet {
public:
    explicit Sheet(const QTableView* grid);
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const;
    QString title(int column) const;
    QVariant value(int row, int column) const;

private:
    const QAbstractItemModel* m_model;
    QVector<int> m_columns;  // model columns in the order shown
};

// Writes the sheet to the file. Throws AppError with the reason when the file cannot be written. For a
// workbook, the cells whose text it could not hold as shown (nothing is changed in the other formats).
XlsFile::LabelChanges write(const Sheet& sheet, Format format, const QString& fileName);

}
