#pragma once
#include "data/TQuery.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <utility>

// The few shapes in which the stores run their statement objects: each step closes, sets the text and
// binds, and a read leaves the statement closed again.
namespace StoreStatements {

using Params = std::initializer_list<std::pair<QString, QVariant>>;

TQuery& prepare(TQuery& q, const QString& sql, Params params = {});
// Runs an insert, update or delete; returns the number of rows it changed.
int exec(TQuery& q, const QString& sql, Params params = {});
// The text of one field of every row, in order.
QStringList column(TQuery& q, const QString& sql, const QString& field, Params params = {});
// A whole-number field of the first row: a count, a largest value; 0 when there is no row.
qint64 number(TQuery& q, const QString& sql, const QString& field, Params params = {});

// Every row as `read` makes it from the statement on that row.
template <class Read>
auto rows(TQuery& q, const QString& sql, Params params, Read read)
{
    prepare(q, sql, params).open();
    QVector<decltype(read(q))> out;
    for (q.first(); !q.eof(); q.next())
        out.append(read(q));
    q.close();
    return out;
}

}
