// Saves bills into a copy of the scale database (240,000 bills, 720,000 fee lines): a new bill and the
// rewrite of an existing one must each stay under 10 ms at the median, timed alone (the bills are made
// before the clock runs); the same through the dialog; 100 receipts rendered under 5 s. Checks that
// every save landed (bills and lines counted), prints the figures and the plans of the statements that
// find a bill and its lines by number, and exits non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "ChargeEntryDialog.h"

#include "charging/Receipts.h"
#include "data/BillStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "ui/Fonts.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Columns of amounts and readings: a number; every other column but the few set by name a text.
const QRegularExpression kNumberColumn(QStringLiteral("^(sds|dds|sdl|ddl|ssh|dsh|shjsl|dhjsl|sdj|ddj|sje|dje|"
                                                      "xmje|wymj|wydj|wysl|wyje|zje)"));

BillStore::Bill benchBill(int i)
{
    BillStore::Bill b;
    for (const QString& c : BillStore::billColumns()) {
        QVariant v = 0.0;
        if (c == u"djh")
            v = QStringLiteral("BENCH%1").arg(i, 6, 10, QLatin1Char('0'));
        else if (c == u"nf")
            v = 2026;
        else if (c == u"yf")
            v = i % 12 + 1;
        // the scale database's first household: a bill is stored only for one of the register
        else if (c == u"xh")
            v = 1;
        else if (c == u"hh")
            v = QStringLiteral("1-01-101");
        else if (c == u"hm")
            v = QStringLiteral("住户0001");
        else if (c == u"drq" || c == u"sfrq")
            v = QStringLiteral("2026-12-01");
        else if (c == u"dyf")
            v = QStringLiteral("是");
        else if (c.startsWith(u"bl"))
            v = 1.0;
        else if (!c.contains(kNumberColumn))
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
    using namespace BenchTools;
    offscreenByDefault();
    QApplication app(argc, argv);
    openScaleDatabase(ScaleDatabase::Access::OwnCopy);
    printPlan(QStringLiteral("select count(*) as expr1001, coalesce(sum(shf = '是'), 0) as audited from d_djb "
                             "where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("delete from d_mxb where djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_djb set hm = '' where  djh= 'SD0701010010001' "));
    printPlan(QStringLiteral("update d_mxb set dyf= '是' where djh= 'SD0701010010001' "));

    const int runs = 200;
    BenchTools::Verdicts v;
    const qint64 billsBefore = number(QStringLiteral("select count(*) from d_djb"));
    const qint64 linesBefore = number(QStringLiteral("select count(*) from d_mxb"));
    {
        // the bills are made first: the clock times the save alone
        QVector<BillStore::Bill> bills;
        for (int i = 0; i < runs; ++i)
            bills << benchBill(i);
        BillStore::Writer writer;
        const auto [newMedian, newMax] = timeRuns(runs, [&](int i) { writer.save(bills[i]); });
        v.equal("new bills saved", number(QStringLiteral("select count(*) from d_djb")) - billsBefore, qint64(runs));
        v.equal("their fee lines", number(QStringLiteral("select count(*) from d_mxb")) - linesBefore, qint64(3 * runs));
        const auto [reMedian, reMax] = timeRuns(runs, [&](int i) { writer.save(bills[i]); });
        v.equal("bills after their rewrite", number(QStringLiteral("select count(*) from d_djb")) - billsBefore,
                qint64(runs));
        v.equal("fee lines after the rewrite", number(QStringLiteral("select count(*) from d_mxb")) - linesBefore,
                qint64(3 * runs));
        std::printf("save a new bill: max %.2f ms; rewrite: max %.2f ms\n", newMax, reMax);
        v.limit("save a new bill (row and 3 lines, one transaction), median", newMedian, 10);
        v.limit("rewrite an existing bill, median", reMedian, 10);
        std::printf("plan: the next bill number\n");
        QSqlQuery plan = query(QStringLiteral("explain query plan select max(djh) as expr1000 from d_djb where djh like 'SD261201001%'"));
        while (plan.next())
            std::printf("  %s\n", qPrintable(plan.value(3).toString()));
    }

    // The same through the dialog, as the clerk saves: the checks, the settings file, the conversions,
    // the store, and the reset with the next bill number; the change dialog closing after its save.
    GlobalSettings->s_dyts = QStringLiteral("否");
    GlobalSettings->s_next = QStringLiteral("否");
    session().CurrentOperatorName = QStringLiteral("系统管理员");
    session().CurrentOperatorID = QStringLiteral("999"); // numbers of its own, removed below
    Messages::setMessageHook([](const Messages::Request&) { return true; });
    {
        auto d = newBillDialog();
        const auto [median, max] = timeRuns(runs, [&](int) {
            for (const char* e : {"ComboBox13=水电费", "Edit5=1", "Edit4=1-01-101", "Edit6=住户0001", "cbdy=是",
                                  "Edit9=100", "Edit10=150", "Edit14=2.8", "Edit16=1000", "Edit17=1100", "Edit21=0.6"}) {
                const QString entry = QString::fromUtf8(e);
                d->setText(entry.section(u'=', 0, 0), entry.section(u'=', 1));
            }
            d->BitBtn5Click();
        });
        std::printf("dialog: save a new bill and reset:                 median %.2f ms, max %.2f ms\n", median, max);
        v.equal("bills saved through the dialog",
                number(QStringLiteral("select count(*) from d_djb where djh like 'SD______999%'")), qint64(runs));
        const QSqlRecord bill = [] {
            QSqlQuery q = query(QStringLiteral("select * from d_djb where djh like 'SD%999%' order by iid desc limit 1"));
            q.next();
            return q.record();
        }();
        const auto [cMedian, cMax] = timeRuns(runs, [&](int i) {
            auto c = changeBillDialog(bill);
            c->setText(QStringLiteral("Edit10"), QString::number(150 + i));
            c->BitBtn5Click();
        });
        std::printf("dialog: open a bill, change it and save:           median %.2f ms, max %.2f ms\n", cMedian, cMax);
        v.equal("the changed bill's last reading",
                number(QStringLiteral("select sds2 from d_djb where iid = %1").arg(bill.value(QStringLiteral("iid")).toLongLong())),
                qint64(150 + runs - 1));
    }
    // 100 receipts of stored bills, the five kinds in turn, filled and rendered to PDF through the preview.
    {
        installFontSubstitutes();
        const QString pdf = QDir::tempPath() + QStringLiteral("/bench_save_receipt.pdf");
        Messages::setModalHook([&](QDialog* dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog)) {
                preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                preview->printer()->setOutputFileName(pdf);
                preview->findChild<QPrintPreviewWidget*>()->print();
            }
            return int(QDialog::Rejected);
        });
        QVector<QSqlRecord> sample;
        QSqlQuery q = query(QStringLiteral("select * from d_djb where iid % 2400 = 1 limit 100"));
        while (q.next())
            sample << q.record();
        auto d = newBillDialog();
        QElapsedTimer t;
        t.start();
        int printed = 0;
        for (int i = 0; i < sample.size(); ++i) {
            d->fillFromBill(sample[i]);
            printed += runReceiptPrint(*d, Receipt(i % 5)) ? 1 : 0;
        }
        const double seconds = t.elapsed() / 1000.0;
        v.equal("receipts filled and rendered to PDF", printed, 100);
        v.limit("100 receipts filled and rendered to PDF", seconds, 5, "s");
        Messages::setModalHook({});
        QFile::remove(pdf);
    }
    Messages::setMessageHook({});
    ScaleDatabase::close();
    return v.exitCode();
}
