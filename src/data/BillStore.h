#pragma once
#include <QString>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

// The bills `d_djb` with their fee lines `d_mxb`, and the print buffers filled from them. All SQL on
// these tables lives here; windows build values and call in. Work that must not be half done opens its
// transaction inside the store.
class BillStore {
public:
    // ---- previous readings (charge entry) ----

    // The bill of the household entered last (highest iid) among its bills of the year or earlier,
    // whatever their month and charge type; none when it has no such bill. Runs through qsq.
    static std::optional<QSqlRecord> lastBillUpTo(const QString& hh, qint64 year);

    // ---- save of a bill with its fee lines; receipt buffers ----

    // ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----
};
