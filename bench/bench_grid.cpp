// Time and memory of the data grid on large lists: 100,000 households and 240,000 bills of 20 shown
// columns loaded into a DataGrid, each beside the same SQL read by a bare QSqlQuery loop in the same run;
// then the household list window opened, queried again and closed, and what a statement object that
// keeps a record per row costs and gives back.
// Usage: bench_grid [households] [bills]
#include "TestEnv.h"

#include "basicdata/TFormsbyhgl.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Resident memory of the process in MB.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

const char* kHouseholdSql = "select * from d_khmcb order by xh";
const char* kBillSql = "select djh, nf, yf, drq, xh, hh, hm, xqmc, dmc, dymc, sds1, sds2, shjsl, sdj, sje, "
                       "dds1, dds2, dhjsl, ddj, zje, iid from d_djb order by djh";

// The fixtures in one transaction: one commit, not one a row.
void makeRows(const TestEnv& env, int households, int bills)
{
    env.inOneTransaction([&] {
        env.exec("with recursive n(x) as (select 1 union all select x + 1 from n where x < ?) "
                 "insert into d_khmcb(xh,hh,hm,xqmc,dmc,dymc,lxdh,mj,dj,sfmj,sdj,ddj) "
                 "select x, (x % 40) || '-' || x, '住户' || x, '阳光花园' || (x % 5), (x % 30) || '栋', (x % 6) || '单元', "
                 "'1390000' || x, 60 + x % 90, 1.2, '是', 2, 0.6 from n",
                 {households});
        env.exec("with recursive n(x) as (select 1 union all select x + 1 from n where x < ?) "
                 "insert into d_djb(djh,nf,yf,drq,xh,hh,hm,xqmc,dmc,dymc,sds1,sds2,shjsl,sdj,sje,dds1,dds2,dhjsl,ddj,dje,zje,"
                 "czy,sfy,shf,sfxz) "
                 "select 'SD' || (240301 + x % 28) || '001' || substr('0000' || (x % 9999), -4) || x, 2024, 1 + x % 12, "
                 "'2024-' || substr('0' || (1 + x % 12), -2) || '-15', x % 100000, (x % 40) || '-' || (x % 100000), "
                 "'住户' || (x % 100000), '阳光花园' || (x % 5), (x % 30) || '栋', (x % 6) || '单元', "
                 "x % 500, x % 500 + 12, 12, 2, 24, x % 900, x % 900 + 80, 80, 0.6, 48, 72 + x % 100, "
                 "'admin', '张三', '否', 0 from n",
                 {bills});
    });
}

// The bare loop: every value of every row read once and dropped.
void bareLoop(const char* label, const char* sql)
{
    const double before = residentMb();
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.setForwardOnly(true);
    q.exec(QString::fromUtf8(sql));
    const int width = q.record().count();
    qint64 rows = 0, cells = 0;
    while (q.next()) {
        for (int f = 0; f < width; ++f)
            cells += q.value(f).isValid();
        ++rows;
    }
    std::printf("%-28s %8lld rows x %2d  %6lld ms  %+7.1f MB\n", label, static_cast<long long>(rows), width,
                static_cast<long long>(clock.elapsed()), residentMb() - before);
}

void gridLoad(const char* label, const char* sql)
{
    const double before = residentMb();
    QElapsedTimer clock;
    clock.start();
    DataGrid grid;
    grid.openSql(QString::fromUtf8(sql));
    const qint64 ms = clock.elapsed();
    const double grown = residentMb() - before;
    std::printf("%-28s %8d rows x %2d  %6lld ms  %+7.1f MB\n", label, grid.recordCount(),
                int(grid.gridModel()->columnCount()), static_cast<long long>(ms), grown);
    clock.restart();
    grid.setSortKeys({{QStringLiteral("hm"), Qt::AscendingOrder}, {QStringLiteral("xh"), Qt::DescendingOrder}});
    const qint64 sortMs = clock.elapsed();
    clock.restart();
    const bool found = grid.Locate(QStringLiteral("hh"), QStringLiteral("39-"));
    std::printf("%-28s sort by two fields %lld ms, locate %lld ms (%s)\n", "", static_cast<long long>(sortMs),
                static_cast<long long>(clock.elapsed()), found ? "found" : "not found");
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int households = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int bills = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 240000;
    TestEnv env;
    QElapsedTimer clock;
    clock.start();
    makeRows(env, households, bills);
    std::printf("fixtures: %d households, %d bills in %lld ms\n\n", households, bills,
                static_cast<long long>(clock.elapsed()));
    std::printf("%-28s %8s %5s  %9s  %10s\n", "", "rows", "cols", "time", "growth");

    bareLoop("households, bare QSqlQuery", kHouseholdSql);
    gridLoad("households, DataGrid", kHouseholdSql);
    bareLoop("bills, bare QSqlQuery", kBillSql);
    gridLoad("bills, DataGrid", kBillSql);

    // The household list as the clerk uses it: opened, queried again, closed.
    std::printf("\nhousehold list window (resident MB)\n");
    const double start = residentMb();
    auto* list = new TFormsbyhgl;
    list->resize(1000, 700);
    list->show();
    QApplication::processEvents();
    std::printf("  opened      %+7.1f MB  (%d rows)\n", residentMb() - start, list->grid()->recordCount());
    list->BitBtn1Click();
    QApplication::processEvents();
    std::printf("  re-queried  %+7.1f MB\n", residentMb() - start);
    list->close();
    delete list;
    QApplication::processEvents();
    std::printf("  closed      %+7.1f MB\n", residentMb() - start);

    // A statement object keeps a record per row: freed on close, the pages stay with the heap until
    // they are handed back; it is not a leak.
    std::printf("\nstatement object with a record a row (resident MB)\n");
    const double before = residentMb();
    TQuery& q = dbhouse->qyhcx;
    q.prepare(QString::fromUtf8(kHouseholdSql));
    q.open();
    std::printf("  opened      %+7.1f MB  (%d rows)\n", residentMb() - before, q.recordCount());
    q.close();
    std::printf("  closed      %+7.1f MB\n", residentMb() - before);
#if defined(__GLIBC__)
    malloc_trim(0);
    std::printf("  trimmed     %+7.1f MB\n", residentMb() - before);
#endif
    return 0;
}
