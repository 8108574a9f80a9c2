#include "data/OfficeStore.h"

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
    m_write.prepare(kSetCompanyName).setParam(QStringLiteral("gsmc"), name);
    m_write.execSql();
}

QVector<OfficeStore::Warehouse> OfficeStore::warehouses()
{
    m_read.prepare(kWarehouses);
    m_read.open();
    QVector<Warehouse> out;
    for (m_read.first(); !m_read.eof(); m_read.next())
        out.append({m_read.fieldInt(QStringLiteral("iid")), m_read.fieldText(QStringLiteral("ckmc"))});
    m_read.close();
    return out;
}

void OfficeStore::addWarehouse(const QString& name)
{
    m_write.prepare(kAddWarehouse).setParam(QStringLiteral("ckmc"), name);
    m_write.execSql();
}

void OfficeStore::removeWarehouse(qint64 iid)
{
    m_write.prepare(kRemoveWarehouse).setParam(QStringLiteral("iid"), iid);
    m_write.execSql();
}
