// The charge entry over the scale database (1,000 households, 240,000 bills): one household lookup with
// its previous readings must stay under 5 ms, one recomputation after a keystroke under 1 ms, each at
// the median. Prints the figures and the plan of the previous-reading statement.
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
    offscreenByDefault();
    QApplication app(argc, argv);
    openScaleDatabase();
    const int lastYear = ScaleDatabase::kFirstYear + ScaleDatabase::kYears - 1;
    printPlan(QStringLiteral("select * from d_djb where iid= (select max(iid) from d_djb where  hh= '1-01-101' "
                             "and nf<= %1 ) ")
                  .arg(lastYear));

    // 200 households spread over the register; a number shared by two households opens the picker,
    // which here takes its first row at once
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
    bool ok = true;
    {
        TFormxzsf d;
        d.BitBtn3Click();
        d.setText(QStringLiteral("Edit1"), QString::number(lastYear));
        d.setText(QStringLiteral("ComboBox1"), QStringLiteral("06"));
        d.setText(QStringLiteral("ComboBox13"), QStringLiteral("水电物业费"));

        const auto [readMedian, readMax] = timeRuns(int(numbers.size()), [&](int i) {
            BillStore::lastBillUpTo(numbers[i], lastYear);
        });
        const auto [lookMedian, lookMax] = timeRuns(int(numbers.size()), [&](int i) {
            d.setText(QStringLiteral("Edit4"), numbers[i]);
            d.BitBtn1Click();
        });
        std::printf("previous readings alone:                 median %.3f ms, max %.3f ms\n", readMedian, readMax);
        std::printf("household lookup with previous readings: median %.3f ms, max %.3f ms (limit 5 ms; %d of %d "
                    "through the picker)\n",
                    lookMedian, lookMax, pickers, int(numbers.size()));
        std::printf("  last household: %s, previous water %s, electricity %s\n",
                    qPrintable(d.text(QStringLiteral("Edit4"))), qPrintable(d.text(QStringLiteral("Edit9"))),
                    qPrintable(d.text(QStringLiteral("Edit16"))));

        // a keystroke in the current water reading: the meters and the total follow
        d.setText(QStringLiteral("Edit9"), QStringLiteral("1000"));
        d.setText(QStringLiteral("Edit14"), QStringLiteral("3.2"));
        d.setText(QStringLiteral("Edit17"), QStringLiteral("5000"));
        d.setText(QStringLiteral("Edit21"), QStringLiteral("0.6"));
        const auto [keyMedian, keyMax] = timeRuns(2000, [&](int i) {
            d.setText(QStringLiteral("Edit10"), QString::number(1100 + i));
        });
        const auto [fullMedian, fullMax] = timeRuns(2000, [&](int) { d.comje3Click(); });
        std::printf("recomputation after a keystroke:         median %.4f ms, max %.4f ms (limit 1 ms)\n", keyMedian,
                    keyMax);
        std::printf("full recomputation (hidden meters too):  median %.4f ms, max %.4f ms\n", fullMedian, fullMax);
        std::printf("  total %s\n", qPrintable(d.text(QStringLiteral("Edit27"))));
        ok = ok && lookMedian < 5 && keyMedian < 1 && fullMedian < 1;
    }
    Messages::setModalHook({});
    ScaleDatabase::close();
    return ok ? 0 : 1;
}
