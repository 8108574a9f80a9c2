#include "TestEnv.h"

#include "common/AppError.h"
#include "data/BillStore.h"
#include "data/Numbering.h"
#include "data/SqliteStatement.h"
#include "data/TQuery.h"
#include "data/Tdbhouse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

constexpr int kCounterBills = 100;

Q_DECLARE_METATYPE(BillStore::ListFilter)

// The bill store on its own: the row and lines as written, the transaction around them, the audited
// refusal, a save killed half-way, and the list read in its order without sorting whole rows.
class BillStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    static BillStore::Bill bill(const QString& djh, const QString& dyf = QStringLiteral("否"))
    {
        BillStore::Bill b;
        for (const QString& c : BillStore::billColumns()) {
            QVariant v = QString();
            if (c.startsWith(u"bl"))
                v = 1.0;
            else if (c == u"nf")
                v = 2024;
            else if (c == u"yf")
                v = 3;
            else if (c == u"xh")
                v = 7;
            else if (c == u"drq")
                v = QStringLiteral("2024-03-05");
            else if (c == u"sfrq")
                v = dyf == u"否" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("2024-03-05"));
            else if (c == u"djh")
                v = djh;
            else if (c == u"dyf")
                v = dyf;
            else if (c == u"hh")
                v = QStringLiteral("1-101");
            else if (!c.startsWith(u"xmmc") && !c.startsWith(u"xmlb") && !c.startsWith(u"xmbzsm")
                     && !QStringList{"sgdh", "hm", "xqmc", "lxdh", "czy", "sfy", "wybz", "bclx", "zbzsm", "dmc",
                                     "dymc", "sbzsm", "dbzsm", "fwbzsm"}.contains(c))
                v = 0.0;
            b.columns.append({c, v});
        }
        b.yearText = QStringLiteral("2024");
        b.monthText = QStringLiteral("03");
        return b;
    }
    static void set(BillStore::Bill& b, const QString& column, const QVariant& v)
    {
        for (auto& p : b.columns)
            if (p.first == column)
                p.second = v;
    }
    static BillStore::FeeLine line(BillStore::FeeLine::Form form, const QString& name, double amount)
    {
        BillStore::FeeLine l;
        l.form = form;
        l.name = name;
        l.amount = amount;
        return l;
    }
    QList<QSqlRecord> lines(const QString& djh) const
    {
        return env->rows(QStringLiteral("select * from d_mxb where djh = ? order by iid"), {djh});
    }

    // Bills whose list order has ties (numbers differing only in case, repeated numbers), NULLs in every
    // sort key, a serial that is text, dates in and out of the period, never charged bills.
    void listFixture() const
    {
        env->inOneTransaction([this] {
            const QVariantList serials = {QVariant(), 1, 2, 3, QStringLiteral("7a")};
            const QVariantList years = {QVariant(), 2024, 2025};
            const QVariantList numbers = {QStringLiteral("sd1"), QStringLiteral("SD1"), QStringLiteral("SD2"),
                                          QStringLiteral("sd2"), QVariant(), QStringLiteral("a10"),
                                          QStringLiteral("A9")};
            for (int i = 0; i < 90; ++i) {
                const QString drq = QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 3 + 1, 2, 10, QLatin1Char('0'));
                const QVariant sfrq = i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("2024-%1-15").arg((i + 5) % 12 + 1, 2, 10, QLatin1Char('0')));
                env->exec(QStringLiteral("insert into d_djb (djh, nf, yf, drq, sfrq, xh, hh, hm, xqmc, zje, dyf, shf, "
                                         "czy, bclx) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {numbers[i % numbers.size()], years[i / 5 % years.size()], i % 12 + 1, drq, sfrq,
                           serials[i % serials.size()], QStringLiteral("1-%1").arg(i % 4), QStringLiteral("H%1").arg(i % 3),
                           i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"), i * 1.5,
                           sfrq.isNull() ? QStringLiteral("否") : QStringLiteral("是"), QStringLiteral("否"),
                           QStringLiteral("admin"), QStringLiteral("水费")});
            }
        });
    }

    // The rows of a statement, each as the text of every value, grouped by the list's sort keys (serial,
    // year, number without regard to case): the order between groups as read, each group's rows sorted,
    // since a statement leaves the order of rows with equal keys open.
    static QList<QStringList> listed(const QString& sql, const QVector<std::pair<QString, QVariant>>& params)
    {
        SqliteStatement st(sql);
        for (const auto& [name, value] : params)
            st.bind(name, value);
        QList<QStringList> groups;
        QString lastKey;
        while (st.next()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.value(c).isNull() ? QStringLiteral("<null>") : st.value(c).toString());
            const QSqlRecord r = st.record();
            const QString key = QStringLiteral("%1|%2|%3").arg(r.value("xh").toString(), r.value("nf").toString(),
                                                             r.value("djh").toString().toUpper());
            if (groups.isEmpty() || key != lastKey)
                groups.append(QStringList());
            groups.last() << row.join(u'|');
            lastKey = key;
        }
        for (QStringList& g : groups)
            g.sort();
        return groups;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // the household every bill() is for: a bill is stored only for one of the register
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (7, '1-101', '')"));
    }
    void cleanup() { env.reset(); }

    // The list's statement gives the rows, and in the order, that the plain statement gives (every
    // shown column, conditions on the columns themselves, whole rows sorted by serial, year, number).
    void listGivesThePlainStatementsRowsInItsOrder_data()
    {
        QTest::addColumn<BillStore::ListFilter>("filter");
        QTest::addColumn<QString>("conditions");
        BillStore::ListFilter f;
        f.from = QStringLiteral("2024-02-01");
        f.to = QStringLiteral("2024-11-30");
        QTest::newRow("fill-in period") << f << QStringLiteral(" and drq>= :rq0  and drq<= :rq1 ");
        BillStore::ListFilter c = f;
        c.byCollectionDate = true;
        QTest::newRow("collection period") << c << QStringLiteral(" and sfrq>= :rq0  and sfrq<= :rq1 ");
        BillStore::ListFilter s = f;
        s.search = QStringLiteral("1-1");
        s.area = QStringLiteral("甲");
        s.month = 6;
        QTest::newRow("search, area, month")
            << s << QStringLiteral(" and drq>= :rq0  and drq<= :rq1  and xqmc= :xqmc  and yf= :yf ");
        BillStore::ListFilter y = f;
        y.year = 2024;
        y.charged = QStringLiteral("是");
        QTest::newRow("year, charged") << y << QStringLiteral(" and drq>= :rq0  and drq<= :rq1  and nf= :nf  and dyf= :dyf ");
    }
    void listGivesThePlainStatementsRowsInItsOrder()
    {
        QFETCH(BillStore::ListFilter, filter);
        QFETCH(QString, conditions);
        listFixture();
        TQuery list(QStringLiteral("qdjcx"), Tdbhouse::connectionName());
        BillStore::prepareList(list, filter);
        const QString plain = QStringLiteral("select %1 from d_djb where (hh like :hh or hm like :hm) %2 order by xh,nf,djh ")
                                  .arg(BillStore::listFields().join(u','), conditions);
        const QList<QStringList> expected = listed(plain, list.params());
        QVERIFY(expected.size() > 3);
        QCOMPARE(listed(list.sqlText(), list.params()), expected);
    }

    // However long the period, the list is read in its order: no sort of whole rows.
    void listIsReadInItsOrder()
    {
        for (const bool byCollectionDate : {false, true}) {
            BillStore::ListFilter f;
            f.byCollectionDate = byCollectionDate;
            f.from = QStringLiteral("2000-01-01");
            f.to = QStringLiteral("2099-12-31");
            TQuery list(QStringLiteral("qdjcx"), Tdbhouse::connectionName());
            BillStore::prepareList(list, f);
            SqliteStatement plan(QStringLiteral("explain query plan ") + list.sqlText());
            for (const auto& [name, value] : list.params())
                plan.bind(name, value);
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            QVERIFY2(!steps.join(u' ').contains(QStringLiteral("B-TREE")), qPrintable(steps.join(QStringLiteral("; "))));
        }
    }

    void rowHasEveryColumnOfTheSave()
    {
        QCOMPARE(BillStore::billColumns().size(), 100);
        QVERIFY(!BillStore::billColumns().contains(QStringLiteral("iid")));
        QVERIFY(!BillStore::billColumns().contains(QStringLiteral("shf")));
    }

    void newBillThenRewrite()
    {
        BillStore::Writer w;
        BillStore::Bill b = bill(QStringLiteral("SD2403050010001"), QStringLiteral("是"));
        set(b, QStringLiteral("sje"), 136.0);
        auto water = line(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), 136);
        water.building = QStringLiteral("1栋");
        water.note = QStringLiteral("3月");
        auto prop = line(BillStore::FeeLine::Form::Property, QStringLiteral("物业费"), 120);
        prop.area = 80;
        prop.months = 1;
        prop.unitPrice = 1.5;
        b.lines = {prop, water, line(BillStore::FeeLine::Form::Short, QStringLiteral("水费2"), -5)};
        QCOMPARE(w.save(b), BillStore::SaveResult::Inserted);

        QList<QSqlRecord> l = lines(QStringLiteral("SD2403050010001"));
        QCOMPARE(l.size(), 3);
        QCOMPARE(l[0].value("xmmc").toString(), QStringLiteral("物业费"));
        QCOMPARE(l[0].value("xmlb").toString(), QStringLiteral("物业费"));
        QCOMPARE(l[0].value("wydj").toDouble(), 1.5);
        QCOMPARE(l[0].value("nf").toInt(), 2024);
        QCOMPARE(l[0].value("yf").toInt(), 3);
        QCOMPARE(l[0].value("sfrq").toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(l[1].value("dmc").toString(), QStringLiteral("1栋"));
        QCOMPARE(l[1].value("bzsm").toString(), QStringLiteral("3月"));
        QVERIFY(l[1].value("wymj").isNull());
        QCOMPARE(l[2].value("je").toDouble(), -5.0);
        QVERIFY(l[2].value("dmc").isNull());
        QVERIFY(l[2].value("bzsm").isNull());
        QCOMPARE(l[2].value("shf").toString(), QStringLiteral("否"));
        QCOMPARE(env->scalar(QStringLiteral("select shf from d_djb")).toString(), QStringLiteral("否"));
        QCOMPARE(env->scalar(QStringLiteral("select sfxz from d_djb")).toInt(), 0);

        // the same number again: the row is updated, the old lines go, iid stays
        const qint64 iid = env->scalar(QStringLiteral("select iid from d_djb")).toLongLong();
        env->exec(QStringLiteral("update d_djb set sfxz = 1"));
        BillStore::Bill changed = bill(QStringLiteral("SD2403050010001"));
        set(changed, QStringLiteral("zbzsm"), QStringLiteral("张三"));
        changed.lines = {line(BillStore::FeeLine::Form::ItemB, QStringLiteral("停车费"), 50)};
        QCOMPARE(w.save(changed), BillStore::SaveResult::Updated);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select iid from d_djb")).toLongLong(), iid);
        QCOMPARE(env->scalar(QStringLiteral("select sfxz from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select zbzsm from d_djb")).toString(), QStringLiteral("张三"));
        QVERIFY(env->scalar(QStringLiteral("select sfrq from d_djb")).isNull());
        l = lines(QStringLiteral("SD2403050010001"));
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].value("xmmc").toString(), QStringLiteral("停车费"));
        QCOMPARE(l[0].value("dyf").toString(), QStringLiteral("否"));
    }

    // The charged flag of the lines follows the bill also on lines of the same number written before.
    void chargedFlagSetOnEveryLineOfTheNumber()
    {
        env->exec(QStringLiteral("insert into d_mxb (djh, xmmc, dyf) values ('B1', '旧', '否')"));
        BillStore::Writer w;
        BillStore::Bill b = bill(QStringLiteral("B1"), QStringLiteral("是"));
        QCOMPARE(w.save(b), BillStore::SaveResult::Inserted);
        QCOMPARE(env->scalar(QStringLiteral("select dyf from d_mxb where djh='B1'")).toString(), QStringLiteral("是"));
    }

    void auditedBillIsNeverRewritten()
    {
        BillStore::Writer w;
        BillStore::Bill b = bill(QStringLiteral("A1"));
        b.lines = {line(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), 10)};
        w.save(b);
        env->exec(QStringLiteral("update d_djb set shf = '是'"));
        BillStore::Bill changed = bill(QStringLiteral("a1")); // numbers compare without case
        set(changed, QStringLiteral("zbzsm"), QStringLiteral("改"));
        QCOMPARE(w.save(changed), BillStore::SaveResult::RefusedAudited);
        QCOMPARE(env->scalar(QStringLiteral("select zbzsm from d_djb")).toString(), QString());
        QCOMPARE(lines(QStringLiteral("A1")).size(), 1);
    }

    // A statement the database refuses leaves the stored bill and its lines as they were.
    void refusedStatementRollsBackEverything_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("line insert") << QStringLiteral(
            "create trigger t before insert on d_mxb when new.xmmc = '电费' begin select raise(abort, '拒绝明细'); end");
        QTest::newRow("row update") << QStringLiteral(
            "create trigger t before update on d_djb begin select raise(abort, '拒绝单据'); end");
        QTest::newRow("flag update") << QStringLiteral(
            "create trigger t before update of dyf on d_mxb begin select raise(abort, '拒绝收费标志'); end");
    }
    void refusedStatementRollsBackEverything()
    {
        QFETCH(QString, trigger);
        BillStore::Writer w;
        BillStore::Bill b = bill(QStringLiteral("R1"));
        set(b, QStringLiteral("zbzsm"), QStringLiteral("原"));
        b.lines = {line(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), 10)};
        w.save(b);
        env->exec(trigger);

        BillStore::Bill changed = bill(QStringLiteral("R1"), QStringLiteral("是"));
        set(changed, QStringLiteral("zbzsm"), QStringLiteral("新"));
        changed.lines = {line(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), 20),
                         line(BillStore::FeeLine::Form::MeterB, QStringLiteral("电费"), 30)};
        QString error;
        try {
            BillStore::Writer fresh; // prepared after the trigger exists
            fresh.save(changed);
        } catch (const DbError& e) {
            error = e.text();
        }
        QVERIFY2(error.startsWith(QStringLiteral("数据库操作失败，本次操作没有完成。\n拒绝")), qPrintable(error));
        QCOMPARE(env->scalar(QStringLiteral("select zbzsm from d_djb")).toString(), QStringLiteral("原"));
        const QList<QSqlRecord> l = lines(QStringLiteral("R1"));
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].value("je").toDouble(), 10.0);
        QCOMPARE(l[0].value("dyf").toString(), QStringLiteral("否"));
        // and the connection is usable again: no transaction left open
        env->exec(QStringLiteral("drop trigger t"));
        BillStore::Writer again;
        QCOMPARE(again.save(changed), BillStore::SaveResult::Updated);
        QCOMPARE(lines(QStringLiteral("R1")).size(), 2);
    }

    // A bill with a value missing is refused before anything is written.
    void missingColumnIsRefused()
    {
        BillStore::Bill b = bill(QStringLiteral("M1"));
        b.columns.removeLast();
        BillStore::Writer w;
        QVERIFY_THROWS_EXCEPTION(AppError, w.save(b));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);
    }

    // A full disk is named as such wherever SQLite meets it, in a statement or at the commit of a save.
    void aFullDiskSaysSo()
    {
        if (geteuid() != 0)
            QSKIP("a full disk needs a small tmpfs, which only root can mount");
        QTemporaryDir scratch;
        const QString disk = scratch.filePath(QStringLiteral("disk"));
        QDir().mkdir(disk);
        if (mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("this machine does not allow mounting a tmpfs");
        struct Unmount {
            QString path;
            ~Unmount()
            {
                dbhouse->close();
                umount(QFile::encodeName(path).constData());
            }
        } unmount{disk};
        const QString path = disk + QStringLiteral("/vederuv.db");
        QVERIFY(QFile::copy(env->path(QStringLiteral("dat/vederuv.db")), path));
        dbhouse->open(path);
        {
            // all but a little room taken
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            QVERIFY(filler.write(QByteArray(QStorageInfo(disk).bytesAvailable() - 160 * 1024, 'x')) > 0);
        }

        const QString full = QStringLiteral("磁盘已满，数据库无法写入，本次操作没有保存。\n");
        QStringList failures;
        QVector<qint64> saved;
        {
            BillStore::Writer w;
            for (int i = 0; i < 5000 && failures.size() < 30; ++i) {
                BillStore::Bill b = bill(QStringLiteral("F%1").arg(i));
                set(b, QStringLiteral("zbzsm"), QString(300, u'注'));
                for (const char* name : {"水费", "电费", "物业费"})
                    b.lines << line(BillStore::FeeLine::Form::Short, QString::fromUtf8(name), i);
                try {
                    w.save(b);
                    saved << saved.size() + 1;
                } catch (const DbError& e) {
                    failures << e.text().left(full.size());
                }
            }
        }
        QVERIFY(saved.size() > 10);
        QCOMPARE(failures, QStringList(30, full));
        // the print buffers are this counter's own, outside the file: a print of the saved bills still fills
        const int printed = BillStore::fillBatchBuffer(saved, [](const QSqlRecord& r) {
            return BillStore::BufferRow{{QStringLiteral("djh"), r.value(QStringLiteral("djh"))},
                                        {QStringLiteral("zbzsm"), r.value(QStringLiteral("zbzsm"))}};
        });
        QCOMPARE(printed, int(saved.size()));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);  // the harness's file
    }

    // The same operator at two counters: both are offered the same numbers, and every bill is kept.
    void twoCountersKeepEveryBill()
    {
        QList<QProcess*> counters;
        for (int i = 0; i < 2; ++i) {
            auto* counter = new QProcess(this);
            counter->setProgram(QCoreApplication::applicationFilePath());
            counter->setArguments({QStringLiteral("--counter"), env->path(QStringLiteral("dat/vederuv.db"))});
            counter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            counters << counter;
        }
        for (QProcess* counter : counters)
            counter->start();
        int renumbered = 0;
        for (QProcess* counter : counters) {
            QVERIFY(counter->waitForFinished(60000));
            QCOMPARE(counter->exitCode(), 0);
            renumbered += counter->readAllStandardOutput().trimmed().toInt();
        }
        // the counters did meet on a number, or the test proves nothing
        QVERIFY(renumbered > 0);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 2 * kCounterBills);
        QCOMPARE(env->scalar(QStringLiteral("select count(distinct djh) from d_djb")).toInt(), 2 * kCounterBills);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 2 * kCounterBills);
    }

    // Two counters change one bill at once, each from the row it read: a change is written only
    // over the row it was made from, so no counter's change is lost. Each change adds one to the
    // reading it read; the reading counts every change stored.
    void twoCountersChangeOneBill()
    {
        {
            BillStore::Writer w;
            BillStore::Bill b = bill(QStringLiteral("SD2403150010001"));
            set(b, QStringLiteral("sds2"), 0.0);
            w.save(b);
        }
        QList<QProcess*> counters;
        for (int i = 0; i < 2; ++i) {
            auto* counter = new QProcess(this);
            counter->setProgram(QCoreApplication::applicationFilePath());
            counter->setArguments({QStringLiteral("--changer"), env->path(QStringLiteral("dat/vederuv.db"))});
            counter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            counters << counter;
        }
        for (QProcess* counter : counters)
            counter->start();
        int stored = 0, refused = 0;
        for (QProcess* counter : counters) {
            QVERIFY(counter->waitForFinished(60000));
            QCOMPARE(counter->exitCode(), 0);
            const QStringList counts = QString::fromLatin1(counter->readAllStandardOutput()).split(u' ');
            stored += counts.value(0).toInt();
            refused += counts.value(1).toInt();
        }
        // the counters did meet on the bill, or the test proves nothing
        QVERIFY(refused > 0);
        QCOMPARE(stored + refused, 2 * kCounterBills);
        QCOMPARE(env->scalar(QStringLiteral("select sds2 from d_djb")).toInt(), stored);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 1);
    }

    // kill -9 in the middle of a loop of saves: the file stays sound and every bill is whole.
    void killedSaveLeavesWholeBills()
    {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--save-loop"), env->path(QStringLiteral("dat/vederuv.db"))});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        // wait until a good number of bills is in, then kill it without warning
        QVERIFY(child.waitForReadyRead(20000));
        QTest::qWait(300);
        child.kill();
        QVERIFY(child.waitForFinished());

        QCOMPARE(env->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        const int bills = env->scalar(QStringLiteral("select count(*) from d_djb")).toInt();
        QVERIFY2(bills > 10, qPrintable(QString::number(bills)));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), bills * 3);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb b where (select count(*) from d_mxb m "
                                            "where m.djh = b.djh and m.dyf = b.dyf) <> 3"))
                     .toInt(),
                 0);
    }
};

// The household of the test's register (BillStoreTest::init): a bill is stored only for one of it.
static void forTheRegisteredHousehold(BillStore::Bill& b)
{
    for (auto& [column, value] : b.columns) {
        if (column == u"hh")
            value = QStringLiteral("1-101");
        else if (column == u"hm")
            value = QStringLiteral("");
        else if (column == u"xh")
            value = 7;
    }
}

// The child of the kill test: saves bills of three lines each, the same bill numbers over and over,
// until it is killed.
static int saveLoop(const QString& path)
{
    Tdbhouse db;
    db.open(path);
    dbhouse = &db;
    BillStore::Writer w;
    for (int i = 0;; ++i) {
        BillStore::Bill b;
        for (const QString& c : BillStore::billColumns())
            b.columns.append({c, c == u"djh" ? QVariant(QStringLiteral("K%1").arg(i % 200))
                                 : c == u"dyf" ? QVariant(i % 2 ? QStringLiteral("是") : QStringLiteral("否"))
                                               : QVariant(i)});
        forTheRegisteredHousehold(b);
        b.yearText = QStringLiteral("2024");
        b.monthText = QStringLiteral("1");
        for (const char* name : {"水费", "电费", "物业费"}) {
            BillStore::FeeLine l;
            l.form = BillStore::FeeLine::Form::MeterA;
            l.name = QString::fromUtf8(name);
            l.amount = i;
            b.lines << l;
        }
        w.save(b);
        if (i == 20) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}

// A counter of the two-counter test: each new bill under the number proposed to it.
static int counter(const QString& path)
{
    Tdbhouse db;
    db.open(path);
    dbhouse = &db;
    BillStore::Writer w;
    int renumbered = 0;
    for (int i = 0; i < kCounterBills; ++i) {
        BillStore::Bill b;
        const QString number = NextBillNumber();
        for (const QString& c : BillStore::billColumns())
            b.columns.append({c, c == u"djh" ? QVariant(number) : c == u"dyf" ? QVariant(QStringLiteral("否")) : QVariant(i)});
        forTheRegisteredHousehold(b);
        b.numberProposed = true;
        BillStore::FeeLine l;
        l.form = BillStore::FeeLine::Form::Short;
        l.name = QStringLiteral("水费");
        l.amount = i;
        b.lines << l;
        // the clerk's time between the proposal and 保存
        QThread::msleep(5);
        switch (w.save(b)) {
        case BillStore::SaveResult::Renumbered: ++renumbered; break;
        case BillStore::SaveResult::Inserted: break;
        default: return 1;
        }
    }
    std::printf("%d\n", renumbered);
    return 0;
}

// A counter of the two-counter change test: reads the bill, takes the clerk's time, and saves its
// reading plus one over the row it read. Prints the changes stored and refused.
static int changer(const QString& path)
{
    Tdbhouse db;
    db.open(path);
    dbhouse = &db;
    BillStore::Writer w;
    const qint64 iid = 1; // the one bill of a fresh database
    int stored = 0, refused = 0;
    for (int i = 0; i < kCounterBills; ++i) {
        const QSqlRecord read = BillStore::bill(iid);
        BillStore::Bill b;
        for (const QString& c : BillStore::billColumns())
            b.columns.append({c, c == u"sds2" ? QVariant(read.value(c).toDouble() + 1) : read.value(c)});
        b.yearText = QStringLiteral("2024");
        b.monthText = QStringLiteral("3");
        BillStore::FeeLine l;
        l.name = QStringLiteral("水费");
        l.amount = i + 1;
        b.lines << l;
        b.basis = read;
        QThread::msleep(3);
        switch (w.save(b)) {
        case BillStore::SaveResult::Updated: ++stored; break;
        case BillStore::SaveResult::RefusedChanged: ++refused; break;
        default: return 1;
        }
    }
    std::printf("%d %d", stored, refused);
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--save-loop")
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--counter")
        return counter(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--changer") {
        try {
            return changer(QString::fromLocal8Bit(argv[2]));
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    BillStoreTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billstore.moc"
