#pragma once
#include "workbook/WorkbookReader.h"

#include <QByteArray>

// The first worksheet of an Excel 2.1, 5.0/95 or 97-2003 workbook (.xls), every cell as its stored value:
// a formula by the result Excel saved with it. A workbook is outside input: every length and offset in it
// is checked before it is used, and a damaged file is refused. Throws AppError with the reason.
namespace XlsReader {

WorksheetText read(const QByteArray& file, int columns);

}
