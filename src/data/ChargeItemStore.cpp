#include "data/ChargeItemStore.h"

#include "data/Tdbhouse.h"

namespace {

// ---- the items' list ----
const QString kList = QStringLiteral("select * from d_sfxmb where xmlb like :xmlb ");
const QString kListOrder = QStringLiteral(" order by xmlb ");
const QString kNames = QStringLiteral("select distinct xmlb from d_sfxmb order by xmlb ");
const QString kInternalNames = QStringLiteral("select distinct xmmc from d_sfxmb order by xmmc ");

// ---- add, rename, delete ----
const QString kNameExists = QStringLiteral("select count(*) as expr1001 from d_sfxmb where xmlb= :xmlb ");
const QString kInsert = QStringLiteral("insert into d_sfxmb(xmmc,xmlb,dj) values(:xmmc,:xmlb,:dj)");
const QString kRename = QStringLiteral("update d_sfxmb set xmmc= :xmmc where iid= :iid ");
const QString kDelete = QStringLiteral("delete from d_sfxmb where iid= :iid ");

}

ChargeItemStore::ChargeItemStore()
    : m_read(QStringLiteral("chargeitems.read"), Tdbhouse::connectionName())
    , m_write(QStringLiteral("chargeitems.write"), Tdbhouse::connectionName())
{
}

// ---- the items' list ----

void ChargeItemStore::prepareList(TQuery& list, const QString& nameText)
{
    list.prepare(kList);
    list.setParam(QStringLiteral("xmlb"), QStringLiteral("%") + nameText + QStringLiteral("%"));
    list.addSql(kListOrder);
}

QStringList ChargeItemStore::names() { return column(kNames, QStringLiteral("xmlb")); }

QStringList ChargeItemStore::internalNames() { return column(kInternalNames, QStringLiteral("xmmc")); }

QStringList ChargeItemStore::column(const QString& sql, const QString& field)
{
    m_read.prepare(sql);
    m_read.open();
    QStringList values;
    for (m_read.first(); !m_read.eof(); m_read.next())
        values << m_read.fieldText(field);
    m_read.close();
    return values;
}

// ---- add, rename, delete ----

bool ChargeItemStore::nameExists(const QString& name)
{
    m_read.prepare(kNameExists).setParam(QStringLiteral("xmlb"), name);
    m_read.open();
    const bool found = m_read.fieldInt(QStringLiteral("expr1001")) != 0;
    m_read.close();
    return found;
}

void ChargeItemStore::insert(const QString& name, double price)
{
    m_write.prepare(kInsert);
    m_write.setParam(QStringLiteral("xmmc"), name);
    m_write.setParam(QStringLiteral("xmlb"), name);
    m_write.setParam(QStringLiteral("dj"), price);
    m_write.execSql();
}

int ChargeItemStore::rename(qint64 iid, const QString& internalName)
{
    m_write.prepare(kRename);
    m_write.setParam(QStringLiteral("xmmc"), internalName);
    m_write.setParam(QStringLiteral("iid"), iid);
    return m_write.execSql();
}

void ChargeItemStore::remove(qint64 iid)
{
    m_write.prepare(kDelete).setParam(QStringLiteral("iid"), iid);
    m_write.execSql();
}
