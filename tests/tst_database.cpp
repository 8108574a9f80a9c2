/*
 * Tests the database layer against real SQLite files set up by TestEnv. It covers the shipped menu
 * catalogue, defaults on new rows, parameter binding, date storage, statement error texts, and
 * opening files that are missing, damaged, foreign, newer, locked or read-only. It also covers
 * upgrading older files of this schema, the setup tool's refusals, transactions and the database
 * copy. Tests that call dbhouse->open themselves build TestEnv(false). LockHolder acts as a second
 * program that holds a write lock from its own thread for a set time, and indexesIn reads a file
 * through a separate named connection.
 */
#include "TestEnv.h"
#include "ReadOnlyFile.h"

#include "app/MainCommands.h"
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/DateText.h"
#include "data/DatabaseSetup.h"
#include "data/DbErrorText.h"
#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sqlite3.h>
#include <thread>

// Another program at work on the database: its own connection takes the lock with `begin` ("begin
// immediate" or "begin exclusive") and a write, and gives it up after `ms` milliseconds.
class LockHolder {
public:
    // The constructor blocks until the thread reports whether it got the lock, so the caller's
    // next step runs while the lock is held.
    LockHolder(const QString& path, const char* begin, int ms)
    {
        std::promise<bool> held;
        std::future<bool> taken = held.get_future();
        // The path is encoded with QFile::encodeName for sqlite3_open_v2, and everything is
        // captured by value. The lambda is mutable because the moved-in promise is set from inside
        // it.
        m_thread = std::thread([path = QFile::encodeName(path), begin, ms, held = std::move(held)]() mutable {
            sqlite3* db = nullptr;
            // The steps are chained with &&, so the first failure stops the rest and leaves ok
            // false. The update changes no value but makes the transaction a writing one, which
            // keeps the lock until the rollback.
            const bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                            && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK
                            && sqlite3_exec(db, "update userk set loginuser = loginuser", nullptr, nullptr, nullptr)
                                   == SQLITE_OK;
            // Reported before the sleep, so the constructor returns at the start of the lock's
            // lifetime rather than at its end.
            held.set_value(ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            // The rollback discards the no-op update and releases the lock. The sleep and the
            // cleanup run even when ok is false.
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        });
        // Blocks until the thread calls set_value.
        m_held = taken.get();
    }
    // Joining means that leaving the holder's scope waits until the lock has been released and the
    // connection closed.
    ~LockHolder() { m_thread.join(); }
    bool held() const { return m_held; }

private:
    std::thread m_thread;
    bool m_held = false;
};

class DatabaseTest : public QObject {
    Q_OBJECT

    static QByteArray readAll(const QString& path)
    {
        // Returns an empty array if the file cannot be opened; tests use it to compare a file's
        // bytes before and after an open.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The indexes and the version of a database file, read through a connection of its own.
    static QStringList indexesIn(const QString& file, int* version = nullptr)
    {
        // The inner scope destroys the QSqlDatabase and the query before removeDatabase, which Qt
        // needs so that it does not remove a connection still in use.
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                // Indexes that SQLite makes on its own for constraints have no sql, so only
                // indexes created by a statement are listed, ordered by name for list comparison.
                q.exec(QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null order by name"));
                while (q.next())
                    out << q.value(0).toString();
                q.exec(QStringLiteral("PRAGMA user_version"));
                if (version && q.next())
                    *version = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return out;
    }

private slots:
    void catalogueHoldsTheMenuInOrder()
    {
        TestEnv env;
        QStringList tops;
        // Ordering by rowid gives insertion order, which is the order the menus appear in.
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
        // Exactly one row in d_gsmcb and an admin user whose userid is "001".
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_gsmcb")).toInt(), 1);
        QCOMPARE(env.scalar(QStringLiteral("select userid from userk where dm='admin'")).toString(),
                 QStringLiteral("001"));
    }

    void catalogueListsTheMainMenuCommands()
    {
        TestEnv env;
        QStringList tops, menuTops;
        for (const QSqlRecord& r : env.rows(QStringLiteral("select ownerename, ownercname from fcd order by rowid")))
            tops << r.value(0).toString() + '/' + r.value(1).toString();
        // The catalogue's top menus must match MainCommands::menus() name for name and caption for
        // caption, in the same order.
        for (const MainCommands::Menu& m : MainCommands::menus())
            menuTops << QString::fromLatin1(m.name) + '/' + QString::fromUtf8(m.caption);
        QCOMPARE(tops, menuTops);
        QStringList subs, commands;
        for (const QSqlRecord& r : env.rows(QStringLiteral("select ownerename, funcename, funccname from scd order by rowid")))
            subs << r.value(0).toString() + '/' + r.value(1).toString() + '/' + r.value(2).toString();
        // Commands are grouped menu by menu in the menus' order, keeping commands() order within a
        // menu, and separators are skipped. So all commands of the first menu come first, matching
        // scd's rowid order.
        for (const MainCommands::Menu& m : MainCommands::menus())
            for (const MainCommands::Command& c : MainCommands::commands())
                if (!c.separator() && qstrcmp(c.menu, m.name) == 0)
                    commands << QString::fromLatin1(c.menu) + '/' + QString::fromLatin1(c.name) + '/' +
                                    QString::fromUtf8(c.caption);
        QCOMPARE(subs, commands);
    }

    void newRowsReadNotAuditedAndNotTicked()
    {
        TestEnv env;
        TQuery q(QStringLiteral("qins"), Tdbhouse::connectionName());
        q.close();
        q.clearSql();
        // Only djh, nf, yf and dyf are given; shf and sfxz must come from the table's defaults.
        q.addSql(QStringLiteral("insert into d_djb (djh, nf, yf, dyf) values (:djh, :nf, :yf, :dyf)"));
        q.setParam(QStringLiteral("djh"), QStringLiteral("SD261212001 0001"));
        q.setParam(QStringLiteral("nf"), QStringLiteral("2026"));
        q.setParam(QStringLiteral("yf"), QStringLiteral("03"));
        q.setParam(QStringLiteral("dyf"), QStringLiteral("否"));
        QCOMPARE(q.execSql(), 1);
        // first() assumes the insert above produced the table's only row.
        const QSqlRecord bill = env.rows(QStringLiteral("select shf, sfxz, yf from d_djb")).first();
        QCOMPARE(bill.value(0).toString(), QStringLiteral("否"));
        QCOMPARE(bill.value(1).toInt(), 0);
        QCOMPARE(bill.value(2).toInt(), 3);

        // d_mxb gets the same default for shf.
        env.exec(QStringLiteral("insert into d_mxb (djh, nf, yf, je) values ('x', '2026', '03', 5)"));
        QCOMPARE(env.scalar(QStringLiteral("select shf from d_mxb")).toString(), QStringLiteral("否"));
        // a month passed as "03" is the month "3"
        TQuery c(QStringLiteral("qcx"), Tdbhouse::connectionName());
        c.close();
        c.clearSql();
        c.addSql(QStringLiteral("select count(*) as expr1001 from d_mxb where nf=:nf and yf=:yf"));
        c.setParam(QStringLiteral("nf"), QStringLiteral("2026"));
        // The row was stored with yf '03', yet binding "3" finds it, so the two values must
        // compare equal in the database.
        c.setParam(QStringLiteral("yf"), QStringLiteral("3"));
        c.open();
        QCOMPARE(c.fieldInt(QStringLiteral("expr1001")), 1);
    }

    void boundValuesNeverBecomeSql()
    {
        TestEnv env;
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.setSql(QStringLiteral("select * from userk where dm=:tj1 "));
        // The quoted text is bound as a value, so it matches no dm instead of changing the
        // condition, and the query returns nothing.
        q.setParam(QStringLiteral("tj1"), QStringLiteral("x' or '1'='1"));
        q.open();
        QVERIFY(q.eof());
        q.setParam(QStringLiteral("tj1"), QStringLiteral("ADMIN")); // text compares without regard to case
        // The same statement is opened again with only the parameter changed.
        q.open();
        QCOMPARE(q.fieldText(QStringLiteral("dm")), QStringLiteral("admin"));
    }

    void datesAreStoredAsText()
    {
        TestEnv env;
        TQuery q(QStringLiteral("qins"), Tdbhouse::connectionName());
        q.setSql(QStringLiteral("insert into d_djb (djh, drq, sfrq) values ('a', :drq, :sfrq)"));
        // A bound QDate is stored as text in yyyy-MM-dd form, and a QDateTime as yyyy-MM-dd
        // HH:mm:ss, as the comparisons below require.
        q.setParam(QStringLiteral("drq"), QDate(2026, 3, 5));
        q.setParam(QStringLiteral("sfrq"), QDateTime(QDate(2026, 3, 6), QTime(14, 5, 9)));
        q.execSql();
        const QSqlRecord r = env.rows(QStringLiteral("select drq, sfrq from d_djb")).first();
        QCOMPARE(r.value(0).toString(), QStringLiteral("2026-03-05"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("2026-03-06 14:05:09"));
        QCOMPARE(DateText::toDate(r.value(0)), QDate(2026, 3, 5));
        // DateText::toDate also accepts unpadded parts and rejects a date that does not exist,
        // such as 30 February.
        QCOMPARE(DateText::toDate(QStringLiteral("2026-3-5")), QDate(2026, 3, 5));
        QVERIFY(!DateText::toDate(QStringLiteral("2026-02-30")).isValid());
    }

    void statementErrorsCarryTheDriverText()
    {
        TestEnv env;
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.setSql(QStringLiteral("select nosuchcolumn from userk"));
        // The open must throw a DbError whose text still holds the driver's message, which names
        // the bad column.
        try {
            q.open();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("nosuchcolumn")), qPrintable(e.text()));
        }
        q.setSql(QStringLiteral("select dm from userk"));
        q.open();
        // Reading a field that the result does not have also throws a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("loginuser")));
    }

    // The stores' statements: a name the statement lacks is refused before anything runs, fields are
    // found by name whatever their case, NULL reads as empty text and 0, a change counts its rows.
    void storeStatementsBindAndReadByName()
    {
        TestEnv env;
        // The statement names :n but the binding supplies nm. The call must throw AppError, and
        // the check below shows the row was not changed.
        QVERIFY_THROWS_EXCEPTION(AppError, StoreStatements::exec(QStringLiteral("update userk set loginuser= :n"),
                                                                 {{QStringLiteral("nm"), QStringLiteral("x")}}));
        QCOMPARE(env.scalar(QStringLiteral("select loginuser from userk where dm='admin'")).toString(),
                 QStringLiteral("系统管理员"));
        env.exec(QStringLiteral("insert into d_khmcb (xh, hh, mj) values (1, 'a', NULL), (2, 'b', 2.5)"));
        // Both rows, xh 1 and 2, match xh >= 1, so the call returns the count 2.
        QCOMPARE(StoreStatements::exec(QStringLiteral("update d_khmcb set hm= :hm where xh>= :xh"),
                                       {{QStringLiteral("hm"), QStringLiteral("张三")}, {QStringLiteral("xh"), 1}}),
                 2);
        // The select names HH and the reader asks for hh and MJ, which shows that lookup ignores
        // case; the NULL mj of row 1 reads as "".
        const auto rows = StoreStatements::rows(QStringLiteral("select HH, mj from d_khmcb order by xh"), {},
                                                [](const SqliteStatement& q) {
                                                    return std::pair(q.fieldText(QStringLiteral("hh")),
                                                                     q.fieldText(QStringLiteral("MJ")));
                                                });
        QCOMPARE(rows, (QVector<std::pair<QString, QString>>{{"a", ""}, {"b", "2.5"}}));
        // max(mj) over the single row with xh 1 is NULL, which number() reads as 0.
        QCOMPARE(StoreStatements::number(QStringLiteral("select max(mj) as n from d_khmcb where xh= :xh"),
                                         QStringLiteral("n"), {{QStringLiteral("xh"), 1}}),
                 0);
        // Asking column() for hm, which the select does not return, throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, StoreStatements::column(QStringLiteral("select hh from d_khmcb"),
                                                                  QStringLiteral("hm")));
    }

    void openSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("file");     // the path opened, below the program folder
        QTest::addColumn<QString>("arrange");  // what lies there
        QTest::addColumn<QString>("expected"); // the start of the error text; %1 is the full path shown
        // Both paths start with nothing there; the folder row's message names the missing folder
        // rather than the file, as computed below.
        QTest::newRow("missing file") << "dat/other.db" << "nothing" << "数据库文件不存在：%1";
        QTest::newRow("missing folder") << "nodat/vederuv.db" << "nothing" << "数据库文件夹不存在：%1";
        QTest::newRow("zero bytes") << "dat/other.db" << "empty" << "数据库文件是空的（0 字节），不是有效的数据库文件：%1";
        QTest::newRow("text file") << "dat/other.db" << "text" << "不是有效的数据库文件：%1\nfile is not a database";
        QTest::newRow("truncated") << "dat/other.db" << "truncated" << "数据库文件已损坏或不完整：%1\n";
        QTest::newRow("directory") << "dat/other.db" << "directory" << "这是一个文件夹，不是数据库文件：%1";
        QTest::newRow("another program's database") << "dat/other.db" << "foreign"
                                                    << "不是本系统的数据库文件（缺少数据表）：%1\nno such table: userk";
    }

    void openSaysWhatIsWrong()
    {
        QFETCH(QString, file);
        QFETCH(QString, arrange);
        QFETCH(QString, expected);
        TestEnv env(false);
        const QString path = env.path(file);
        // Writes the given bytes to the test path, creating or truncating the file.
        const auto write = [&](const QByteArray& content) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        if (arrange == QLatin1String("empty"))
            write({});
        else if (arrange == QLatin1String("text"))
            write("not a database at all, just some text\n");
        else if (arrange == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (arrange == QLatin1String("truncated") || arrange == QLatin1String("foreign")) {
            // The truncated and foreign cases both start from the live file made by TestEnv.
            // Truncated keeps its first half, so the header is intact but the pages are not.
            QFile live(AppPaths::databasePath());
            QVERIFY(live.open(QIODevice::ReadOnly));
            const QByteArray whole = live.readAll();
            if (arrange == QLatin1String("truncated"))
                write(whole.left(whole.size() / 2));
            else {
                // The foreign case is a valid SQLite file whose only table is notes, so opening it
                // must fail on the missing userk table.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table notes (t text)")));
                db.close();
            }
            // Runs after db has left its scope, so the connection is no longer used when it is
            // removed.
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        }
        // For the missing-folder row, the message must show the folder env.path("nodat") rather
        // than the file path.
        const QString shown = arrange == QLatin1String("nothing") && file.startsWith(QLatin1String("nodat"))
            ? env.path(QStringLiteral("nodat"))
            : path;
        // The bytes are taken before the open, so the check at the end can prove that a failed
        // open wrote nothing.
        const QByteArray before = QFileInfo(path).isFile() ? readAll(path) : QByteArray();
        try {
            dbhouse->open(path);
            QFAIL("opened");
        } catch (const DbError& e) {
            // Only the start is compared, because the driver's detail that follows may vary.
            QVERIFY2(e.text().startsWith(expected.arg(shown)), qPrintable(e.text()));
        }
        QVERIFY(!dbhouse->isConnected());
        // never creates a file, never changes one
        QCOMPARE(QFileInfo::exists(path), arrange != QLatin1String("nothing"));
        if (QFileInfo(path).isFile())
            QCOMPARE(readAll(path), before);
    }

    // The previous setup made our tables without a version; databases made before some windows lack
    // their indexes. Such a database opens, keeps its rows and gets every index and the version.
    void anOlderDatabaseOfOursIsBroughtUpToDate_data()
    {
        // The names of the indexes dropped before the open; "*" drops every index that the file
        // created by the setup has.
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("made by the previous setup") << QStringList();
        QTest::newRow("made before the bill windows")
            << QStringList{"d_djb_hh_nf_iid", "d_djb_ticked", "d_djb_ticked_sfrq", "d_mxb_drq", "d_mxb_sfrq", "d_mxb_nf"};
        QTest::newRow("without any index") << QStringList{"*"};
    }
    void anOlderDatabaseOfOursIsBroughtUpToDate()
    {
        QFETCH(QStringList, dropped);
        TestEnv env(false);
        // The version and the index list are taken from the file made by the setup, and they are
        // what the open must restore.
        int shipped = -1;
        const QStringList all = indexesIn(AppPaths::databasePath(), &shipped);
        QVERIFY(shipped > 0);
        QVERIFY(all.contains(QStringLiteral("d_djb_ticked")));
        // A row inserted before the downgrade must survive the upgrade unchanged.
        env.exec(QStringLiteral("insert into d_djb (djh, hh, zje) values ('A001', '1-101', 12.5)"));
        for (const QString& index : dropped == QStringList{"*"} ? all : dropped)
            env.exec(QStringLiteral("drop index %1").arg(index));
        // Version 0 makes the file look as if the previous setup made it.
        env.exec(QStringLiteral("PRAGMA user_version = 0"));
        // TestEnv's own connection is closed so that dbhouse->open is the connection that upgrades
        // the file.
        QSqlDatabase::database(QStringLiteral("testenv"), false).close();

        dbhouse->open(AppPaths::databasePath());
        int version = -1;
        // indexesIn sorts by name, so equality means every index is back, with nothing extra.
        QCOMPARE(indexesIn(AppPaths::databasePath(), &version), all);
        QCOMPARE(version, shipped);
        QCOMPARE(env.scalar(QStringLiteral("select zje from d_djb where djh = 'A001'")).toDouble(), 12.5);
        // The dat folder must hold only the database file after the upgrade, with no second copy
        // or leftover file beside it.
        QCOMPARE(QDir(env.path(QStringLiteral("dat"))).entryList(QDir::Files), QStringList{"vederuv.db"});
    }

    // A newer version, a schema of its own, or an upgrade that fails: refused, and the file left as it is.
    void aNewerOrForeignSchemaIsRefused_data()
    {
        QTest::addColumn<QStringList>("arrange");
        QTest::addColumn<QString>("expected"); // %1 is the full path
        // Each row first runs its statements on a fresh database. The open must then refuse the
        // file with the given start of text and leave every byte unchanged.
        QTest::newRow("newer version") << QStringList{"PRAGMA user_version = 1000"}
                                       << "数据库文件属于更新版本的程序，本程序不能使用：%1\n数据库的版本为 1000，";
        QTest::newRow("a version of no program") << QStringList{"PRAGMA user_version = -3"}
                                                 << "数据库文件的结构与本系统不符，不能使用：%1\n数据库的版本 -3 不是本系统的版本";
        QTest::newRow("an index of its own") << QStringList{"create index mine on d_djb (zje)"}
                                             << "数据库文件的结构与本系统不符，不能使用：%1\n多出本系统没有的索引：mine";
        QTest::newRow("an index of ours made unique")
            << QStringList{"drop index d_mxb_djh", "create unique index d_mxb_djh on d_mxb (djh)"}
            << "数据库文件的结构与本系统不符，不能使用：%1\n索引 d_mxb_djh 的定义与本系统不同";
        // A table whose definition differs from the schema's is refused even when the version is
        // the shipped one.
        QTest::newRow("a column added") << QStringList{"alter table d_mxb add column extra TEXT"}
                                        << "数据库文件的结构与本系统不符，不能使用：%1\n数据表 d_mxb 的定义与本系统不同";
        // With version 0 the file goes through the upgrade path, which must still refuse a missing
        // table.
        QTest::newRow("a table dropped, an old version")
            << QStringList{"drop table jf_kcb", "PRAGMA user_version = 0"}
            << "数据库文件的结构与本系统不符，不能使用：%1\n缺少数据表：jf_kcb";
        // the fee-line index is made before the unique one fails: one transaction leaves neither
        QTest::newRow("an upgrade that fails halfway")
            << QStringList{"drop index userk_dm", "drop index d_mxb_drq", "PRAGMA user_version = 0",
                           "insert into userk (dm, userid) values ('ADMIN', '99')"}
            << "数据库文件无法升级到本程序的版本，没有做任何改动：%1\nUNIQUE constraint failed";
    }
    void aNewerOrForeignSchemaIsRefused()
    {
        QFETCH(QStringList, arrange);
        QFETCH(QString, expected);
        TestEnv env(false);
        // The statements run through TestEnv's connection, which is then closed so that the open
        // below is alone on the file.
        for (const QString& sql : arrange)
            env.exec(sql);
        QSqlDatabase::database(QStringLiteral("testenv"), false).close();
        const QByteArray before = readAll(AppPaths::databasePath());
        try {
            dbhouse->open(AppPaths::databasePath());
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(expected.arg(AppPaths::databasePath())), qPrintable(e.text()));
        }
        QVERIFY(!dbhouse->isConnected());
        // Identical bytes show that the refused upgrade, including the index made before the
        // failure, was rolled back.
        QCOMPARE(readAll(AppPaths::databasePath()), before);
    }

    // The setup tool's refusals say in Chinese what is wrong and where.
    void setupSaysWhyItCannotMakeTheDatabase_data()
    {
        QTest::addColumn<QString>("folder");   // the program folder, under a fresh temporary folder
        QTest::addColumn<QString>("message");  // ${db}: the database's path, ${tmp}: the temporary folder
        // A single path component of 300 bytes is over the 255-byte name limit that the message
        // quotes.
        const QString longName(300, u'a');
        QTest::newRow("a name over the system's limit")
            << longName << "路径中有一级名称太长（300 字节），超过了系统允许的 255 字节：${db}";
        QString deep;
        // Twenty-five parts of 201 bytes make 5025 bytes, over the 4095-byte path limit; ${bytes}
        // is the encoded length of the whole database path.
        for (int i = 0; i < 25; ++i)
            deep += QString(200, u'b') + '/';
        QTest::newRow("a path over the system's limit")
            << deep << "程序文件夹的路径太长（${bytes} 字节），超过了系统允许的 4095 字节：${db}";
        // "file" is the regular file made below, so the dat folder cannot be created under it.
        QTest::newRow("a file where a folder should be")
            << "file" << "无法建立数据库文件夹：${tmp}/file/dat\n路径中有一级不是文件夹。\nNot a directory";
        // The database is made once in "made", and the second create below must refuse to touch
        // it.
        QTest::newRow("the database exists") << "made" << "数据库文件已存在，没有做任何改动：${db}";
    }
    void setupSaysWhyItCannotMakeTheDatabase()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        // Every row gets the plain file "file" in the temporary folder, though only one row uses
        // it.
        QFile(tmp.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        if (folder == QLatin1String("made"))
            DatabaseSetup::create(tmp.filePath(QStringLiteral("made/dat/vederuv.db")));
        // cleanPath removes the trailing slash that the deep folder name ends with, so the
        // expected path has no double slash.
        const QString db = QDir::cleanPath(tmp.filePath(folder)) + QStringLiteral("/dat/vederuv.db");
        // The placeholders are filled in place, since replace changes message and returns a
        // reference to it.
        message.replace(QStringLiteral("${db}"), db)
            .replace(QStringLiteral("${tmp}"), tmp.path())
            .replace(QStringLiteral("${bytes}"), QString::number(QFile::encodeName(db).size()));
        // The whole text is compared, not only its start, so the message must match exactly.
        try {
            DatabaseSetup::create(db);
            QFAIL("the database was made");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), message);
        }
    }

    // The setup stamps what it makes with the shipped version, so a new database needs no upgrade.
    void theSetupStampsTheVersion()
    {
        TestEnv env(false);
        const QByteArray made = readAll(AppPaths::databasePath());
        int version = -1;
        indexesIn(AppPaths::databasePath(), &version);
        QVERIFY(version > 0);
        // Opening and closing a freshly set-up file must not change a byte, because its stamped
        // version already needs no upgrade.
        dbhouse->open(AppPaths::databasePath());
        dbhouse->close();
        QCOMPARE(readAll(AppPaths::databasePath()), made);
    }

    void openSaysALockedDatabaseIsInUse()
    {
        TestEnv env(false);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(AppPaths::databasePath());
        QVERIFY(other.open());
        // Another connection holds an exclusive lock for the whole of the open below, longer than
        // the open waits.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("begin exclusive")));
        try {
            dbhouse->open(AppPaths::databasePath());
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("数据库文件正被其他程序使用（已锁定）：") + AppPaths::databasePath()),
                     qPrintable(e.text()));
        }
        QSqlQuery(other).exec(QStringLiteral("rollback"));
        other.close();
        // Dropping the last handle before removeDatabase keeps Qt from removing a connection that
        // is still referenced.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        // Once the lock is gone, the same open succeeds.
        dbhouse->open(AppPaths::databasePath());
        QVERIFY(dbhouse->isConnected());
    }

    // Another counter in the middle of a long save: the start waits for it.
    void openWaitsOutABriefLock_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::newRow("writing") << "begin immediate";
        QTest::newRow("committing") << "begin exclusive";
    }
    void openWaitsOutABriefLock()
    {
        QFETCH(QString, begin);
        TestEnv env(false);
        QElapsedTimer clock;
        clock.start();
        // The lock is held for 2500 ms. An open that waited it out can only finish after at least
        // about that long, and 2400 leaves some slack for the timer.
        LockHolder other(AppPaths::databasePath(), begin.toLatin1().constData(), 2500);
        QVERIFY(other.held());
        dbhouse->open(AppPaths::databasePath());
        QVERIFY(dbhouse->isConnected());
        QVERIFY2(clock.elapsed() >= 2400, qPrintable(QString::number(clock.elapsed())));
    }

    // A transaction that reads before it writes waits for another program's write as any statement
    // does, instead of being refused the lock at its first write.
    void transactionWaitsOutABriefLock()
    {
        TestEnv env;
        // The lock is taken before the transaction starts, so both the read and the later insert
        // happen while it may still be held.
        LockHolder other(AppPaths::databasePath(), "begin immediate", 1000);
        QVERIFY(other.held());
        Tdbhouse::Transaction t;
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.setSql(QStringLiteral("select count(*) as n from userk"));
        q.open();
        QCOMPARE(q.fieldInt(QStringLiteral("n")), 1);
        q.close();
        TQuery ins(QStringLiteral("qins"), Tdbhouse::connectionName());
        ins.setSql(QStringLiteral("insert into d_djb (djh) values ('waited')"));
        ins.execSql();
        t.commit();
        // The committed insert is the only row in d_djb.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
    }

    void openSaysAReadOnlyDatabaseAtOnce()
    {
        TestEnv env(false);
        ReadOnlyFile readOnly(AppPaths::databasePath());
        // Skipped when this platform or user cannot make the file read-only.
        if (!readOnly.made())
            QSKIP("cannot make a file read-only here");
        try {
            // The open must fail at once with the read-only message instead of failing later at
            // the first save.
            dbhouse->open(AppPaths::databasePath());
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("数据库文件是只读的，不能保存数据：") + AppPaths::databasePath()),
                     qPrintable(e.text()));
        }
        QVERIFY(!dbhouse->isConnected());
    }

    void refusedStatementsSayWhyInChinese_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("expected");
        // Each row gives a driver error code and text and the exact text that describe() must
        // return: an explanation, a line break, then the driver's text.
        const QString readOnly = QStringLiteral("数据库是只读的，无法写入，本次操作没有保存。\n");
        const QString locked = QStringLiteral("数据库正被其他程序使用（已锁定），本次操作没有保存，请稍后再试。\n");
        QTest::newRow("read-only") << "8" << "attempt to write a readonly database"
                                   << readOnly + "attempt to write a readonly database";
        // 264 has 8 as its low byte and gets the same advice as code 8.
        QTest::newRow("read-only, extended code") << "264" << "attempt to write a readonly database"
                                                  << readOnly + "attempt to write a readonly database";
        // the file was replaced under the connection (another counter's restore): read-only is the wrong advice
        QTest::newRow("file replaced") << "1032" << "attempt to write a readonly database"
                                       << "数据库文件已被删除或替换，请重新启动本系统\nattempt to write a readonly database";
        QTest::newRow("disk full") << "13" << "database or disk is full"
                                   << "磁盘已满，数据库无法写入，本次操作没有保存。\ndatabase or disk is full";
        QTest::newRow("busy") << "5" << "database is locked" << locked + "database is locked";
        QTest::newRow("locked") << "6" << "database table is locked" << locked + "database table is locked";
        // Like "anything else" below, this row has code 1; only the driver's text picks the search
        // message.
        QTest::newRow("search text too long") << "1" << "LIKE or GLOB pattern too complex"
                                              << "查找的文字太长，数据库无法按它查找，数据没有任何改动。\nLIKE or GLOB pattern too complex";
        const QString other = QStringLiteral("数据库操作失败，本次操作没有完成。\n");
        QTest::newRow("anything else") << "1" << "no such column: x" << other + "no such column: x";
        // An empty code falls through to the general message.
        QTest::newRow("no code") << "" << "Parameter count mismatch" << other + "Parameter count mismatch";
    }

    void refusedStatementsSayWhyInChinese()
    {
        QFETCH(QString, code);
        QFETCH(QString, databaseText);
        QFETCH(QString, expected);
        // The QSqlError carries the driver text and the native code, as the SQL driver reports
        // them.
        QCOMPARE(DbErrorText::describe(QSqlError(QStringLiteral("Unable to execute statement"), databaseText,
                                                 QSqlError::StatementError, code)),
                 expected);
    }

    void aFullDatabaseAndATooLongSearchSayWhy()
    {
        TestEnv env;
        // a database that may not grow stands for a full disk
        QSqlQuery(QSqlDatabase::database(Tdbhouse::connectionName()))
            .exec(QStringLiteral("PRAGMA max_page_count = ") + env.scalar(QStringLiteral("PRAGMA page_count")).toString());
        TQuery ins(QStringLiteral("qins"), Tdbhouse::connectionName());
        ins.setSql(QStringLiteral("insert into d_khmcb (hh, hm) values (:hh, :hm)"));
        ins.setParam(QStringLiteral("hh"), QStringLiteral("1-101"));
        // A name of 20000 characters cannot fit in the free space of the existing pages.
        ins.setParam(QStringLiteral("hm"), QString(20000, QChar(0x5F20)));
        try {
            ins.execSql();
            QFAIL("stored");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("磁盘已满，数据库无法写入，本次操作没有保存。\n")), qPrintable(e.text()));
        }
        TQuery q(QStringLiteral("qcx"), Tdbhouse::connectionName());
        q.setSql(QStringLiteral("select count(*) from userk where loginuser like :hm"));
        // A 60000-character pattern is longer than SQLite's default LIKE pattern limit of 50000
        // bytes, so the search fails instead of running. Reading does not grow the file, so the
        // page cap above does not affect it.
        q.setParam(QStringLiteral("hm"), QStringLiteral("%") + QString(60000, QLatin1Char('x')) + QStringLiteral("%"));
        try {
            q.open();
            QFAIL("searched");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("查找的文字太长")), qPrintable(e.text()));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestEnv env;
        TQuery q(QStringLiteral("qins"), Tdbhouse::connectionName());
        try {
            Tdbhouse::Transaction t;
            q.setSql(QStringLiteral("insert into d_djb (djh) values ('lost')"));
            q.execSql();
            // The exception leaves the scope with the transaction not committed, so its destructor
            // must roll back the insert.
            throw AppError(QStringLiteral("stop"));
        } catch (const AppError&) {
        }
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 0);
        {
            Tdbhouse::Transaction t;
            q.setSql(QStringLiteral("insert into d_djb (djh) values ('kept')"));
            q.execSql();
            // Only an explicit commit keeps the row.
            t.commit();
        }
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 1);
    }

    void copyIsConsistentAndLeavesTheLiveFileAlone()
    {
        TestEnv env;
        env.exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, '1-101', '张三')"));
        // A stale file is put at the target first, so the copy must replace it rather than add to
        // it or refuse.
        const QString target = env.path(QStringLiteral("copy.db"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stale copy");
        old.close();
        writeDatabaseCopy(AppPaths::databasePath(), target);
        // The copy must be unreadable by group and others.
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
        // No file named like copy.db.* may be left next to the copy once it is written.
        QCOMPARE(QDir(env.path(QString())).entryList({QStringLiteral("copy.db.*")}, QDir::Files | QDir::Hidden), QStringList());
        // the live connection still works
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(), 1);
    }
};

// Runs the tests under a full application object.
QTEST_MAIN(DatabaseTest)
#include "tst_database.moc"
