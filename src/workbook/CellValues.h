#pragma once
#include <QString>

// How a cell's stored value reads as text, the same for every workbook format: a .xls and the .xlsx
// saved from it give the same rows.
namespace CellValues {

// Whether a number format shows a date or a time; a built-in format has no code of its own.
bool isDateFormat(int id, const QString& code);

// A number in a date format as "yyyy-mm-dd" (with " HH:mm:ss" when it has a time), a time alone as
// "HH:mm:ss"; a number beyond the last date reads as a number.
QString numberText(double value, bool dateFormat, bool date1904);

QString booleanText(bool value);

}
