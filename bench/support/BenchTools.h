#pragma once
#include "ScaleDatabase.h"
#include "data/SqliteStatement.h"
#include "data/Tdbhouse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

// What the benchmarks over the scale database share: the start, a statement on the program's
// connection, its query plan printed, timings of repeated work, the process's memory, and the verdicts
// that decide the exit status.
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

// Opens the scale database (or this run's copy of it) as the program's and prints where it is and
// what it holds.
inline void openScaleDatabase(ScaleDatabase::Access access)
{
    std::printf("scale database in %s\n", qPrintable(ScaleDatabase::open(access)));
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

// The processor time this thread spent on the work, in milliseconds: what the work costs whatever else
// the machine runs meanwhile (wall-clock figures grow with the machine's load). CLOCK_PROCESS_CPUTIME_ID
// counts the work's other threads too.
inline double cpuMs(const std::function<void()>& work, clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec a{}, b{};
    clock_gettime(clock, &a);
    work();
    clock_gettime(clock, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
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

// Resident memory of the process in MB.
inline double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// SQLite alone over a prepared and bound statement: every value of every row read in its own type and
// dropped. Returns the rows.
inline qint64 stepRows(SqliteStatement& st)
{
    const int width = st.columnCount();
    qint64 rows = 0, sink = 0;
    while (st.next()) {
        for (int c = 0; c < width; ++c) {
            switch (st.storageClass(c)) {
            case SqliteStatement::Integer:
                sink += st.integer(c);
                break;
            case SqliteStatement::Real:
                sink += qint64(st.real(c));
                break;
            case SqliteStatement::Text:
                sink += st.utf8(c).size();
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    // the values must count for something, or the reads could be left out
    return sink == -1 ? -1 : rows;
}

// The same, the statement prepared and bound on the program's connection.
inline qint64 stepAll(const QString& sql, const QVector<std::pair<QString, QVariant>>& params = {})
{
    SqliteStatement st(sql);
    for (const auto& [name, value] : params)
        st.bind(name, value);
    return stepRows(st);
}

// The medians of several pieces of work timed in turn, run after run, so that a change in the machine's
// load falls on each of them alike: the work and its reference side by side.
inline std::vector<double> alternatedMedians(int runs, const std::vector<std::function<void(int)>>& works)
{
    std::vector<std::vector<double>> ms(works.size());
    for (int i = 0; i < runs; ++i)
        for (size_t w = 0; w < works.size(); ++w)
            ms[w].push_back(elapsedMs([&] { works[w](i); }));
    std::vector<double> medians;
    for (auto& m : ms) {
        std::sort(m.begin(), m.end());
        medians.push_back(m[m.size() / 2]);
    }
    return medians;
}

// What a run must meet: each figure under its limit, each count and sum as it must be. Every verdict
// is printed as it falls; exitCode() is non-zero when any was missed.
class Verdicts {
public:
    // A figure (milliseconds, megabytes, ...) that must stay under its limit.
    void limit(const char* what, double figure, double limit, const char* unit = "ms")
    {
        const bool met = figure < limit;
        const int decimals = std::strcmp(unit, "s") == 0 ? 3 : std::strcmp(unit, "x") == 0 ? 2 : 1;
        std::printf("%-64s %9.*f %s (limit %g %s)%s\n", what, decimals, figure, unit, limit, unit, met ? "" : "  MISSED");
        note(met);
    }
    // A count or other figure that must be exactly what is expected.
    void equal(const char* what, const QVariant& got, const QVariant& expected)
    {
        const bool met = got == expected;
        std::printf("%-64s %s%s\n", what, qPrintable(got.toString()),
                    met ? "" : qPrintable(QStringLiteral("  MISSED: expected %1").arg(expected.toString())));
        note(met);
    }
    // Anything else that must hold.
    void check(const char* what, bool met)
    {
        std::printf("%-64s %s\n", what, met ? "holds" : "MISSED");
        note(met);
    }
    int missed() const { return m_missed; }
    // Prints the summary line.
    int exitCode() const
    {
        if (m_missed)
            std::printf("%d of %d checks MISSED\n", m_missed, m_total);
        else
            std::printf("all %d checks met\n", m_total);
        return m_missed ? 1 : 0;
    }

private:
    void note(bool met)
    {
        ++m_total;
        m_missed += met ? 0 : 1;
    }
    int m_total = 0;
    int m_missed = 0;
};

}
