// Time of the fee queries over a large table of fee lines: the fee detail of one month with its sums
// beside the same SQL in the sqlite3 shell, the summary and the reconciliation of one year, and each
// export format of 50,000 lines. Prints the figures and the query plans.
// Every figure is the best of five runs.
// Usage: bench_queries [fee lines]
#include "TestEnv.h"

#include "bills/TFormdzcx.h"
#include "bills/TFormsdcx.h"
#include "bills/TFormsfhzcx.h"
#include "common/Clock.h"
#include "data/FeeQueryStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

// The best of five runs: other work on the machine only ever adds time.
constexpr int kRuns = 5;

// Lines of 2024 and 2025, three a bill; a fifth not yet collected, a few of zero amount.
void makeFeeLines(const TestEnv& env, int lines)
{
    Tdbhouse::Transaction t;
    env.exec("with recursive n(x) as (select 0 union all select x + 1 from n where x + 1 < ?) "
             "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,dmc,dymc,xmmc,xmlb,je,nf,yf,drq,sfrq,czy,sfy,wymj,wysl,wydj,"
             "bclx,dyf,shf,bzsm) "
             "select 'SD' || (x / 3), '', (x / 3) % 100000, ((x / 3) % 40) || '-' || ((x / 3) % 100000), "
             "'住户' || ((x / 3) % 100000), '阳光花园' || (x % 5), (x % 30) || '栋', (x % 6) || '单元', "
             "item, item, case when x % 37 = 0 then 0 else 10 + x % 300 + 0.25 end, y, m, d, "
             "case when x % 5 = 0 then null else d end, case when x % 4 = 0 then '张三' else 'admin' end, '李四', "
             "88.5, 1, 1.2, '现金', case when x % 5 = 0 then '否' else '是' end, '否', '' "
             "from (select x, case x % 3 when 0 then '物业费' when 1 then '水费' else '电费' end as item, "
             "2024 + (x * 2 / ?) as y, 1 + (x * 24 / ?) % 12 as m, "
             "printf('%04d-%02d-%02d', 2024 + (x * 2 / ?), 1 + (x * 24 / ?) % 12, 1 + x % 28) as d from n)",
             {lines, lines, lines, lines, lines});
    t.commit();
}

void printPlan(const QString& title, const QString& sql, const QVector<std::pair<QString, QVariant>>& params)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.prepare(QStringLiteral("explain query plan ") + sql);
    for (const auto& [name, value] : params)
        q.bindValue(name, value);
    q.exec();
    std::printf("  plan of %s:\n", qPrintable(title));
    while (q.next())
        std::printf("    %s\n", qPrintable(q.value(3).toString()));
}

// The statement with its values written in, for the shell (a benchmark's own constants).
QString literal(QString sql, const QVector<std::pair<QString, QVariant>>& params)
{
    // longest names first, so that :rq1 is not taken for a part of another
    auto sorted = params;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : sorted) {
        const QString text = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                                 ? value.toString()
                                 : u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        sql.replace(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("\\b")), text);
    }
    return sql;
}

double shellRun(const QString& db, const QStringList& statements);

// Real time of the statements in the sqlite3 shell, rows written nowhere, the best of five runs;
// -1 when there is no shell.
double shellSeconds(const QString& db, const QStringList& statements)
{
    double best = -1;
    for (int i = 0; i < kRuns; ++i) {
        const double t = shellRun(db, statements);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

double shellRun(const QString& db, const QStringList& statements)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {db});
    if (!shell.waitForStarted())
        return -1;
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    for (const QString& s : statements)
        script += s + QStringLiteral(";\n");
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    double total = 0;
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = timer.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

template <class W>
W* openWindow()
{
    auto* w = new W;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    return w;
}

double timed(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

void verdict(const char* what, double seconds, double limit)
{
    std::printf("  %-44s %7.3f s   (target < %.1f s: %s)\n", what, seconds, limit, seconds < limit ? "met" : "MISSED");
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 720000;
    TestEnv env;
    QElapsedTimer clock;
    clock.start();
    makeFeeLines(env, lines);
    env.exec("analyze");
    std::printf("fixture: %d fee lines in %lld ms\n\n", lines, static_cast<long long>(clock.elapsed()));
    const QString db = dbhouse->path();
    // the opening ranges find nothing: only the runs asked for are timed
    Clock::setNow(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    session().CurrentOperatorName = QStringLiteral("admin");
    GlobalSettings->strall = QStringLiteral("1");

    // ---- fee detail, one month, with its sums
    std::printf("fee detail, March 2024 by fill-in date\n");
    auto* detail = openWindow<TFormsdcx>();
    detail->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("2024-03-01"));
    detail->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("2024-03-31"));
    const double detailSeconds = timed([&] { detail->BitBtn1Click(); });
    std::printf("  %d rows\n", detail->grid()->recordCount());
    const TQuery& list = dbhouse->qsdcx;
    const TQuery& sum = dbhouse->qsum;
    printPlan(QStringLiteral("the list"), list.sqlText(), list.params());
    printPlan(QStringLiteral("the sum"), sum.sqlText(), sum.params());
    const double shell = shellSeconds(db, {literal(list.sqlText(), list.params()), literal(sum.sqlText(), sum.params())});
    verdict("window: list, footer sum and total", detailSeconds, 0.3);
    if (shell > 0)
        std::printf("  %-44s %7.3f s   (ratio %.2f, target <= 1.5)\n", "sqlite3 shell: the same two statements", shell,
                    detailSeconds / shell);
    // where the window's time goes: the driver alone, and the driver into the grid's model
    const double driver = timed([&] {
        QSqlQuery q = list.run();
        const int width = q.record().count();
        qint64 cells = 0;
        while (q.next())
            for (int f = 0; f < width; ++f)
                cells += q.value(f).isValid();
    });
    const double model = timed([&] {
        QSqlQuery q = list.run();
        GridModel m;
        m.setResult(q);
    });
    std::printf("  %-44s %7.3f s\n  %-44s %7.3f s\n", "the list, bare QSqlQuery loop", driver,
                "the list into a GridModel", model);

    // ---- summary of one year
    std::printf("\nfee summary, 2024\n");
    auto* summary = openWindow<TFormsfhzcx>();
    summary->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("2024"));
    const double summarySeconds = timed([&] { summary->BitBtn1Click(); });
    printPlan(QStringLiteral("the summary"), dbhouse->qhzcx.sqlText(), dbhouse->qhzcx.params());
    printPlan(QStringLiteral("its total"), dbhouse->qsum.sqlText(), dbhouse->qsum.params());
    verdict("window: summary and total", summarySeconds, 0.3);

    // ---- reconciliation of one year
    std::printf("\nreconciliation, 2024\n");
    auto* reconciliation = openWindow<TFormdzcx>();
    reconciliation->findChild<QLineEdit*>(QStringLiteral("Edit56"))->setText(QStringLiteral("2024-01-01"));
    reconciliation->findChild<QLineEdit*>(QStringLiteral("Edit57"))->setText(QStringLiteral("2024-12-31"));
    const double reconciliationSeconds = timed([&] { reconciliation->BitBtn42Click(); });
    std::printf("  %d rows\n", reconciliation->grid()->recordCount());
    printPlan(QStringLiteral("the reconciliation"), dbhouse->qdzcx.sqlText(), dbhouse->qdzcx.params());
    printPlan(QStringLiteral("its total"), dbhouse->qsum.sqlText(), dbhouse->qsum.params());
    verdict("window: reconciliation and total", reconciliationSeconds, 0.3);

    // ---- exports of 50,000 lines: the detail from the first of March on, cut at 50,000 lines
    std::printf("\nexports of the fee detail\n");
    const QString last = env.scalar("select drq from d_mxb where drq >= '2024-03-01' and je <> 0 "
                                    "order by drq limit 1 offset 49999").toString();
    detail->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(last);
    detail->BitBtn1Click();
    std::printf("  %d rows of 22 columns (to %s)\n", detail->grid()->recordCount(), qPrintable(last));
    for (GridExport::Format f : {GridExport::Format::Excel, GridExport::Format::Text, GridExport::Format::Csv,
                                 GridExport::Format::Html, GridExport::Format::Rtf}) {
        const QString path = env.path(QStringLiteral("fees.") + GridExport::extension(f));
        const double seconds = timed([&] { GridExport::write(GridExport::Sheet(detail->grid()), f, path); });
        std::printf("  %-4s %9.1f KB ", qPrintable(GridExport::extension(f)), QFileInfo(path).size() / 1024.0);
        verdict("", seconds, 2.0);
    }

    delete detail;
    delete summary;
    delete reconciliation;
    return 0;
}
