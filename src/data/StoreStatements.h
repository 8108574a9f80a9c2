#pragma once
#include "data/SqliteStatement.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <utility>

// The few shapes in which the stores run a statement: each call prepares it on the program's
// connection, binds it by name (a name the statement lacks is an error) and runs it.
namespace StoreStatements {

using Params = std::initializer_list<std::pair<QString, QVariant>>;

SqliteStatement& bind(SqliteStatement& st, Params params);
// Runs an insert, update or delete; returns the number of rows it changed.
int exec(const QString& sql, Params params = {});
// The text of one field of every row, in order.
QStringList column(const QString& sql, const QString& field, Params params = {});
// A whole-number field of the first row: a count, a largest value; 0 when there is no row.
qint64 number(const QString& sql, const QString& field, Params params = {});

// Every row as `read` makes it from the statement on that row.
template <class Read>
auto rows(const QString& sql, Params params, Read read)
{
    SqliteStatement st(sql);
    bind(st, params);
    QVector<decltype(read(st))> out;
    while (st.next())
        out.append(read(st));
    return out;
}

}
