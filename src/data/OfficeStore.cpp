#include "data/OfficeStore.h"

#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

namespace {

const QString kSetCompanyName = QStringLiteral("update d_gsmcb set gsmc= :gsmc ");
const QString kWarehouses = QStringLiteral("select * from jf_ckb order by ckmc ");
const QString kAddWarehouse = QStringLiteral("insert into jf_ckb(ckmc) values(:ckmc )");
const QString kRemoveWarehouse = QStringLiteral("delete from jf_ckb where iid= :iid ");

}

OfficeStore::OfficeStore()
    : m_read(QStringLiteral("office.read"), Tdbhouse::connectionName())
    , m_write(QStringLiteral("office.write"), Tdbhouse::connectionName())
{
}

void OfficeStore::setCompanyName(const QString& name)
{
    StoreStatements::exec(m_write, kSetCompanyName, {{QStringLiteral("gsmc"), name}});
}

QVector<OfficeStore::Warehouse> OfficeStore::warehouses()
{
    return StoreStatements::rows(m_read, kWarehouses, {}, [](const TQuery& q) {
        return Warehouse{q.fieldInt(QStringLiteral("iid")), q.fieldText(QStringLiteral("ckmc"))};
    });
}

void OfficeStore::addWarehouse(const QString& name)
{
    StoreStatements::exec(m_write, kAddWarehouse, {{QStringLiteral("ckmc"), name}});
}

void OfficeStore::removeWarehouse(qint64 iid)
{
    StoreStatements::exec(m_write, kRemoveWarehouse, {{QStringLiteral("iid"), iid}});
}
