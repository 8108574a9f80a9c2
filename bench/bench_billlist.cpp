// The bill list over a copy of the scale database (240,000 bills, 720,000 fee lines), through the real
// window and its real statement (every shown column, in the list's order):
//   - the default query (two years) with its total to a filled grid under 0.2 s;
//   - all twenty years (240,000 bills) under 0.6 s and 120 MB of growth, timed in turn with two bare
//     sqlite3_step loops: one over the same ranges on as many threads and connections as the window
//     reads them, one over the whole statement on one thread; both ratios and the processor times are
//     printed, beside a bare loop over the plain statement that sorts whole rows;
//   - a query by search text, area and month under 0.3 s;
//   - the audit of all listed bills of one month (1,000 bills with their lines) under 0.5 s.
// Every count and total is checked against the database's own; prints the figures and the query
// plans. Exits non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "bills/TFormdjgl.h"
#include "common/Clock.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/SplitRead.h"
#include "data/SqliteStatement.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using BenchTools::Verdicts;

double median(int runs, const std::function<void()>& work)
{
    return BenchTools::timeRuns(runs, [&](int) { work(); }).first;
}

// The highest resident memory of the process so far, in MB.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The bills of the period (fill-in date) by the database itself: their count and their total in fen.
std::pair<qint64, qint64> billsOf(const QString& from, const QString& to, const QString& more = {})
{
    QSqlQuery q = BenchTools::query(QStringLiteral("select count(*), round(coalesce(sum(zje), 0) * 100) from d_djb "
                                                   "where drq >= '%1' and drq <= '%2' %3")
                                        .arg(from, to, more));
    q.next();
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

qint64 fen(const QString& total) { return std::llround(total.toDouble() * 100); }

// The list's statement with the sort of whole rows as the plain form has it: the period compared on
// the column itself, so that the planner walks the date index and sorts what it finds.
QString plainStatement(const TQuery& list)
{
    QString sql = list.sqlText();
    sql.replace(QStringLiteral("+drq"), QStringLiteral("drq")).replace(QStringLiteral("+sfrq"), QStringLiteral("sfrq"));
    return sql;
}

// SQLite alone over the window's own ranges: the read split as the grid splits it, each part stepped
// by a thread of its own (the first by this one), every value read and dropped. Returns the rows.
qint64 stepRanges(const TQuery& list, int parts)
{
    SplitRead read(list, parts);
    std::vector<qint64> rows(read.parts().size());
    std::vector<std::thread> threads;
    for (size_t i = 1; i < read.parts().size(); ++i)
        threads.emplace_back([&, i] { rows[i] = BenchTools::stepRows(*read.parts()[i]); });
    rows[0] = BenchTools::stepRows(*read.parts()[0]);
    for (std::thread& t : threads)
        t.join();
    qint64 all = 0;
    for (qint64 r : rows)
        all += r;
    return all;
}

void printPlan(const char* title, const QString& sql, const QVector<std::pair<QString, QVariant>>& params)
{
    SqliteStatement plan(QStringLiteral("explain query plan ") + sql);
    for (const auto& [name, value] : params)
        plan.bind(name, value);
    std::printf("plan of %s:\n", title);
    while (plan.next())
        std::printf("  %s\n", qPrintable(plan.value(3).toString()));
}

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    // the window audits and writes: this run's own copy
    BenchTools::openScaleDatabase(ScaleDatabase::Access::OwnCopy);
    Messages::setMessageHook([](const Messages::Request& r) {
        std::printf("message: %s\n", qPrintable(r.text));
        return true;
    });
    Messages::setModalHook([](QDialog*) { return int(QDialog::Rejected); });
    session().CurrentOperatorName = QStringLiteral("系统管理员");
    session().CurrentOperatorIsAdmin = true;
    GlobalSettings->strall = QStringLiteral("1");
    // the default period then spans the last two years of bills
    Clock::setNow(QDateTime(QDate(2025, 12, 31), QTime(12, 0)));
    const int runs = 5;
    Verdicts v;

    TFormdjgl w;
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    auto* edit1 = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* from = w.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* to = w.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    auto* area = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* month = w.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    auto* year = w.findChild<QLineEdit*>(QStringLiteral("Edit4"));
    const TQuery& list = dbhouse->qdjcx;

    // ---- all twenty years, first: the peak of the process is then this list's
    const QString defaultFrom = from->text(), defaultTo = to->text();
    from->setText(QStringLiteral("2006-01-01"));
    to->setText(QStringLiteral("2027-12-31"));
    w.grid()->closeData();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double before = BenchTools::residentMb();
    const double peakBefore = peakMb();
    const double firstAll = BenchTools::elapsedMs([&] { w.BitBtn1Click(); });
    const double grown = BenchTools::residentMb() - before;
    const double peakGrown = peakMb() - std::max(peakBefore, before);
    const int parts = SplitRead::partsForThisMachine();
    // the window and the two bare loops in turn, so that the machine's load falls on each alike
    const std::vector<double> turns = BenchTools::alternatedMedians(runs, {
        [&](int) { w.BitBtn1Click(); },
        [&](int) { stepRanges(list, parts); },
        [&](int) { BenchTools::stepAll(list.sqlText(), list.params()); },
    });
    const double allYears = turns[0], stepRanged = turns[1], stepList = turns[2];
    const auto [allCount, allFen] = billsOf(QStringLiteral("2006-01-01"), QStringLiteral("2027-12-31"));
    std::printf("twenty years: first run %.1f ms, resident %+.1f MB, peak %+.1f MB\n", firstAll, grown, peakGrown);
    v.equal("twenty years: bills listed", w.grid()->recordCount(), allCount);
    v.equal("twenty years: the total in fen", fen(w.totalText()), allFen);
    v.equal("twenty years: every bill of the scale database", allCount, qint64(ScaleDatabase::kBills));
    v.equal("twenty years: rows of the bare loop over the ranges", stepRanges(list, parts), allCount);
    v.check("twenty years: the rows in the order of the list's statement read whole", [&] {
        SqliteStatement whole(list.sqlText());
        for (const auto& [name, value] : list.params())
            whole.bind(name, value);
        int row = 0;
        for (; whole.next(); ++row)
            if (row >= w.grid()->recordCount() ||
                w.grid()->value(row, QStringLiteral("iid")).toLongLong() != whole.field(QStringLiteral("iid")).toLongLong())
                return false;
        return row == w.grid()->recordCount();
    }());
    std::printf("  ranges of the list read at once on this machine: %d\n", parts);
    const QString plain = plainStatement(list);
    const double stepPlain = median(runs, [&] { BenchTools::stepAll(plain, list.params()); });
    const auto cpuMedian = [&](const std::function<void()>& work, clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(BenchTools::cpuMs(work, clock));
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    // the grid stores the rows on worker threads: the process's figure counts them
    std::printf("  processor time, median, of the window's query, its thread:          %8.1f ms\n",
                cpuMedian([&] { w.BitBtn1Click(); }));
    std::printf("    the same, every thread of the process:                            %8.1f ms\n",
                cpuMedian([&] { w.BitBtn1Click(); }, CLOCK_PROCESS_CPUTIME_ID));
    std::printf("    the bare loop over the same %d ranges, every thread:               %8.1f ms\n", parts,
                cpuMedian([&] { stepRanges(list, parts); }, CLOCK_PROCESS_CPUTIME_ID));
    std::printf("    the bare loop over the list's statement, one thread:              %8.1f ms\n",
                cpuMedian([&] { BenchTools::stepAll(list.sqlText(), list.params()); }));
    std::printf("    the bare loop over the plain statement, one thread:               %8.1f ms\n",
                cpuMedian([&] { BenchTools::stepAll(plain, list.params()); }));
    const double gridAlone = median(runs, [&] { w.grid()->refresh(); });
    std::printf("  real time, median, of the window's query:                          %8.1f ms\n", allYears);
    std::printf("    of which the grid's read of the list:                            %8.1f ms\n", gridAlone);
    std::printf("  bare sqlite3_step loop, the same %d ranges on %d threads:            %8.1f ms  (window / it: %.2f)\n",
                parts, parts, stepRanged, allYears / stepRanged);
    std::printf("  bare sqlite3_step loop, the list's statement on one thread:        %8.1f ms  (window / it: %.2f)\n",
                stepList, allYears / stepList);
    std::printf("  bare sqlite3_step loop, the plain statement (whole rows sorted):   %8.1f ms\n", stepPlain);
    v.limit("twenty years (240,000 bills) to the grid with its total, median", allYears, 600);
    v.limit("twenty years: growth of the process (the larger of resident and peak)", std::max(grown, peakGrown), 120,
            "MB");
    printPlan("the list's statement", list.sqlText(), list.params());
    printPlan("the plain statement", plain, list.params());
    QVector<std::pair<QString, QVariant>> range = list.params();
    range << std::pair{QStringLiteral("lo"), QVariant(qlonglong(2))} << std::pair{QStringLiteral("hi"), QVariant(qlonglong(500))};
    printPlan("a range of the list's statement", list.split().rangedSql, range);

    // ---- the default query
    from->setText(defaultFrom);
    to->setText(defaultTo);
    const double defaultQuery = median(runs, [&] { w.BitBtn1Click(); });
    const auto [defaultCount, defaultFen] = billsOf(defaultFrom, defaultTo);
    v.equal("default query: bills listed", w.grid()->recordCount(), defaultCount);
    v.equal("default query: two years of bills", defaultCount, qint64(2 * 12 * ScaleDatabase::kHouseholds));
    v.equal("default query: the total in fen", fen(w.totalText()), defaultFen);
    v.limit("default query (two years listed, total) to the grid, median", defaultQuery, 200);
    const double stepDefault = median(runs, [&] { BenchTools::stepAll(list.sqlText(), list.params()); });
    std::printf("  bare sqlite3_step loop, the list's statement: %.1f ms\n", stepDefault);
    printPlan("the default query", list.sqlText(), list.params());

    // ---- search text, area and month
    edit1->setText(QStringLiteral("1-0"));
    area->setCurrentText(QStringLiteral("阳光花园"));
    month->setCurrentText(QStringLiteral("6"));
    const double searchQuery = median(runs, [&] { w.BitBtn1Click(); });
    const auto [searchCount, searchFen] =
        billsOf(defaultFrom, defaultTo, QStringLiteral("and (hh like '1-0%' or hm like '1-0%') and xqmc = '阳光花园' and yf = 6"));
    v.equal("search query: bills listed", w.grid()->recordCount(), searchCount);
    v.check("search query: some bills", searchCount > 0);
    v.equal("search query: the total in fen", fen(w.totalText()), searchFen);
    v.limit("query by search text, area and month to the grid, median", searchQuery, 300);
    printPlan("the search query", list.sqlText(), list.params());

    // ---- audit all listed bills of one month, then back
    edit1->clear();
    area->setCurrentText(QStringLiteral("所有"));
    year->setText(QStringLiteral("2026"));
    month->setCurrentText(QStringLiteral("6"));
    w.BitBtn1Click();
    v.equal("one month: bills listed", w.grid()->recordCount(), ScaleDatabase::kHouseholds);
    const double audit = BenchTools::elapsedMs([&] { w.N3Click(); });
    v.limit("audit of all listed bills of a month, with their lines, and re-read", audit, 500);
    v.equal("audited bills of the month",
            BenchTools::number(QStringLiteral("select count(*) from d_djb where nf = 2026 and yf = 6 and shf = '是'")),
            qint64(ScaleDatabase::kHouseholds));
    v.equal("audited fee lines of the month",
            BenchTools::number(QStringLiteral("select count(*) from d_mxb m join d_djb b on b.djh = m.djh "
                                              "where b.nf = 2026 and b.yf = 6 and m.shf = '是'")),
            qint64(ScaleDatabase::kHouseholds * ScaleDatabase::kLinesPerBill));
    w.MenuItem3Click();
    v.equal("audited bills of the month after the undo",
            BenchTools::number(QStringLiteral("select count(*) from d_djb where nf = 2026 and yf = 6 and shf = '是'")),
            qint64(0));
    BenchTools::printPlan(QStringLiteral("update d_djb set shf= '是' where djh= 'SD2606010010001' "));
    BenchTools::printPlan(QStringLiteral("update d_mxb set shf= '是' where djh= 'SD2606010010001' "));
    w.close();
    ScaleDatabase::close();
    return v.exitCode();
}
