// Saves bills into the scale database (240,000 bills, 720,000 fee lines): a new bill and the rewrite of an
// existing one must each stay under 10 ms at the median. Prints the figures and the plans of the
// statements that find a bill and its lines by number. The bills it adds are removed again.
#include "ScaleDatabase.h"

#include "data/BillStore.h"
#include "data/Tdbhouse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QSqlQuery query(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName()));
    q.exec(sql);
    return q;
}

void printPlan(const QString& sql)
{
    std::printf("plan: %s\n", qPrintable(sql.simplified()));
    QSqlQuery q = query(QStringLiteral("explain query plan ") + sql);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}

// Median and largest of `runs` timings, in milliseconds.
std::pair<double, double> timeRuns(int runs, const std::function<void(int)>& work)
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

BillStore::Bill benchBill(int i)
{
    BillStore::Bill b;
    for (const QString& c : BillStore::billColumns()) {
        QVariant v = 0.0;
        if (c == u"djh")
            v = QStringLiteral("BENCH%1").arg(i, 6, 10, QLatin1Char('0'));
        else if (c == u"nf")
            v = 2026;
        else if (c == u"yf" || c == u"xh")
            v = i % 12 + 1;
        else if (c == u"drq" || c == u"sfrq")
            v = QStringLiteral("2026-12-01");
        else if (c == u"dyf")
            v = QStringLiteral("是");
        else if (c.startsWith(u"bl"))
            v = 1.0;
        else if (!c.contains(QRegularExpression(QStringLiteral("^(sds|dds|sdl|ddl|ssh|dsh|shjsl|dhjsl|sdj|ddj|sje|dje|"
                                                                "xmje|wymj|wydj|wysl|wyje|zje)"))))
            v = QStringLiteral("测试");
        b.columns.append({c, v});
    }
    b.yearText = QStringLiteral("2026");
    b.monthText = QStringLiteral("12");
    for (const char* name : {"物业费", "水费", "电费"}) {
        BillStore::FeeLine l;
        l.form = BillStore::FeeLine::Form::MeterA;
        l.name = QString::fromUtf8(name);
        l.amount = 12.5;
        b.lines << l;
    }
    return b;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = ScaleDatabase::open();
    std::printf("scale database in %s\n", qPrintable(dir));
    {
        QSqlQuery q = query(QStringLiteral("select (select count(*) from d_djb), (select count(*) from d_mxb)"));
        q.next();
        std::printf("  %lld bills, %lld fee lines\n", q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    printPlan(QStringLiteral("select count(*) as expr1001, coalesce(sum(shf = '是'), 0) as audited from d_djb "
                             "where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("delete from d_mxb where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_djb set hm = '' where  djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_mxb set dyf= '是' where djh= 'SD0701010010001' "));

    const int runs = 200;
    bool ok = true;
    query(QStringLiteral("delete from d_mxb where djh like 'BENCH%'"));
    query(QStringLiteral("delete from d_djb where djh like 'BENCH%'"));
    {
        BillStore::Writer writer;
        const auto [newMedian, newMax] = timeRuns(runs, [&](int i) { writer.save(benchBill(i)); });
        const auto [reMedian, reMax] = timeRuns(runs, [&](int i) { writer.save(benchBill(i)); });
        std::printf("save a new bill (row and 3 lines, one transaction): median %.2f ms, max %.2f ms (limit 10 ms)\n",
                    newMedian, newMax);
        std::printf("rewrite an existing bill:                           median %.2f ms, max %.2f ms (limit 10 ms)\n",
                    reMedian, reMax);
        ok = newMedian < 10 && reMedian < 10;
    }
    query(QStringLiteral("delete from d_mxb where djh like 'BENCH%'"));
    query(QStringLiteral("delete from d_djb where djh like 'BENCH%'"));
    ScaleDatabase::close();
    return ok ? 0 : 1;
}
