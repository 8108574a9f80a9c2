#include "TestEnv.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/DateText.h"
#include "data/Tdbhouse.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class DatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void catalogueHoldsTheMenuInOrder()
    {
        TestEnv env;
        QStringList tops;
        for (const QSqlRecord& r : env.rows(QStringLiteral("select ownerename, ownercname from fcd order by rowid")))
            tops << r.value(0).toString() + '/' + r.value(1).toString();
        QCOMPARE(tops, QStringList({"m_jcsjgl/基础数据管理", "m_rccl/收费管理", "m_sjtj/费用查询管理",
                                    "m_czygl/操作员管理", "m_xtwh/系统维护", "About/在线帮助"}));
        QStringList subs;
        for (const QSqlRecord& r : env.rows(QStringLiteral("select ownerename, funcename from scd order by rowid")))
            subs << r.value(0).toString() + '/' + r.value(1).toString();
        QCOMPARE(subs, QStringList({"m_jcsjgl/s_khzlgl", "m_jcsjgl/N18", "m_jcsjgl/s_qtsz", "m_jcsjgl/N2",
                                    "m_rccl/N13", "m_sjtj/s_sjtj", "m_sjtj/s_xhmxcx", "m_sjtj/N6",
                                    "m_czygl/s_xzczy", "m_czygl/s_czysqgl", "m_xtwh/s_sjbf", "m_xtwh/s_csh",
                                    "About/N9", "About/N4", "About/n22"}));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_gsmcb")).toInt(), 1);
        QCOMPARE(env.scalar(QStringLiteral("select userid from userk where dm='admin'")).toString(),
                 QStringLiteral("001"));
    }

    void newRowsReadNotAuditedAndNotTicked()
    {
        TestEnv env;
        TQuery& q = dbhouse->qins;
        q.close();
        q.clearSql();
        q.addSql(QStringLiteral("insert into d_djb (djh, nf, yf, dyf) values (:djh, :nf, :yf, :dyf)"));
        q.setParam(QStringLiteral("djh"), QStringLiteral("SD261212001 0001"));
        q.setParam(QStringLiteral("nf"), QStringLiteral("2026"));
        q.setParam(QStringLiteral("yf"), QStringLiteral("03"));
        q.setParam(QStringLiteral("dyf"), QStringLiteral("否"));
        QCOMPARE(q.execSql(), 1);
        const QSqlRecord bill = env.rows(QStringLiteral("select shf, sfxz, yf from d_djb")).first();
        QCOMPARE(bill.value(0).toString(), QStringLiteral("否"));
        QCOMPARE(bill.value(1).toInt(), 0);
        QCOMPARE(bill.value(2).toInt(), 3);

        env.exec(QStringLiteral("insert into d_mxb (djh, nf, yf, je) values ('x', '2026', '03', 5)"));
        QCOMPARE(env.scalar(QStringLiteral("select shf from d_mxb")).toString(), QStringLiteral("否"));
        // a month passed as "03" is the month "3"
        TQuery& c = dbhouse->qcx;
        c.close();
        c.clearSql();
        c.addSql(QStringLiteral("select count(*) as expr1001 from d_mxb where nf=:nf and yf=:yf"));
        c.setParam(QStringLiteral("nf"), QStringLiteral("2026"));
        c.setParam(QStringLiteral("yf"), QStringLiteral("3"));
        c.open();
        QCOMPARE(c.fieldInt(QStringLiteral("expr1001")), 1);
    }

    void boundValuesNeverBecomeSql()
    {
        TestEnv env;
        TQuery& q = dbhouse->qcx;
        q.setSql(QStringLiteral("select * from userk where dm=:tj1 "));
        q.setParam(QStringLiteral("tj1"), QStringLiteral("x' or '1'='1"));
        q.open();
        QVERIFY(q.eof());
        q.setParam(QStringLiteral("tj1"), QStringLiteral("ADMIN")); // text compares without regard to case
        q.open();
        QCOMPARE(q.fieldText(QStringLiteral("dm")), QStringLiteral("admin"));
    }

    void datesAreStoredAsText()
    {
        TestEnv env;
        TQuery& q = dbhouse->qins;
        q.setSql(QStringLiteral("insert into d_djb (djh, drq, sfrq) values ('a', :drq, :sfrq)"));
        q.setParam(QStringLiteral("drq"), QDate(2026, 3, 5));
        q.setParam(QStringLiteral("sfrq"), QDateTime(QDate(2026, 3, 6), QTime(14, 5, 9)));
        q.execSql();
        const QSqlRecord r = env.rows(QStringLiteral("select drq, sfrq from d_djb")).first();
        QCOMPARE(r.value(0).toString(), QStringLiteral("2026-03-05"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("2026-03-06 14:05:09"));
        QCOMPARE(DateText::toDate(r.value(0)), QDate(2026, 3, 5));
        QCOMPARE(DateText::toDate(QStringLiteral("2026-3-5")), QDate(2026, 3, 5));
        QVERIFY(!DateText::toDate(QStringLiteral("2026-02-30")).isValid());
    }

    void statementErrorsCarryTheDriverText()
    {
        TestEnv env;
        TQuery& q = dbhouse->qcx;
        q.setSql(QStringLiteral("select nosuchcolumn from userk"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("nosuchcolumn")), qPrintable(e.text()));
        }
        q.setSql(QStringLiteral("select dm from userk"));
        q.open();
        QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("loginuser")));
    }

    void openRefusesWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("text file") << QByteArray("not a database at all, just some text\n") << true;
        QTest::newRow("empty file") << QByteArray() << true;
    }

    void openRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("dat/other.db"));
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY_THROWS_EXCEPTION(DbError, dbhouse->open(path));
        QVERIFY(!dbhouse->isConnected());
        QCOMPARE(QFile::exists(path), exists); // never creates a file
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestEnv env;
        TQuery& q = dbhouse->qins;
        try {
            Tdbhouse::Transaction t;
            q.setSql(QStringLiteral("insert into d_djb (djh) values ('lost')"));
            q.execSql();
            throw AppError(QStringLiteral("stop"));
        } catch (const AppError&) {
        }
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);
        {
            Tdbhouse::Transaction t;
            q.setSql(QStringLiteral("insert into d_djb (djh) values ('kept')"));
            q.execSql();
            t.commit();
        }
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
    }

    void copyIsConsistentAndLeavesTheLiveFileAlone()
    {
        TestEnv env;
        env.exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, '1-101', '张三')"));
        const QString target = env.path(QStringLiteral("copy.db"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stale copy");
        old.close();
        writeDatabaseCopy(AppPaths::databasePath(), target);
        QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(target);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select hm from d_khmcb")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
        // the live connection still works
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(), 1);
    }
};

QTEST_MAIN(DatabaseTest)
#include "tst_database.moc"
