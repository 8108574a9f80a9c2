#include "data/StoreStatements.h"

namespace StoreStatements {

TQuery& prepare(TQuery& q, const QString& sql, Params params)
{
    q.prepare(sql);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    return q;
}

int exec(TQuery& q, const QString& sql, Params params) { return prepare(q, sql, params).execSql(); }

QStringList column(TQuery& q, const QString& sql, const QString& field, Params params)
{
    return rows(q, sql, params, [&field](const TQuery& row) { return row.fieldText(field); });
}

qint64 number(TQuery& q, const QString& sql, const QString& field, Params params)
{
    prepare(q, sql, params).open();
    const qint64 n = q.fieldInt(field);
    q.close();
    return n;
}

}
