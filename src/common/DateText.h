#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates are stored and bound as text "yyyy-MM-dd", with " HH:mm:ss" only when a time part exists,
// so that comparisons and groupings in SQL see one form.
namespace DateText {

QString fromDate(const QDate& date);
QString fromDateTime(const QDateTime& dateTime); // drops a midnight time part
QVariant toDb(const QDate& date);                // NULL for an invalid date
QVariant toDb(const QDateTime& dateTime);

// Reads a stored or typed date ("yyyy-MM-dd", optionally with a time part); invalid when it is neither.
QDate toDate(const QVariant& value);
QDateTime toDateTime(const QVariant& value);

// The program's display format of dates, "yyyy-mm-dd" in the office's terms; set at start.
QString displayFormat();
void setDisplayFormat(const QString& format);
// Today as the program shows it.
QString today();

}
