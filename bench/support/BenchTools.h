#pragma once
#include "ScaleDatabase.h"
#include "data/Tdbhouse.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

// What the benchmarks over the scale database share: the start, a statement on the program's
// connection, its query plan printed, and timings of repeated work.
namespace BenchTools {

// Before the application object: windows render offscreen unless a platform is asked for.
inline void offscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline QSqlQuery query(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.exec(sql);
    return q;
}

// The first value of a statement's first row as a number (a count); -1 when it has no row.
inline qint64 number(const QString& sql)
{
    QSqlQuery q = query(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Opens the scale database as the program's and prints where it is and what it holds.
inline void openScaleDatabase()
{
    std::printf("scale database in %s\n", qPrintable(ScaleDatabase::open()));
    QSqlQuery q = query(QStringLiteral(
        "select (select count(*) from d_khmcb), (select count(*) from d_djb), (select count(*) from d_mxb)"));
    q.next();
    std::printf("  %lld households, %lld bills, %lld fee lines\n", q.value(0).toLongLong(), q.value(1).toLongLong(),
                q.value(2).toLongLong());
}

inline void printPlan(const QString& sql)
{
    std::printf("plan: %s\n", qPrintable(sql.simplified()));
    QSqlQuery q = query(QStringLiteral("explain query plan ") + sql);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}

// One timing of the work, in milliseconds.
inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Median and largest of `runs` timings, in milliseconds.
inline std::pair<double, double> timeRuns(int runs, const std::function<void(int)>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(elapsedMs([&] { work(i); }));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}
