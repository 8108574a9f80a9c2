/*
 * Writes the company title and reads and edits the warehouse table through StoreStatements. Only
 * the title update opens its own transaction; adding and removing a warehouse are single
 * statements.
 */
#include "data/OfficeStore.h"

#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

namespace {

// There is no where clause, so every row of d_gsmcb gets the name.
const QString kSetCompanyName = QStringLiteral("update d_gsmcb set gsmc= :gsmc ");
const QString kWarehouses = QStringLiteral("select * from jf_ckb order by ckmc ");
const QString kAddWarehouse = QStringLiteral("insert into jf_ckb(ckmc) values(:ckmc )");
const QString kRemoveWarehouse = QStringLiteral("delete from jf_ckb where iid= :iid ");

}

void OfficeStore::setCompanyName(const QString& name)
{
    Tdbhouse::Transaction transaction;
    StoreStatements::exec(kSetCompanyName, {{QStringLiteral("gsmc"), name}});
    transaction.commit();
}

QVector<OfficeStore::Warehouse> OfficeStore::warehouses()
{
    // Each row becomes a Warehouse from iid and ckmc, in the name order the query sets.
    return StoreStatements::rows(kWarehouses, {}, [](const SqliteStatement& q) {
        return Warehouse{q.fieldInt(QStringLiteral("iid")), q.fieldText(QStringLiteral("ckmc"))};
    });
}

void OfficeStore::addWarehouse(const QString& name)
{
    StoreStatements::exec(kAddWarehouse, {{QStringLiteral("ckmc"), name}});
}

void OfficeStore::removeWarehouse(qint64 iid)
{
    StoreStatements::exec(kRemoveWarehouse, {{QStringLiteral("iid"), iid}});
}
