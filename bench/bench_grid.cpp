// Time and memory of the data grid on large lists, over the scale database: 100,000 households, 240,000
// bills of 20 shown columns, and the 240,000 bills of twenty years through the bill list's own statement
// (every column it shows, in its order) loaded into a DataGrid, each beside the same statement read by a
// bare QSqlQuery loop and a bare sqlite3_step loop in the same run, with the query plan; then the
// household list window opened, queried again and closed, and what a statement object that keeps a
// record per row costs and gives back. Times are the best of three runs; growth is that of the first.
// Every grid must hold the rows the database counts and load within its limit (a fixed one, or a quarter
// over the bare sqlite3_step loop where that alone takes longer); exits non-zero on a miss.
// The households beyond the scale database's own are made in one transaction, in a temporary table
// that shadows the household table: the shared database file is only read.
// Usage: bench_grid
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "basicdata/TFormsbyhgl.h"
#include "common/AppError.h"
#include "data/BillStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kHouseholds = 100000;
constexpr int kRuns = 3;
BenchTools::Verdicts g_verdicts;

using Params = QVector<std::pair<QString, QVariant>>;

using BenchTools::residentMb;

const QString kHouseholdSql = QStringLiteral("select * from d_khmcb order by xh");
const QString kBillSql = QStringLiteral(
    "select djh, nf, yf, drq, xh, hh, hm, xqmc, dmc, dymc, sds1, sds2, shjsl, sdj, sje, "
    "dds1, dds2, dhjsl, ddj, zje, iid from d_djb order by djh");

// The households of the list: a temporary table of the same name and columns, which the unqualified
// name finds first, holding the scale database's households and more numbered on from them in the same
// four areas. Nothing is written to the shared database file.
void makeHouseholds(int upTo)
{
    const auto run = [](const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw AppError(q.lastError().text());
        return q;
    };
    QSqlQuery schema = run(QStringLiteral("select sql from sqlite_master where name in ('d_khmcb', 'd_khmcb_xh') "
                                          "order by type desc"));
    QStringList ddl;
    while (schema.next())
        ddl << schema.value(0).toString();
    Tdbhouse::Transaction t;
    run(ddl.value(0).replace(QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE TEMP TABLE")));
    run(QStringLiteral("insert into temp.d_khmcb select * from main.d_khmcb"));
    run(QStringLiteral(
            "with recursive n(x) as (select ? union all select x + 1 from n where x < ?) "
            "insert into temp.d_khmcb(xh,hh,hm,xqmc,dmc,dymc,lxdh,mj,dj,sfmj,sdj,ddj) "
            "select x, ((x - 1) % 4 + 1) || '-' || ((x - 1) % 10 + 1) || '-' || x, '住户' || x, "
            "case (x - 1) % 4 when 0 then '阳光花园' when 1 then '翠苑小区' when 2 then '锦绣园' else '金桥小区' end, "
            "((x - 1) % 10 + 1) || '栋', ((x - 1) / 10 % 2 + 1) || '单元', '139' || x, 60 + x % 90, 1.2, "
            "case x % 2 when 0 then '是' else '否' end, 2.8, 0.6 from n"),
        {ScaleDatabase::kHouseholds + 1, upTo});
    run(ddl.value(1).replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX temp.")));
    t.commit();
}

struct Figure {
    qint64 rows = 0;
    int width = 0;
    qint64 ms = 0;
    double grownMb = 0;
};

// The best time of kRuns; the growth of the first run.
Figure best(const std::function<Figure()>& run)
{
    Figure f;
    for (int i = 0; i < kRuns; ++i) {
        const double before = residentMb();
        QElapsedTimer clock;
        clock.start();
        Figure r = run();
        r.ms = clock.elapsed();
        r.grownMb = residentMb() - before;
        if (i == 0)
            f = r;
        else
            f.ms = qMin(f.ms, r.ms);
    }
    return f;
}

void print(const char* label, const Figure& f)
{
    std::printf("  %-26s %8lld rows x %2d  %6lld ms  %+7.1f MB\n", label, static_cast<long long>(f.rows), f.width,
                static_cast<long long>(f.ms), f.grownMb);
}

// The driver: every value of every row read once and dropped.
Figure bareQuery(const QString& sql, const Params& params)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto& [name, value] : params)
        q.bindValue(name, value);
    q.exec();
    Figure f;
    f.width = q.record().count();
    qint64 cells = 0;
    while (q.next()) {
        for (int c = 0; c < f.width; ++c)
            cells += q.value(c).isValid();
        ++f.rows;
    }
    return f;
}

// SQLite alone: every value of every row read in its own type and dropped.
Figure bareStep(const QString& sql, const Params& params)
{
    Figure f;
    f.width = SqliteStatement(sql).columnCount();
    f.rows = BenchTools::stepAll(sql, params);
    return f;
}

void measure(const char* title, const QString& sql, const Params& params, const QList<GridColumn>& columns,
             qint64 expectedRows, double limitMs)
{
    std::printf("%s\n", title);
    {
        SqliteStatement plan(QStringLiteral("explain query plan ") + sql);
        for (const auto& [name, value] : params)
            plan.bind(name, value);
        while (plan.next())
            std::printf("  plan: %s\n", qPrintable(plan.value(3).toString()));
    }
    print("bare QSqlQuery loop", best([&] { return bareQuery(sql, params); }));
    const Figure step = best([&] { return bareStep(sql, params); });
    print("bare sqlite3_step loop", step);
    std::unique_ptr<DataGrid> kept;
    const Figure grid = best([&] {
        kept.reset();
        auto g = std::make_unique<DataGrid>();
        g->setColumns(columns);
        g->openSql(sql, params);
        Figure f;
        f.rows = g->recordCount();
        for (int c = 0; c < g->gridModel()->columnCount(); ++c)
            f.width += g->gridModel()->columns()[c].visible;
        kept = std::move(g);
        return f;
    });
    print("DataGrid (shown columns)", grid);
    g_verdicts.equal("  rows in the grid", grid.rows, expectedRows);
    // the fixed limit, or a quarter over SQLite's own loop on a machine where that alone takes longer
    std::printf("  %-26s %.2f times the bare sqlite3_step loop\n", "", double(grid.ms) / double(std::max<qint64>(step.ms, 1)));
    g_verdicts.limit("  the grid loaded, best of three", double(grid.ms), std::max(limitMs, 1.25 * double(step.ms)));
    QElapsedTimer clock;
    clock.start();
    kept->setSortKeys({{QStringLiteral("hm"), Qt::AscendingOrder}, {QStringLiteral("xh"), Qt::DescendingOrder}});
    const qint64 sortMs = clock.elapsed();
    clock.restart();
    const bool found = kept->Locate(QStringLiteral("hh"), QStringLiteral("3-"));
    std::printf("  %-26s sort by two fields %lld ms, locate %lld ms (%s)\n\n", "", static_cast<long long>(sortMs),
                static_cast<long long>(clock.elapsed()), found ? "found" : "not found");
    g_verdicts.check("  a household of area 3 located", found);
}

QList<GridColumn> shown(const QStringList& fields, const QString& hidden = {})
{
    QList<GridColumn> columns;
    for (const QString& f : fields)
        columns.append({f, f, 0, f != hidden});
    return columns;
}

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    BenchTools::openScaleDatabase(ScaleDatabase::Access::Shared);
    {
        QElapsedTimer clock;
        clock.start();
        makeHouseholds(kHouseholds);
        std::printf("fixtures: households %d..%d made in %lld ms (one transaction, a temporary table)\n\n",
                    ScaleDatabase::kHouseholds + 1, kHouseholds, static_cast<long long>(clock.elapsed()));

        measure("households, 100,000 x 13 fields", kHouseholdSql, {},
                shown({QStringLiteral("rid"), QStringLiteral("xh"), QStringLiteral("hh"), QStringLiteral("hm"),
                       QStringLiteral("xqmc"), QStringLiteral("dmc"), QStringLiteral("dymc"), QStringLiteral("lxdh"),
                       QStringLiteral("mj"), QStringLiteral("dj"), QStringLiteral("sfmj"), QStringLiteral("sdj"),
                       QStringLiteral("ddj")},
                      QStringLiteral("rid")),
                kHouseholds, 500);
        measure("bills, 240,000 x 20 shown fields and the key", kBillSql, {},
                shown({QStringLiteral("djh"), QStringLiteral("nf"), QStringLiteral("yf"), QStringLiteral("drq"),
                       QStringLiteral("xh"), QStringLiteral("hh"), QStringLiteral("hm"), QStringLiteral("xqmc"),
                       QStringLiteral("dmc"), QStringLiteral("dymc"), QStringLiteral("sds1"), QStringLiteral("sds2"),
                       QStringLiteral("shjsl"), QStringLiteral("sdj"), QStringLiteral("sje"), QStringLiteral("dds1"),
                       QStringLiteral("dds2"), QStringLiteral("dhjsl"), QStringLiteral("ddj"), QStringLiteral("zje"),
                       QStringLiteral("iid")},
                      QStringLiteral("iid")),
                ScaleDatabase::kBills, 500);
        {
            // the bill list's own statement over twenty years: every column it shows, in its order
            BillStore::ListFilter all;
            all.from = QStringLiteral("2006-01-01");
            all.to = QStringLiteral("2027-12-31");
            TQuery list(QStringLiteral("qdjcx"), Tdbhouse::connectionName());
            BillStore::prepareList(list, all);
            QList<GridColumn> columns;
            for (const QString& f : BillStore::listFields())
                columns.append({f, f, 0, f != QStringLiteral("iid")});
            measure("bills, 240,000 through the bill list's statement (every shown column, its order)",
                    list.sqlText(), list.params(), columns, ScaleDatabase::kBills, 600);
        }

        // The household list as the clerk uses it: opened, queried again, closed.
        std::printf("household list window (resident MB)\n");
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
        q.prepare(kHouseholdSql);
        q.open();
        std::printf("  opened      %+7.1f MB  (%d rows)\n", residentMb() - before, q.recordCount());
        q.close();
        std::printf("  closed      %+7.1f MB\n", residentMb() - before);
#if defined(__GLIBC__)
        malloc_trim(0);
        std::printf("  trimmed     %+7.1f MB\n", residentMb() - before);
#endif
    }
    ScaleDatabase::close();
    return g_verdicts.exitCode();
}
