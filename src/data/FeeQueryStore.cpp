/*
 * Builds the fee and consumption report queries so that each report's total matches its list. A
 * Pair gives the caller's list statement and the shared sum statement the same base text, the same
 * optional condition pieces and the same bound values. Each prepare function resets both
 * statements, appends its conditions in a fixed order, then calls finish. finish adds the list's
 * closing group or order piece and reads the total through the sum. The list is left prepared but
 * not run. Since the sum statement is shared, each call replaces whatever the previous report left
 * in it.
 */
#include "data/FeeQueryStore.h"

#include "common/DateText.h"
#include "data/Tdbhouse.h"

#include <initializer_list>
#include <memory>

namespace {

// ---- fee detail ----
const QString kDetailList = QStringLiteral("select * from d_mxb where (hh like :hh or hm like :hm ) ");
const QString kDetailSum = QStringLiteral("select sum(je) as expr1001 from d_mxb where (hh like :hh or hm like :hm ) ");
// The From and To pieces share the parameter names rq0 and rq1; prepareFeeDetail appends the drq
// or the sfrq variant according to byCollectionDate, never both.
const QString kFillFrom = QStringLiteral(" and drq>= :rq0 ");
const QString kCollectedFrom = QStringLiteral(" and sfrq>= :rq0 ");
const QString kFillTo = QStringLiteral(" and drq<= :rq1 ");
const QString kCollectedTo = QStringLiteral(" and sfrq<= :rq1 ");
const QString kArea = QStringLiteral(" and xqmc= :xqmc ");
const QString kBuilding = QStringLiteral(" and dmc= :dmc ");
const QString kUnit = QStringLiteral(" and dymc= :dymc ");
const QString kYear = QStringLiteral(" and nf= :nf ");
const QString kMonth = QStringLiteral(" and yf= :yf ");
const QString kOperator = QStringLiteral(" and czy= :czy ");
const QString kItem = QStringLiteral(" and xmlb= :xmlb ");
const QString kNote = QStringLiteral(" and bzsm like :bzsm ");
const QString kCharged = QStringLiteral(" and dyf= :dyf ");
const QString kNonZero = QStringLiteral(" and je<> :je ");
// Only finish appends this, and only to the list: the sum has no order clause.
const QString kDetailOrder = QStringLiteral(" order by nf,yf,djh,xh,iid");

// ---- fee summary ----
const QString kSummarySum = QStringLiteral("select sum(je) as expr1001 from d_mxb where xqmc like :xqmc  ");
// Grouping by item belongs to the list alone, so the sum over the same where clause is the grand
// total of the grouped rows.
const QString kSummaryList = QStringLiteral("select xmlb,sum(je) as expr1001 from d_mxb  where xqmc like :xqmc   ");
const QString kSummaryGroup = QStringLiteral(" group by xmlb order by xmlb");

// ---- reconciliation ----
const QString kReconciliationList = QStringLiteral(
    "select sfrq,xmlb,sum(je) as expr1001 from d_mxb where sfrq>= :rq0 and sfrq<= :rq1 and dyf= :dyf "
    "group by sfrq,xmlb order by sfrq,xmlb  ");
const QString kReconciliationSum = QStringLiteral(
    "select sum(je) as expr1001 from d_mxb where sfrq>= :rq0 and sfrq<= :rq1 and dyf= :dyf   ");

// ---- consumption statistics ----
const QString kConsumptionList = QStringLiteral(
    "select khxm,khkh,sum(cbje) as expr1001,sum(xhje) as expr1002,sum(ylje) as expr1003 from jf_xhgmb "
    "where rq>= :rq0 and rq<= :rq1 and (khkh like :khkh or khxm like :khxm )   ");
const QString kConsumptionSum = QStringLiteral(
    "select sum(cbje) as expr1001,sum(xhje) as expr1002,sum(ylje) as expr1003 from jf_xhgmb "
    "where rq>= :rq0 and rq<= :rq1  and (khkh like :khkh or khxm like :khxm ) ");
const QString kConsumptionGroup = QStringLiteral("  group by khxm,khkh order by khxm  ");

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// A list statement and its sum statement, built up together with the same conditions in the same order.
class Pair {
public:
    // Both statements are closed and emptied first; otherwise the shared sum statement would still
    // carry the previous report's text and values, and new pieces would be appended to the old
    // text.
    Pair(TQuery& list, const QString& listSql, const QString& sumSql) : m_list(list)
    {
        for (TQuery* q : {&m_list, &sum()}) {
            q->close();
            q->clearSql();
        }
        m_list.addSql(listSql);
        sum().addSql(sumSql);
    }
    // There is one sum statement for every Pair, so a second Pair built before the first one's
    // finish would clear the first one's sum text.
    static TQuery& sum() { return dbhouse->qsum; }

    void bind(std::initializer_list<std::pair<QString, QVariant>> params)
    {
        for (TQuery* q : {&m_list, &sum()})
            for (const auto& [name, value] : params)
                q->setParam(name, value);
    }
    // Each piece goes to both statements in the same call, which keeps the two where clauses
    // identical; its values are then bound on both.
    void add(const QString& piece, std::initializer_list<std::pair<QString, QVariant>> params = {})
    {
        for (TQuery* q : {&m_list, &sum()})
            q->addSql(piece);
        bind(params);
    }
    // A nullopt value adds neither the piece nor a parameter; an empty string that is set still
    // adds the condition and matches only empty fields.
    void addIf(const std::optional<QString>& value, const QString& piece, const QString& param)
    {
        if (value)
            add(piece, {{param, *value}});
    }
    // All adds nothing, so lines with any dyf value count; Yes and No bind the text from
    // chargedFlag.
    void addCharged(FeeQueryStore::Charged charged)
    {
        if (charged != FeeQueryStore::Charged::All)
            add(kCharged, {{QStringLiteral("dyf"), FeeQueryStore::chargedFlag(charged)}});
    }

    // Closes the list's text with its last piece; runs the sum and returns its fields.
    QVector<double> finish(const QString& closing, int sums = 1)
    {
        if (!closing.isEmpty())
            m_list.addSql(closing);
        // the sum keeps its text and values for a look at its plan; it runs as every other statement
        const std::unique_ptr<SqliteStatement> s = sum().cursor();
        // A sum aggregate yields one row; if the cursor gives none, every requested total falls
        // back to 0.0.
        const bool row = s->next();
        QVector<double> totals;
        // Fields are read as expr1001 upward: with sums 3, it reads expr1001, expr1002 and
        // expr1003, in that order.
        for (int i = 1; i <= sums; ++i)
            totals << (row ? s->fieldDouble(QStringLiteral("expr%1").arg(1000 + i)) : 0.0);
        return totals;
    }

private:
    TQuery& m_list;
};

}

namespace FeeQueryStore {

// All yields an empty string, and addCharged skips All before it would ever bind it.
QString chargedFlag(Charged charged)
{
    switch (charged) {
    case Charged::Yes: return kYes;
    case Charged::No: return kNo;
    case Charged::All: break;
    }
    return {};
}

double prepareFeeDetail(TQuery& list, const FeeDetailFilter& f)
{
    Pair q(list, kDetailList, kDetailSum);
    // One prefix serves both parameters: household "10" binds "10%" to hh and hm, and an empty
    // household binds "%".
    const QString prefix = f.household + QStringLiteral("%");
    // household number and name are both matched from the start
    q.bind({{QStringLiteral("hh"), prefix}, {QStringLiteral("hm"), prefix}});
    // An invalid date adds no bound: with only from set and byCollectionDate true, the clause
    // gains just " and sfrq>= :rq0 ".
    if (f.from.isValid())
        q.add(f.byCollectionDate ? kCollectedFrom : kFillFrom, {{QStringLiteral("rq0"), DateText::toDb(f.from)}});
    if (f.to.isValid())
        q.add(f.byCollectionDate ? kCollectedTo : kFillTo, {{QStringLiteral("rq1"), DateText::toDb(f.to)}});
    q.addIf(f.area, kArea, QStringLiteral("xqmc"));
    q.addIf(f.building, kBuilding, QStringLiteral("dmc"));
    q.addIf(f.unit, kUnit, QStringLiteral("dymc"));
    q.addIf(f.year, kYear, QStringLiteral("nf"));
    q.addIf(f.month, kMonth, QStringLiteral("yf"));
    q.addIf(f.operatorName, kOperator, QStringLiteral("czy"));
    q.addIf(f.item, kItem, QStringLiteral("xmlb"));
    // The note is wrapped in % on both sides, so it matches anywhere in bzsm, unlike the household
    // prefix.
    if (f.note)
        q.add(kNote, {{QStringLiteral("bzsm"), QStringLiteral("%") + *f.note + QStringLiteral("%")}});
    q.addCharged(f.charged);
    // lines with a zero amount never show
    q.add(kNonZero, {{QStringLiteral("je"), 0}});
    return q.finish(kDetailOrder).first();
}

double prepareFeeSummary(TQuery& list, const FeeSummaryFilter& f)
{
    Pair q(list, kSummaryList, kSummarySum);
    // The area is a prefix: an empty area binds "%", which matches every non-null xqmc.
    q.bind({{QStringLiteral("xqmc"), f.area + QStringLiteral("%")}});
    q.addIf(f.year, kYear, QStringLiteral("nf"));
    q.addIf(f.month, kMonth, QStringLiteral("yf"));
    q.addIf(f.operatorName, kOperator, QStringLiteral("czy"));
    q.addCharged(f.charged);
    return q.finish(kSummaryGroup).first();
}

double prepareReconciliation(TQuery& list, const QDateTime& from, const QDateTime& to)
{
    Pair q(list, kReconciliationList, kReconciliationSum);
    // dyf is always kYes here, so the total covers collected lines only; the range has no optional
    // side.
    q.bind({{QStringLiteral("rq0"), DateText::toDb(from)},
            {QStringLiteral("rq1"), DateText::toDb(to)},
            {QStringLiteral("dyf"), kYes}});
    // There is no closing piece because the grouping and order are already in kReconciliationList.
    return q.finish(QString()).first();
}

ConsumptionTotals prepareConsumption(TQuery& list, const QDateTime& from, const QDateTime& to,
                                     const QString& customer, const std::optional<QString>& operatorName)
{
    Pair q(list, kConsumptionList, kConsumptionSum);
    const QString prefix = customer + QStringLiteral("%");
    q.bind({{QStringLiteral("rq0"), DateText::toDb(from)},
            {QStringLiteral("rq1"), DateText::toDb(to)},
            {QStringLiteral("khkh"), prefix},
            {QStringLiteral("khxm"), prefix}});
    q.addIf(operatorName, kOperator, QStringLiteral("czy"));
    const QVector<double> sums = q.finish(kConsumptionGroup, 3);
    // The totals come back in alias order: expr1001 is the cost, expr1002 the consumption and
    // expr1003 the profit.
    return {sums[0], sums[1], sums[2]};
}

}
