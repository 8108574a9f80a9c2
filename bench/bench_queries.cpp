// Time of the fee queries over the scale database (720,000 fee lines), which they only read: the fee
// detail of one month with its sums, timed in turn with the same two statements in the sqlite3 shell
// (its own timer, rows written nowhere), which it must keep within 1.5 times; the summary and the
// reconciliation of one year, and each export format of 50,000 lines (written into a folder of this
// run's own). Every row count and total is checked against the database's own; prints the figures and
// the query plans, every figure the median of five runs (the detail's of thirty-one: its runs take a
// few milliseconds, which the shell's timer counts whole), and exits non-zero on a miss (a missing
// sqlite3 shell is one: the detail then has no reference).
// Usage: bench_queries
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "bills/TFormdzcx.h"
#include "bills/TFormsdcx.h"
#include "bills/TFormsfhzcx.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/FeeQueryStore.h"
#include "data/Session.h"
#include "data/SqliteStatement.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The median of five runs: what a run takes as a rule, the machine's other work included as it comes.
constexpr int kRuns = 5;
// the fee detail's runs are short: more of them, in turn with the shell's
constexpr int kDetailRuns = 31;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

BenchTools::Verdicts g_verdicts;

qint64 count(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.exec(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

qint64 fen(const QString& total) { return std::llround(total.toDouble() * 100); }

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

// Real time of the statements in the sqlite3 shell by its own timer, rows written nowhere; -1 when there
// is no shell.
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

double seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

double timed(const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(seconds(work));
    return median(runs);
}

void verdict(const char* what, double seconds, double limit) { g_verdicts.limit(what, seconds, limit, "s"); }

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    ScaleDatabase::open(ScaleDatabase::Access::Shared);
    const QString db = AppPaths::databasePath();
    {
        QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
        q.exec(QStringLiteral("select count(*) from d_mxb"));
        q.next();
        std::printf("scale database %s: %lld fee lines\n", qPrintable(db), q.value(0).toLongLong());
        q.exec(QStringLiteral("select group_concat(name, ', ') from sqlite_master where type = 'index' and tbl_name = 'd_mxb'"));
        q.next();
        std::printf("indexes of d_mxb: %s\n\n", qPrintable(q.value(0).toString()));
    }
    // the opening ranges find nothing: only the runs asked for are timed
    Clock::setNow(QDateTime(QDate(2040, 6, 1), QTime(9, 0)));
    session().CurrentOperatorName = QStringLiteral("admin");
    GlobalSettings->strall = QStringLiteral("1");
    const int year = ScaleDatabase::kFirstYear + ScaleDatabase::kYears / 2;
    const QString y = QString::number(year);

    // ---- fee detail, one month, with its sums
    std::printf("fee detail, March %d by fill-in date\n", year);
    auto* detail = openWindow<TFormsdcx>();
    detail->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(y + QStringLiteral("-03-01"));
    detail->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(y + QStringLiteral("-03-31"));
    const TQuery& list = dbhouse->qsdcx;
    const TQuery& sum = dbhouse->qsum;
    // the window and the shell in turn, so that the machine's load falls on both alike
    detail->BitBtn1Click();
    const QStringList statements = {literal(list.sqlText(), list.params()), literal(sum.sqlText(), sum.params())};
    std::vector<double> windowRuns, shellRuns;
    for (int i = 0; i < kDetailRuns; ++i) {
        windowRuns.push_back(seconds([&] { detail->BitBtn1Click(); }));
        shellRuns.push_back(shellRun(db, statements));
    }
    const double detailSeconds = median(windowRuns);
    const double shell = median(shellRuns);
    const QString march = QStringLiteral("drq >= '%1-03-01' and drq <= '%1-03-31' and je <> 0").arg(y);
    g_verdicts.equal("  rows listed", qint64(detail->grid()->recordCount()),
                     count(QStringLiteral("select count(*) from d_mxb where ") + march));
    g_verdicts.equal("  the total in fen", fen(detail->findChild<QLabel*>(QStringLiteral("sb1_panel1"))->text()),
                     count(QStringLiteral("select round(sum(je) * 100) from d_mxb where ") + march));
    printPlan(QStringLiteral("the list"), list.sqlText(), list.params());
    printPlan(QStringLiteral("the sum"), sum.sqlText(), sum.params());
    verdict("window: list, footer sum and total", detailSeconds, 0.3);
    g_verdicts.check("  the sqlite3 shell, the reference, runs", *std::min_element(shellRuns.begin(), shellRuns.end()) > 0);
    if (shell > 0) {
        std::printf("  %-44s %7.3f s\n", "sqlite3 shell: the same two statements", shell);
        g_verdicts.limit("  window / sqlite3 shell", detailSeconds / shell, 1.5, "x");
    }
    // where the window's time goes: the driver alone, and the driver into the grid's model
    const double driver = timed([&] {
        const auto c = list.cursor();
        const int width = c->columnCount();
        qint64 cells = 0;
        while (c->next())
            for (int f = 0; f < width; ++f)
                cells += c->value(f).isValid();
    });
    const double model = timed([&] {
        const auto c = list.cursor();
        GridModel m;
        m.setResult(*c);
    });
    std::printf("  %-44s %7.3f s\n  %-44s %7.3f s\n", "the list, bare SQLite loop", driver,
                "the list into a GridModel", model);

    // ---- summary of one year
    std::printf("\nfee summary, %d\n", year);
    auto* summary = openWindow<TFormsfhzcx>();
    summary->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(y);
    const double summarySeconds = timed([&] { summary->BitBtn1Click(); });
    g_verdicts.equal("  items listed", qint64(summary->grid()->recordCount()),
                     count(QStringLiteral("select count(distinct xmlb) from d_mxb where nf = %1").arg(y)));
    g_verdicts.equal("  the total in fen", fen(summary->findChild<QLabel*>(QStringLiteral("sb1_panel1"))->text()),
                     count(QStringLiteral("select round(sum(je) * 100) from d_mxb where nf = %1").arg(y)));
    printPlan(QStringLiteral("the summary"), dbhouse->qhzcx.sqlText(), dbhouse->qhzcx.params());
    printPlan(QStringLiteral("its total"), dbhouse->qsum.sqlText(), dbhouse->qsum.params());
    verdict("window: summary and total", summarySeconds, 0.3);

    // ---- reconciliation of one year
    std::printf("\nreconciliation, %d\n", year);
    auto* reconciliation = openWindow<TFormdzcx>();
    reconciliation->findChild<QLineEdit*>(QStringLiteral("Edit56"))->setText(y + QStringLiteral("-01-01"));
    reconciliation->findChild<QLineEdit*>(QStringLiteral("Edit57"))->setText(y + QStringLiteral("-12-31"));
    const double reconciliationSeconds = timed([&] { reconciliation->BitBtn42Click(); });
    const QString collected =
        QStringLiteral("sfrq >= '%1-01-01' and sfrq <= '%1-12-31' and dyf = '是'").arg(y);
    g_verdicts.equal("  rows listed", qint64(reconciliation->grid()->recordCount()),
                     count(QStringLiteral("select count(*) from (select 1 from d_mxb where %1 group by sfrq, xmlb)").arg(collected)));
    g_verdicts.equal("  the total in fen", fen(reconciliation->findChild<QLabel*>(QStringLiteral("ssbb4_panel1"))->text()),
                     count(QStringLiteral("select round(sum(je) * 100) from d_mxb where ") + collected));
    printPlan(QStringLiteral("the reconciliation"), dbhouse->qdzcx.sqlText(), dbhouse->qdzcx.params());
    printPlan(QStringLiteral("its total"), dbhouse->qsum.sqlText(), dbhouse->qsum.params());
    verdict("window: reconciliation and total", reconciliationSeconds, 0.3);

    // ---- exports of 50,000 lines: the detail from the first of March on, to the day of the 50,000th line
    std::printf("\nexports of the fee detail\n");
    QString last;
    {
        QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
        q.prepare(QStringLiteral("select drq from d_mxb where drq >= ? and je <> 0 order by drq limit 1 offset 49999"));
        q.addBindValue(y + QStringLiteral("-03-01"));
        q.exec();
        q.next();
        last = q.value(0).toString();
    }
    detail->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(last);
    detail->BitBtn1Click();
    std::printf("  %d rows of 22 columns (to %s)\n", detail->grid()->recordCount(), qPrintable(last));
    g_verdicts.check("  at least 50,000 rows to export", detail->grid()->recordCount() >= 50000);
    const QTemporaryDir exports;
    for (GridExport::Format f : {GridExport::Format::Excel, GridExport::Format::Text, GridExport::Format::Csv,
                                 GridExport::Format::Html, GridExport::Format::Rtf}) {
        const QString path = exports.filePath(QStringLiteral("fees.") + GridExport::extension(f));
        const double seconds = timed([&] { GridExport::write(GridExport::Sheet(detail->grid()), f, path); });
        const QByteArray what = QStringLiteral("  export as %1 (%2 KB)")
                                    .arg(GridExport::extension(f))
                                    .arg(QFileInfo(path).size() / 1024)
                                    .toUtf8();
        g_verdicts.check(what.constData(), QFileInfo(path).size() > 0);
        verdict(what.constData(), seconds, 2.0);
    }

    delete detail;
    delete summary;
    delete reconciliation;
    ScaleDatabase::close();
    return g_verdicts.exitCode();
}
