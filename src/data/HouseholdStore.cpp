/*
 * Holds the SQL for the household table d_khmcb and runs it in two ways. List and search functions
 * fill a TQuery the caller owns and either leave it prepared or open it. Lookups and writes go
 * through StoreStatements helpers or a SqliteStatement made for that call. bindCommon and
 * bindPrices split the bound columns: a full insert or update binds the prices, while an import
 * leaves sdj and ddj out.
 */
#include "data/HouseholdStore.h"

#include "common/AppError.h"
#include "data/StoreStatements.h"
#include "data/TQuery.h"

namespace {

// ---- the register's list ----
const QString kList = QStringLiteral("select * from d_khmcb where (hh like :hh or hm like :hm ) ");
const QString kListArea = QStringLiteral(" and xqmc= :xqmc ");
const QString kListBuilding = QStringLiteral(" and dmc= :dmc ");
// The two order pieces are alternatives; prepareList appends exactly one of them, last, after any
// area or building piece.
const QString kListBySerial = QStringLiteral(" order by xh ");
const QString kListByAreaBuildingUnit = QStringLiteral(" order by xqmc,dmc,dymc ");
// %1: one of kValueColumns
const QString kDistinctValues = QStringLiteral("select distinct %1 from d_khmcb order by %1 ");
const QStringList kValueColumns = {QStringLiteral("xqmc"), QStringLiteral("dmc"), QStringLiteral("dymc")};

// ---- add, modify, delete ----
const QString kSerialExists = QStringLiteral("select count(*) as expr1001 from d_khmcb where xh= :xh ");
const QString kNumberExists = QStringLiteral("select count(*) as expr1001 from d_khmcb where hh= :hh ");
const QString kLargestSerial = QStringLiteral("select max(xh) as expr1000 from d_khmcb ");
const QString kInsert = QStringLiteral("insert into d_khmcb(xh,hh,hm,xqmc,lxdh,mj,dj,sfmj,dmc,dymc,sdj,ddj) "
                                       "values(:xh,:hh,:hm,:xqmc,:lxdh,:mj,:dj,:sfmj,:dmc,:dymc,:sdj,:ddj)");
const QString kUpdate = QStringLiteral("update d_khmcb set hh= :hh,hm= :hm,xqmc= :xqmc,lxdh= :lxdh,mj= :mj,dj= :dj,"
                                       "sfmj= :sfmj,dmc= :dmc,dymc= :dymc,sdj= :sdj,ddj= :ddj where rid= :rid ");
const QString kDelete = QStringLiteral("delete from d_khmcb where rid= :rid ");

// ---- import and delete-all ----
const QString kDeleteNumber = QStringLiteral("delete from d_khmcb where hh= :hh  ");
const QString kInsertImported = QStringLiteral("insert into d_khmcb(xh,hh,hm,xqmc,lxdh,mj,dj,sfmj,dmc,dymc) "
                                               "values(:xh,:hh,:hm,:xqmc,:lxdh,:mj,:dj,:sfmj,:dmc,:dymc)");
const QString kDeleteAll = QStringLiteral("delete from d_khmcb ");

// ---- charge entry and household picker ----
const QString kChargeSearch =
    QStringLiteral("select * from d_khmcb where hh like :hh or hm like :hm   order by xh ");
// The picker text ends with an open where clause so that the area, building and order pieces can
// follow in that order.
const QString kPickerSearch = QStringLiteral("select * from d_khmcb where (hh like :hh or hm like :hm    )   ");
const QString kPickerArea = QStringLiteral(" and xqmc= :xqmc ");
const QString kPickerBuilding = QStringLiteral(" and dmc= :dmc ");
const QString kPickerOrder = QStringLiteral(" order by xh ");
const QString kBySerial = QStringLiteral("select * from d_khmcb where xh= :xh   order by xh ");

// The number from its start, the name anywhere.
void bindSearchText(TQuery& q, const QString& text)
{
    // Text "12" binds "12%" to hh and "%12%" to hm.
    q.setParam(QStringLiteral("hh"), QString(text + u'%'));
    q.setParam(QStringLiteral("hm"), QString(u'%' + text + u'%'));
}

// The fields every write shares: all but the serial and the two prices an import leaves alone.
SqliteStatement& bindCommon(SqliteStatement& st, const Household& h)
{
    // Binds nine columns and returns the statement so the calls chain, as in
    // bindPrices(bindCommon(st, h), h).exec().
    return StoreStatements::bind(st, {{QStringLiteral("hh"), h.number},
                                      {QStringLiteral("hm"), h.name},
                                      {QStringLiteral("xqmc"), h.area},
                                      {QStringLiteral("lxdh"), h.phone},
                                      {QStringLiteral("mj"), h.floorArea},
                                      {QStringLiteral("dj"), h.feePrice},
                                      {QStringLiteral("sfmj"), h.chargedByArea},
                                      {QStringLiteral("dmc"), h.building},
                                      {QStringLiteral("dymc"), h.unit}});
}

SqliteStatement& bindPrices(SqliteStatement& st, const Household& h)
{
    return st.bind(QStringLiteral("sdj"), h.waterPrice).bind(QStringLiteral("ddj"), h.powerPrice);
}

}

// True when the count read as expr1001 is non-zero; both the serial check and the number check use
// it.
static bool exists(const QString& sql, const QString& param, const QVariant& value)
{
    return StoreStatements::number(sql, QStringLiteral("expr1001"), {{param, value}}) != 0;
}

// ---- the register's list ----

void HouseholdStore::prepareList(TQuery& list, const ListFilter& filter)
{
    list.prepare(kList);
    // Unlike the charge and picker searches, both number and name match anywhere here: text "3"
    // finds number 1003 as well as 3001.
    const QString pattern = QStringLiteral("%") + filter.text + QStringLiteral("%");
    list.setParam(QStringLiteral("hh"), pattern);
    list.setParam(QStringLiteral("hm"), pattern);
    if (filter.area) {
        list.addSql(kListArea);
        list.setParam(QStringLiteral("xqmc"), *filter.area);
    }
    if (filter.building) {
        list.addSql(kListBuilding);
        list.setParam(QStringLiteral("dmc"), *filter.building);
    }
    list.addSql(filter.order == ListOrder::BySerial ? kListBySerial : kListByAreaBuildingUnit);
}

QStringList HouseholdStore::distinctValues(const QString& column)
{
    // Any other column throws before a statement is made or the name reaches the SQL text.
    if (!kValueColumns.contains(column))
        throw AppError(QStringLiteral("住户资料没有这一列：%1").arg(column));
    // every value the households hold, the empty one included: a filter may look for it
    return StoreStatements::column(kDistinctValues.arg(column), column);
}

// ---- add, modify, delete ----

bool HouseholdStore::serialExists(qint64 serial) { return exists(kSerialExists, QStringLiteral("xh"), serial); }

bool HouseholdStore::numberExists(const QString& number)
{
    return exists(kNumberExists, QStringLiteral("hh"), number);
}

qint64 HouseholdStore::nextSerial()
{
    // A largest serial of 57 gives 58; a largest of 0 gives 1.
    const qint64 largest = StoreStatements::number(kLargestSerial, QStringLiteral("expr1000"));
    return largest != 0 ? largest + 1 : 1;
}

void HouseholdStore::insert(const Household& household)
{
    // The serial, the nine common fields and both prices together fill all twelve columns of
    // kInsert.
    SqliteStatement insert(kInsert);
    insert.bind(QStringLiteral("xh"), household.serial);
    bindPrices(bindCommon(insert, household), household).exec();
}

int HouseholdStore::update(qint64 rid, const Household& household)
{
    SqliteStatement update(kUpdate);
    bindPrices(bindCommon(update, household), household);
    // rid is bound last and exec's count is returned, so a caller can tell 0 rows (the row is
    // gone) from 1.
    return update.bind(QStringLiteral("rid"), rid).exec();
}

void HouseholdStore::remove(qint64 rid)
{
    StoreStatements::exec(kDelete, {{QStringLiteral("rid"), rid}});
}

// ---- import and delete-all ----

bool HouseholdStore::replaceImported(const Household& household)
{
    // The delete runs before the empty check, so an empty number still removes every household
    // whose hh is empty, then returns false.
    StoreStatements::exec(kDeleteNumber, {{QStringLiteral("hh"), household.number}});
    if (household.number.isEmpty())
        return false;
    SqliteStatement insert(kInsertImported);
    insert.bind(QStringLiteral("xh"), household.serial);
    // Only the serial and the common fields are bound: kInsertImported has no sdj or ddj.
    bindCommon(insert, household).exec();
    return true;
}

void HouseholdStore::removeAll() { StoreStatements::exec(kDeleteAll); }

// ---- charge entry and household picker ----

void HouseholdStore::openChargeSearch(TQuery& search, const QString& text)
{
    // Prepared, bound and opened in one call, unlike preparePickerSearch, which leaves the running
    // to the picker's grid.
    search.prepare(kChargeSearch);
    bindSearchText(search, text);
    search.open();
}

void HouseholdStore::preparePickerSearch(TQuery& search, const QString& text, const std::optional<QString>& area,
                                      const std::optional<QString>& building)
{
    search.prepare(kPickerSearch);
    bindSearchText(search, text);
    // Area comes before building, each only when given; the order piece always comes last.
    if (area) {
        search.addSql(kPickerArea);
        search.setParam(QStringLiteral("xqmc"), *area);
    }
    if (building) {
        search.addSql(kPickerBuilding);
        search.setParam(QStringLiteral("dmc"), *building);
    }
    search.addSql(kPickerOrder);
}

void HouseholdStore::openBySerial(TQuery& search, const QString& serial)
{
    search.prepare(kBySerial).setParam(QStringLiteral("xh"), serial);
    search.open();
}
