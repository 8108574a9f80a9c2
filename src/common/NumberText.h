#pragma once
#include <QString>
#include <optional>

// Numbers are edited as text. These are the one place where text becomes a number and back.
namespace NumberText {

// Strict C-locale parse: optional sign, digits, point, exponent; no blanks, no inf/nan, no group separators.
std::optional<double> parse(const QString& text);
std::optional<qint64> parseInteger(const QString& text);

// The same conversions for a value about to be stored: a text that is no number throws AppError
// naming the text, so that nothing is written.
double toDouble(const QString& text);
qint64 toInteger(const QString& text);

// Shortest general form with up to 15 significant digits; -0 is written 0.
QString format(double value);

}
