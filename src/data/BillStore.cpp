#include "data/BillStore.h"

#include "data/Tdbhouse.h"

#include "common/AppError.h"
#include "data/TQuery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// ---- previous readings (charge entry) ----

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

// The list shows these columns; the key iid identifies a row for the status change and the full read.
const QStringList kListFields = {
    QStringLiteral("sfxz"), QStringLiteral("shf"), QStringLiteral("dyf"), QStringLiteral("djh"),
    QStringLiteral("nf"), QStringLiteral("yf"), QStringLiteral("xqmc"), QStringLiteral("dmc"),
    QStringLiteral("dymc"), QStringLiteral("xh"), QStringLiteral("hh"), QStringLiteral("hm"),
    QStringLiteral("lxdh"), QStringLiteral("sds1"), QStringLiteral("sds2"), QStringLiteral("sdl"),
    QStringLiteral("ssh"), QStringLiteral("shjsl"), QStringLiteral("sdj"), QStringLiteral("sje"),
    QStringLiteral("sbzsm"), QStringLiteral("dds1"), QStringLiteral("dds2"), QStringLiteral("ddl"),
    QStringLiteral("dsh"), QStringLiteral("dhjsl"), QStringLiteral("ddj"), QStringLiteral("dje"),
    QStringLiteral("dbzsm"), QStringLiteral("xmlb1"), QStringLiteral("xmje1"), QStringLiteral("xmbzsm1"),
    QStringLiteral("xmlb2"), QStringLiteral("xmje2"), QStringLiteral("xmbzsm2"), QStringLiteral("xmlb3"),
    QStringLiteral("xmje3"), QStringLiteral("xmbzsm3"), QStringLiteral("xmlb4"), QStringLiteral("xmje4"),
    QStringLiteral("xmbzsm4"), QStringLiteral("wymj"), QStringLiteral("wydj"), QStringLiteral("wysl"),
    QStringLiteral("wyje"), QStringLiteral("wybz"), QStringLiteral("zje"), QStringLiteral("czy"),
    QStringLiteral("zbzsm"), QStringLiteral("bclx"), QStringLiteral("drq"), QStringLiteral("sfrq"),
    QStringLiteral("iid")};

const QString kListSelect = QStringLiteral("select %1 from d_djb where (hh like :hh or hm like :hm) ");
const QString kListSum = QStringLiteral("select sum(zje) as expr1001 from d_djb where (hh like :hh or hm like :hm) ");
const QString kListFrom = QStringLiteral(" and drq>= :rq0 ");
const QString kListTo = QStringLiteral(" and drq<= :rq1 ");
const QString kListCollectedFrom = QStringLiteral(" and sfrq>= :rq0 ");
const QString kListCollectedTo = QStringLiteral(" and sfrq<= :rq1 ");
const QString kListArea = QStringLiteral(" and xqmc= :xqmc ");
const QString kListBuilding = QStringLiteral(" and dmc= :dmc ");
const QString kListUnit = QStringLiteral(" and dymc= :dymc ");
const QString kListYear = QStringLiteral(" and nf= :nf ");
const QString kListMonth = QStringLiteral(" and yf= :yf ");
const QString kListOperator = QStringLiteral(" and czy= :czy ");
const QString kListChargeType = QStringLiteral(" and bclx= :bclx ");
const QString kListCharged = QStringLiteral(" and dyf= :dyf ");
const QString kListAudited = QStringLiteral(" and shf= :shf ");
const QString kListOrder = QStringLiteral(" order by xh,nf,djh ");

// Only ticked rows are written: the period's untick stays quick however many bills it spans.
const QString kClearTicks = QStringLiteral("update d_djb set sfxz= :t0 where drq>= :rq0 and drq<= :rq1 and sfxz<>0 ");
const QString kClearTicksCollected =
    QStringLiteral("update d_djb set sfxz= :t0 where sfrq>= :rq0 and sfrq<= :rq1 and sfxz<>0 ");
const QString kSetTick = QStringLiteral("update d_djb set sfxz= :sfxz where iid= :iid ");
const QString kBillRow = QStringLiteral("select * from d_djb where iid= :iid ");

const QString kAuditBill = QStringLiteral("update d_djb set shf= :shf where djh= :djh ");
const QString kAuditLines = QStringLiteral("update d_mxb set shf= :shf where djh= :djh ");
const QString kChargeBill = QStringLiteral("update d_djb set dyf= :dyf,sfrq= :sfrq where iid= :iid ");
const QString kChargeLines = QStringLiteral("update d_mxb set dyf= :dyf,sfrq= :sfrq where djh= :djh ");
const QString kDeleteLines = QStringLiteral("delete from d_mxb where djh= :djh ");
const QString kDeleteBill = QStringLiteral("delete from d_djb where iid= :iid ");

QString databaseText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// A statement prepared once for a command and run for each row it binds.
class RowStatement {
public:
    explicit RowStatement(const QString& sql) : m_query(QSqlDatabase::database(Tdbhouse::connectionName(), false))
    {
        if (!m_query.prepare(sql))
            throw DbError(databaseText(m_query.lastError()));
    }
    RowStatement& bind(const QString& name, const QVariant& value)
    {
        m_query.bindValue(':' + name, value);
        return *this;
    }
    void exec()
    {
        if (!m_query.exec())
            throw DbError(databaseText(m_query.lastError()));
    }
    QSqlQuery& query() { return m_query; }

private:
    QSqlQuery m_query;
};

// Writes the list's conditions, in the list's order, into one statement.
void addListConditions(TQuery& q, const BillStore::ListFilter& f)
{
    const QString pattern = f.search + QLatin1Char('%');
    q.setParam(QStringLiteral("hh"), pattern);
    q.setParam(QStringLiteral("hm"), pattern);
    if (!f.from.isEmpty()) {
        q.addSql(f.byCollectionDate ? kListCollectedFrom : kListFrom);
        q.setParam(QStringLiteral("rq0"), f.from);
    }
    if (!f.to.isEmpty()) {
        q.addSql(f.byCollectionDate ? kListCollectedTo : kListTo);
        q.setParam(QStringLiteral("rq1"), f.to);
    }
    const auto text = [&q](const QString& value, const QString& sql, const char* name) {
        if (value.isEmpty())
            return;
        q.addSql(sql);
        q.setParam(QLatin1String(name), value);
    };
    text(f.area, kListArea, "xqmc");
    text(f.building, kListBuilding, "dmc");
    text(f.unit, kListUnit, "dymc");
    if (f.year) {
        q.addSql(kListYear);
        q.setParam(QStringLiteral("nf"), *f.year);
    }
    if (f.month) {
        q.addSql(kListMonth);
        q.setParam(QStringLiteral("yf"), *f.month);
    }
    text(f.operatorName, kListOperator, "czy");
    text(f.chargeType, kListChargeType, "bclx");
    text(f.charged, kListCharged, "dyf");
    text(f.audited, kListAudited, "shf");
}

}


// ---- previous readings (charge entry) ----

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

const QStringList& BillStore::listFields() { return kListFields; }

void BillStore::prepareList(TQuery& list, const ListFilter& filter)
{
    list.close();
    list.clearSql();
    list.addSql(kListSelect.arg(kListFields.join(QLatin1Char(','))));
    addListConditions(list, filter);
    list.addSql(kListOrder);
}

double BillStore::listTotal(const ListFilter& filter)
{
    TQuery& sum = dbhouse->qsum;
    sum.close();
    sum.clearSql();
    sum.addSql(kListSum);
    addListConditions(sum, filter);
    sum.open();
    const double total = sum.fieldDouble(QStringLiteral("expr1001"));
    sum.close();
    return total;
}

void BillStore::clearTicks(bool byCollectionDate, const QString& from, const QString& to)
{
    Tdbhouse::Transaction transaction;
    RowStatement clear(byCollectionDate ? kClearTicksCollected : kClearTicks);
    clear.bind(QStringLiteral("t0"), 0).bind(QStringLiteral("rq0"), from).bind(QStringLiteral("rq1"), to).exec();
    transaction.commit();
}

void BillStore::setTick(qint64 iid, bool ticked)
{
    RowStatement tick(kSetTick);
    tick.bind(QStringLiteral("sfxz"), ticked ? 1 : 0).bind(QStringLiteral("iid"), iid).exec();
}

QSqlRecord BillStore::bill(qint64 iid)
{
    RowStatement row(kBillRow);
    row.query().setForwardOnly(true);
    row.bind(QStringLiteral("iid"), iid).exec();
    return row.query().next() ? row.query().record() : QSqlRecord();
}

void BillStore::setAudited(const QVector<BillKey>& bills, const QString& shf)
{
    Tdbhouse::Transaction transaction;
    RowStatement bill(kAuditBill);
    RowStatement lines(kAuditLines);
    for (const BillKey& b : bills) {
        bill.bind(QStringLiteral("shf"), shf).bind(QStringLiteral("djh"), b.djh).exec();
        lines.bind(QStringLiteral("shf"), shf).bind(QStringLiteral("djh"), b.djh).exec();
    }
    transaction.commit();
}

void BillStore::setCharged(const QVector<BillKey>& bills, const QString& dyf, const QVariant& sfrq)
{
    Tdbhouse::Transaction transaction;
    RowStatement bill(kChargeBill);
    RowStatement lines(kChargeLines);
    for (const BillKey& b : bills) {
        bill.bind(QStringLiteral("dyf"), dyf).bind(QStringLiteral("sfrq"), sfrq).bind(QStringLiteral("iid"), b.iid).exec();
        lines.bind(QStringLiteral("dyf"), dyf).bind(QStringLiteral("sfrq"), sfrq).bind(QStringLiteral("djh"), b.djh).exec();
    }
    transaction.commit();
}

void BillStore::deleteBill(const BillKey& b)
{
    Tdbhouse::Transaction transaction;
    RowStatement(kDeleteLines).bind(QStringLiteral("djh"), b.djh).exec();
    RowStatement(kDeleteBill).bind(QStringLiteral("iid"), b.iid).exec();
    transaction.commit();
}
