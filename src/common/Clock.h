#pragma once
#include <QDate>
#include <QDateTime>

// The program's "today" and "now". Every window, numbering and print takes the date from here, so
// that a test can run a whole day of bills on a date of its choosing.
namespace Clock {

QDateTime now();
QDate today();

// Fixes the clock at `moment` (tests); an invalid moment lets it follow the system clock again.
void setNow(const QDateTime& moment);

}
