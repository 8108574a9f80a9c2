#include "data/OperatorStore.h"

#include "common/AppError.h"
#include "data/PasswordHash.h"
#include "data/PermissionStore.h"
#include "data/Tdbhouse.h"

namespace {

const QString kNames = QStringLiteral("select distinct loginuser from userk order by loginuser ");
const QString kCodes = QStringLiteral("select dm from userk order by rowid ");
const QString kList = QStringLiteral("select rowid as id,dm,loginuser,userid,yfjejx,ckmc from userk order by rowid ");
const QString kCount = QStringLiteral("select count(*) as n from userk ");
const QString kCodeCount = QStringLiteral("select count(*) as n from userk where dm= :dm ");
const QString kNameOf = QStringLiteral("select loginuser from userk where dm= :dm order by rowid ");
const QString kLogin = QStringLiteral("select dm,loginuser,userid,pd from userk where dm= :dm order by rowid ");
const QString kCodeOf = QStringLiteral("select dm from userk where rowid= :id ");
const QString kCodeTaken = QStringLiteral("select count(*) as n from userk where dm= :dm and rowid<> :id ");
const QString kUserIdTaken = QStringLiteral("select count(*) as n from userk where userid= :userid and rowid<> :id ");
const QString kInsert = QStringLiteral("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx,ckmc) "
                                       "values(:dm,:loginuser,:pd,'',:userid,:yfjejx,:ckmc)");
const QString kUpdate = QStringLiteral("update userk set dm= :dm,loginuser= :loginuser,pd= :pd,userid= :userid,"
                                       "yfjejx= :yfjejx,ckmc= :ckmc where rowid= :id ");
const QString kDelete = QStringLiteral("delete from userk where rowid= :id ");
const QString kPasswordOf = QStringLiteral("select pd from userk where rowid= :id ");
const QString kPasswordOfCode = QStringLiteral("select pd from userk where dm= :dm order by rowid ");
const QString kSetPassword = QStringLiteral("update userk set pd= :pd where rowid= :id and pd= :old ");
const QString kRename = QStringLiteral("update userk set loginuser= :t0 where rowid= :id ");
const QString kFirst = QStringLiteral("select rowid as id,dm from userk order by rowid limit 1 ");
const QString kSetCode = QStringLiteral("update userk set dm= :dm where rowid= :id ");
const QString kLastId = QStringLiteral("select last_insert_rowid() as n ");
const QString kWarehouses = QStringLiteral("select * from jf_ckb order by ckmc ");

const QString kLastOperator = QStringLiteral("系统至少要有一条用户登录记录!");
const QString kGone = QStringLiteral("该用户已不存在，请重新选择！");

}

OperatorStore::OperatorStore()
    : m_read(QStringLiteral("operators.read"), Tdbhouse::connectionName())
    , m_write(QStringLiteral("operators.write"), Tdbhouse::connectionName())
{
}

static QStringList column(TQuery& q, const QString& sql, const QString& field)
{
    q.close();
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldText(field);
    q.close();
    return out;
}

QStringList OperatorStore::names() { return column(m_read, kNames, QStringLiteral("loginuser")); }

QStringList OperatorStore::codes() { return column(m_read, kCodes, QStringLiteral("dm")); }

QVector<OperatorRow> OperatorStore::list()
{
    m_read.close();
    m_read.setSql(kList);
    m_read.open();
    QVector<OperatorRow> rows;
    for (m_read.first(); !m_read.eof(); m_read.next()) {
        OperatorRow r;
        r.id = m_read.fieldInt(QStringLiteral("id"));
        r.code = m_read.fieldText(QStringLiteral("dm"));
        r.name = m_read.fieldText(QStringLiteral("loginuser"));
        r.userId = m_read.fieldText(QStringLiteral("userid"));
        r.scope = m_read.fieldDouble(QStringLiteral("yfjejx"));
        r.warehouse = m_read.fieldText(QStringLiteral("ckmc"));
        rows << r;
    }
    m_read.close();
    return rows;
}

qint64 OperatorStore::number(const QString& sql, const QVector<std::pair<QString, QVariant>>& params)
{
    m_read.close();
    m_read.setSql(sql);
    for (const auto& [name, value] : params)
        m_read.setParam(name, value);
    m_read.open();
    const qint64 n = m_read.fieldInt(QStringLiteral("n"));
    m_read.close();
    return n;
}

int OperatorStore::count() { return int(number(kCount, {})); }

bool OperatorStore::exists(const QString& code) { return number(kCodeCount, {{QStringLiteral("dm"), code}}) > 0; }

QString OperatorStore::nameOf(const QString& code)
{
    m_read.close();
    m_read.setSql(kNameOf);
    m_read.setParam(QStringLiteral("dm"), code);
    m_read.open();
    const QString name = m_read.fieldText(QStringLiteral("loginuser"));
    m_read.close();
    return name;
}

std::optional<OperatorLogin> OperatorStore::login(const QString& code)
{
    m_read.close();
    m_read.setSql(kLogin);
    m_read.setParam(QStringLiteral("dm"), code);
    m_read.open();
    std::optional<OperatorLogin> found;
    if (!m_read.eof())
        found = OperatorLogin{m_read.fieldText(QStringLiteral("dm")), m_read.fieldText(QStringLiteral("loginuser")),
                              m_read.fieldText(QStringLiteral("userid")), m_read.fieldText(QStringLiteral("pd"))};
    m_read.close();
    return found;
}

bool OperatorStore::codeTaken(const QString& code, qint64 exceptId)
{
    return number(kCodeTaken, {{QStringLiteral("dm"), code}, {QStringLiteral("id"), exceptId}}) > 0;
}

bool OperatorStore::userIdTaken(const QString& userId, qint64 exceptId)
{
    return number(kUserIdTaken, {{QStringLiteral("userid"), userId}, {QStringLiteral("id"), exceptId}}) > 0;
}

QString OperatorStore::codeOf(qint64 id)
{
    m_read.close();
    m_read.setSql(kCodeOf);
    m_read.setParam(QStringLiteral("id"), id);
    m_read.open();
    if (m_read.eof())
        throw AppError(kGone);
    const QString code = m_read.fieldText(QStringLiteral("dm"));
    m_read.close();
    return code;
}

void OperatorStore::changeCode(qint64 id, const QString& oldCode, const QString& newCode)
{
    m_write.close();
    m_write.setSql(kSetCode);
    m_write.setParam(QStringLiteral("dm"), newCode);
    m_write.setParam(QStringLiteral("id"), id);
    m_write.execSql();
    PermissionStore().carryGrants(oldCode, newCode);
}

OperatorStore::SaveResult OperatorStore::save(OperatorRow& row, const QString& password)
{
    const QString hash = PasswordHash::make(password);
    Tdbhouse::Transaction transaction;
    const QString oldCode = row.id != 0 ? codeOf(row.id) : QString();
    // the unique indexes refuse these too; asking first tells which one
    if (codeTaken(row.code, row.id))
        return SaveResult::DuplicateCode;
    if (userIdTaken(row.userId, row.id))
        return SaveResult::DuplicateId;

    m_write.close();
    m_write.setSql(row.id == 0 ? kInsert : kUpdate);
    m_write.setParam(QStringLiteral("dm"), row.code);
    m_write.setParam(QStringLiteral("loginuser"), row.name);
    m_write.setParam(QStringLiteral("pd"), hash);
    m_write.setParam(QStringLiteral("userid"), row.userId);
    m_write.setParam(QStringLiteral("yfjejx"), row.scope);
    m_write.setParam(QStringLiteral("ckmc"), row.warehouse);
    if (row.id != 0)
        m_write.setParam(QStringLiteral("id"), row.id);
    try {
        m_write.execSql();
    } catch (const DbError& e) {
        if (e.text().contains(QStringLiteral("userk.dm")))
            return SaveResult::DuplicateCode;
        if (e.text().contains(QStringLiteral("userk.userid")))
            return SaveResult::DuplicateId;
        throw;
    }
    if (row.id == 0) {
        row.id = number(kLastId, {});
    } else if (oldCode != row.code) {
        PermissionStore().carryGrants(oldCode, row.code);
    }
    transaction.commit();
    return SaveResult::Saved;
}

void OperatorStore::remove(qint64 id)
{
    Tdbhouse::Transaction transaction;
    if (count() <= 1)
        throw AppError(kLastOperator);
    m_write.close();
    m_write.setSql(kDelete);
    m_write.setParam(QStringLiteral("id"), id);
    if (m_write.execSql() != 1)
        throw AppError(kGone);
    transaction.commit();
}

OperatorStore::PasswordChange OperatorStore::changePassword(qint64 id, const QString& oldPassword,
                                                            const QString& newPassword)
{
    const QString newHash = PasswordHash::make(newPassword);
    Tdbhouse::Transaction transaction;
    m_read.close();
    m_read.setSql(kPasswordOf);
    m_read.setParam(QStringLiteral("id"), id);
    m_read.open();
    if (m_read.eof())
        throw AppError(kGone);
    const QString stored = m_read.fieldText(QStringLiteral("pd"));
    m_read.close();
    if (!PasswordHash::verify(oldPassword, stored))
        return PasswordChange::WrongOldPassword;
    m_write.close();
    m_write.setSql(kSetPassword);
    m_write.setParam(QStringLiteral("pd"), newHash);
    m_write.setParam(QStringLiteral("id"), id);
    m_write.setParam(QStringLiteral("old"), stored);
    if (m_write.execSql() != 1)
        throw AppError(kGone);
    transaction.commit();
    return PasswordChange::Changed;
}

bool OperatorStore::passwordMatches(const QString& code, const QString& password)
{
    m_read.close();
    m_read.setSql(kPasswordOfCode);
    m_read.setParam(QStringLiteral("dm"), code);
    m_read.open();
    const QString stored = m_read.eof() ? QString() : m_read.fieldText(QStringLiteral("pd"));
    m_read.close();
    return PasswordHash::verify(password, stored);
}

void OperatorStore::rename(qint64 id, const QString& name)
{
    Tdbhouse::Transaction transaction;
    m_write.close();
    m_write.setSql(kRename);
    m_write.setParam(QStringLiteral("t0"), name);
    m_write.setParam(QStringLiteral("id"), id);
    if (m_write.execSql() != 1)
        throw AppError(kGone);
    transaction.commit();
}

void OperatorStore::trimFirstCode()
{
    Tdbhouse::Transaction transaction;
    m_read.close();
    m_read.setSql(kFirst);
    m_read.open();
    if (m_read.eof())
        return;
    const qint64 id = m_read.fieldInt(QStringLiteral("id"));
    const QString code = m_read.fieldText(QStringLiteral("dm"));
    m_read.close();
    const QString trimmed = code.trimmed();
    if (trimmed == code || codeTaken(trimmed, id))
        return;
    changeCode(id, code, trimmed);
    transaction.commit();
}

QStringList OperatorStore::warehouseNames() { return column(m_read, kWarehouses, QStringLiteral("ckmc")); }
