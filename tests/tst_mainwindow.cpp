/*
 * Tests the main window from start to close: its menu tree and button panel, what start-up does
 * with the database and the settings file, the login that follows, and the backup copy written
 * when the window closes. Most tests build a TestEnv and a MainWindowFixture, hand the login
 * dialog its answers with queueLogin, and block in waitForLogin. Messages the program would show
 * are recorded in env.messages and dialogs in env.dialogsShown, so tests compare texts and never
 * click a box. The backup checks find the copy through hourCopy, which rebuilds the file name for
 * the current hour.
 */
#include "MainWindowFixture.h"
#include "ReadOnlyFile.h"

#include "common/AppPaths.h"
#include "common/AppTitle.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

class MainWindowTest : public QObject {
    Q_OBJECT

    static QString hourCopy(const QString& folder)
    {
        // The name starts with the current hour as yyyyMMddHH, so two closes within one hour share
        // a name. At 09:30 on 15 March 2024 the path is folder + "/2024031509vederuv.db".
        return folder + '/' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHH"))
            + QStringLiteral("vederuv.db");
    }

private slots:
    // Each top-level menu becomes one string "objectName[text]:sub,sub", with "(hidden)" after any
    // invisible entry, so one comparison checks order, captions and visibility together.
    void menuTreeAndPanels()
    {
        TestEnv env(false);
        TFormmain w;
        QStringList tree;
        for (QAction* top : w.topLevelItems()) {
            QStringList subs;
            for (QAction* a : top->menu()->actions())
                subs << a->objectName() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
            tree << top->objectName() + '[' + top->text() + "]:" + subs.join(',');
        }
        QCOMPARE(tree, QStringList({"m_jcsjgl[基础数据管理]:s_khzlgl,N18,s_qtsz,N2", "m_rccl[收费管理]:N13",
                                    "m_sjtj[费用查询管理]:s_sjtj,s_xhmxcx,N5,N6",
                                    "m_czygl[操作员管理]:s_xzczy,s_czysqgl",
                                    "m_xtwh[系统维护]:s_sjbf,N3(hidden),s_csh", "About[在线帮助]:N9,N4,N116,n22"}));
        QCOMPARE(w.menuItem(QStringLiteral("N9"))->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(w.menuItem(QStringLiteral("N6"))->text(), QStringLiteral("财务收费对帐查询"));
        QStringList visible;
        // isHidden is used rather than isVisible because the window is never shown, and isVisible
        // is false for every child of an unshown window. Only the buttons not explicitly hidden
        // are collected.
        for (QPushButton* b : w.findChild<QWidget*>(QStringLiteral("Pcssz"))->findChildren<QPushButton*>())
            if (!b->isHidden())
                visible << b->text();
        QCOMPARE(visible, QStringList({"收费项目设置", "住户信息登记", "收费单管理", "费用明细查询", "已收费对帐查询"}));
        QCOMPARE(w.statusPanelText(0), QStringLiteral("当前操作员："));
        QCOMPARE(w.statusPanelText(2), QStringLiteral("日期："));
        // Panel 1 stays empty until someone logs in.
        QCOMPARE(w.statusPanelText(1), QString());
        // creating the window does not touch the database
        QVERIFY(!dbhouse->isConnected());
    }

    // Covers a normal start: database connected, settings file written in full, then a delayed
    // login by the administrator.
    void startOpensDatabaseWritesSettingsAndLogsIn()
    {
        TestEnv env(false);
        MainWindowFixture f(env, false);
        // QTRY_VERIFY keeps processing events while it polls, so the connection can come from a
        // step queued after the window is constructed.
        QTRY_VERIFY(dbhouse->isConnected());
        const QString ini = env.iniText();
        QVERIFY(ini.startsWith(QStringLiteral("[Virev]\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrautopath=") + AppPaths::programDir() + QStringLiteral("backup\n")));
        // The newline count pins the whole set of keys written. Adding or dropping a single
        // setting changes the 67.
        QCOMPARE(ini.count('\n'), 67);
        // the login comes about a second later, not at once
        QVERIFY(env.dialogsShown.isEmpty());
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        QVERIFY(session().LoginSucceeded);
        QVERIFY(f.window->isVisible());
        QVERIFY(env.messages.isEmpty());
    }

    // With the database file removed, start-up reports the missing file, asks to terminate, and
    // neither logs in nor backs up on close.
    void missingDatabaseEndsWithoutLoginOrBackup()
    {
        TestEnv env(false);
        QFile::remove(AppPaths::databasePath());
        MainWindowFixture f(env);
        QTRY_VERIFY(f.window->terminateRequested());
        // the program's own first line, then the cause and the full path, under the application title
        QCOMPARE(env.messageTexts(), QStringList{"bddata error\n数据库文件不存在：" + AppPaths::databasePath()});
        QCOMPARE(env.messages.first().kind, Messages::Kind::Plain);
        QCOMPARE(env.messages.first().caption, appTitle());
        // The program does not create an empty database in place of the missing one.
        QVERIFY(!QFile::exists(AppPaths::databasePath()));
        // the settings are still written
        QVERIFY(env.iniText().contains(QStringLiteral("strautopath=")));
        QTest::qWait(200); // the quick login timer would have fired by now
        QVERIFY(env.dialogsShown.isEmpty());
        f.window->close();
        // No backup folder appears after close, because nothing was ever opened to copy.
        QVERIFY(!QDir(AppPaths::programDir() + QStringLiteral("backup")).exists());
    }

    // A directory made at the settings path makes writing that file fail. The failure is reported
    // as an error, and the login still goes ahead.
    void unwritableSettingsAtStartAreReportedAndLoginFollows()
    {
        TestEnv env(false);
        QDir().mkpath(AppPaths::iniPath());
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        QVERIFY(!env.messages.isEmpty());
        QCOMPARE(env.messages.first().kind, Messages::Kind::Error);
        QCOMPARE(env.messages.first().text, QStringLiteral("Unable to write to %1").arg(AppPaths::iniPath()));
        QVERIFY(session().LoginSucceeded);
        // Removes the directory made above.
        QDir().rmdir(AppPaths::iniPath());
    }

    // Two start-and-close rounds within one hour leave a single copy. Its content shows that the
    // second round overwrote the first.
    void everyCloseBacksUpOncePerHour()
    {
        TestEnv env(false);
        {
            MainWindowFixture f(env);
            f.queueLogin({{"admin", "1234567"}});
            QVERIFY(f.waitForLogin());
            // A known row is inserted so the copy can be checked for the data that was live at
            // close.
            env.exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, '1-101', '张三')"));
            // Triggering n22 closes the window, and closing writes the backup.
            f.window->menuItem(QStringLiteral("n22"))->trigger();
            QVERIFY(!f.window->isVisible());
        }
        const QString folder = AppPaths::programDir() + QStringLiteral("backup");
        QVERIFY(QFile::exists(hourCopy(folder)));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        // Others get neither read nor execute permission on the backup folder.
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
        {
            // A separate connection named "copy" leaves the program's own connection alone.
            // removeDatabase runs only after the block ends, so no QSqlDatabase handle to it is
            // still alive.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(hourCopy(folder));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select hm from d_khmcb")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));

        // a second start and close within the hour overwrites that copy
        env.exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (2, '1-102', '李四')"));
        {
            MainWindowFixture f(env);
            f.queueLogin({{"admin", "1234567"}});
            QVERIFY(f.waitForLogin());
            f.window->close();
        }
        // The count stays at 1 and the copy now holds both rows, so the hour's copy was replaced
        // rather than a second one added.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(hourCopy(folder));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select count(*) from d_khmcb")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    // Three wrong passwords end the login. The window is then hidden, and the backup is still
    // written.
    void failedLoginClosesWithBackup()
    {
        TestEnv env(false);
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1"}, {"admin", "2"}, {"admin", "3"}});
        QVERIFY(f.waitForLogin());
        QVERIFY(!f.window->isVisible());
        QVERIFY(QFile::exists(hourCopy(AppPaths::programDir() + QStringLiteral("backup"))));
    }

    // A read-only database is reported before any login dialog appears.
    void readOnlyDatabaseIsSaidAtStartBeforeTheLogin()
    {
        TestEnv env(false);
        ReadOnlyFile readOnly(AppPaths::databasePath());
        // ReadOnlyFile could not drop write access on this system, so the case cannot be set up.
        if (!readOnly.made())
            QSKIP("cannot make a file read-only here");
        MainWindowFixture f(env);
        QTRY_VERIFY(f.window->terminateRequested());
        QCOMPARE(env.messageTexts(),
                 QStringList{"bddata error\n数据库文件是只读的，不能保存数据：" + AppPaths::databasePath()});
        // Waits long enough for the login timer to have fired if it were still armed.
        QTest::qWait(200);
        QVERIFY(env.dialogsShown.isEmpty());
    }

    // The folder the exit backup goes to, for what the settings file holds.
    void automaticFolderIsWhereTheOfficeThinks_data()
    {
        // Each row gives a stored folder setting, the folder the copy is expected in, and the
        // expected message. In the message, ${program} and ${copy} are replaced later in the test.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");   // relative to the program folder
        QTest::addColumn<QString>("message");
        QTest::newRow("a name typed into the field") << "autobak" << "autobak" << "";
        // "./copies/../autobak" must resolve to autobak under the program folder. The test makes
        // the copies folder so the middle part exists.
        QTest::newRow("a relative path") << "./copies/../autobak" << "autobak" << "";
        // A control character makes the setting unusable. The copy falls back to the backup
        // folder, and the message shows the character escaped, for example a tab as \x09.
        QTest::newRow("a tab in a hand-edited file") << "auto\tbak" << "backup"
                                                      << "自动备份目录含有控制字符，不能使用：auto\\x09bak\n"
                                                         "本次自动备份保存在：${copy}";
        QTest::newRow("an escape in a full path") << "${program}auto\x1b" << "backup"
                                                   << "自动备份目录含有控制字符，不能使用：${program}auto\\x1b\n"
                                                      "本次自动备份保存在：${copy}";
    }
    void automaticFolderIsWhereTheOfficeThinks()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TestEnv env(false);
        // Creates the copies folder that the relative-path row passes through.
        QDir().mkdir(AppPaths::programDir() + QStringLiteral("copies"));
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        // Set after the login, directly on the global settings, so the close reads this value.
        // ${program} is expanded into the program folder here.
        GlobalSettings->strautopath = QString(setting).replace(QStringLiteral("${program}"), AppPaths::programDir());
        // Clears the messages so only those produced by closing are compared.
        env.clearMessages();
        f.window->close();
        // The expected copy is rebuilt from the row's folder under the program folder, for example
        // programDir + "autobak" for the first two rows.
        const QString copy = hourCopy(AppPaths::programDir() + folder);
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
        QCOMPARE(env.messageTexts().join('\n'),
                 message.replace(QStringLiteral("${program}"), AppPaths::programDir()).replace(QStringLiteral("${copy}"), copy));
        // nothing in the folder the program was started from
        QVERIFY(!QFileInfo::exists(QStringLiteral("autobak")));
    }

    // Three ways the backup folder can be unusable at exit, each with the reason expected after
    // the path.
    void failedBackupAtExitIsReported_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("reason");
        QTest::newRow("parent missing") << "no/such/backup" << "nothing" << "备份文件夹的上一级文件夹不存在，无法创建备份文件夹。";
        QTest::newRow("a file in its place") << "backup" << "file" << "备份位置是一个文件，不是文件夹。";
        QTest::newRow("folder unwritable") << "backup" << "read-only" << "没有写入备份文件夹的权限。";
    }

    void failedBackupAtExitIsReported()
    {
        QFETCH(QString, folder);
        QFETCH(QString, arrange);
        QFETCH(QString, reason);
        TestEnv env(false);
        const QString path = AppPaths::programDir() + folder;
        std::unique_ptr<ReadOnlyFile> readOnly;
        // Opening a QFile for writing creates an empty file where the folder should be.
        if (arrange == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (arrange == QLatin1String("read-only")) {
            QVERIFY(QDir().mkdir(path));
            // Held in a unique_ptr so the read-only state lasts past this block until the test
            // ends.
            readOnly = std::make_unique<ReadOnlyFile>(path);
            if (!readOnly->made())
                QSKIP("cannot make a folder read-only here");
        }
        // Snapshot of the live database bytes before start. The snapshot is empty if the file
        // cannot be read.
        const QByteArray live = [] {
            QFile f(AppPaths::databasePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        GlobalSettings->strautopath = path;
        env.clearMessages();
        f.window->close();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(env.messageTexts(), QStringList{"自动备份失败：" + path + '\n' + reason});
        QCOMPARE(env.messages.first().kind, Messages::Kind::Error);
        // Hidden files are counted too, so not even a leftover temporary file may remain in the
        // target.
        QCOMPARE(QDir(path).entryList(QDir::Files | QDir::Hidden).size(), 0);
        // the live file is untouched and still opens
        QFile after(AppPaths::databasePath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), live);
        // The live database still opens through the program and still has its 15 scd rows.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from scd")).toInt(), 15);
    }

    // The help item records the help folder as opened and leaves the open child window in place.
    void helpOpensItsFolderAndClosesNothing()
    {
        TestEnv env(false);
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        // setOpener replaces what the item opens with a lambda that adds a plain widget through
        // addChildWindow.
        f.window->setOpener(QStringLiteral("s_khzlgl"), [&] { f.window->addChildWindow(new QWidget, true); });
        f.window->menuItem(QStringLiteral("s_khzlgl"))->trigger();
        QCOMPARE(f.window->mdiArea()->subWindowList().size(), 1);
        f.window->menuItem(QStringLiteral("N9"))->trigger();
        // The environment records the folder instead of launching anything, so the path can be
        // compared.
        QCOMPARE(env.openedFolders, QStringList{AppPaths::programDir() + QStringLiteral("帮助说明")});
        QCOMPARE(f.window->mdiArea()->subWindowList().size(), 1);
    }

    // Running a menu command closes every open child window before opening its own.
    void aCommandReplacesTheOpenWindows()
    {
        TestEnv env(false);
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        // QPointer becomes null when its widget is destroyed, so the checks below can see whether
        // the command deleted the earlier window.
        static QPointer<QWidget> households;
        int created = 0;
        f.window->setOpener(QStringLiteral("s_khzlgl"), [&] {
            if (households)
                return; // an open copy would be kept, so the command must have closed it
            households = new QWidget;
            ++created;
            f.window->addChildWindow(households, true);
        });
        f.window->setOpener(QStringLiteral("N18"), [&] { f.window->addChildWindow(new QWidget, true); });

        f.window->menuItem(QStringLiteral("s_khzlgl"))->trigger();
        QPointer<QWidget> first = households;
        QVERIFY(first);
        // addChildWindow with true shows the window maximized in its sub-window.
        QVERIFY(first->parentWidget()->isMaximized());
        f.window->menuItem(QStringLiteral("s_khzlgl"))->trigger();
        // The opener only counts when households is null, so reaching 2 shows the first copy was
        // already gone when the second command ran.
        QCOMPARE(created, 2);
        QVERIFY(!first); // the old copy is gone
        QCOMPARE(f.window->mdiArea()->subWindowList().size(), 1);
        // A different command also closes households.
        f.window->menuItem(QStringLiteral("N18"))->trigger();
        QVERIFY(!households);
        QCOMPARE(f.window->mdiArea()->subWindowList().size(), 1);
        // an item whose window is not installed opens nothing and closes the others
        f.window->setOpener(QStringLiteral("s_csh"), {});
        f.window->menuItem(QStringLiteral("s_csh"))->trigger();
        QCOMPARE(f.window->mdiArea()->subWindowList().size(), 0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
