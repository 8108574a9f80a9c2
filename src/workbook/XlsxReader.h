#pragma once
#include "workbook/WorkbookReader.h"

// The first worksheet of an Office Open XML workbook (.xlsx). Every part is read through a size cap, so
// that a small zip cannot unpack into gigabytes. Throws AppError with the reason.
namespace XlsxReader {

WorksheetText read(const QString& fileName, int columns);

}
