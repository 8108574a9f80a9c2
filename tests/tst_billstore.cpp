#include "TestEnv.h"

#include "common/AppError.h"
#include "data/BillStore.h"
#include "data/Numbering.h"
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

// The bill store on its own: the row and lines as written, the transaction around them, the audited
// refusal, and a save killed half-way.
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

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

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
        set(changed, QStringLiteral("hm"), QStringLiteral("张三"));
        changed.lines = {line(BillStore::FeeLine::Form::ItemB, QStringLiteral("停车费"), 50)};
        QCOMPARE(w.save(changed), BillStore::SaveResult::Updated);
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select iid from d_djb")).toLongLong(), iid);
        QCOMPARE(env->scalar(QStringLiteral("select sfxz from d_djb")).toInt(), 1);
        QCOMPARE(env->scalar(QStringLiteral("select hm from d_djb")).toString(), QStringLiteral("张三"));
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
        set(changed, QStringLiteral("hm"), QStringLiteral("改"));
        QCOMPARE(w.save(changed), BillStore::SaveResult::RefusedAudited);
        QCOMPARE(env->scalar(QStringLiteral("select hm from d_djb")).toString(), QString());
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
        set(b, QStringLiteral("hm"), QStringLiteral("原"));
        b.lines = {line(BillStore::FeeLine::Form::MeterA, QStringLiteral("水费"), 10)};
        w.save(b);
        env->exec(trigger);

        BillStore::Bill changed = bill(QStringLiteral("R1"), QStringLiteral("是"));
        set(changed, QStringLiteral("hm"), QStringLiteral("新"));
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
        QCOMPARE(env->scalar(QStringLiteral("select hm from d_djb")).toString(), QStringLiteral("原"));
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

    // A full disk is named as such wherever SQLite meets it, in a statement or at the commit: in the
    // save and in the batch print's buffer.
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
        try {
            BillStore::fillBatchBuffer(saved, [](const QSqlRecord& r) {
                return BillStore::BufferRow{{QStringLiteral("djh"), r.value(QStringLiteral("djh"))},
                                            {QStringLiteral("zbzsm"), r.value(QStringLiteral("zbzsm"))}};
            });
            QFAIL("filled");
        } catch (const DbError& e) {
            QCOMPARE(e.text().left(full.size()), full);
        }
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--save-loop")
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--counter")
        return counter(QString::fromLocal8Bit(argv[2]));
    BillStoreTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_billstore.moc"
