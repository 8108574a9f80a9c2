/*
 * Thin helpers over SqliteStatement: each builds a statement from the text and binds the named
 * values through bind, then runs it, reads its first row, or collects every row through rows.
 */
#include "data/StoreStatements.h"

namespace StoreStatements {

SqliteStatement& bind(SqliteStatement& st, Params params)
{
    for (const auto& [name, value] : params)
        st.bind(name, value);
    return st;
}

int exec(const QString& sql, Params params)
{
    SqliteStatement st(sql);
    return bind(st, params).exec();
}

QStringList column(const QString& sql, const QString& field, Params params)
{
    return rows(sql, params, [&field](const SqliteStatement& row) { return row.fieldText(field); });
}

qint64 number(const QString& sql, const QString& field, Params params)
{
    SqliteStatement st(sql);
    bind(st, params);
    // No row, as with a count over nothing or an empty table, gives 0 rather than an error.
    return st.next() ? st.fieldInt(field) : 0;
}

}
