#pragma once
#include <QString>
#include <optional>

// Numbers are edited as text. These are the one place where text becomes a number and back.
namespace NumberText {

// Strict C-locale parse: optional sign, digits, point, exponent; no blanks, no inf/nan, no group separators.
std::optional<double> parse(const QString& text);
// The same text read straight into extended precision, never through a double: 263.7 - 263 is 0.7
// there, where doubles give 0.699999999999989.
std::optional<long double> parseExtended(const QString& text);
std::optional<qint64> parseInteger(const QString& text);

// The same conversions for a value about to be stored: a text that is no number throws AppError
// naming the text, so that nothing is written.
double toDouble(const QString& text);
qint64 toInteger(const QString& text);

// A figure the office can store and print: finite, and at most nine digits before the point, as far
// as a receipt writes an amount in capitals.
bool withinReceiptRange(long double value);

// Shortest general form with up to 15 significant digits, never in exponent form (1e-05 is written
// 0.00001); -0 is written 0.
QString format(double value);
// The general form as a spreadsheet shows a number cell: the same, but very small and very large
// numbers in exponent form (1e-07).
QString formatGeneral(double value);

}
