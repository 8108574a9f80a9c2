#pragma once
#include "data/Tdbhouse.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

// Statements a benchmark runs beside the program's own: set-up, counts and query plans.
inline QSqlQuery benchQuery(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.exec(sql);
    return q;
}

inline void printPlan(const QString& sql)
{
    std::printf("plan: %s\n", qPrintable(sql.simplified().left(160)));
    QSqlQuery q = benchQuery(QStringLiteral("explain query plan ") + sql);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}
