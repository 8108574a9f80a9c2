/*
 * Runs the charge entry's lists and household searches through two shared query objects of
 * dbhouse: qcx for the lists and qdcyh for the searches. Each function closes its query before
 * setting new SQL and binds the user's text as parameters. Every search returns qdcyh open, by
 * reference, so a later search replaces the rows an earlier caller is still reading.
 */
#include "charging/ChargeEntryQueries.h"

#include "data/Tdbhouse.h"

namespace {

const QString SelectItemNames = QStringLiteral("select distinct xmmc from d_sfxmb order by xmmc ");
const QString SelectItemKinds = QStringLiteral("select distinct xmlb from d_sfxmb order by xmlb ");
const QString SelectOperatorNames = QStringLiteral("select distinct loginuser from userk order by loginuser ");
// The picker statement is joined from PickerSearch and the optional area and building clauses,
// then PickerOrder; their spaces keep the pieces apart once joined.
const QString SelectHouseholds =
    QStringLiteral("select * from d_khmcb where hh like :hh or hm like :hm   order by xh ");
const QString SelectHouseholdsBySerial = QStringLiteral("select * from d_khmcb where xh= :xh   order by xh ");
const QString PickerSearch = QStringLiteral("select * from d_khmcb where (hh like :hh or hm like :hm    )   ");
const QString PickerArea = QStringLiteral(" and xqmc= :xqmc ");
const QString PickerBuilding = QStringLiteral(" and dmc= :dmc ");
const QString PickerOrder = QStringLiteral(" order by xh ");

// Reads the first column of every row as text and closes qcx again, so no open result outlives the
// call; a query with no rows gives an empty list.
QStringList column(const QString& sql)
{
    TQuery& q = dbhouse->qcx;
    q.close();
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.fieldText(q.fieldNames().value(0));
    q.close();
    return values;
}

}

namespace ChargeEntryQueries {

QStringList itemNames() { return column(SelectItemNames); }
QStringList itemKinds() { return column(SelectItemKinds); }
QStringList operatorNames() { return column(SelectOperatorNames); }

TQuery& searchHouseholds(const QString& text)
{
    TQuery& q = dbhouse->qdcyh;
    q.close();
    q.setSql(SelectHouseholds);
    // The number matches as a prefix and the name anywhere: for "A1", hh like 'A1%' and hm like
    // '%A1%'; an empty text matches any non-null number or name.
    q.setParam(QStringLiteral("hh"), QString(text + u'%'));
    q.setParam(QStringLiteral("hm"), QString(u'%' + text + u'%'));
    q.open();
    return q;
}

TQuery& searchHouseholds(const QString& text, const QString& area, const QString& building)
{
    const QString all = QStringLiteral("所有");
    TQuery& q = dbhouse->qdcyh;
    q.close();
    // The statement is rebuilt from cleared text on each call, so no clause from an earlier area
    // or building choice stays in it.
    q.clearSql();
    q.addSql(PickerSearch);
    q.setParam(QStringLiteral("hh"), QString(text + u'%'));
    q.setParam(QStringLiteral("hm"), QString(u'%' + text + u'%'));
    // A clause and its parameter are added together, only when the choice is not 所有.
    if (area != all) {
        q.addSql(PickerArea);
        q.setParam(QStringLiteral("xqmc"), area);
    }
    if (building != all) {
        q.addSql(PickerBuilding);
        q.setParam(QStringLiteral("dmc"), building);
    }
    q.addSql(PickerOrder);
    q.open();
    return q;
}

TQuery& householdsBySerial(const QString& serial)
{
    TQuery& q = dbhouse->qdcyh;
    q.close();
    q.setSql(SelectHouseholdsBySerial);
    q.setParam(QStringLiteral("xh"), serial);
    q.open();
    return q;
}

}
