#pragma once
#include <QString>
#include <QtGlobal>

// Numbers proposed for new records. Both let a database error (DbError) go to the caller.

// The largest household serial plus 1; 1 for an empty register (HouseholdStore::nextSerial).
qint64 NextHouseholdSerial();

// Read through the shared statement cx: "SD", today as yymmdd, the operator's three-character ID and a four-digit sequence that is one more
// than the largest number of that prefix: SD2403150010001, SD2403150010002, ...
// Throws AppError when the largest number of the prefix is not the prefix and four digits, or when
// the day's sequence is used up: a number made from it could repeat an existing bill, and saving
// under an existing number changes that bill.
QString NextBillNumber();
