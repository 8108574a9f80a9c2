#pragma once
#include "common/AppError.h"

#include <QString>
#include <QtGlobal>

// Numbers proposed for new records. Both let a database error (DbError) go to the caller.

// The largest household serial plus 1; 1 for an empty register (HouseholdStore::nextSerial).
qint64 NextHouseholdSerial();

// Read through the shared statement cx: "SD", today as yymmdd, the operator's three-character ID and a four-digit sequence that is one more
// than the largest number of that prefix: SD2403150010001, SD2403150010002, ...
// Only numbers of that form count: a number typed otherwise (SD2403150010002X) is passed over.
// Throws BillNumbersUsedUp when the day's sequence is used up (9999): saving under an existing
// number changes that bill.
QString NextBillNumber();
// The same for any prefix: what a new bill takes when the number proposed to it was taken meanwhile.
QString NextBillNumber(const QString& prefix);

// The day's sequence of a prefix is used up: no new bill can be numbered under it today.
class BillNumbersUsedUp : public AppError {
public:
    explicit BillNumbersUsedUp(const QString& last);
    const QString& last() const { return m_last; } // the largest number, ...9999
private:
    QString m_last;
};
