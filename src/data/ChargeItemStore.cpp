/*
 * Keeps the SQL for the charge item table as constants and runs each one with the caller's values
 * bound by name. The list's statement goes into the list's own TQuery and is left unrun. Every
 * other query or change goes through a StoreStatements helper, which is given the statement, the
 * parameters and, for a read, the column to take.
 */
#include "data/ChargeItemStore.h"

#include "data/StoreStatements.h"
#include "data/TQuery.h"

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

// ---- the items' list ----

void ChargeItemStore::prepareList(TQuery& list, const QString& nameText)
{
    list.prepare(kList);
    // The text is wrapped in % on both sides, so it matches anywhere in xmlb. An empty text binds
    // "%%", which matches every non-NULL name.
    list.setParam(QStringLiteral("xmlb"), QStringLiteral("%") + nameText + QStringLiteral("%"));
    // The order clause is appended only after the parameter is set. The trailing space of kList
    // keeps the two clauses apart.
    list.addSql(kListOrder);
}

QStringList ChargeItemStore::names() { return StoreStatements::column(kNames, QStringLiteral("xmlb")); }

QStringList ChargeItemStore::internalNames()
{
    return StoreStatements::column(kInternalNames, QStringLiteral("xmmc"));
}

// ---- add, rename, delete ----

bool ChargeItemStore::nameExists(const QString& name)
{
    // The count is read by its alias expr1001. Any count above zero, not just one, means the name
    // is taken.
    return StoreStatements::number(kNameExists, QStringLiteral("expr1001"), {{QStringLiteral("xmlb"), name}})
           != 0;
}

void ChargeItemStore::insert(const QString& name, double price)
{
    StoreStatements::exec(kInsert,
                          {{QStringLiteral("xmmc"), name}, {QStringLiteral("xmlb"), name}, {QStringLiteral("dj"), price}});
}

int ChargeItemStore::rename(qint64 iid, const QString& internalName)
{
    return StoreStatements::exec(kRename, {{QStringLiteral("xmmc"), internalName}, {QStringLiteral("iid"), iid}});
}

void ChargeItemStore::remove(qint64 iid)
{
    StoreStatements::exec(kDelete, {{QStringLiteral("iid"), iid}});
}
