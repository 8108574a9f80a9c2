#include "data/BillStore.h"

#include "data/Tdbhouse.h"

namespace {

// ---- previous readings (charge entry) ----

// The last row of "where hh= :hh and nf<= :nf order by iid", read straight from the index on
// (hh, nf, iid) instead of fetching every earlier bill.
const QString SelectLastBillUpTo =
    QStringLiteral("select * from d_djb where  hh= :hh and nf<= :nf  order by iid desc limit 1 ");

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

}

// ---- previous readings (charge entry) ----

std::optional<QSqlRecord> BillStore::lastBillUpTo(const QString& hh, qint64 year)
{
    TQuery& q = dbhouse->qsq;
    q.close();
    q.setSql(SelectLastBillUpTo);
    q.setParam(QStringLiteral("hh"), hh);
    q.setParam(QStringLiteral("nf"), year);
    q.open();
    std::optional<QSqlRecord> last;
    if (!q.isEmpty())
        last = q.rows().first();
    q.close();
    return last;
}

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----
