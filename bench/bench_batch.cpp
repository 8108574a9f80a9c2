// The batch prints over a copy of the scale database (they write the print buffers): the 1,000 bills of
// one month filled into the print buffer under 0.2 s and the 1,000 receipts rendered to PDF under 10 s;
// the meter-reading sheets of 1,000 households (two rows each, previous readings looked up through an
// index) filled under 0.5 s. Checks the counts of bills, buffer rows, pages and sheet rows and the
// buffer's total against the bills', prints the figures and the plans of the look-ups, and exits
// non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "bills/BatchPrint.h"
#include "bills/TFormdjgl.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "report/ReportEngine.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

BenchTools::Verdicts g_verdicts;

void report(const char* what, double ms, double limitMs) { g_verdicts.limit(what, ms, limitMs); }

using BenchTools::elapsedMs;

}

int main(int argc, char** argv)
{
    BenchTools::offscreenByDefault();
    QApplication app(argc, argv);
    BenchTools::openScaleDatabase(ScaleDatabase::Access::OwnCopy);
    Messages::setMessageHook([](const Messages::Request& r) {
        std::printf("message: %s\n", qPrintable(r.text));
        return true;
    });
    Messages::setModalHook([](QDialog*) { return int(QDialog::Rejected); });
    session().CurrentOperatorName = QStringLiteral("系统管理员");
    GlobalSettings->strall = QStringLiteral("1");
    Clock::setNow(QDateTime(QDate(2026, 12, 31), QTime(12, 0)));

    // one month of bills in the list
    TFormdjgl w;
    w.show();
    QApplication::processEvents();
    w.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("2026"));
    w.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("6"));
    w.BitBtn1Click();
    QVector<qint64> bills;
    for (int r = 0; r < w.grid()->recordCount(); ++r)
        bills << w.grid()->value(r, QStringLiteral("iid")).toLongLong();
    g_verdicts.equal("one month: bills listed", int(bills.size()), ScaleDatabase::kHouseholds);

    int written = 0;
    const QDate today = Clock::today();
    const double fill = elapsedMs([&] {
        written = BillStore::fillBatchBuffer(bills, [&](const QSqlRecord& bill) {
            return BatchPrint::row(bill, BatchPrint::Layout::AllCharges, GlobalSettings->strdybtr, today);
        });
    });
    g_verdicts.equal("  buffer rows", written, ScaleDatabase::kHouseholds);
    g_verdicts.equal("  the buffer's total against the bills' (fen)",
                     BenchTools::number(QStringLiteral("select round(sum(zje) * 100) from d_djbdy")),
                     BenchTools::number(QStringLiteral("select round(sum(zje) * 100) from d_djb where nf = 2026 and yf = 6")));
    report("fill of the print buffer (all charges)", fill, 200);

    // in this run's own folder: another run may be rendering at the same time
    const QString pdf = AppPaths::programDir() + QStringLiteral("bench_batch.pdf");
    int pages = 0;
    const double render = elapsedMs([&] {
        ReportEngine engine;
        if (engine.load(BatchPrint::templateName(BatchPrint::Layout::AllCharges)) && engine.prepare()) {
            QPdfWriter writer(pdf);
            engine.render(&writer);
            pages = engine.pageCount();
        }
    });
    std::printf("  %d pages in %s\n", pages, qPrintable(pdf));
    g_verdicts.equal("  pages, one a receipt", pages, ScaleDatabase::kHouseholds);
    report("the receipts laid out and rendered to PDF", render, 10000);

    int sheetRows = 0;
    const double sheet = elapsedMs([&] {
        sheetRows = BillStore::fillMeterSheet(BillStore::MeterSheet::WaterAndElectricity, today.year());
    });
    g_verdicts.equal("  sheet rows, water and electricity of every household", sheetRows,
                     2 * ScaleDatabase::kHouseholds);
    report("meter-reading sheets of every household (water and electricity)", sheet, 500);

    BenchTools::printPlan(QStringLiteral("select * from d_djb where iid= 120000 "));
    BenchTools::printPlan(QStringLiteral("select sds2 from d_djb where  hh= '1-01-101' and +nf<= 2026 and sds2<> 0  order by iid desc limit 1 "));
    BenchTools::printPlan(QStringLiteral("select hh,hm,lxdh from d_khmcb order by hh "));
    w.close();
    QFile::remove(pdf);
    ScaleDatabase::close();
    return g_verdicts.exitCode();
}
