// Time of the list export: 50,000 rows of 12 columns from a query model to an Excel file under 3 s, and
// how often the message loop ran meanwhile: the longest pause, what the user sees as a window that does
// not paint, under 0.5 s. The export must end with its message and write every row; exits non-zero on
// a miss.
#include "BenchTools.h"
#include "TestEnv.h"

#include "data/Tdbhouse.h"
#include "ui/ListExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    TestEnv env;
    env.inOneTransaction([&] {
        env.exec("create table bench_list (a INTEGER, b INTEGER, c INTEGER, d REAL, e REAL, f REAL, g REAL, "
                 "h TEXT, i TEXT, j TEXT, k TEXT, l TEXT)");
        env.exec("with recursive n(x) as (select 1 union all select x + 1 from n where x < ?) "
                 "insert into bench_list select x, x % 100, x * 7, x * 1.25, x / 3.0, 88.5, x % 1000 + 0.01, "
                 "'SD2403150010' || x, '住户' || x, '阳光花园', x % 30 || '栋', '2024-03-15' from n",
                 {rows});
    });

    QTableView grid;
    QSqlQueryModel model;
    model.setQuery("select * from bench_list order by a", QSqlDatabase::database(Tdbhouse::connectionName()));
    while (model.canFetchMore())
        model.fetchMore();
    grid.setModel(&model);
    grid.setColumnHidden(2, true);
    grid.show();

    const QString file = env.path("bench.xls");
    env.dialogs.push_back([&](QDialog* d) {
        d->hide();
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });

    // A zero timer ticks every time the message loop runs.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestPause = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestPause = std::max(longestPause, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    env.messages.clear();
    ticker.start();
    clock.start();
    ExportDataSetToXls(&grid);
    const qint64 ms = clock.elapsed();
    ticker.stop();
    longestPause = std::max(longestPause, ms - lastTick);

    std::printf("export of %d rows x 12 columns (one hidden), file %lld bytes\n", model.rowCount(),
                static_cast<long long>(QFileInfo(file).size()));
    std::printf("message loop ran %d times\n", ticks);
    BenchTools::Verdicts v;
    v.equal("rows in the list", model.rowCount(), rows);
    v.equal("the closing message", env.lastMessage(), QStringLiteral("数据导出完毕！"));
    // a BIFF2 file holds a record a cell: at least some bytes for each of the 11 shown cells of a row
    v.check("the file holds every row", QFileInfo(file).size() > qint64(rows) * 11 * 8);
    v.limit("export of the list", double(ms), 3000);
    v.limit("longest pause of the message loop", double(longestPause), 500);
    return v.exitCode();
}
