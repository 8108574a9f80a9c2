/*
 * Reads the menu catalogue from fcd and scd and writes operators' grants in yhqxb, where a grant
 * row is keyed by operator code and item name. Each public write opens a Tdbhouse::Transaction and
 * runs the administrator check through requireMayChange before it writes; a grant also checks that
 * the operator exists. It commits only after its last statement. replaceGrant deletes before it
 * inserts and addMissingGrants keeps a set of held names, so neither leaves two rows for one item.
 * carryGrants opens no transaction of its own.
 */
#include "data/PermissionStore.h"

#include "common/AppError.h"
#include "data/OperatorStore.h"
#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

#include <QSet>

using StoreStatements::exec;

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
// revoke reads a grant's owner first so the administrator check can run before the row goes.
const QString kOwnerOf = QStringLiteral("select loginuser from yhqxb where rowid= :id ");
const QString kRevokeAll = QStringLiteral("delete from yhqxb where loginuser=:ssw2");
// grants under the new code that belong to nobody now (the code is unique among operators)
const QString kDropStale = QStringLiteral("delete from yhqxb where loginuser= :new and not (loginuser= :old) ");
const QString kCarry = QStringLiteral("update yhqxb set loginuser= :new where loginuser= :old ");

const QString kNoOperator = QStringLiteral("该用户已不存在，请重新选择！");
const QString kNotInCatalogue = QStringLiteral("权限目录中没有此功能：%1");
const QString kAdministratorOnly = QStringLiteral("超级用户不能修改!");

PermissionStore::TopItem readTopItem(const SqliteStatement& q)
{
    return {q.fieldText(QStringLiteral("ownerename")), q.fieldText(QStringLiteral("ownercname"))};
}

PermissionStore::SubItem readSubItem(const SqliteStatement& q)
{
    return {q.fieldText(QStringLiteral("ownerename")), q.fieldText(QStringLiteral("funcename")),
            q.fieldText(QStringLiteral("funccname"))};
}

QVector<PermissionStore::SubItem> allSubItems()
{
    return StoreStatements::rows(kAllSubItems, {}, readSubItem);
}

void requireMayChange(const QString& code)
{
    if (!PermissionStore::mayChangeGrantsOf(code))
        throw AppError(kAdministratorOnly);
}

// The administrator check comes first, so a refused code throws kAdministratorOnly even when no
// operator holds it.
void requireOperator(const QString& code)
{
    requireMayChange(code);
    if (!OperatorStore::exists(code))
        throw AppError(kNoOperator);
}

void insertGrant(const QString& code, const QString& funcename, const QString& funccname)
{
    exec(kInsertGrant,
         {{QStringLiteral("t0"), code}, {QStringLiteral("t1"), funcename}, {QStringLiteral("t2"), funccname}});
}

// Granting again leaves one row for the item.
void replaceGrant(const QString& code, const QString& funcename, const QString& funccname)
{
    // Deleting first means a second grant of the same item for the same code replaces the row
    // instead of adding one.
    exec(kRemoveGrant, {{QStringLiteral("fdde"), funcename}, {QStringLiteral("user"), code}});
    insertGrant(code, funcename, funccname);
}

QStringList grantedNames(const QString& code)
{
    QStringList names;
    for (const PermissionStore::Grant& g : PermissionStore::grants(code))
        names << g.funcename;
    return names;
}

}

bool PermissionStore::mayChangeGrantsOf(const QString& code)
{
    // Only this check trims the code; the grant statements use the code as given.
    return OperatorStore::mayChange(code.trimmed());
}

QVector<PermissionStore::TopItem> PermissionStore::topItems()
{
    return StoreStatements::rows(kTopItems, {}, readTopItem);
}

QVector<PermissionStore::SubItem> PermissionStore::subItems(const QString& ownerename)
{
    return StoreStatements::rows(kSubItems, {{QStringLiteral("owner"), ownerename}}, readSubItem);
}

QVector<PermissionStore::Grant> PermissionStore::grants(const QString& code)
{
    return StoreStatements::rows(kGrants, {{QStringLiteral("tj"), code}}, [](const SqliteStatement& q) {
        return Grant{q.fieldInt(QStringLiteral("id")), q.fieldText(QStringLiteral("loginuser")),
                     q.fieldText(QStringLiteral("funcename")), q.fieldText(QStringLiteral("funccname"))};
    });
}

// Resolves a top-level name through the catalogue and throws kNotInCatalogue with the name when no
// row matches; of several matches the first is used.
static PermissionStore::TopItem findTop(const QString& name)
{
    const QVector<PermissionStore::TopItem> top =
        StoreStatements::rows(kTopItem, {{QStringLiteral("name"), name}}, readTopItem);
    if (top.isEmpty())
        throw AppError(kNotInCatalogue.arg(name));
    return top.first();
}

void PermissionStore::grantTop(const QString& code, const QString& ownerename)
{
    Tdbhouse::Transaction transaction;
    requireOperator(code);
    const TopItem top = findTop(ownerename);
    // A top item with three commands so ends with four grant rows for the code, the item's own
    // first.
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
    const TopItem top = findTop(ownerename);
    // The command must sit under the named top item: a command name that exists only under another
    // item throws.
    const QVector<SubItem> sub = StoreStatements::rows(
        kSubItem, {{QStringLiteral("owner"), ownerename}, {QStringLiteral("name"), funcename}}, readSubItem);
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
    // Clearing the code's rows first lets plain inserts follow without doubling, and leaves no
    // grant the catalogue does not name.
    exec(kRevokeAll, {{QStringLiteral("ssw2"), code}});
    for (const TopItem& top : topItems())
        insertGrant(code, top.ownerename, top.ownercname);
    for (const SubItem& sub : allSubItems())
        insertGrant(code, sub.funcename, sub.funccname);
    transaction.commit();
}

bool PermissionStore::revoke(qint64 grantId)
{
    Tdbhouse::Transaction transaction;
    const QStringList owner = StoreStatements::column(kOwnerOf, QStringLiteral("loginuser"), {{QStringLiteral("id"), grantId}});
    // When the row is gone already, no owner is found, the check is skipped and the delete counts
    // zero rows, so false comes back.
    if (!owner.isEmpty())
        requireMayChange(owner.first());
    const bool removed = exec(kRevoke, {{QStringLiteral("id"), grantId}}) == 1;
    transaction.commit();
    return removed;
}

void PermissionStore::revokeAll(const QString& code)
{
    Tdbhouse::Transaction transaction;
    requireMayChange(code);
    exec(kRevokeAll, {{QStringLiteral("ssw2"), code}});
    transaction.commit();
}

int PermissionStore::addMissingGrants(const QString& code, const QStringList& items)
{
    Tdbhouse::Transaction transaction;
    const QStringList granted = grantedNames(code);
    // held grows with every insert, so a name found both among top items and among commands is
    // granted once.
    QSet<QString> held(granted.begin(), granted.end());
    const QVector<TopItem> tops = topItems();
    const QVector<SubItem> subs = allSubItems();
    int added = 0;
    // Example: items a, b, x with a held and a catalogue of a then b. b is inserted, x is passed
    // over as outside the catalogue, and 1 is returned.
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
    // The list is the whole catalogue, top items then commands, so addMissingGrants's own
    // catalogue order decides what is added; it reads the catalogue a second time inside its
    // transaction.
    QStringList all;
    for (const TopItem& top : topItems())
        all << top.ownerename;
    for (const SubItem& sub : allSubItems())
        all << sub.funcename;
    return addMissingGrants(code, all);
}

void PermissionStore::carryGrants(const QString& oldCode, const QString& newCode)
{
    // kDropStale must run before kCarry, or rows left under the new code would be kept beside the
    // moved ones; both statements take the same two bindings.
    for (const QString& statement : {kDropStale, kCarry})
        exec(statement, {{QStringLiteral("new"), newCode}, {QStringLiteral("old"), oldCode}});
}
