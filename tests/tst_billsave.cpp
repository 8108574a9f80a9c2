#include "BillListFixture.h"
#include "ChargeEntryDialog.h"
#include "MainWindowFixture.h"
#include "OtherCounterAtTheRead.h"
#include "ReportFiles.h"
#include "TestEnv.h"

#include "bills/TFormdjgl.h"
#include "ui/DataGrid.h"

#include "charging/Receipts.h"
#include "charging/TFormdyts.h"
#include "common/NumberText.h"
#include "data/BillStore.h"
#include "data/FeeQueryStore.h"
#include "data/TQuery.h"
#include "data/Tdbhouse.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include "report/ReportPreview.h"
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>

// The save of the charge-entry dialog ("保存") and its receipts, driven through the real dialog
// offscreen; rows and lines read back from the database, receipts from their PDFs.
class BillSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // "Control=text" in order; "gb1=show" shows the property-fee group as the lookup does.
    static void enter(TFormxzsf& d, const QStringList& entries)
    {
        for (const QString& e : entries) {
            const qsizetype eq = e.indexOf(u'=');
            const QString control = e.left(eq), value = e.mid(eq + 1);
            if (control == u"gb1")
                d.findChild<QGroupBox*>(QStringLiteral("gb1"))->setVisible(value == u"show");
            else
                d.setText(control, value);
        }
    }
    // A new bill of household 1 with the water meter worked out: 50 used + 18 loss at 2 = 136.
    static QStringList household()
    {
        return {"ComboBox13=水电物业费", "Edit5=1", "Edit4=1-101", "Edit6=王五", "Edit7=东区", "Edit75=1栋",
                "Edit76=2单元", "Edit2=M-7", "ComboBox10=李四", "cbdy=是"};
    }
    static QStringList water() { return {"Edit9=100", "Edit10=150", "Edit12=18", "Edit14=2", "esbzsm=3月1日-3月31日"}; }
    // The figures of the meter rows and items as the dialog shows them.
    static QStringList figures(const TFormxzsf& d)
    {
        QStringList texts;
        for (int i = 9; i <= 31; ++i)
            texts << d.text(QStringLiteral("Edit%1").arg(i));
        return texts;
    }

    QList<QSqlRecord> bills() const { return env->rows(QStringLiteral("select * from d_djb order by iid")); }
    QStringList lines(const QString& djh) const
    {
        QStringList out;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select xmmc, xmlb, je from d_mxb where djh = ? order by iid"), {djh}))
            out << QStringLiteral("%1=%2").arg(r.value(0).toString(), valueText(r.value(2)))
                       + (r.value(0) == r.value(1) ? QString() : QStringLiteral("(xmlb %1)").arg(r.value(1).toString()));
        return out;
    }
    QString pdfOfPreview()
    {
        return env->path(QStringLiteral("receipt%1.pdf").arg(++m_pdfs));
    }
    // Queues the print choice n and the preview, which prints to a PDF; returns that PDF's path.
    QString queuePrint(int choice)
    {
        env->dialogs.push_back([choice](QDialog* d) {
            d->findChild<QRadioButton*>(QStringLiteral("rb%1").arg(choice))->setChecked(true);
            return int(QDialog::Accepted);
        });
        return queuePreview();
    }
    // Queues the preview alone.
    QString queuePreview()
    {
        const QString pdf = pdfOfPreview();
        env->dialogs.push_back([pdf](QDialog* d) {
            auto* preview = qobject_cast<ReportPreview*>(d);
            if (!preview)
                return int(QDialog::Rejected);
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            preview->printToPrinter();
            return int(QDialog::Rejected);
        });
        return pdf;
    }
    int m_pdfs = 0;

    // The households of household() and of the next serial: bills are stored only for the register's.
    void registerHouseholds() const
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc, mj, dj, sfmj, sdj, ddj) values "
                                 "(1, '1-101', '王五', '东区', '1栋', '2单元', 0, 0, '否', 2.8, 0.6), "
                                 "(2, '1-102', '赵六', '东区', '1栋', '2单元', 0, 0, '否', 2, 0.5)"));
    }

private slots:
    void init()
    {
        env = chargeEntryEnv();
        registerHouseholds();
        GlobalSettings->s_dyts = QStringLiteral("否");
        GlobalSettings->strdybtr = QStringLiteral("阳光物业");
        installShippedTemplates(*env);
    }
    void cleanup() { endChargeEntryEnv(env); }

    // What lands in d_djb and d_mxb for each kind of bill.
    void rowAndLines_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("expectedRow"); // column=value as the row holds it

        QTest::newRow("every component")
            << (household() + water()
                + QStringList{"Edit16=1000", "Edit17=1100", "Edit19=0", "Edit21=0.6", "edbzsm=峰谷",
                              // the hidden meters, worked out by the dialog as well
                              "Edit34=10", "Edit36=0", "Edit38=0.7", "Edit41=20", "Edit43=0", "Edit45=0.1",
                              "Edit48=30", "Edit50=0", "Edit52=0.1", "Edit55=40", "Edit57=0", "Edit59=0.1",
                              "Edit62=50", "Edit64=0", "Edit66=0.1",
                              "ComboBox6=垃圾费", "Edit23=10", "exmbzsm1=全年", "ComboBox7=停车费", "Edit24=50",
                              "ComboBox8=卫生费", "Edit25=5.5", "ComboBox9=有线费", "Edit26=-3", "exmbzsm4=退",
                              "gb1=show", "Edit28=80", "Edit29=1.5", "Edit30=1", "combobox12=一季度"})
            << QStringList{"物业费=120", "水费=136", "水费2=7", "电费=60", "电费2=2", "电费3=3",
                           "垃圾费=10", "停车费=50", "卫生费=5.5", "有线费=-3"}
            << QStringList{"zje=378.5", "sje=136", "sje_2=7", "dje=60", "dje_4=4", "dje_5=5", "wymj=80", "wydj=1.5",
                           "wysl=1", "wyje=120", "wybz=一季度", "sbzsm=3月1日-3月31日", "dbzsm=峰谷", "xmbzsm4=退",
                           "xmlb3=卫生费", "bl1=1", "bl7=1", "nf=2024", "yf=3", "drq=2024-03-15", "sfrq=2024-03-15",
                           "dyf=是", "xh=1", "hm=王五", "sgdh=M-7", "sfy=李四", "czy=张三", "bclx=水电物业费",
                           "lxdh=", "fwbzsm=", "xmbzsm5=", "shf=否", "sfxz=0"};
        // the fee computed while the group is hidden is not stored, nor counted in the stored total
        QTest::newRow("property group hidden")
            << (household() + water() + QStringList{"Edit28=80", "Edit29=1.5", "Edit30=1", "combobox12=不存"})
            << QStringList{"水费=136"}
            << QStringList{"zje=136", "wymj=0", "wydj=0", "wysl=0", "wyje=0", "wybz="};
        QTest::newRow("zero, 0.00, negative, no name")
            << (household() + QStringList{"Edit9=150", "Edit10=145", "Edit12=0", "Edit14=1", "ComboBox6=垃圾费",
                                          "Edit23=0.00", "ComboBox7=", "Edit24=20", "ComboBox8=停车费", "Edit25=8"})
            << QStringList{"水费=-5", "停车费=8"}
            << QStringList{"sje=-5", "xmje1=0", "xmje2=20", "xmlb2=", "zje=23"};
        QTest::newRow("no amount at all, not charged")
            << (household() + QStringList{"cbdy=否"}) << QStringList{}
            << QStringList{"zje=0", "sje=0", "dyf=否", "sfrq="};
    }
    void rowAndLines()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, expectedRow);
        auto d = newBillDialog();
        enter(*d, entries);
        const QString djh = d->text(QStringLiteral("Edit3"));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        const QList<QSqlRecord> rows = bills();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("djh").toString(), djh);
        for (const QString& e : expectedRow) {
            const QString column = e.section(u'=', 0, 0);
            QVERIFY2(rows[0].indexOf(column) >= 0, qPrintable(column));
            QCOMPARE(column + u'=' + valueText(rows[0].value(column)), e);
        }
        QCOMPARE(lines(djh), expectedLines);
        // empty texts are stored as the empty text: a NULL would drop the bill from searches by text
        for (const char* c : {"lxdh", "fwbzsm", "xmbzsm5", "wybz", "sgdh", "xmlb4", "zbzsm"})
            QVERIFY2(!rows[0].value(c).isNull(), c);
        // every line carries the bill's values
        for (const QSqlRecord& l : env->rows(QStringLiteral("select * from d_mxb"))) {
            for (const char* c : {"djh", "sgdh", "xh", "hh", "hm", "xqmc", "nf", "yf", "drq", "czy", "sfy", "bclx",
                                  "dyf", "sfrq"})
                QCOMPARE(valueText(l.value(c)), valueText(rows[0].value(c)));
            QCOMPARE(l.value("shf").toString(), QStringLiteral("否"));
        }
    }

    // The save keeps the clerk's last entries in 36 settings and writes the settings file.
    void rememberedEntries()
    {
        const QStringList pairs = {
            "str_sfyr=ComboBox10=李四", "str_czyr=ComboBox11=王五", "strjysdj=Edit14=2.5", "strjyddj=Edit21=0.65",
            "strjysdj2=Edit30=3", "strjyddj2=Edit45=0.2", "strjyddj3=Edit52=0.3", "strjyddj4=Edit59=0.4",
            "strjyddj5=Edit66=0.5", "strjbz=Edit32=备注甲", "strjsh1=Edit12=11", "strjsh2=Edit36=12",
            "strjsh3=Edit19=13", "strjsh4=Edit43=14", "strjsh5=Edit50=15", "strjsh6=Edit57=16", "strjsh7=Edit64=17",
            "ss_kxnr1=ComboBox2=内容1", "ss_kxlb1=ComboBox6=项1", "ss_je1=Edit23=1", "ss_kxnr2=ComboBox3=内容2",
            "ss_kxlb2=ComboBox7=项2", "ss_je2=Edit24=2", "ss_kxnr3=ComboBox4=内容3", "ss_kxlb3=ComboBox8=项3",
            "ss_je3=Edit25=3", "ss_kxnr4=ComboBox5=内容4", "ss_kxlb4=ComboBox9=项4", "ss_je4=Edit26=4",
            "ss_sbzsm=esbzsm=水注", "ss_dbzsm=edbzsm=电注", "ss_xmbzsm1=exmbzsm1=注1", "ss_xmbzsm2=exmbzsm2=注2",
            "ss_xmbzsm3=exmbzsm3=注3", "ss_xmbzsm4=exmbzsm4=注4", "ss_wybzsm=combobox12=物注"};
        QCOMPARE(pairs.size(), 36);
        auto d = newBillDialog();
        enter(*d, household());
        for (const QString& p : pairs)
            d->setText(p.section(u'=', 1, 1), p.section(u'=', 2));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        const QString ini = env->iniText();
        for (const QString& p : pairs) {
            const QString key = p.section(u'=', 0, 0), value = p.section(u'=', 2);
            for (const TGlobal::Key& k : TGlobal::keys())
                if (key == QLatin1StringView(k.name))
                    QCOMPARE(key + u'=' + (*GlobalSettings).*k.field, key + u'=' + value);
            QVERIFY2(ini.contains(u'\n' + key + u'=' + value), qPrintable(key));
        }
    }

    // The forms of the lines: what each one names and leaves alone.
    void lineForms()
    {
        auto d = newBillDialog();
        enter(*d, household() + water()
                      + QStringList{"Edit34=10", "Edit36=0", "Edit38=0.7", "ComboBox6=垃圾费", "Edit23=10",
                                    "exmbzsm1=全年", "gb1=show", "Edit28=80", "Edit29=1.5", "Edit30=2",
                                    "combobox12=半年"});
        d->BitBtn5Click();
        const QList<QSqlRecord> l = env->rows(QStringLiteral("select * from d_mxb order by iid"));
        QCOMPARE(l.size(), 4);
        QCOMPARE(valueText(l[0].value("wymj")) + '/' + valueText(l[0].value("wysl")) + '/' + valueText(l[0].value("wydj")),
                 QStringLiteral("80/2/1.5"));
        QCOMPARE(l[0].value("bzsm").toString() + l[0].value("dmc").toString() + l[0].value("dymc").toString(),
                 QStringLiteral("半年1栋2单元"));
        QCOMPARE(l[1].value("bzsm").toString(), QStringLiteral("3月1日-3月31日"));
        QVERIFY(l[1].value("wymj").isNull());
        QCOMPARE(l[2].value("xmmc").toString(), QStringLiteral("水费2"));
        QVERIFY(l[2].value("dmc").isNull() && l[2].value("bzsm").isNull());
        QCOMPARE(l[3].value("bzsm").toString(), QStringLiteral("全年"));
        QVERIFY(l[3].value("dmc").isNull());
    }

    // A new bill resets the dialog for the next; the same number again is a change; a new number is new.
    void newChangedRenumbered()
    {
        GlobalSettings->s_next = QStringLiteral("是");
        auto d = newBillDialog();
        enter(*d, household() + water());
        const QString first = d->text(QStringLiteral("Edit3"));
        QSignalSpy saved(d.get(), &TFormxzsf::billSaved);
        d->BitBtn5Click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(env->messageTexts(), QStringList());
        // reset, then the household with the next serial
        QVERIFY(d->text(QStringLiteral("Edit3")) != first);
        QCOMPARE(d->text(QStringLiteral("Edit5")), QStringLiteral("2"));
        QCOMPARE(d->text(QStringLiteral("Edit6")), QStringLiteral("赵六"));
        QCOMPARE(d->text(QStringLiteral("Edit4")), QStringLiteral("1-102"));
        QCOMPARE(GlobalSettings->str_sfyr, QStringLiteral("李四"));
        QVERIFY(env->iniText().contains(QStringLiteral("str_sfyr=李四")));

        // changed: the same number, through the bill list's change dialog
        auto c = changeBillDialog(bills()[0]);
        c->setText(QStringLiteral("Edit10"), QStringLiteral("160"));
        c->setText(QStringLiteral("cbdy"), QStringLiteral("否"));
        QSignalSpy changed(c.get(), &TFormxzsf::billSaved);
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(c->result(), int(QDialog::Accepted));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bills().size(), 1);
        QCOMPARE(bills()[0].value("sje").toDouble(), 156.0);
        QVERIFY(bills()[0].value("sfrq").isNull());
        QCOMPARE(lines(first), QStringList{QStringLiteral("水费=156")});
        QCOMPARE(env->scalar(QStringLiteral("select dyf from d_mxb")).toString(), QStringLiteral("否"));

        // renumbered: a new bill, the old one as it was, and no message
        env->clearMessages();
        auto r = changeBillDialog(bills()[0]);
        r->setText(QStringLiteral("Edit3"), QStringLiteral("SD-NEU"));
        r->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(bills().size(), 2);
        QCOMPARE(lines(first), QStringList{QStringLiteral("水费=156")});
        QCOMPARE(lines(QStringLiteral("SD-NEU")), QStringList{QStringLiteral("水费=156")});
        QVERIFY(r->text(QStringLiteral("Edit3")) != QStringLiteral("SD-NEU")); // reset for the next bill
    }

    // Two counters were offered the same number: the one that saves second keeps the other's bill as it
    // is and stores its own under the next free number, which it shows; a number typed by the clerk
    // still names the bill to change.
    void proposedNumberTakenMeanwhile()
    {
        GlobalSettings->s_dyts = QStringLiteral("是");
        auto d = newBillDialog();
        enter(*d, household() + water());
        const QString proposed = d->text(QStringLiteral("Edit3"));
        const QString prefix = proposed.chopped(4);
        QCOMPARE(proposed, prefix + QStringLiteral("0001"));
        // the other counter saves first, through a connection of its own
        env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, zje, dyf) values (?, '2-202', '钱七', 88, '否')"),
                  {proposed});
        env->exec(QStringLiteral("insert into d_mxb (djh, xmmc, xmlb, je) values (?, '电费', '电费', 88)"), {proposed});
        QString shownWhilePrinting;
        env->dialogs.push_back([&](QDialog*) {
            shownWhilePrinting = d->text(QStringLiteral("Edit3"));
            return int(QDialog::Rejected);
        });
        d->BitBtn5Click();
        const QString next = prefix + QStringLiteral("0002");
        QCOMPARE(env->messageTexts(),
                 QStringList{QStringLiteral("单号%1已被其他收费单使用，本单已保存为新单号%2。").arg(proposed, next)});
        QCOMPARE(shownWhilePrinting, next);
        QCOMPARE(bills().size(), 2);
        QCOMPARE(bills()[0].value("hh").toString(), QStringLiteral("2-202"));
        QCOMPARE(bills()[0].value("zje").toDouble(), 88.0);
        QCOMPARE(lines(proposed), QStringList{QStringLiteral("电费=88")});
        QCOMPARE(bills()[1].value("djh").toString(), next);
        QCOMPARE(bills()[1].value("hh").toString(), QStringLiteral("1-101"));
        QCOMPARE(lines(next), QStringList{QStringLiteral("水费=136")});
        // reset for the next bill, numbered after both
        QCOMPARE(d->text(QStringLiteral("Edit3")), prefix + QStringLiteral("0003"));

        env->clearMessages();
        env->dialogs.clear();
        enter(*d, household() + water());
        d->setText(QStringLiteral("Edit3"), proposed);
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts().value(0), QStringLiteral("修改成功！"));
        QCOMPARE(bills().size(), 2);
        QCOMPARE(bills()[0].value("hh").toString(), QStringLiteral("1-101"));
        QCOMPARE(lines(proposed), QStringList{QStringLiteral("水费=136")});
    }

    // Every refusal shows its message and leaves the database, the settings file, the remembered
    // entries and the figures as they were: nothing is written before every figure has converted.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("message");
        const QStringList ok = household() + water();
        QTest::newRow("year") << (ok + QStringList{"Edit1="}) << "年份不能为空！";
        QTest::newRow("month") << (ok + QStringList{"ComboBox1="}) << "月份不能为空！";
        QTest::newRow("date") << (ok + QStringList{"Edit8="}) << "日期不能为空！";
        QTest::newRow("number") << (ok + QStringList{"Edit3="}) << "自动单号不能为空！";
        QTest::newRow("serial") << (ok + QStringList{"Edit5="}) << "序号不能为空！";
        QTest::newRow("household") << (ok + QStringList{"Edit4="}) << "户号不能为空！";
        QTest::newRow("charged") << (ok + QStringList{"cbdy="}) << "是否收费不能为空！";
        QTest::newRow("charged yes") << (ok + QStringList{"cbdy=yes"}) << "是否收费只能选择是或否！";
        QTest::newRow("blank serial") << (ok + QStringList{"Edit5=  "}) << "序号：'  ' 不是有效的整数";
        QTest::newRow("letters") << (ok + QStringList{"Edit24=abc"}) << "项目2 金额：'abc' 不是有效的数值";
        QTest::newRow("no such day") << (ok + QStringList{"Edit8=2024-02-30"}) << "填单日期：'2024-02-30' 不是有效的日期";
        QTest::newRow("year 0") << (ok + QStringList{"Edit1=0"}) << "年份：'0' 不是有效的年份";
        QTest::newRow("year 99999") << (ok + QStringList{"Edit1=99999"}) << "年份：'99999' 不是有效的年份";
        QTest::newRow("month 13") << (ok + QStringList{"ComboBox1=13"}) << "月份：'13' 不是有效的月份";
        QTest::newRow("month 0") << (ok + QStringList{"ComboBox1=0"}) << "月份：'0' 不是有效的月份";
        QTest::newRow("date year 99999") << (ok + QStringList{"Edit8=99999-01-01"}) << "填单日期：'99999-01-01' 不是有效的日期";
        QTest::newRow("hidden multiplier") << (ok + QStringList{"Edit73=x"}) << "电费4 倍率：'x' 不是有效的数值";
        QTest::newRow("property shown, letters") << (ok + QStringList{"gb1=show", "Edit29=x"})
                                                 << "物业费 单价：'x' 不是有效的数值";
        // figures no receipt can write in capitals
        const QString tooLarge = QStringLiteral("超出范围（整数部分最多九位）");
        QTest::newRow("price 1e308") << (ok + QStringList{"Edit14=1e308"}) << "水费 单价：'1e308' " + tooLarge;
        QTest::newRow("price beyond a double") << (ok + QStringList{"Edit14=1e309"}) << "水费 单价：'1e309' 不是有效的数值";
        const QString digits300 = QString(300, u'9');
        QTest::newRow("reading of 300 digits") << (ok + QStringList{"Edit10=" + digits300})
                                               << "水费 本次读数：'" + digits300 + "' " + tooLarge;
        QTest::newRow("item of ten digits") << (ok + QStringList{"ComboBox6=垃圾费", "Edit23=1000000000"})
                                            << "项目1 金额：'1000000000' " + tooLarge;
        QTest::newRow("negative, ten digits") << (ok + QStringList{"Edit26=-1000000000"})
                                              << "项目4 金额：'-1000000000' " + tooLarge;
        QTest::newRow("hidden price 1e15") << (ok + QStringList{"Edit45=1e15"}) << "电费2 单价：'1e15' " + tooLarge;
    }
    void refusals()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        auto d = newBillDialog();
        enter(*d, entries);
        QFile::remove(GlobalSettings->iniPath());
        const QString collector = GlobalSettings->str_sfyr, price = GlobalSettings->strjysdj;
        const QStringList shown = figures(*d);
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{message});
        // not even a "0" in an empty field, which a loss would turn into a charge at the next correction
        QCOMPARE(figures(*d), shown);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 0);
        QVERIFY(!QFile::exists(GlobalSettings->iniPath()));
        QCOMPARE(GlobalSettings->str_sfyr, collector);
        QCOMPARE(GlobalSettings->strjysdj, price);
    }
    // Even the largest figure allowed, nine digits and the fen, is stored and its total shown as it is.
    void largestFigure()
    {
        auto d = newBillDialog();
        enter(*d, household() + QStringList{"ComboBox6=垃圾费", "Edit23=999999999.99"});
        QCOMPARE(d->text(QStringLiteral("Edit27")), QStringLiteral("999999999.99"));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(lines(bills()[0].value("djh").toString()), QStringList{QStringLiteral("垃圾费=999999999.99")});
    }

    // An audited bill, and a database that refuses: the message, and the stored bill as it was.
    void storedBillKeptOnRefusal_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("message");
        QTest::newRow("audited") << "update d_djb set shf = '是'" << "此记录已经审核了，不能再修改！";
        QTest::newRow("trigger") << "create trigger refuse before insert on d_mxb begin select raise(abort, '磁盘已满'); end"
                                 << "数据库操作失败，本次操作没有完成。\n磁盘已满";
        // another program is writing: the save waits its while, then says so
        QTest::newRow("locked") << "begin immediate"
                                << "数据库正被其他程序使用（已锁定），本次操作没有保存，请稍后再试。\ndatabase is locked";
    }
    void storedBillKeptOnRefusal()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, message);
        auto d = newBillDialog();
        enter(*d, household() + water());
        const QString djh = d->text(QStringLiteral("Edit3"));
        d->BitBtn5Click();
        env->exec(arrange);
        auto c = changeBillDialog(bills()[0]);
        c->setText(QStringLiteral("Edit10"), QStringLiteral("999"));
        // a bill not stored leaves the remembered entries and the empty fields as they were
        GlobalSettings->str_sfyr = QStringLiteral("前一位收费员");
        const QStringList shown = figures(*c);
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{message});
        if (arrange.startsWith(u"begin"))
            env->exec(QStringLiteral("rollback"));
        QCOMPARE(GlobalSettings->str_sfyr, QStringLiteral("前一位收费员"));
        QCOMPARE(figures(*c), shown);
        QCOMPARE(c->result(), 0); // still open
        QCOMPARE(bills()[0].value("sds2").toDouble(), 150.0);
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});
    }

    // Both tables as text, to see that a refused save wrote nothing.
    QString storedBills() const
    {
        QStringList out;
        for (const char* table : {"d_djb", "d_mxb"})
            for (const QSqlRecord& r : env->rows(QStringLiteral("select * from %1 order by iid").arg(QLatin1String(table)))) {
                QStringList values;
                for (int i = 0; i < r.count(); ++i)
                    values << (r.isNull(i) ? QStringLiteral("NULL") : valueText(r.value(i)));
                out << values.join(u'|');
            }
        return out.join(u'\n');
    }

    // Two counters opened the same bill; the other counter acted first, then this one saves a
    // change of the remark only. What the other did stands; only the tick is no part of the bill.
    void changeAfterAnotherCounter_data()
    {
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<QString>("message");
        const QString changed = QStringLiteral("此单据已被其他收费台修改，请关闭后重新打开再修改！");
        QTest::newRow("changed") << QStringList{"update d_djb set sds2 = 195.75, sdl = 95.75, sje = 227.5, zje = 227.5",
                                                "update d_mxb set je = 227.5"}
                                 << changed;
        QTest::newRow("charged") << QStringList{"update d_djb set dyf = '是', sfrq = '2024-03-16'",
                                                "update d_mxb set dyf = '是', sfrq = '2024-03-16'"}
                                 << changed;
        // audited meanwhile, the bill is named as audited, also when it was changed before the audit
        const QString audited = QStringLiteral("此记录已经审核了，不能再修改！");
        QTest::newRow("audited") << QStringList{"update d_djb set shf = '是'", "update d_mxb set shf = '是'"} << audited;
        QTest::newRow("changed, then audited")
            << QStringList{"update d_djb set zbzsm = '另一台'", "update d_djb set shf = '是'", "update d_mxb set shf = '是'"}
            << audited;
        QTest::newRow("remark only") << QStringList{"update d_djb set zbzsm = '另一台'"} << changed;
        QTest::newRow("deleted") << QStringList{"delete from d_mxb", "delete from d_djb"}
                                 << QStringLiteral("此记录已经不存在了！");
        QTest::newRow("deleted, number used again")
            << QStringList{"delete from d_mxb", "delete from d_djb",
                           "insert into d_djb (djh, hh, zje, dyf, shf) select djh, '2-202', 88, '否', '否' from d_djbdy"}
            << QStringLiteral("此记录已经不存在了！");
        QTest::newRow("ticked") << QStringList{"update d_djb set sfxz = 1"} << QStringLiteral("修改成功！");
    }
    void changeAfterAnotherCounter()
    {
        QFETCH(QStringList, other);
        QFETCH(QString, message);
        auto d = newBillDialog();
        enter(*d, household() + water() + QStringList{"cbdy=否"});
        const QString djh = d->text(QStringLiteral("Edit3"));
        d->BitBtn5Click();
        // the number, for the row that takes it again
        env->exec(QStringLiteral("insert into d_djbdy (djh) values (?)"), {djh});
        auto c = changeBillDialog(BillStore::bill(bills()[0].value("iid").toLongLong()));
        c->setText(QStringLiteral("Edit32"), QStringLiteral("只改备注"));
        for (const QString& sql : other)
            env->exec(sql);
        const QString before = storedBills();
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{message});
        if (message != u"修改成功！") {
            QCOMPARE(storedBills(), before);
            QCOMPARE(c->result(), 0); // still open
            return;
        }
        QCOMPARE(bills()[0].value("zbzsm").toString(), QStringLiteral("只改备注"));
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});
    }

    // A change saved from a dialog that stays open (its receipt failed) is the basis of the next save
    // from it; what another counter does after that is again refused.
    void secondCorrectionFromOneDialog()
    {
        auto d = newBillDialog();
        enter(*d, household() + water());
        d->BitBtn5Click();
        env->counterExec(QStringLiteral("create trigger refuse before insert on tb_khb2 begin select raise(abort, '缓冲拒绝'); end"));
        GlobalSettings->s_dyts = QStringLiteral("是");
        queuePrint(1);
        auto c = changeBillDialog(BillStore::bill(bills()[0].value("iid").toLongLong()));
        c->setText(QStringLiteral("Edit10"), QStringLiteral("160"));
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("数据库操作失败，本次操作没有完成。\n缓冲拒绝")});
        QCOMPARE(bills()[0].value("sje").toDouble(), 156.0);

        env->clearMessages();
        GlobalSettings->s_dyts = QStringLiteral("否");
        c->setText(QStringLiteral("Edit10"), QStringLiteral("170"));
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(bills()[0].value("sje").toDouble(), 176.0);

        env->clearMessages();
        env->exec(QStringLiteral("update d_djb set dyf = '否', sfrq = null"));
        c->setText(QStringLiteral("Edit10"), QStringLiteral("180"));
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("此单据已被其他收费台修改，请关闭后重新打开再修改！")});
        QCOMPARE(bills()[0].value("sje").toDouble(), 176.0);
        QCOMPARE(bills()[0].value("dyf").toString(), QStringLiteral("否"));
    }

    // The day's last number: the bill saved under it stays that household's bill, the dialog then
    // holds no number, and a counter whose proposed last number was taken meanwhile saves nothing.
    // A change needs no new number.
    void lastNumberOfTheDay()
    {
        const QString prefix = newBillDialog()->text(QStringLiteral("Edit3")).chopped(4);
        env->exec(QStringLiteral("insert into d_djb (djh, hh, zje, dyf, shf) values (?, '9-909', 1, '否', '否')"),
                  {prefix + QStringLiteral("9998")});
        const QString last = prefix + QStringLiteral("9999");
        auto a = newBillDialog();
        auto b = newBillDialog();
        QCOMPARE(a->text(QStringLiteral("Edit3")), last);

        enter(*a, household() + water());
        a->BitBtn5Click();
        QCOMPARE(env->messageTexts(),
                 QStringList{QStringLiteral("本单已保存，单号为%1。当天的自动单号已用完，今天无法再生成新单号！").arg(last)});
        QCOMPARE(a->text(QStringLiteral("Edit3")), QString());
        QCOMPARE(a->text(QStringLiteral("Edit4")), QString()); // reset for the next bill all the same
        env->clearMessages();
        enter(*a, household() + QStringList{"Edit5=2", "Edit4=1-102", "Edit6=赵六", "Edit9=90", "Edit10=95"});
        a->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("自动单号不能为空！")});
        QCOMPARE(env->scalar(QStringLiteral("select hh from d_djb where djh = ?"), {last}).toString(),
                 QStringLiteral("1-101"));
        QCOMPARE(lines(last), QStringList{QStringLiteral("水费=136")});

        // the other counter was offered the same last number
        env->clearMessages();
        enter(*b, household() + QStringList{"Edit5=2", "Edit4=1-102", "Edit6=赵六"} + water());
        b->BitBtn5Click();
        QCOMPARE(env->messageTexts(),
                 QStringList{QStringLiteral("单号%1已被其他收费单使用，当天的自动单号已用完，本单没有保存！").arg(last)});
        QCOMPARE(b->text(QStringLiteral("Edit3")), QString());
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 2);
        QCOMPARE(env->scalar(QStringLiteral("select hh from d_djb where djh = ?"), {last}).toString(),
                 QStringLiteral("1-101"));

        env->clearMessages();
        auto c = changeBillDialog(BillStore::bill(bills()[1].value("iid").toLongLong()));
        QCOMPARE(c->text(QStringLiteral("Edit3")), last);
        c->setText(QStringLiteral("Edit10"), QStringLiteral("160"));
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(lines(last), QStringList{QStringLiteral("水费=156")});
    }

    // A long number with quotes is stored as typed, bound and never pasted into the statement.
    void oddBillNumber()
    {
        const QString djh = QStringLiteral("'; drop table d_djb; --\"") + QString(175, u'号');
        auto d = newBillDialog();
        enter(*d, household() + water());
        d->setText(QStringLiteral("Edit3"), djh);
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(bills()[0].value("djh").toString(), djh);
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});
    }

    // The print prompt: the setting, the preset choice, confirm and cancel.
    void printPrompt()
    {
        // off: no dialog
        auto d = newBillDialog();
        enter(*d, household() + water());
        d->BitBtn5Click();
        QCOMPARE(env->dialogsShown, QStringList());

        // on, preset from strdywz, the choice kept in memory only
        GlobalSettings->s_dyts = QStringLiteral("是");
        GlobalSettings->strdywz = QStringLiteral("3");
        int preset = 0;
        env->dialogs.push_back([&](QDialog* dlg) {
            preset = static_cast<TFormdyts*>(dlg)->checkedNumber();
            dlg->findChild<QRadioButton*>(QStringLiteral("rb5"))->setChecked(true);
            return int(QDialog::Accepted);
        });
        enter(*d, household() + water());
        d->BitBtn5Click();
        QCOMPARE(preset, 3);
        QCOMPARE(env->dialogsShown, (QStringList{QStringLiteral("Formdyts"), QStringLiteral("ReportPreview")}));
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("5"));
        QVERIFY(env->iniText().contains(QStringLiteral("strdywz=3")));
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from d_djbdy")).toInt(), 1);

        // cancel: nothing printed, the choice stays; "9" opens on the first
        env->dialogsShown.clear();
        GlobalSettings->strdywz = QStringLiteral("9");
        env->dialogs.push_back([&](QDialog* dlg) {
            preset = static_cast<TFormdyts*>(dlg)->checkedNumber();
            return int(QDialog::Rejected);
        });
        enter(*d, household() + water());
        d->BitBtn5Click();
        QCOMPARE(preset, 1);
        QCOMPARE(env->dialogsShown, QStringList{QStringLiteral("Formdyts")});
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("9"));
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from tb_khb2")).toInt(), 0);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 3);
    }

    // Every receipt printed after the save, read back from its PDF and its buffers.
    void receipts_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("bufferLines"); // xmmc=je|bl|bzsm of tb_mxb2
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("inPdf");
        const QStringList bill = household() + water()
                                 + QStringList{"Edit16=1000", "Edit17=1100", "Edit19=0", "Edit21=0.6", "edbzsm=峰谷",
                                               "Edit34=10", "Edit36=0", "Edit38=0.7", "Edit41=20", "Edit43=0",
                                               "Edit45=0.1", "ComboBox6=垃圾费",
                                               "Edit23=10", "exmbzsm1=全年", "gb1=show", "Edit28=80",
                                               "Edit29=1.5", "Edit30=1", "combobox12=一季度"};
        // the bill: water 136, electricity 60, hidden water 2: 7 and electricity 2: 2, item 10, property 120;
        // total 326, the hidden meters never in a total
        QTest::newRow("all charges") << 1 << bill << QStringList{"水费1=136|1|3月1日-3月31日", "电费1=60|1|峰谷"}
                                     << "326"
                                     << QStringList{"阳光物业", "王五", "1-101", "2024年3月15日", "202403", "水费1",
                                                    "电费1", "垃圾费", "全年", "面积:80", "物业费:120", "一季度",
                                                    "叁佰贰拾陆元整", "￥326.00", "张三"};
        QTest::newRow("water and electricity")
            << 2 << bill << QStringList{"水费1=136|1|3月1日-3月31日", "水费2=7|1|", "电费1=60|1|峰谷", "电费2=2|1|"}
            << "196"
            << QStringList{"水费2", "壹佰玖拾陆元整", "￥196.00"};
        QTest::newRow("water") << 3 << bill << QStringList{"水费1=136||3月1日-3月31日", "水费2=7||"} << "136"
                               << QStringList{"水费1", "水费2", "壹佰叁拾陆元整", "￥136.00"};
        QTest::newRow("electricity") << 4 << bill << QStringList{"电费1=60|1|峰谷", "电费2=2|1|"} << "60"
                                     << QStringList{"电费1", "电费2", "陆拾元整", "￥60.00"};
        QTest::newRow("property fee") << 5 << bill << QStringList{} << "130"
                                      << QStringList{"阳光物业", "M-7", "物业费:", "120.00", "垃圾费", "10.00",
                                                     "全年", "壹佰叁拾元整", "￥130.00", "李四"};
        QTest::newRow("water and electricity, sum of decimals")
            << 2 << (household() + QStringList{"Edit15=12.3", "Edit22=7.7"})
            << QStringList{"水费1=12.3|1|", "电费1=7.7|1|"} << "20" << QStringList{"贰拾元整", "￥20.00"};
        QTest::newRow("all charges, no meter amount")
            << 1 << (household() + QStringList{"ComboBox6=垃圾费", "Edit23=10.5"}) << QStringList{" =||"} << "10.5"
            << QStringList{"拾元伍角整", "￥10.50"};
    }
    void receipts()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, bufferLines);
        QFETCH(QString, total);
        QFETCH(QStringList, inPdf);
        GlobalSettings->s_dyts = QStringLiteral("是");
        auto d = newBillDialog();
        enter(*d, entries);
        const QString djh = d->text(QStringLiteral("Edit3"));
        const QString pdf = queuePrint(choice);
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(env->dialogsShown, (QStringList{QStringLiteral("Formdyts"), QStringLiteral("ReportPreview")}));
        // an empty value of a buffer is the empty text, as the templates print it
        const QString someEmpty = choice == 5 ? QStringLiteral("select lxdh from d_djbdy")
                                              : QStringLiteral("select dymc || zbzsm from tb_khb2");
        QCOMPARE(env->counterScalar(someEmpty).isNull(), false);
        if (choice == 5) {
            const QList<QSqlRecord> r = env->counterRows(QStringLiteral("select * from d_djbdy"));
            QCOMPARE(r.size(), 1);
            QCOMPARE(valueText(r[0].value("zje")), total);
            QCOMPARE(r[0].value("djh").toString(), djh);
            QCOMPARE(r[0].value("drq").toString(), QStringLiteral("2024-03-15"));
            QCOMPARE(valueText(r[0].value("dje")), QStringLiteral("60"));
        } else {
            QStringList got;
            for (const QSqlRecord& r : env->counterRows(QStringLiteral("select * from tb_mxb2 order by rowid"))) {
                QCOMPARE(r.value("djh").toString(), djh);
                got << QStringLiteral("%1=%2|%3|%4").arg(r.value("xmmc").toString(), r.value("je").toString(),
                                                          r.value("bl").toString(), r.value("bzsm").toString());
            }
            QCOMPARE(got, bufferLines);
            const QList<QSqlRecord> h = env->counterRows(QStringLiteral("select * from tb_khb2"));
            QCOMPARE(h.size(), 1);
            QCOMPARE(valueText(h[0].value("zje")), total);
            QCOMPARE(h[0].value("nfyf").toString(), QStringLiteral("202403"));
            // the item notes only on the receipts that list the items
            QCOMPARE(h[0].value("xmbzsm1").isNull(), choice == 3 || choice == 4);
        }
        const QString text = pdfText(pdf);
        for (const QString& t : inPdf)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
        QVERIFY2(text.contains(djh), qPrintable(text));
    }

    // Another counter prints its own bill just as this one reads its receipt back: this receipt shows
    // this counter's bill, header and meter lines, and nothing of the other's, whose buffers stay its own.
    void receiptShowsOnlyThisCountersBill_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("readOf");
        QTest::addColumn<QStringList>("ours");
        const QStringList meterReceipt{"王五", "3月1日-3月31日", "136.00"}; // the note only on a meter line
        QTest::newRow("all charges, at the header's read") << 1 << "tb_khb2" << meterReceipt;
        QTest::newRow("all charges, at the meter lines' read") << 1 << "tb_mxb2" << meterReceipt;
        QTest::newRow("property fee") << 5 << "d_djbdy" << QStringList{"王五", "M-7"};
    }
    void receiptShowsOnlyThisCountersBill()
    {
        QFETCH(int, choice);
        QFETCH(QString, readOf);
        QFETCH(QStringList, ours);
        GlobalSettings->s_dyts = QStringLiteral("是");
        auto d = newBillDialog();
        enter(*d, household() + water());
        const QString djh = d->text(QStringLiteral("Edit3"));
        const QString pdf = queuePrint(choice);
        OtherCounterAtTheRead other(*env, readOf,
            {"delete from tb_khb2", "delete from tb_mxb2", "delete from d_djbdy",
             "insert into tb_khb2 (hh, hm, xh, djh, gsmc, zje, zjedx) "
             "values ('9-909', '赵六', 9, 'SD-OTHER', '别家物业', 888, '捌佰捌拾捌元整')",
             "insert into tb_mxb2 (djh, xmmc, ds1, ds2, je) values ('SD-OTHER', '水费1', '7000', '7777', '888')",
             "insert into d_djbdy (djh, sgdh, hh, hm, xh, gsmc, zje, zjedx) "
             "values ('SD-OTHER', 'X-9', '9-909', '赵六', 9, '别家物业', 888, '捌佰捌拾捌元整')"});
        d->BitBtn5Click();
        QVERIFY(other.printed());
        QCOMPARE(env->messageTexts(), QStringList());
        const QString text = pdfText(pdf);
        for (const QString& t : ours + QStringList{djh, QStringLiteral("阳光物业")})
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
        for (const QString& t : QStringList{"赵六", "SD-OTHER", "7777", "888", "别家物业"})
            QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" in:\n") + text));
        QCOMPARE(env->scalar(QStringLiteral("select hm from tb_khb2")).toString(), QStringLiteral("赵六"));
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(hm) from d_djbdy")).toString(), QStringLiteral("赵六"));
    }

    // The property group hidden: no property columns and no labels on the receipt.
    void receiptWithoutPropertyGroup()
    {
        auto d = newBillDialog();
        enter(*d, household() + water() + QStringList{"Edit28=80", "Edit29=1.5", "Edit30=1", "combobox12=x"});
        d->BitBtn5Click();
        enter(*d, household() + water());
        d->setText(QStringLiteral("Edit3"), QStringLiteral("P1"));
        for (int i = 9; i <= 31; ++i)
            if (d->text(QStringLiteral("Edit%1").arg(i)).isEmpty())
                d->setText(QStringLiteral("Edit%1").arg(i), QStringLiteral("0"));
        QVERIFY(runReceiptPrint(*d, Receipt::Property));
        const QSqlRecord r = env->counterRows(QStringLiteral("select * from d_djbdy"))[0];
        for (const char* c : {"wymj", "lwymj", "wydj", "lwydj", "wysl", "lwysl", "wyje", "lwyje", "wybz", "lwybz"})
            QCOMPARE(r.value(c).toString(), QString());
        QVERIFY(runReceiptPrint(*d, Receipt::All));
        const QSqlRecord h = env->counterRows(QStringLiteral("select * from tb_khb2"))[0];
        QCOMPARE(h.value("lwyje").toString(), QString());
        // a property print leaves the other buffers as the last print left them
        QVERIFY(runReceiptPrint(*d, Receipt::Property));
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from tb_khb2")).toInt(), 1);
    }

    // A print stops at an empty required field or a refused buffer: its message, the buffers as the
    // last print left them. Run by the save, the bill stays stored and the dialog is neither reset
    // nor the list refreshed.
    void printStops()
    {
        auto d = newBillDialog();
        enter(*d, household() + water());
        d->setText(QStringLiteral("Edit3"), QStringLiteral("P1"));
        for (int i = 9; i <= 31; ++i)
            if (d->text(QStringLiteral("Edit%1").arg(i)).isEmpty())
                d->setText(QStringLiteral("Edit%1").arg(i), QStringLiteral("0"));
        QVERIFY(runReceiptPrint(*d, Receipt::Water));
        d->setText(QStringLiteral("Edit4"), QString());
        QVERIFY(!runReceiptPrint(*d, Receipt::Water));
        QCOMPARE(env->lastMessage(), QStringLiteral("户号不能为空！"));
        d->setText(QStringLiteral("Edit4"), QStringLiteral("1-101"));
        d->setText(QStringLiteral("Edit24"), QStringLiteral("x"));
        QVERIFY(!runReceiptPrint(*d, Receipt::Property));
        QCOMPARE(env->lastMessage(), QStringLiteral("项目2 金额：'x' 不是有效的数值"));
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from tb_mxb2 where djh = 'P1'")).toInt(), 1);
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from d_djbdy")).toInt(), 0);

        env->clearMessages();
        env->counterExec(QStringLiteral("create trigger refuse before insert on tb_khb2 begin select raise(abort, '缓冲拒绝'); end"));
        GlobalSettings->s_dyts = QStringLiteral("是");
        GlobalSettings->strdywz = QStringLiteral("4");
        auto n = newBillDialog();
        enter(*n, household() + water());
        const QString djh = n->text(QStringLiteral("Edit3"));
        queuePrint(1);
        QSignalSpy saved(n.get(), &TFormxzsf::billSaved);
        n->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("数据库操作失败，本次操作没有完成。\n缓冲拒绝")});
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("4"));  // the failed print's choice is not kept
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});
        QCOMPARE(saved.count(), 0);
        QCOMPARE(n->text(QStringLiteral("Edit3")), djh);
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from tb_mxb2 where djh = 'P1'")).toInt(), 1);
        // saved again as it stands: the bill it stored is changed, never stored a second time
        env->clearMessages();
        GlobalSettings->s_dyts = QStringLiteral("否");
        n->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
    }

    // A missing template is reported with its path; the bill is saved and the dialog moves on.
    void missingTemplate()
    {
        QFile::remove(env->path(QStringLiteral("report/sts.rmf")));
        GlobalSettings->s_dyts = QStringLiteral("是");
        GlobalSettings->strdywz = QStringLiteral("2");
        auto d = newBillDialog();
        enter(*d, household() + water());
        const QString djh = d->text(QStringLiteral("Edit3"));
        queuePrint(3);
        d->BitBtn5Click();
        QCOMPARE(env->messages.size(), 1);
        QVERIFY(env->lastMessage().contains(QStringLiteral("report/sts.rmf")));
        QCOMPARE(env->dialogsShown, QStringList{QStringLiteral("Formdyts")});
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});
        QCOMPARE(env->counterScalar(QStringLiteral("select count(*) from tb_mxb2")).toInt(), 1);
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("2"));  // nothing was printed
    }

    // The save stores and prints exactly the figures on the screen at "保存": its "0" in an empty
    // field computes nothing again (an unread meter with a loss would otherwise become a charge).
    void saveKeepsTheFiguresOnScreen_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("expectedRow");
        const QStringList power = {"Edit16=100", "Edit17=200", "Edit21=2.025"};
        QTest::newRow("water readings empty, loss and price given")
            << (household() + QStringList{"ComboBox13=水电费", "Edit12=18", "Edit14=3.3"} + power) << "202.5"
            << QStringList{"电费=202.5"}
            << QStringList{"zje=202.5", "sje=0", "sdl=0", "shjsl=0", "sds1=0", "sds2=0", "dje=202.5", "ddl=100"};
        QTest::newRow("electricity bill, a water price left from a lookup")
            << (household() + QStringList{"ComboBox13=电费", "Edit12=18", "Edit14=3.3"} + power) << "202.5"
            << QStringList{"电费=202.5"} << QStringList{"zje=202.5", "sje=0", "sdj=3.3", "ssh=18"};
        QTest::newRow("current reading not read")
            << (household() + QStringList{"Edit9=100", "Edit12=18", "Edit14=2"} + power) << "202.5"
            << QStringList{"电费=202.5"} << QStringList{"zje=202.5", "sds1=100", "sds2=0", "sdl=0", "sje=0"};
    }
    void saveKeepsTheFiguresOnScreen()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, total);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, expectedRow);
        GlobalSettings->s_dyts = QStringLiteral("是");
        auto d = newBillDialog();
        enter(*d, entries);
        QCOMPARE(d->text(QStringLiteral("Edit27")), total);
        const QString djh = d->text(QStringLiteral("Edit3"));
        const QString pdf = queuePrint(1);
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(lines(djh), expectedLines);
        const QSqlRecord row = bills()[0];
        for (const QString& e : expectedRow) {
            const qsizetype eq = e.indexOf(u'=');
            QCOMPARE(e.left(eq) + u'=' + valueText(row.value(e.left(eq))), e);
        }
        QCOMPARE(valueText(env->counterScalar(QStringLiteral("select zje from tb_khb2"))), total);
        const QString printed = pdfText(pdf);
        QVERIFY2(printed.contains(QStringLiteral("￥%1").arg(QString::number(total.toDouble(), 'f', 2))), qPrintable(printed));
        QVERIFY2(!printed.contains(QStringLiteral("59.4")), qPrintable(printed));
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("1"));
    }

    // Meter by meter, the previous reading is the current reading of the last bill that read the meter:
    // a bill between that read only the other meter, or none, is passed over.
    void previousReadingFromTheLastBillThatReadIt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("between");
        QTest::addColumn<QString>("water");
        QTest::addColumn<QString>("electricity");
        QTest::newRow("物业费 between") << "物业费" << QStringList{"ComboBox6=垃圾费", "Edit23=100"} << "263" << "1200";
        QTest::newRow("水费 between") << "水费" << QStringList{"Edit10=270"} << "270" << "1200";
        QTest::newRow("电费 between") << "电费" << QStringList{"Edit17=1270"} << "263" << "1270";
    }
    void previousReadingFromTheLastBillThatReadIt()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, between);
        QFETCH(QString, water);
        QFETCH(QString, electricity);
        env->exec(QStringLiteral("insert into d_djb (djh, hh, nf, yf, sds2, dds2) values ('M05', '1-101', 2024, 2, 263, 1200)"));
        const auto lookedUp = [](const QString& chargeType) {
            auto d = newBillDialog();
            d->setText(QStringLiteral("ComboBox13"), chargeType);
            d->setText(QStringLiteral("Edit4"), QStringLiteral("1-101"));
            d->BitBtn1Click();
            return d;
        };
        {
            auto d = lookedUp(type);
            enter(*d, between);
            d->BitBtn5Click();
            QCOMPARE(env->messageTexts(), QStringList());
        }
        auto d = lookedUp(QStringLiteral("水电费"));
        QCOMPARE(d->text(QStringLiteral("Edit9")), water);
        QCOMPARE(d->text(QStringLiteral("Edit16")), electricity);
        // 7 m³ and the loss of 18 at 2.8
        enter(*d, {"Edit12=18", QStringLiteral("Edit10=%1").arg(water.toInt() + 7)});
        QCOMPARE(d->text(QStringLiteral("Edit11")), QStringLiteral("7"));
        QCOMPARE(d->text(QStringLiteral("Edit15")), QStringLiteral("70"));
    }

    // A further charge typed with more decimals than amounts have is refused with the places allowed,
    // so that the total stays the sum of the fee lines; nothing is written.
    void itemDecimalsBySetting_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("whole yuan, 10.5") << "0" << "10.5" << "项目1 金额：'10.5' 只能是整数（金额按整元计）";
        QTest::newRow("whole yuan, 10") << "0" << "10" << "";
        QTest::newRow("1, 10.05") << "1" << "10.05" << "项目1 金额：'10.05' 最多只能有 1 位小数";
        QTest::newRow("1, 10.5") << "1" << "10.5" << "";
        QTest::newRow("2, 10.005") << "2" << "10.005" << "项目1 金额：'10.005' 最多只能有 2 位小数";
        QTest::newRow("2, 10.01") << "2" << "10.01" << "";
        QTest::newRow("3, 10.0005") << "3" << "10.0005" << "项目1 金额：'10.0005' 最多只能有 3 位小数";
        QTest::newRow("3, 10.005") << "3" << "10.005" << "";
    }
    void itemDecimalsBySetting()
    {
        QFETCH(QString, places);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        GlobalSettings->s_xsd = places;
        auto d = newBillDialog();
        enter(*d, household() + water() + QStringList{"Edit14=2.0001", "ComboBox6=垃圾费"});
        QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("Edit23")), amount);
        d->BitBtn5Click();
        if (!message.isEmpty()) {
            QCOMPARE(env->messageTexts(), QStringList{message});
            QCOMPARE(d->text(QStringLiteral("Edit23")), amount);
            QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);
            return;
        }
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 2);
        QCOMPARE(valueText(env->scalar(QStringLiteral("select zje from d_djb"))),
                 valueText(env->scalar(QStringLiteral("select sum(je) from d_mxb"))));
    }

    // The stored total is the sum of the amounts the bill stores, as they stand, whatever the setting
    // did to them before: the bill list's total, the fee detail's, the summary's and the
    // reconciliation's then agree. An amount typed into a money field with more places than the
    // setting allows is refused, naming the field; on a stored bill only one typed over.
    void totalIsTheSumOfItsLines_data()
    {
        QTest::addColumn<QString>("storedPlaces"); // empty: a new bill
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QStringList>("typed"); // a line edit's text typed over, key by key
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("total");
        // 56.92 water, 83.61 electricity, 119.47 property fee at 2 places
        const QStringList bill = household() + QStringList{"Edit9=100", "Edit10=120", "Edit12=0", "Edit14=2.846",
                                                           "Edit16=1000", "Edit17=1100", "Edit19=0", "Edit21=0.8361",
                                                           "gb1=show", "Edit28=100", "Edit29=1.1947", "Edit30=1"};
        const QStringList none;
        // the meters computed again round up to 57 and 84; the untouched property fee keeps its fen
        QTest::newRow("stored at 2, a charge added at whole yuan")
            << "2" << bill << "0" << QStringList{"ComboBox7=卫生费", "Edit24=5"} << "" << "265.47";
        QTest::newRow("stored at 3, a charge added at 2")
            << "3" << (household() + water() + QStringList{"ComboBox6=垃圾费", "Edit23=1.001"}) << "2"
            << QStringList{"ComboBox7=卫生费", "Edit24=1.5"} << "" << "138.501";
        QTest::newRow("stored, its property fee typed over at whole yuan")
            << "2" << bill << "0" << QStringList{"Edit31=119.5"} << "物业费：'119.5' 只能是整数（金额按整元计）" << "";
        QTest::newRow("water typed at 2") << "" << none << "2" << QStringList{"Edit15=12.345"}
                                          << "水费 金额：'12.345' 最多只能有 2 位小数" << "";
        QTest::newRow("water typed at whole yuan") << "" << none << "0" << QStringList{"Edit15=12.3"}
                                                   << "水费 金额：'12.3' 只能是整数（金额按整元计）" << "";
        QTest::newRow("electricity typed at 1") << "" << none << "1" << QStringList{"Edit22=8.25"}
                                                << "电费 金额：'8.25' 最多只能有 1 位小数" << "";
        QTest::newRow("property fee typed at 2") << "" << none << "2" << QStringList{"gb1=show", "Edit31=10.555"}
                                                 << "物业费：'10.555' 最多只能有 2 位小数" << "";
        QTest::newRow("water and property fee typed within 2")
            << "" << none << "2" << QStringList{"Edit15=12.35", "gb1=show", "Edit31=10.55"} << "" << "22.9";
    }
    void totalIsTheSumOfItsLines()
    {
        QFETCH(QString, storedPlaces);
        QFETCH(QStringList, stored);
        QFETCH(QString, places);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, total);
        std::unique_ptr<TFormxzsf> d;
        if (storedPlaces.isEmpty()) {
            GlobalSettings->s_xsd = places;
            d = newBillDialog();
            enter(*d, household());
        } else {
            GlobalSettings->s_xsd = storedPlaces;
            auto first = newBillDialog();
            enter(*first, stored);
            first->BitBtn5Click();
            QCOMPARE(env->messageTexts(), QStringList());
            GlobalSettings->s_xsd = places;
            d = changeBillDialog(bills()[0]);
        }
        const auto storedTotals = [this] {
            QStringList out;
            for (const QSqlRecord& r : bills())
                out << valueText(r.value("zje"));
            return out;
        };
        const QStringList before = storedTotals();
        for (const QString& e : typed) {
            const QString control = e.section(u'=', 0, 0), text = e.section(u'=', 1);
            auto* edit = d->findChild<QLineEdit*>(control);
            if (!edit || control.startsWith(u"ComboBox")) {
                enter(*d, {e});
                continue;
            }
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        d->BitBtn5Click();
        if (!message.isEmpty()) {
            QCOMPARE(env->messageTexts(), QStringList{message});
            QCOMPARE(storedTotals(), before); // no bill, or the stored one as it was
            return;
        }
        QCOMPARE(env->messageTexts(),
                 storedPlaces.isEmpty() ? QStringList() : QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(bills().size(), 1);
        QCOMPARE(valueText(bills()[0].value("zje")), total);
        if (!storedPlaces.isEmpty())
            QCOMPARE(d->text(QStringLiteral("Edit27")), total);
        // every window that adds this money shows the same figure
        TQuery list(QStringLiteral("q"), Tdbhouse::connectionName());
        QCOMPARE(NumberText::format(FeeQueryStore::prepareFeeDetail(list, {})), total);
        QCOMPARE(NumberText::format(FeeQueryStore::prepareFeeSummary(list, {})), total);
        QCOMPARE(NumberText::format(FeeQueryStore::prepareReconciliation(
                     list, QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 12, 31), QTime()))),
                 total);
    }

    // A bill is stored only for a household of the register, under its own name and serial: a picker
    // cancelled after an earlier lookup leaves nothing of that household, a number typed over without
    // a lookup and a household deleted at another counter meanwhile are refused. A stored bill keeps
    // the household it was made for, even one the register has dropped since.
    void billOnlyForAHouseholdOfTheRegister()
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (3, '1', '孙八')"));
        auto d = newBillDialog();
        d->show();
        enter(*d, {"ComboBox13=水电费", "cbdy=是"});
        const auto lookUp = [&](const QString& search) {
            d->setText(QStringLiteral("Edit4"), search);
            d->BitBtn1Click();
        };
        const auto household = [&] {
            QStringList out;
            for (const char* c : {"Edit5", "Edit4", "Edit6", "Edit7", "Edit75", "Edit76"})
                out << d->text(QString::fromLatin1(c));
            return out;
        };
        lookUp(QStringLiteral("1-101"));
        QCOMPARE(household(), (QStringList{"1", "1-101", "王五", "东区", "1栋", "2单元"}));
        enter(*d, water());

        // 1 in 户号, Enter, the picker of 1-101, 1-102 and 1 cancelled
        d->setText(QStringLiteral("Edit4"), QStringLiteral("1"));
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("Edit4")), Qt::Key_Return);
        QCOMPARE(env->dialogsShown, QStringList{QStringLiteral("Formdcyh")});
        QCOMPARE(household(), (QStringList{"", "1", "", "", "", ""}));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("序号不能为空！")});

        // the number typed over without a lookup
        env->clearMessages();
        lookUp(QStringLiteral("1-101"));
        d->setText(QStringLiteral("Edit4"), QStringLiteral("1"));
        d->BitBtn5Click();
        // a household deleted at another counter between the lookup and the save
        lookUp(QStringLiteral("1-102"));
        env->exec(QStringLiteral("delete from d_khmcb where hh = '1-102'"));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(),
                 (QStringList{QStringLiteral("户号1的户名、序号与住户资料不符，请重新查找住户，本单没有保存！"),
                              QStringLiteral("户号1-102不在住户资料中，本单没有保存！")}));
        QCOMPARE(bills().size(), 0);

        env->clearMessages();
        lookUp(QStringLiteral("1-101"));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(bills().size(), 1);
        env->exec(QStringLiteral("delete from d_khmcb where hh = '1-101'"));
        auto c = changeBillDialog(bills()[0]);
        c->setText(QStringLiteral("Edit10"), QStringLiteral("160"));
        c->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(bills()[0].value("sds2").toDouble(), 160.0);
    }

    // A stored bill reopened after the decimal places changed shows and keeps its own figures; only a
    // figure typed over is held to the new places. Its month reads with two digits, as a new bill's.
    void storedBillReopenedAfterTheSettingChanged()
    {
        auto d = newBillDialog();
        enter(*d, household() + QStringList{"Edit9=100", "Edit10=118.7", "Edit12=0", "Edit14=2.8", "Edit16=1000",
                                            "Edit17=1070.7", "Edit19=0", "Edit21=0.6", "ComboBox6=垃圾费", "Edit23=10.5"});
        const QString djh = d->text(QStringLiteral("Edit3"));
        d->BitBtn5Click();
        const auto stored = [this] {
            return env->rows(QStringLiteral("select sje, dje, xmje1, zje, yf from d_djb")).value(0);
        };
        const QStringList figuresStored = {"52.36", "42.42", "10.5", "105.28", "3"};
        const auto texts = [](const QSqlRecord& r) {
            QStringList out;
            for (int i = 0; i < r.count(); ++i)
                out << valueText(r.value(i));
            return out;
        };
        QCOMPARE(texts(stored()), figuresStored);
        const QStringList linesStored = lines(djh);

        GlobalSettings->s_xsd = QStringLiteral("0");
        GlobalSettings->s_dyts = QStringLiteral("是");
        auto changed = changeBillDialog(env->rows(QStringLiteral("select * from d_djb"))[0]);
        QCOMPARE(changed->text(QStringLiteral("Edit15")), QStringLiteral("52.36"));
        QCOMPARE(changed->text(QStringLiteral("Edit22")), QStringLiteral("42.42"));
        QCOMPARE(changed->text(QStringLiteral("Edit27")), QStringLiteral("105.28"));
        QCOMPARE(changed->text(QStringLiteral("ComboBox1")), QStringLiteral("03"));
        changed->setText(QStringLiteral("Edit32"), QStringLiteral("只改备注"));
        const QString pdf = queuePrint(1);
        changed->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(texts(stored()), figuresStored);
        QCOMPARE(lines(djh), linesStored);
        QCOMPARE(env->counterScalar(QStringLiteral("select nfyf from tb_khb2")).toString(), QStringLiteral("202403"));
        const QString printed = pdfText(pdf);
        QVERIFY2(printed.contains(QStringLiteral("202403")) && printed.contains(QStringLiteral("￥105.28")), qPrintable(printed));

        // the item typed over is held to whole yuan now
        env->clearMessages();
        GlobalSettings->s_dyts = QStringLiteral("否");
        auto again = changeBillDialog(env->rows(QStringLiteral("select * from d_djb"))[0]);
        auto* item = again->findChild<QLineEdit*>(QStringLiteral("Edit23"));
        item->selectAll();
        QTest::keyClicks(item, QStringLiteral("10.5"));
        again->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("项目1 金额：'10.5' 只能是整数（金额按整元计）")});
    }

    // Every amount of every receipt, of the dialog and of the bill list's batch prints, reads as the bill
    // holds it at 0, 1, 2 and 3 decimal places: water, electricity, the property fee, the item and each
    // receipt's total.
    void receiptsAtTheDecimalPlaces_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QStringList>("amounts"); // water, electricity, property fee, item, total,
                                                  // water + electricity, item + property fee
        QTest::newRow("whole yuan") << "0" << QStringList{"53", "43", "100", "10", "206", "96", "110"};
        QTest::newRow("1") << "1" << QStringList{"53.0", "42.4", "99.4", "10.0", "204.8", "95.4", "109.4"};
        QTest::newRow("2") << "2" << QStringList{"52.98", "42.43", "99.38", "10.00", "204.79", "95.41", "109.38"};
        QTest::newRow("3") << "3" << QStringList{"52.983", "42.427", "99.377", "10.000", "204.787", "95.410", "109.377"};
    }
    void receiptsAtTheDecimalPlaces()
    {
        QFETCH(QString, places);
        QFETCH(QStringList, amounts);
        const QString w = amounts[0], e = amounts[1], p = amounts[2], item = amounts[3], total = amounts[4],
                      we = amounts[5], ip = amounts[6];
        env.reset();
        std::unique_ptr<MainWindowFixture> main;
        QVERIFY(startLoggedIn(env, main));
        registerHouseholds();
        installShippedTemplates(*env);
        GlobalSettings->s_xsd = places;
        GlobalSettings->s_dyts = QStringLiteral("否");
        // what each receipt must print, in the dialog's and the batch's order of layouts
        const QList<QStringList> expected = {
            {w, e, item, QStringLiteral("物业费:") + p, QStringLiteral("￥") + total},
            {w, e, QStringLiteral("￥") + we},
            {w, QStringLiteral("￥") + w},
            {e, QStringLiteral("￥") + e},
            {item, p, QStringLiteral("￥") + ip}};
        const auto check = [](const QString& pdf, const QStringList& figures) {
            const QString text = pdfText(pdf);
            for (const QString& f : figures) {
                const QRegularExpression alone(QStringLiteral("(?<![\\d.])%1(?![\\d.])").arg(QRegularExpression::escape(f)));
                QVERIFY2(text.contains(alone), qPrintable(f + QStringLiteral(" not in:\n") + text));
            }
        };
        auto d = newBillDialog();
        enter(*d, household() + QStringList{"Edit9=100", "Edit10=118.7", "Edit12=0", "Edit14=2.8333", "Edit16=1000",
                                            "Edit17=1070.7", "Edit19=0", "Edit21=0.6001", "ComboBox6=垃圾费",
                                            "Edit23=10", "gb1=show", "Edit28=80.5", "Edit29=1.2345", "Edit30=1"});
        QCOMPARE(d->text(QStringLiteral("Edit27")), QString::number(total.toDouble()));
        d->BitBtn5Click();
        QCOMPARE(env->messageTexts(), QStringList());
        TFormdjgl* list = openBillList(*main);
        QVERIFY(list);
        list->grid()->setCurrentRow(0);
        // the five receipts of the dialog, opened on the stored bill
        int printed = 0;
        env->dialogs.push_back([&](QDialog* entry) {
            for (int choice = 1; choice <= 5; ++choice) {
                const QString pdf = queuePreview();
                if (runReceiptPrint(*static_cast<TFormxzsf*>(entry), receiptOfChoice(choice)))
                    ++printed;
                check(pdf, expected[choice - 1]);
            }
            return int(QDialog::Rejected);
        });
        click(list, "spSkinButton2");
        QCOMPARE(printed, 5);
        for (int layout = 1; layout <= 5; ++layout) {
            const QString pdf = queuePrint(layout);
            runItem(list, "MenuItem12");
            check(pdf, expected[layout - 1]);
        }
        QCOMPARE(env->messageTexts(), QStringList());
        main.reset();
    }

    // As the clerk works: the bill list's 新增, a bill entered and saved while the list shows it behind
    // the dialog, then the list's 修改 of it.
    void throughTheBillList()
    {
        env.reset();
        std::unique_ptr<MainWindowFixture> main;
        QVERIFY(startLoggedIn(env, main));
        registerHouseholds();
        installShippedTemplates(*env);
        GlobalSettings->s_dyts = QStringLiteral("否");
        TFormdjgl* list = openBillList(*main);
        QVERIFY(list);
        int listedAfterSave = -1;
        QString numberAfterSave;
        env->dialogs.push_back([&](QDialog* d) {
            auto* entry = qobject_cast<TFormxzsf*>(d);
            enter(*entry, household() + water());
            click(d, "BitBtn5");
            listedAfterSave = list->grid()->recordCount();
            numberAfterSave = entry->text(QStringLiteral("Edit4"));
            return int(QDialog::Rejected);
        });
        click(list, "spSkinButton1");
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(listedAfterSave, 1);
        QCOMPARE(numberAfterSave, QString()); // reset for the next bill
        const QString djh = list->grid()->text(0, QStringLiteral("djh"));
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=136")});

        env->dialogs.push_back([&](QDialog* d) {
            static_cast<TFormxzsf*>(d)->setText(QStringLiteral("Edit10"), QStringLiteral("160"));
            click(d, "BitBtn5");
            return d->result();
        });
        list->grid()->setCurrentRow(0);
        click(list, "spSkinButton2");
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(lines(djh), QStringList{QStringLiteral("水费=156")});
        QCOMPARE(list->grid()->text(0, QStringLiteral("sje")), QStringLiteral("156"));
        main.reset();
    }

    // The designer buttons open the designer on the receipt's file.
    void designers()
    {
        auto d = newBillDialog();
        QStringList titles;
        for (int i = 0; i < 5; ++i)
            env->dialogs.push_back([&](QDialog* dlg) {
                titles << dlg->windowTitle();
                return int(QDialog::Rejected);
            });
        for (const char* b : {"BitBtn7", "BitBtn8", "BitBtn10", "BitBtn12", "BitBtn14"})
            d->findChild<QPushButton*>(QString::fromLatin1(b))->click();
        QCOMPARE(titles.size(), 5);
        QCOMPARE(env->messageTexts(), QStringList());
        for (const char* t : {"sdg.rmf", "stsd.rmf", "sts.rmf", "std.rmf", "stwy.rmf"})
            QVERIFY2(titles.join(u'|').contains(QString::fromLatin1(t)), qPrintable(titles.join(u'|')));
    }
};

QTEST_MAIN(BillSaveTest)
#include "tst_billsave.moc"
