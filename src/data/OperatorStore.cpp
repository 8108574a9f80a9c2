/*
 * Manages the operator table userk: it reads names, codes and login details, and it saves,
 * removes, renames and re-passwords operators. Each write runs inside its own Tdbhouse
 * transaction, and commit is reached only when every check passes. Rows are addressed by rowid,
 * read as id. Passwords are stored as PasswordHash values. A code change carries the operator's
 * grants through PermissionStore. isAdministrator and mayChange guard the administrator's row.
 */
#include "data/OperatorStore.h"

#include "common/AppError.h"
#include "data/OfficeStore.h"
#include "data/PasswordHash.h"
#include "data/PermissionStore.h"
#include "data/Session.h"
#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

using StoreStatements::column;
using StoreStatements::exec;

namespace {

// Distinct names show each name once; nameOfEach keeps one entry per row, duplicates included.
const QString kNames = QStringLiteral("select distinct loginuser from userk order by loginuser ");
const QString kNameOfEach = QStringLiteral("select * from userk order by loginuser ");
const QString kCodes = QStringLiteral("select dm from userk order by rowid ");
// rowid is aliased as id, and every later lookup or write by row binds that id.
const QString kList = QStringLiteral("select rowid as id,dm,loginuser,userid,yfjejx,ckmc from userk order by rowid ");
const QString kCount = QStringLiteral("select count(*) as n from userk ");
const QString kCodeCount = QStringLiteral("select count(*) as n from userk where dm= :dm ");
const QString kNameOf = QStringLiteral("select loginuser from userk where dm= :dm order by rowid ");
const QString kLogin = QStringLiteral("select dm,loginuser,userid,pd from userk where dm= :dm order by rowid ");
const QString kCodeOf = QStringLiteral("select dm from userk where rowid= :id ");
// Both exclusion queries skip the row being edited; a new row passes id 0.
const QString kCodeTaken = QStringLiteral("select count(*) as n from userk where dm= :dm and rowid<> :id ");
const QString kUserIdTaken = QStringLiteral("select count(*) as n from userk where userid= :userid and rowid<> :id ");
const QString kInsert = QStringLiteral("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx,ckmc) "
                                       "values(:dm,:loginuser,:pd,'',:userid,:yfjejx,:ckmc)");
const QString kUpdate = QStringLiteral("update userk set dm= :dm,loginuser= :loginuser,pd= :pd,userid= :userid,"
                                       "yfjejx= :yfjejx,ckmc= :ckmc where rowid= :id ");
const QString kDelete = QStringLiteral("delete from userk where rowid= :id ");
const QString kPasswordOf = QStringLiteral("select pd from userk where rowid= :id ");
const QString kPasswordOfCode = QStringLiteral("select pd from userk where dm= :dm order by rowid ");
// The old hash is part of the where clause, so the update writes only if the stored password is
// still the one just verified.
const QString kSetPassword = QStringLiteral("update userk set pd= :pd where rowid= :id and pd= :old ");
const QString kRename = QStringLiteral("update userk set loginuser= :t0 where rowid= :id ");
const QString kFirst = QStringLiteral("select rowid as id,dm from userk order by rowid limit 1 ");
const QString kSetCode = QStringLiteral("update userk set dm= :dm where rowid= :id ");
// Read right after the insert on the same connection, inside the same transaction, to give the new
// row its id.
const QString kLastId = QStringLiteral("select last_insert_rowid() as n ");

const QString kLastOperator = QStringLiteral("系统至少要有一条用户登录记录!");
const QString kGone = QStringLiteral("该用户已不存在，请重新选择！");
const QString kAdministratorOnly = QStringLiteral("超级用户不能修改！");
const QString kAdministratorKept = QStringLiteral("超级用户，不能删除!");

// The count (or id) a statement returns as `n`.
qint64 number(const QString& sql, StoreStatements::Params params = {})
{
    return StoreStatements::number(sql, QStringLiteral("n"), params);
}

// A code counts as taken only when another row holds exactly that dm.
bool codeTaken(const QString& code, qint64 exceptId)
{
    return number(kCodeTaken, {{QStringLiteral("dm"), code}, {QStringLiteral("id"), exceptId}}) > 0;
}

QString codeOf(qint64 id)
{
    // An id with no row throws kGone, so callers stop before writing for a deleted operator.
    const QStringList code = column(kCodeOf, QStringLiteral("dm"), {{QStringLiteral("id"), id}});
    if (code.isEmpty())
        throw AppError(kGone);
    return code.first();
}

void changeCode(qint64 id, const QString& oldCode, const QString& newCode)
{
    exec(kSetCode, {{QStringLiteral("dm"), newCode}, {QStringLiteral("id"), id}});
    PermissionStore::carryGrants(oldCode, newCode);
}

}

const QString& OperatorStore::administratorCode()
{
    static const QString code = QStringLiteral("admin");
    return code;
}

QString OperatorStore::codeKey(const QString& code)
{
    // Only ASCII a to z are raised: "Admin" becomes "ADMIN", and every other character stays as it
    // is.
    QString key = code;
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return key;
}

bool OperatorStore::sameCode(const QString& a, const QString& b) { return codeKey(a) == codeKey(b); }

bool OperatorStore::isAdministrator(const QString& code) { return sameCode(code, administratorCode()); }

bool OperatorStore::mayChange(const QString& storedCode)
{
    // Anyone may change a non-administrator row; the administrator's row may be changed only when
    // the session's operator is the administrator.
    return !isAdministrator(storedCode) || session().CurrentOperatorIsAdmin;
}

QStringList OperatorStore::names() { return column(kNames, QStringLiteral("loginuser")); }

QStringList OperatorStore::nameOfEach() { return column(kNameOfEach, QStringLiteral("loginuser")); }

QStringList OperatorStore::codes() { return column(kCodes, QStringLiteral("dm")); }

QVector<OperatorRow> OperatorStore::list()
{
    return StoreStatements::rows(kList, {}, [](const SqliteStatement& q) {
        OperatorRow r;
        r.id = q.fieldInt(QStringLiteral("id"));
        r.code = q.fieldText(QStringLiteral("dm"));
        r.name = q.fieldText(QStringLiteral("loginuser"));
        r.userId = q.fieldText(QStringLiteral("userid"));
        r.scope = q.fieldDouble(QStringLiteral("yfjejx"));
        r.warehouse = q.fieldText(QStringLiteral("ckmc"));
        return r;
    });
}

int OperatorStore::count() { return int(number(kCount)); }

bool OperatorStore::exists(const QString& code)
{
    return number(kCodeCount, {{QStringLiteral("dm"), code}}) > 0;
}

// The first operator's name with the code; empty for none.
QString OperatorStore::nameOf(const QString& code)
{
    return column(kNameOf, QStringLiteral("loginuser"), {{QStringLiteral("dm"), code}}).value(0);
}

std::optional<OperatorLogin> OperatorStore::login(const QString& code)
{
    const QVector<OperatorLogin> found =
        StoreStatements::rows(kLogin, {{QStringLiteral("dm"), code}}, [](const SqliteStatement& q) {
            return OperatorLogin{q.fieldText(QStringLiteral("dm")), q.fieldText(QStringLiteral("loginuser")),
                                 q.fieldText(QStringLiteral("userid")), q.fieldText(QStringLiteral("pd"))};
        });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool OperatorStore::userIdTaken(const QString& userId, qint64 exceptId)
{
    return number(kUserIdTaken, {{QStringLiteral("userid"), userId}, {QStringLiteral("id"), exceptId}}) > 0;
}

OperatorStore::SaveResult OperatorStore::save(OperatorRow& row, const QString& password)
{
    const QString hash = PasswordHash::make(password);
    Tdbhouse::Transaction transaction;
    // A new row (id 0) has no stored code; an edited row reads its code inside the transaction,
    // and a deleted row throws kGone here.
    const QString oldCode = row.id != 0 ? codeOf(row.id) : QString();
    // the administrator's code is what makes him the administrator: it never changes
    if (row.id != 0 && isAdministrator(oldCode) && (!mayChange(oldCode) || row.code != oldCode))
        return SaveResult::AdministratorOnly;
    // the unique indexes refuse these too; asking first tells which one
    if (codeTaken(row.code, row.id))
        return SaveResult::DuplicateCode;
    if (userIdTaken(row.userId, row.id))
        return SaveResult::DuplicateId;

    // id 0 chooses the insert and any other id the update; both bind the same six values, and only
    // the update also binds id.
    SqliteStatement write(row.id == 0 ? kInsert : kUpdate);
    StoreStatements::bind(write, {{QStringLiteral("dm"), row.code},
                                  {QStringLiteral("loginuser"), row.name},
                                  {QStringLiteral("pd"), hash},
                                  {QStringLiteral("userid"), row.userId},
                                  {QStringLiteral("yfjejx"), row.scope},
                                  {QStringLiteral("ckmc"), row.warehouse}});
    if (row.id != 0)
        write.bind(QStringLiteral("id"), row.id);
    try {
        write.exec();
    } catch (const DbError& e) {
        // The constraint message names the column, which tells a duplicate code from a duplicate
        // user ID when the earlier checks passed but the write still failed.
        if (e.text().contains(QStringLiteral("userk.dm")))
            return SaveResult::DuplicateCode;
        if (e.text().contains(QStringLiteral("userk.userid")))
            return SaveResult::DuplicateId;
        throw;
    }
    // A new row's id is written back into the caller's row; an edited row whose code changed
    // carries its grants to the new code.
    if (row.id == 0) {
        row.id = number(kLastId);
    } else if (oldCode != row.code) {
        PermissionStore::carryGrants(oldCode, row.code);
    }
    transaction.commit();
    return SaveResult::Saved;
}

void OperatorStore::remove(qint64 id)
{
    Tdbhouse::Transaction transaction;
    // At least one operator must remain: with one row left, the call throws before anything is
    // deleted.
    if (count() <= 1)
        throw AppError(kLastOperator);
    if (isAdministrator(codeOf(id)))
        throw AppError(kAdministratorKept);
    // Exactly one row must be deleted; 0 means the row vanished after the checks.
    if (exec(kDelete, {{QStringLiteral("id"), id}}) != 1)
        throw AppError(kGone);
    transaction.commit();
}

OperatorStore::PasswordChange OperatorStore::changePassword(qint64 id, const QString& oldPassword,
                                                            const QString& newPassword)
{
    const QString newHash = PasswordHash::make(newPassword);
    Tdbhouse::Transaction transaction;
    const QStringList found = column(kPasswordOf, QStringLiteral("pd"), {{QStringLiteral("id"), id}});
    if (found.isEmpty())
        throw AppError(kGone);
    const QString stored = found.first();
    // The order is: the row must exist, the caller must be allowed, then the old password must
    // verify.
    if (!mayChange(codeOf(id)))
        return PasswordChange::AdministratorOnly;
    if (!PasswordHash::verify(oldPassword, stored))
        return PasswordChange::WrongOldPassword;
    // A count other than 1 means the row is gone or its password changed since it was read.
    if (exec(kSetPassword,
             {{QStringLiteral("pd"), newHash}, {QStringLiteral("id"), id}, {QStringLiteral("old"), stored}})
        != 1)
        throw AppError(kGone);
    transaction.commit();
    return PasswordChange::Changed;
}

bool OperatorStore::passwordMatches(const QString& code, const QString& password)
{
    // The first row by rowid with that code is checked; an unknown code passes an empty stored
    // value to verify.
    const QString stored = column(kPasswordOfCode, QStringLiteral("pd"), {{QStringLiteral("dm"), code}}).value(0);
    return PasswordHash::verify(password, stored);
}

void OperatorStore::rename(qint64 id, const QString& name)
{
    Tdbhouse::Transaction transaction;
    // Only the administrator may rename the administrator's row; a missing id throws kGone from
    // codeOf first.
    if (!mayChange(codeOf(id)))
        throw AppError(kAdministratorOnly);
    if (exec(kRename, {{QStringLiteral("t0"), name}, {QStringLiteral("id"), id}}) != 1)
        throw AppError(kGone);
    transaction.commit();
}

void OperatorStore::trimFirstCode()
{
    Tdbhouse::Transaction transaction;
    // Only the first operator by rowid is looked at; an empty table returns without a change.
    const auto first = StoreStatements::rows(kFirst, {}, [](const SqliteStatement& q) {
        return std::pair(q.fieldInt(QStringLiteral("id")), q.fieldText(QStringLiteral("dm")));
    });
    if (first.isEmpty())
        return;
    const auto [id, code] = first.first();
    const QString trimmed = code.trimmed();
    // Nothing is written when trimming changes nothing or another row holds the trimmed code: "
    // admin " becomes "admin" only if no other row has "admin".
    if (trimmed == code || codeTaken(trimmed, id))
        return;
    changeCode(id, code, trimmed);
    transaction.commit();
}

// The warehouses are the office's table: read through its store.
QStringList OperatorStore::warehouseNames()
{
    QStringList names;
    // Names come in ckmc order, the order OfficeStore::warehouses reads them in.
    for (const OfficeStore::Warehouse& w : OfficeStore::warehouses())
        names << w.name;
    return names;
}
