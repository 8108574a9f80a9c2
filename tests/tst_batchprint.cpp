#include "GridTicks.h"
#include "BillListFixture.h"
#include "LockAtTheRead.h"
#include "MainWindowFixture.h"
#include "OtherCounterAtTheRead.h"
#include "ReadWatch.h"
#include "ReportFiles.h"

#include "bills/BatchPrint.h"
#include "bills/TFormdjgl.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include "report/ReportPreview.h"
#include <QPrinter>
#include <QRadioButton>

// Batch receipts and notices and the meter-reading sheets from the bill list of a logged-in main
// window. Today is 2026-06-15 10:00.
class BatchPrintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindowFixture> main;

    // P01 with every figure; P02 with NULL figures and no property fee; P03 audited; P04 with a
    // negative property fee.
    void addBills()
    {
        env->exec(QStringLiteral(
            "insert into d_djb (djh, xh, hh, hm, xqmc, dmc, dymc, nf, yf, drq, sgdh, czy, sfy, dyf, shf, "
            "sds1, sds2, sdl, sje, dds1, dds2, dje, xmmc1, xmlb1, xmje1, wymj, wydj, wysl, wyje, wybz, zje, bl1, bl3, zbzsm) "
            "values ('P01', 2, '1-01', '张三', '一区', '1栋', '1单元', 2026, 6, '2026-06-01', 'S1', '系统管理员', '收款员', '否', '否', "
            "100, 112.5, 12.5, 12.5, 300, 330.25, 30.25, '卫生费', '卫生费', 5, 100, 0.885, 1, 88.5, '六月', 136.25, 1, 2, '备注一')"));
        env->exec(QStringLiteral("insert into d_djb (djh, xh, hh, hm, nf, yf, drq, dyf, shf, sje, wyje, zje) "
                                 "values ('P02', 1, '1-02', '李四', 2026, 6, '2026-06-02', '否', '否', 10, 0, 10)"));
        env->exec(QStringLiteral("insert into d_djb (djh, xh, hh, hm, nf, yf, drq, dyf, shf, sje, zje) "
                                 "values ('P03', 3, '1-03', '王五', 2026, 6, '2026-06-03', '是', '是', 7, 7)"));
        env->exec(QStringLiteral("insert into d_djb (djh, xh, hh, hm, nf, yf, drq, dyf, shf, xmje1, wyje, wymj, zje) "
                                 "values ('P04', 4, '1-04', '赵六', 2026, 6, '2026-06-04', '否', '否', 3, -5, 80, -2)"));
    }


    // Chooses a layout in the print-choice dialog; `checkedFirst` receives the choice it opened with.
    void choose(int layout, int* checkedFirst = nullptr)
    {
        env->dialogs.push_back([layout, checkedFirst](QDialog* d) {
            for (int i = 1; i <= 5 && checkedFirst; ++i)
                if (child<QRadioButton>(d, QStringLiteral("rb%1").arg(i).toLatin1().constData())->isChecked())
                    *checkedFirst = i;
            if (layout == 0) {
                click(d, "BitBtn2");
                return int(QDialog::Rejected);
            }
            child<QRadioButton>(d, QStringLiteral("rb%1").arg(layout).toLatin1().constData())->setChecked(true);
            click(d, "BitBtn1");
            return int(QDialog::Accepted);
        });
    }
    // Prints the preview into a PDF file, as the preview's print button does once the print dialog is answered.
    void printPreviewTo(const QString& pdf)
    {
        env->dialogs.push_back([pdf](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            preview->printToPrinter();
            return int(QDialog::Accepted);
        });
    }

    QStringList buffer(const QString& columns) const
    {
        QStringList out;
        for (const QSqlRecord& r : env->counterRows(QStringLiteral("select %1 from d_djbdy order by djh").arg(columns))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
            out << values.join(u'|');
        }
        return out;
    }
    QString bills() const
    {
        QStringList out;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select * from d_djb order by iid"))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << r.value(i).toString();
            out << values.join(u'|');
        }
        return out.join(u'\n');
    }
    // Ticks a bill in the list's "选择" column.
    static void tick(TFormdjgl* w, const char* djh)
    {
        for (int r = 0; r < w->grid()->recordCount(); ++r)
            if (w->grid()->text(r, QStringLiteral("djh")) == QLatin1String(djh))
                clickTick(w->grid(), r, QStringLiteral("sfxz"));
    }
    // The bills the list shows ticked: "P01 P03".
    static QString ticked(TFormdjgl* w) { return shownTicks(w->grid(), QStringLiteral("sfxz"), QStringLiteral("djh")); }

private slots:
    void init()
    {
        QVERIFY(startBillListDay(env, main));
        installShippedTemplates(*env);
        addBills();
    }
    void cleanup() { endBillListDay(env, main); }

    void layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");
        // djh|zje|zjedx|xmmc1|xmmc3|bl1|bl3|wymj|lwymj|wyje|lwyje|sds1|lxdh
        QTest::newRow("all charges") << 1
            << QStringList{"P01|136.25|壹佰叁拾陆元贰角伍分|卫生费||1|2|100|面积:|88.5|物业费:|100|",
                           "P02|10|壹拾元整|||||||||0|",
                           "P04|-2|负贰元整|||||||||0|"}
            << "壹佰叁拾陆元贰角伍分";
        QTest::newRow("water and electricity") << 2
            << QStringList{"P01|42.75|肆拾贰元柒角伍分|1|2|1|2|NULL|NULL|NULL|NULL|100|",
                           "P02|10|壹拾元整|||||NULL|NULL|NULL|NULL|0|",
                           "P04|0|元整|||||NULL|NULL|NULL|NULL|0|"}
            << "肆拾贰元柒角伍分";
        QTest::newRow("water") << 3
            << QStringList{"P01|12.5|壹拾贰元伍角整|卫生费||NULL|NULL|NULL|NULL|NULL|NULL|100|",
                           "P02|10|壹拾元整|||NULL|NULL|NULL|NULL|NULL|NULL|0|",
                           "P04|0|元整|||NULL|NULL|NULL|NULL|NULL|NULL|0|"}
            << "壹拾贰元伍角整";
        QTest::newRow("electricity") << 4
            << QStringList{"P01|30.25|叁拾元贰角伍分|卫生费|2|1|2|NULL|NULL|NULL|NULL|100|",
                           "P02|0|元整|||||NULL|NULL|NULL|NULL|0|",
                           "P04|0|元整|||||NULL|NULL|NULL|NULL|0|"}
            << "叁拾元贰角伍分";
        // the property fee counts in the total even when it is below 0 and its block stays empty
        QTest::newRow("property fee") << 5
            << QStringList{"P01|93.5|玖拾叁元伍角整|卫生费||NULL|NULL|100|面积:|88.5|物业费:|100|",
                           "P02|0|元整|||NULL|NULL|||||0|",
                           "P04|-2|负贰元整|||NULL|NULL|||||0|"}
            << "玖拾叁元伍角整";
    }

    void layouts()
    {
        QFETCH(int, layout);
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        GlobalSettings->strdywz = QStringLiteral("1");
        const QString before = bills();
        TFormdjgl* w = openBillList(*main);
        const QString pdf = env->path(QStringLiteral("batch.pdf"));
        choose(layout);
        printPreviewTo(pdf);
        runItem(w, "MenuItem12");
        QCOMPARE(env->dialogsShown, QStringList({"Formdyts", "ReportPreview"}));
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(buffer(QStringLiteral("djh,zje,zjedx,xmmc1,xmmc3,bl1,bl3,wymj,lwymj,wyje,lwyje,sds1,lxdh")), rows);
        // the print date and the receipt title on every row
        QCOMPARE(env->counterScalar(QStringLiteral("select group_concat(distinct drq || gsmc) from d_djbdy")).toString(),
                 QStringLiteral("2026-06-15请填写抬头"));
        QCOMPARE(GlobalSettings->strdywz, QString::number(layout));
        QCOMPARE(bills(), before);
        // the list stays, on its last bill
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("P04"));
        // the shipped layout shows the first bill's household and total
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("张三")) && text.contains(shown), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("王五")));
    }

    void noticesAndTheLastChoice()
    {
        GlobalSettings->strdywz = QStringLiteral("9");
        TFormdjgl* w = openBillList(*main);
        int first = 0;
        choose(3, &first);
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        runItem(w, "MenuItem10");
        QCOMPARE(first, 1);
        QCOMPARE(buffer(QStringLiteral("djh,gsmc")), QStringList({"P01|通知单", "P02|通知单", "P04|通知单"}));
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("3"));
        // a hidden print button prints by the last batch print's mode: notices of the listed bills
        GlobalSettings->strdtzd = QStringLiteral("催缴单");
        click(w, "BitBtn6");
        QCOMPARE(buffer(QStringLiteral("djh,gsmc")), QStringList({"P01|催缴单", "P02|催缴单", "P04|催缴单"}));

        // the next print opens on the choice used
        choose(0, &first);
        runItem(w, "MenuItem12");
        QCOMPARE(first, 3);
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("3"));
        QCOMPARE(buffer(QStringLiteral("djh")).size(), 3);
    }

    void tickedBills()
    {
        TFormdjgl* w = openBillList(*main);
        tick(w, "P02");
        tick(w, "P03");
        choose(1);
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        runItem(w, "MenuItem14");
        // the audited bill is not printed; every tick of the period is gone
        QCOMPARE(buffer(QStringLiteral("djh,gsmc")), QStringList{"P02|请填写抬头"});
        QCOMPARE(ticked(w), QString());
        QVERIFY(!w->grid()->gridModel()->isChecked(1));

        // cancelled: nothing printed, the ticks cleared all the same
        tick(w, "P01");
        choose(0);
        runItem(w, "MenuItem15");
        QCOMPARE(buffer(QStringLiteral("djh")), QStringList{"P02"});
        QCOMPARE(ticked(w), QString());
        QCOMPARE(env->dialogsShown, QStringList({"Formdyts", "ReportPreview", "Formdyts"}));
    }

    // The list was read, then another counter audited P01 and un-audited P03: each bill is printed
    // or passed over by its flag as it stands when the print runs, for the listed and the ticked.
    void auditedFlagAsItStandsAtThePrint_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("listed") << "MenuItem12" << QStringList{"P02", "P03", "P04"};
        QTest::newRow("ticked") << "MenuItem15" << QStringList{"P03"};
    }
    void auditedFlagAsItStandsAtThePrint()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, printed);
        TFormdjgl* w = openBillList(*main);
        for (int r = 0; r < w->grid()->recordCount(); ++r)
            if (QStringList{"P01", "P03"}.contains(w->grid()->text(r, QStringLiteral("djh"))))
                clickTick(w->grid(), r, QStringLiteral("sfxz"));
        env->exec(QStringLiteral("update d_djb set shf = case djh when 'P01' then '是' else '否' end "
                                 "where djh in ('P01', 'P03')"));
        choose(1);
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        runItem(w, item.toLatin1().constData());
        QCOMPARE(buffer(QStringLiteral("djh")), printed);
    }

    // Another counter's query clears every tick in the shared column and its clerk ticks P01 and P04,
    // just as this list is read again: a print of ticked bills prints this window's ticked bill alone
    // and leaves the column as the other counter left it.
    void tickedPrintTakesThisWindowsTicksAlone()
    {
        TFormdjgl* w = openBillList(*main);
        tick(w, "P02");
        {
            const AtTheRead otherCounter([this] {
                env->exec(QStringLiteral("update d_djb set sfxz = 0"));
                env->exec(QStringLiteral("update d_djb set sfxz = 1 where djh in ('P01', 'P04')"));
            });
            // a single status change left with "返回" reads the list again
            env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
            runItem(w, "MenuItem7");
            QVERIFY(otherCounter.done());
        }
        QCOMPARE(ticked(w), QStringLiteral("P02"));
        choose(1);
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        runItem(w, "MenuItem14");
        QCOMPARE(buffer(QStringLiteral("djh")), QStringList{"P02"});
        QCOMPARE(ticked(w), QString());
        QCOMPARE(storedTicks(*env), QStringLiteral("P01 P04"));
    }

    void refusalsLeaveTheBufferAlone()
    {
        TFormdjgl* w = openBillList(*main);
        choose(1);
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        runItem(w, "MenuItem12");
        QCOMPARE(buffer(QStringLiteral("djh")).size(), 3);
        env->dialogsShown.clear();

        // a database error in the middle of a fill: the buffer as it was, the error said, nothing shown
        env->counterExec(QStringLiteral("create trigger full before insert on d_djbdy when new.djh = 'P04' "
                                 "begin select raise(abort, 'disk full'); end"));
        GlobalSettings->strdywz = QStringLiteral("1");
        choose(2);
        runItem(w, "MenuItem12");
        QCOMPARE(env->messageTexts(), QStringList{"数据库操作失败，本次操作没有完成。\ndisk full"});
        QCOMPARE(env->dialogsShown, QStringList{"Formdyts"});
        QCOMPARE(buffer(QStringLiteral("djh")).size(), 3);
        QCOMPARE(buffer(QStringLiteral("xmmc1")).first(), QStringLiteral("卫生费"));
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("1"));
        env->counterExec(QStringLiteral("drop trigger full"));
        env->clearMessages();
        env->dialogsShown.clear();

        // a period that is no date: said before anything is asked, printed or cleared
        tick(w, "P01");
        child<QLineEdit>(w, "Edit3")->setText(QStringLiteral("2026-13-01"));
        runItem(w, "MenuItem14");
        QCOMPARE(env->messageTexts(), QStringList{"结束日期：'2026-13-01' 不是有效的日期"});
        QVERIFY(env->dialogsShown.isEmpty());
        QCOMPARE(ticked(w), QStringLiteral("P01"));

        // a missing layout is reported with its path, nothing is shown and the choice stays
        env->clearMessages();
        GlobalSettings->strdywz = QStringLiteral("1");
        QFile::remove(AppPaths::reportDir() + QStringLiteral("stsp.rmf"));
        choose(3);
        runItem(w, "MenuItem12");
        QCOMPARE(env->dialogsShown, QStringList{"Formdyts"});
        QCOMPARE(env->messages.size(), 1);
        QVERIFY(env->lastMessage().contains(QStringLiteral("stsp.rmf")));
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("1"));

        // an empty list prints nothing and asks nothing
        child<QLineEdit>(w, "Edit3")->setText(QStringLiteral("2026-12-31"));
        child<QLineEdit>(w, "Edit1")->setText(QStringLiteral("无此户"));
        click(w, "spSkinButton4");
        env->clearMessages();
        env->dialogsShown.clear();
        for (const char* item : {"MenuItem12", "MenuItem10", "MenuItem14", "MenuItem15"})
            runItem(w, item);
        QVERIFY(env->dialogsShown.isEmpty());
        QVERIFY(env->messages.isEmpty());
    }

    void meterSheets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");
        // household numbers in text order: 10, 11, 9
        QTest::newRow("water and electricity") << "MenuItem16"
            << QStringList{"1|10|甲|水表|120", "2|10|甲|电表|350", "3|11|丙|水表|0", "4|11|丙|电表|0",
                           "5|9|乙|水表|50", "6|9|乙|电表|0"} << "120";
        QTest::newRow("water") << "MenuItem18" << QStringList{"1|10|甲|水表|120", "2|11|丙|水表|0", "3|9|乙|水表|50"}
                               << "120";
        QTest::newRow("electricity") << "N11" << QStringList{"1|10|甲|电表|350", "2|11|丙|电表|0", "3|9|乙|电表|0"}
                                     << "350";
    }

    void meterSheets()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        for (const auto& [hh, hm] : {std::pair{"9", "乙"}, std::pair{"10", "甲"}, std::pair{"11", "丙"}})
            env->exec(QStringLiteral("insert into d_khmcb (hh, hm, lxdh) values (?, ?, '139')"), {hh, hm});
        // 10: water 120 then a bill without a water reading, a later year passed over
        env->exec(QStringLiteral("insert into d_djb (djh, hh, nf, sds2, dds2, shf) values "
                                 "('M1', '10', 2026, 120, 300, '否'), ('M2', '10', 2026, 0, 350, '否'), "
                                 "('M3', '10', 2027, 999, 999, '否'), ('M4', '9', 2025, 50, null, '否')"));
        TFormdjgl* w = openBillList(*main);
        const QString pdf = env->path(QStringLiteral("sheet.pdf"));
        printPreviewTo(pdf);
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->messageTexts(), QStringList{"您确定要打印抄表单吗？"});
        QStringList sheet;
        for (const QSqlRecord& r : env->counterRows(QStringLiteral("select ixh, yhbh, yhmc, xmmc, sqcs from x_cbmxb order by iid")))
            sheet << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                 r.value(3).toString(), r.value(4).toString()}.join(u'|');
        QCOMPARE(sheet, rows);
        QCOMPARE(env->counterScalar(QStringLiteral("select group_concat(distinct lxdh || dysj || ifnull(bqcs, 'N') || "
                                            "ifnull(shsl, 'N') || ifnull(hjsl, 'N')) from x_cbmxb")).toString(),
                 QStringLiteral("1392026-06-15 10:00:00NNN"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("甲")) && text.contains(shown), qPrintable(text));

        // answered No: the sheet stays as it is
        env->exec(QStringLiteral("delete from d_khmcb where hh = '11'"));
        env->answers.push_back(false);
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from x_cbmxb")).toInt(), rows.size());
    }

    // Another counter prints just as this one reads its buffer back: the preview shows this counter's
    // bills or households only, and the other counter's rows stay where it put them.
    void printsShowOnlyThisCountersRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("layout"); // 0: no choice asked
        QTest::addColumn<QString>("readOf");
        QTest::addColumn<QStringList>("ours");
        QTest::newRow("batch receipts") << "MenuItem12" << 1 << "d_djbdy"
                                        << QStringList{"张三", "壹佰叁拾陆元贰角伍分", "请填写抬头"};
        QTest::newRow("meter sheet") << "MenuItem16" << 0 << "x_cbmxb" << QStringList{"甲", "120"};
    }
    void printsShowOnlyThisCountersRows()
    {
        QFETCH(QString, item);
        QFETCH(int, layout);
        QFETCH(QString, readOf);
        QFETCH(QStringList, ours);
        env->exec(QStringLiteral("insert into d_khmcb (hh, hm, lxdh) values ('10', '甲', '139')"));
        env->exec(QStringLiteral("insert into d_djb (djh, hh, nf, sds2, shf) values ('M1', '10', 2026, 120, '是')"));
        TFormdjgl* w = openBillList(*main);
        const QString pdf = env->path(QStringLiteral("ours.pdf"));
        if (layout)
            choose(layout);
        printPreviewTo(pdf);
        OtherCounterAtTheRead other(*env, readOf,
            {"delete from d_djbdy", "delete from x_cbmxb",
             "insert into d_djbdy (djh, xh, hh, hm, gsmc, zje, zjedx) "
             "values ('SD-OTHER', 0, '9-909', '外台住户', '外台抬头', 999, '玖佰玖拾玖元整')",
             "insert into x_cbmxb (yhbh, yhmc, lxdh, sqcs, xmmc, ixh, dysj) "
             "values ('9-909', '外台住户', '137', 7777, '水表', 1, '2026-06-15 09:59:00')"});
        runItem(w, item.toLatin1().constData());
        QVERIFY(other.printed());
        QVERIFY(env->dialogsShown.contains(QStringLiteral("ReportPreview")));
        const QString text = pdfText(pdf);
        for (const QString& t : ours)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
        for (const QString& t : QStringList{"外台住户", "外台抬头", "9-909", "玖佰玖拾玖元整", "7777"})
            QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" in:\n") + text));
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(hm) from d_djbdy")).toString(), QStringLiteral("外台住户"));
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(yhmc) from x_cbmxb")).toString(), QStringLiteral("外台住户"));
    }

    // From the choice to the preview the clerk waits under the wait cursor: the bills written into the
    // buffer, the pages laid out; the preview itself shows the arrow.
    void theWaitCursorShowsUntilThePreview_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("receipts of the listed bills") << "MenuItem12";
        QTest::newRow("meter-reading sheet") << "MenuItem16";
    }
    void theWaitCursorShowsUntilThePreview()
    {
        QFETCH(QString, item);
        TFormdjgl* w = openBillList(*main);
        if (item == u"MenuItem12")
            choose(1);
        bool previewWaiting = true;
        env->dialogs.push_back([&previewWaiting](QDialog*) {
            previewWaiting = QApplication::overrideCursor() != nullptr;
            return int(QDialog::Rejected);
        });
        {
            const ReadWatch watch([] { return QStringLiteral("preparing"); });
            runItem(w, item.toLatin1().constData());
            QVERIFY(watch.looks() > 0);
            QCOMPARE(watch.seen(), QStringList{"preparing, waiting"});
        }
        QCOMPARE(env->dialogsShown.last(), QStringLiteral("ReportPreview"));
        QVERIFY(!previewWaiting);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(env->waitingMessages, QStringList());
    }

    void designersOpenTheirLayouts()
    {
        TFormdjgl* w = openBillList(*main);
        QStringList opened;
        for (const char* item : {"MenuItem4", "MenuItem5", "MenuItem6", "A42", "N4", "N13"}) {
            env->dialogs.push_back([&opened](QDialog* d) {
                opened << d->windowTitle();
                return int(QDialog::Rejected);
            });
            runItem(w, item);
        }
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(opened.size(), 6);
        const char* names[] = {"st.rmf", "stsdp.rmf", "stsp.rmf", "stdp.rmf", "stwy.rmf", "sttzd2.rmf"};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(opened[i].contains(QString::fromLatin1(names[i])), qPrintable(opened[i]));
    }
};

QTEST_MAIN(BatchPrintTest)
#include "tst_batchprint.moc"
