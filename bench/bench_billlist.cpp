// The bill list over the scale database (240,000 bills, 720,000 fee lines), through the real window:
// the default query (two years) with its total and a query by search text, area and month, each to a
// filled grid under 0.3 s and at most 1.5 times the same statements in the sqlite3 shell; the period's
// untick under 0.1 s; the audit of all listed bills of one month (1,000 bills with their lines) under
// 0.5 s. Prints the figures and the query plans. The bills are left as they were.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "bills/TFormdjgl.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double median(int runs, const std::function<void()>& work)
{
    return BenchTools::timeRuns(runs, [&](int) { work(); }).first;
}

// A statement object's text with its values written in, for the shell only.
QString literalSql(const TQuery& q)
{
    QString sql = q.sqlText();
    auto params = q.params();
    std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : params) {
        const QString literal = value.metaType().id() == QMetaType::QString
                                    ? u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\''
                                    : value.toString();
        sql.replace(name, literal);
    }
    return sql.simplified();
}

// The statements run by the sqlite3 shell on the same file, output thrown away; median of the runs.
double shell(const QStringList& statements, int runs)
{
    const QString script = QStringLiteral(".output /dev/null\n") + statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
    return median(runs, [&] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {AppPaths::databasePath()});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
    });
}

struct Check {
    bool ok = true;
    void limit(const char* what, double ms, double limitMs)
    {
        const bool pass = ms < limitMs;
        std::printf("%-60s %8.1f ms (limit %.0f ms)%s\n", what, ms, limitMs, pass ? "" : "  TOO SLOW");
        ok = ok && pass;
    }
    void ratio(const char* what, double ours, double theirs)
    {
        const bool pass = ours <= 1.5 * theirs;
        std::printf("%-60s %8.2f x the sqlite3 shell (%.1f ms) (limit 1.5)%s\n", what, ours / theirs, theirs,
                    pass ? "" : "  TOO SLOW");
        ok = ok && pass;
    }
};

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    BenchTools::openScaleDatabase();
    // a scale database made before an index of the schema gets it now
    {
        QFile schema(QStringLiteral(SOURCE_DIR "/resources/schema.sql"));
        schema.open(QIODevice::ReadOnly);
        static const QRegularExpression index(QStringLiteral("CREATE INDEX ([^;]+);"));
        for (auto m = index.globalMatch(QString::fromUtf8(schema.readAll())); m.hasNext();)
            BenchTools::query(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + m.next().captured(1));
    }
    Messages::setMessageHook([](const Messages::Request&) { return true; });
    Messages::setModalHook([](QDialog*) { return int(QDialog::Rejected); });
    session().CurrentOperatorName = QStringLiteral("系统管理员");
    session().CurrentOperatorIsAdmin = true;
    GlobalSettings->strall = QStringLiteral("1");
    // the default period then spans the last two years of bills
    Clock::setNow(QDateTime(QDate(2025, 12, 31), QTime(12, 0)));
    const int runs = 5;
    Check check;

    TFormdjgl w;
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    auto* edit1 = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* area = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* month = w.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    auto* year = w.findChild<QLineEdit*>(QStringLiteral("Edit4"));

    // the default query
    const double defaultQuery = median(runs, [&] { w.BitBtn1Click(); });
    const int defaultRows = w.grid()->recordCount();
    const QString defaultList = literalSql(dbhouse->qdjcx);
    // the same bills summed by the database, to set beside the window's total
    QString defaultSum = QStringLiteral("select sum(zje) from d_djb") + defaultList.mid(defaultList.indexOf(QStringLiteral(" where ")));
    defaultSum.chop(QStringLiteral(" order by xh,nf,djh").size());
    {
        QSqlQuery q = BenchTools::query(defaultSum);
        std::printf("  the database's sum of the same bills: %.6f\n", q.next() ? q.value(0).toDouble() : -1.0);
    }
    std::printf("default query: %d bills listed, total %s\n", defaultRows, qPrintable(w.totalText()));
    const QString untick = QStringLiteral("update d_djb set sfxz= 0 where drq>= '2024-12-31' and drq<= '2026-12-31' and sfxz<>0");
    check.limit("default query (untick, two years listed, total) to the grid", defaultQuery, 300);
    check.ratio("default query against the shell", defaultQuery, shell({untick, defaultList}, runs));

    // search text, area and month
    edit1->setText(QStringLiteral("1-0"));
    area->setCurrentText(QStringLiteral("阳光花园"));
    month->setCurrentText(QStringLiteral("6"));
    const double searchQuery = median(runs, [&] { w.BitBtn1Click(); });
    std::printf("search query: %d bills listed, total %s\n", w.grid()->recordCount(), qPrintable(w.totalText()));
    check.limit("query by search text, area and month to the grid", searchQuery, 300);
    const QString searchList = literalSql(dbhouse->qdjcx);
    check.ratio("search query against the shell", searchQuery, shell({untick, searchList}, runs));

    // the period's untick, with some hundreds of ticks set before each run
    std::vector<double> unticks;
    for (int i = 0; i < runs; ++i) {
        BenchTools::query(QStringLiteral("update d_djb set sfxz = 1 where iid % 50 = 0 and drq >= '2025-01-01'"));
        unticks.push_back(BenchTools::elapsedMs(
            [] { BillStore::clearTicks(false, QStringLiteral("2024-12-31"), QStringLiteral("2026-12-31")); }));
    }
    std::sort(unticks.begin(), unticks.end());
    check.limit("untick of the period (some hundreds ticked)", unticks[unticks.size() / 2], 100);

    // audit all listed bills of one month, then back
    edit1->clear();
    area->setCurrentText(QStringLiteral("所有"));
    year->setText(QStringLiteral("2026"));
    month->setCurrentText(QStringLiteral("6"));
    w.BitBtn1Click();
    std::printf("one month: %d bills listed\n", w.grid()->recordCount());
    const double audit = BenchTools::elapsedMs([&] { w.N3Click(); });
    check.limit("audit of all listed bills of a month, with their lines, and re-read", audit, 500);
    std::printf("  audited now: %lld bills, %lld lines\n",
                BenchTools::number(QStringLiteral("select count(*) from d_djb where nf = 2026 and yf = 6 and shf = '是'")),
                BenchTools::number(QStringLiteral("select count(*) from d_mxb m join d_djb b on b.djh = m.djh "
                                     "where b.nf = 2026 and b.yf = 6 and m.shf = '是'")));
    w.MenuItem3Click();

    BenchTools::printPlan(defaultList);
    BenchTools::printPlan(defaultSum);
    BenchTools::printPlan(searchList);
    BenchTools::printPlan(untick);
    BenchTools::printPlan(QStringLiteral("update d_djb set shf= '是' where djh= 'SD2606010010001' "));
    BenchTools::printPlan(QStringLiteral("update d_mxb set shf= '是' where djh= 'SD2606010010001' "));
    w.close();
    ScaleDatabase::close();
    return check.ok ? 0 : 1;
}
