#pragma once
#include "data/Tdbhouse.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

// What the benchmarks over the scale database share: a statement on the program's connection, its
// query plan printed, and timings of repeated work.
namespace BenchTools {

inline QSqlQuery query(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.exec(sql);
    return q;
}

inline void printPlan(const QString& sql)
{
    std::printf("plan: %s\n", qPrintable(sql.simplified()));
    QSqlQuery q = query(QStringLiteral("explain query plan ") + sql);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}

// Median and largest of `runs` timings, in milliseconds.
inline std::pair<double, double> timeRuns(int runs, const std::function<void(int)>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}
