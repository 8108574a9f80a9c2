#include "data/PermissionStore.h"

#include "common/AppError.h"
#include "data/OperatorStore.h"
#include "data/Tdbhouse.h"

#include <QSet>

namespace {

// ---- the catalogue ----
const QString kTopItems = QStringLiteral("select * from fcd order by rowid ");
const QString kSubItems = QStringLiteral("select * from scd where ownerename= :owner order by rowid ");
const QString kAllSubItems = QStringLiteral("select * from scd order by rowid ");
const QString kTopItem = QStringLiteral("select * from fcd where ownerename= :name ");
const QString kSubItem = QStringLiteral("select * from scd where ownerename= :owner and funcename= :name ");

// ---- grants ----
const QString kGrants = QStringLiteral("select rowid as id,* from yhqxb where loginuser= :tj order by rowid ");
const QString kRemoveGrant = QStringLiteral("delete from yhqxb where funcename=:fdde and loginuser= :user");
const QString kInsertGrant = QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values(:t0,:t1,:t2)");
const QString kRevoke = QStringLiteral("delete from yhqxb where rowid= :id ");
const QString kRevokeAll = QStringLiteral("delete from yhqxb where loginuser=:ssw2");
// grants under the new code that belong to nobody now (the code is unique among operators)
const QString kDropStale = QStringLiteral("delete from yhqxb where loginuser= :new and not (loginuser= :old) ");
const QString kCarry = QStringLiteral("update yhqxb set loginuser= :new where loginuser= :old ");

const QString kNoOperator = QStringLiteral("该用户已不存在，请重新选择！");
const QString kNotInCatalogue = QStringLiteral("权限目录中没有此功能：%1");

}

PermissionStore::PermissionStore()
    : m_read(QStringLiteral("permissions.read"), Tdbhouse::connectionName())
    , m_write(QStringLiteral("permissions.write"), Tdbhouse::connectionName())
{
}

QVector<PermissionStore::TopItem> PermissionStore::topItems()
{
    m_read.close();
    m_read.setSql(kTopItems);
    m_read.open();
    QVector<TopItem> items;
    for (m_read.first(); !m_read.eof(); m_read.next())
        items.append({m_read.fieldText(QStringLiteral("ownerename")), m_read.fieldText(QStringLiteral("ownercname"))});
    m_read.close();
    return items;
}

static QVector<PermissionStore::SubItem> readSubItems(TQuery& q)
{
    q.open();
    QVector<PermissionStore::SubItem> items;
    for (q.first(); !q.eof(); q.next())
        items.append({q.fieldText(QStringLiteral("ownerename")), q.fieldText(QStringLiteral("funcename")),
                      q.fieldText(QStringLiteral("funccname"))});
    q.close();
    return items;
}

QVector<PermissionStore::SubItem> PermissionStore::subItems(const QString& ownerename)
{
    m_read.close();
    m_read.setSql(kSubItems);
    m_read.setParam(QStringLiteral("owner"), ownerename);
    return readSubItems(m_read);
}

QVector<PermissionStore::Grant> PermissionStore::grants(const QString& code)
{
    m_read.close();
    m_read.setSql(kGrants);
    m_read.setParam(QStringLiteral("tj"), code);
    m_read.open();
    QVector<Grant> out;
    for (m_read.first(); !m_read.eof(); m_read.next())
        out.append({m_read.fieldInt(QStringLiteral("id")), m_read.fieldText(QStringLiteral("loginuser")),
                    m_read.fieldText(QStringLiteral("funcename")), m_read.fieldText(QStringLiteral("funccname"))});
    m_read.close();
    return out;
}

void PermissionStore::requireOperator(const QString& code)
{
    if (!OperatorStore().exists(code))
        throw AppError(kNoOperator);
}

void PermissionStore::insertGrant(const QString& code, const QString& funcename, const QString& funccname)
{
    m_write.close();
    m_write.setSql(kInsertGrant);
    m_write.setParam(QStringLiteral("t0"), code);
    m_write.setParam(QStringLiteral("t1"), funcename);
    m_write.setParam(QStringLiteral("t2"), funccname);
    m_write.execSql();
}

// Granting again leaves one row for the item.
void PermissionStore::replaceGrant(const QString& code, const QString& funcename, const QString& funccname)
{
    m_write.close();
    m_write.setSql(kRemoveGrant);
    m_write.setParam(QStringLiteral("fdde"), funcename);
    m_write.setParam(QStringLiteral("user"), code);
    m_write.execSql();
    insertGrant(code, funcename, funccname);
}

static PermissionStore::TopItem findTop(TQuery& q, const QString& name)
{
    q.close();
    q.setSql(kTopItem);
    q.setParam(QStringLiteral("name"), name);
    q.open();
    if (q.eof())
        throw AppError(kNotInCatalogue.arg(name));
    PermissionStore::TopItem top{q.fieldText(QStringLiteral("ownerename")), q.fieldText(QStringLiteral("ownercname"))};
    q.close();
    return top;
}

void PermissionStore::grantTop(const QString& code, const QString& ownerename)
{
    Tdbhouse::Transaction transaction;
    requireOperator(code);
    const TopItem top = findTop(m_read, ownerename);
    const QVector<SubItem> subs = subItems(top.ownerename);
    replaceGrant(code, top.ownerename, top.ownercname);
    for (const SubItem& sub : subs)
        replaceGrant(code, sub.funcename, sub.funccname);
    transaction.commit();
}

void PermissionStore::grantSub(const QString& code, const QString& ownerename, const QString& funcename)
{
    Tdbhouse::Transaction transaction;
    requireOperator(code);
    const TopItem top = findTop(m_read, ownerename);
    m_read.close();
    m_read.setSql(kSubItem);
    m_read.setParam(QStringLiteral("owner"), ownerename);
    m_read.setParam(QStringLiteral("name"), funcename);
    const QVector<SubItem> sub = readSubItems(m_read);
    if (sub.isEmpty())
        throw AppError(kNotInCatalogue.arg(funcename));
    replaceGrant(code, top.ownerename, top.ownercname);
    replaceGrant(code, sub[0].funcename, sub[0].funccname);
    transaction.commit();
}

void PermissionStore::grantAll(const QString& code)
{
    Tdbhouse::Transaction transaction;
    requireOperator(code);
    m_write.close();
    m_write.setSql(kRevokeAll);
    m_write.setParam(QStringLiteral("ssw2"), code);
    m_write.execSql();
    for (const TopItem& top : topItems())
        insertGrant(code, top.ownerename, top.ownercname);
    m_read.close();
    m_read.setSql(kAllSubItems);
    for (const SubItem& sub : readSubItems(m_read))
        insertGrant(code, sub.funcename, sub.funccname);
    transaction.commit();
}

bool PermissionStore::revoke(qint64 grantId)
{
    Tdbhouse::Transaction transaction;
    m_write.close();
    m_write.setSql(kRevoke);
    m_write.setParam(QStringLiteral("id"), grantId);
    const bool removed = m_write.execSql() == 1;
    transaction.commit();
    return removed;
}

void PermissionStore::revokeAll(const QString& code)
{
    Tdbhouse::Transaction transaction;
    m_write.close();
    m_write.setSql(kRevokeAll);
    m_write.setParam(QStringLiteral("ssw2"), code);
    m_write.execSql();
    transaction.commit();
}

QStringList PermissionStore::grantedNames(const QString& code)
{
    QStringList names;
    for (const Grant& g : grants(code))
        names << g.funcename;
    return names;
}

int PermissionStore::addMissingGrants(const QString& code, const QStringList& items)
{
    Tdbhouse::Transaction transaction;
    const QStringList granted = grantedNames(code);
    QSet<QString> held(granted.begin(), granted.end());
    const QVector<TopItem> tops = topItems();
    m_read.close();
    m_read.setSql(kAllSubItems);
    const QVector<SubItem> subs = readSubItems(m_read);
    int added = 0;
    auto add = [&](const QString& name, const QString& caption) {
        if (!items.contains(name) || held.contains(name))
            return;
        insertGrant(code, name, caption);
        held.insert(name);
        ++added;
    };
    for (const TopItem& top : tops)
        add(top.ownerename, top.ownercname);
    for (const SubItem& sub : subs)
        add(sub.funcename, sub.funccname);
    transaction.commit();
    return added;
}

int PermissionStore::addAllMissingGrants(const QString& code)
{
    QStringList all;
    for (const TopItem& top : topItems())
        all << top.ownerename;
    m_read.close();
    m_read.setSql(kAllSubItems);
    for (const SubItem& sub : readSubItems(m_read))
        all << sub.funcename;
    return addMissingGrants(code, all);
}

void PermissionStore::carryGrants(const QString& oldCode, const QString& newCode)
{
    m_write.close();
    m_write.setSql(kDropStale);
    m_write.setParam(QStringLiteral("new"), newCode);
    m_write.setParam(QStringLiteral("old"), oldCode);
    m_write.execSql();
    m_write.close();
    m_write.setSql(kCarry);
    m_write.setParam(QStringLiteral("new"), newCode);
    m_write.setParam(QStringLiteral("old"), oldCode);
    m_write.execSql();
}
