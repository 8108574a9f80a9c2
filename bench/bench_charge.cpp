// The charge entry over the scale database (1,000 households, 240,000 bills), which it only reads: one
// household lookup with its previous readings must stay under 5 ms, one recomputation after a keystroke
// under 1 ms, each at the median. Every household has a number of its own, so no lookup may open the
// picker; the last one must show the household's readings. Prints the figures and the plan of the
// previous-reading statement, and exits non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "charging/TFormxzsf.h"
#include "common/Clock.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace BenchTools;
    using BenchTools::Verdicts;
    offscreenByDefault();
    QApplication app(argc, argv);
    openScaleDatabase(ScaleDatabase::Access::Shared);
    const int lastYear = ScaleDatabase::kFirstYear + ScaleDatabase::kYears - 1;
    printPlan(QStringLiteral("select * from d_djb where iid= (select max(iid) from d_djb where  hh= '1-01-101' "
                             "and nf<= %1 ) ")
                  .arg(lastYear));

    // 200 households spread over the register; a picker would take its first row at once
    QStringList numbers;
    {
        QSqlQuery q = query(QStringLiteral("select hh from d_khmcb where xh % 5 = 0 order by xh limit 200"));
        while (q.next())
            numbers << q.value(0).toString();
    }
    int pickers = 0;
    Messages::setModalHook([&pickers](QDialog* d) {
        ++pickers;
        d->accept();
        return int(QDialog::Accepted);
    });
    Clock::setNow(QDateTime(QDate(lastYear, 6, 15), QTime(9, 0)));
    session().CurrentOperatorID = QStringLiteral("001");
    GlobalSettings->s_xsd = QStringLiteral("2");

    if (numbers.isEmpty()) {
        std::printf("no households in the scale database\n");
        return 1;
    }
    Verdicts v;
    {
        TFormxzsf d;
        d.BitBtn3Click();
        d.setText(QStringLiteral("Edit1"), QString::number(lastYear));
        d.setText(QStringLiteral("ComboBox1"), QStringLiteral("06"));
        d.setText(QStringLiteral("ComboBox13"), QStringLiteral("水电物业费"));

        const auto [readMedian, readMax] = timeRuns(int(numbers.size()), [&](int i) {
            BillStore::lastReadingsUpTo(numbers[i], lastYear);
        });
        const auto [lookMedian, lookMax] = timeRuns(int(numbers.size()), [&](int i) {
            d.setText(QStringLiteral("Edit4"), numbers[i]);
            d.BitBtn1Click();
        });
        std::printf("previous readings alone:                 median %.3f ms, max %.3f ms\n", readMedian, readMax);
        std::printf("household lookup with previous readings: max %.3f ms\n", lookMax);
        v.limit("household lookup with previous readings, median", lookMedian, 5);
        v.equal("lookups that opened the picker", pickers, 0);
        // one more household, whose last bill read both meters: the readings shown are that bill's
        const QString last = [&] {
            QSqlQuery q = query(QStringLiteral("select hh from d_khmcb k where (select sds2 * dds2 from d_djb "
                                               "where hh = k.hh and nf <= %1 order by iid desc limit 1) <> 0 "
                                               "order by xh desc limit 1").arg(lastYear));
            return q.next() ? q.value(0).toString() : QString();
        }();
        d.setText(QStringLiteral("Edit4"), last);
        d.BitBtn1Click();
        QSqlQuery previous = query(QStringLiteral("select sds2, dds2 from d_djb where hh = '%1' and nf <= %2 "
                                                  "order by iid desc limit 1").arg(last).arg(lastYear));
        previous.next();
        v.check("a household whose last bill read both meters", !last.isEmpty());
        v.equal("its number", d.text(QStringLiteral("Edit4")), last);
        v.equal("its previous water reading", d.text(QStringLiteral("Edit9")), previous.value(0).toString());
        v.equal("its previous electricity reading", d.text(QStringLiteral("Edit16")), previous.value(1).toString());

        // a keystroke in the current water reading: the meters and the total follow
        d.setText(QStringLiteral("Edit9"), QStringLiteral("1000"));
        d.setText(QStringLiteral("Edit14"), QStringLiteral("3.2"));
        d.setText(QStringLiteral("Edit17"), QStringLiteral("5000"));
        d.setText(QStringLiteral("Edit21"), QStringLiteral("0.6"));
        const auto [keyMedian, keyMax] = timeRuns(2000, [&](int i) {
            d.setText(QStringLiteral("Edit10"), QString::number(1100 + i));
        });
        const auto [fullMedian, fullMax] = timeRuns(2000, [&](int) { d.comje3Click(); });
        std::printf("recomputation after a keystroke: max %.4f ms; full recomputation: max %.4f ms\n", keyMax, fullMax);
        v.limit("recomputation after a keystroke, median", keyMedian, 1);
        v.limit("full recomputation (hidden meters too), median", fullMedian, 1);
        std::printf("  total %s\n", qPrintable(d.text(QStringLiteral("Edit27"))));
    }
    Messages::setModalHook({});
    ScaleDatabase::close();
    return v.exitCode();
}
