/*
 * Tests the system-initialisation window and the support window, each opened from the menu of a
 * main window where the administrator is logged in. init() builds a fresh environment and login
 * through startLoggedIn, and cleanup() releases the fixed clock and destroys the window before the
 * environment it is built on. Helpers fill the business tables, count rows in the live database or
 * in a copy on disk, list the administrator's grants in order, and script the repair's password
 * dialog through env->dialogs. The global pointers Formxtcsh and Formzxbz show whether each window
 * is open.
 */
#include "MainWindowFixture.h"
#include "ReadWatch.h"

#include "admin/TFormxtcsh.h"
#include "admin/TFormzxbz.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/Session.h"
#include "settings/TGlobal.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

// The initialisation and support windows, opened from the menu of a logged-in main window.
class MaintenanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Built over *env, so cleanup resets it before env.
    std::unique_ptr<MainWindowFixture> main;

    // The table name is pasted into the SQL, so only fixed names belong here.
    int count(const char* table) const
    {
        return env->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    }

    // Five business rows in all (two households, one item, one bill, one line) plus a clerk with
    // one grant, so initialisation can be seen to empty the first and keep the second.
    void fillBusinessData()
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm) values (1, '1-101', '张三'), (2, '1-102', '李四')"));
        env->exec(QStringLiteral("insert into d_sfxmb (xmmc, xmlb, dj) values ('垃圾费', '垃圾费', 0)"));
        env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, zje) values ('SD2603040010001', '1-101', '张三', 12.5)"));
        env->exec(QStringLiteral("insert into d_mxb (djh, xmmc, je) values ('SD2603040010001', '水费', 12.5)"));
        env->addOperator(QStringLiteral("clerk"), QStringLiteral("收费员"), QStringLiteral("111"), QStringLiteral("002"));
        env->exec(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 'N13', '单据管理')"));
    }

    // The rows of a table in another database file, read through a connection of its own; -1 when unread.
    static int countIn(const QString& file, const char* table)
    {
        int n = -1;
        {
            // The inner scope ends db and q before removeDatabase drops the connection named copy;
            // n stays -1 if the file does not open or the query fails.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(file);
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        return n;
    }

    // The grants of "admin" as name/caption pairs, in the order they were made.
    QStringList adminGrants() const
    {
        // Ordering by rowid keeps insertion order, so a duplicate from a repeated repair would
        // show.
        QStringList out;
        for (const QSqlRecord& r : env->rows(QStringLiteral(
                 "select funcename, funccname from yhqxb where loginuser='admin' order by rowid")))
            out << r.value(0).toString() + '/' + r.value(1).toString();
        return out;
    }

    TFormzxbz* openSupport()
    {
        // Returns whatever Formzxbz points to once the menu item has run.
        main->window->menuItem(QStringLiteral("N4"))->trigger();
        return Formzxbz;
    }

    // Runs the repair, answering the password dialog with `password` (no answer: cancelled).
    void repair(TFormzxbz* w, const QString* password)
    {
        // The callback is queued before the action fires, because the dialog opens during the
        // trigger; the text is copied into it.
        if (password) {
            const QString typed = *password;
            env->dialogs.push_back([typed](QDialog* d) {
                child<QLineEdit>(d, "Edit1")->setText(typed);
                click(d, "BitBtn1");
                return d->result();
            });
        } else {
            // Cancelling still types the right password first, so only the button decides that
            // nothing happens.
            env->dialogs.push_back([](QDialog* d) {
                child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("1234567"));
                click(d, "BitBtn2");
                return d->result();
            });
        }
        // N1 is an action of the support window, not of the main menu.
        w->findChild<QAction*>(QStringLiteral("N1"))->trigger();
    }

private slots:
    // A failure here fails the test before its body runs.
    void init() { QVERIFY(startLoggedIn(env, main)); }
    void cleanup()
    {
        // Releases any fixed time a test set, then destroys the window before the environment it
        // was built over.
        Clock::setNow({});
        main.reset();
        env.reset();
    }

    // ---- initialisation ----

    void initialisationEmptiesTheBusinessDataOnly()
    {
        fillBusinessData();
        const QString ini = env->iniText();
        // Counted before, to show the grants survive.
        const int grants = count("yhqxb");
        main->window->menuItem(QStringLiteral("s_csh"))->trigger();
        TFormxtcsh* w = Formxtcsh;
        QVERIFY(w);
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());

        // The first confirmation is answered no: the question appears with its caption, and the
        // data and window stay.
        env->answers.push_back(false);
        click(w, "spSkinButton1");
        QCOMPARE(env->messageTexts(), QStringList{"您确定要初始化吗？"});
        QCOMPARE(env->messages.first().caption, QStringLiteral("询问"));
        QCOMPARE(count("d_djb") + count("d_mxb") + count("d_khmcb") + count("d_sfxmb"), 5);
        QVERIFY(Formxtcsh);

        env->clearMessages();
        // Fixed so the backup name is predictable: 2026-03-04 10:20:30 gives the prefix
        // 20260304102030.
        Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        {
            // the copy and the emptying under the wait cursor, the message under the arrow
            const ReadWatch watch([] { return QStringLiteral("initialising"); }, false, true);
            click(w, "spSkinButton1");
            QVERIFY(watch.looks() > 0);
            QCOMPARE(watch.seen(), QStringList{"initialising, waiting"});
        }
        // No message appeared while the wait cursor was up.
        QCOMPARE(env->waitingMessages, QStringList());
        const QString kept = AppPaths::programDir() + QStringLiteral("backup/20260304102030初始化前vederuv.db");
        QCOMPARE(env->messageTexts(), QStringList({"您确定要初始化吗？", "数据清除成功！\n初始化前的数据库保存在：" + kept}));
        for (const char* table : {"d_djb", "d_mxb", "d_khmcb", "d_sfxmb"})
            QVERIFY2(count(table) == 0, table);
        // admin and the clerk from fillBusinessData remain: 2 rows.
        QCOMPARE(count("userk"), 2);
        QCOMPARE(count("yhqxb"), grants);
        QCOMPARE(count("d_gsmcb"), 1);
        QCOMPARE(env->iniText(), ini);
        // Polls, as the window may close after the click returns.
        QTRY_VERIFY(!Formxtcsh);

        // 退出 in the same hour makes that hour's backup of the emptied database; the data as they were
        // stay in the copy the initialisation kept
        main->window->menuItem(QStringLiteral("n22"))->trigger();
        // The hourly backup takes the time to the hour, 2026030410, and holds the emptied
        // households: 0.
        QCOMPARE(countIn(AppPaths::programDir() + QStringLiteral("backup/2026030410vederuv.db"), "d_khmcb"), 0);
        for (const auto& [table, rows] : {std::pair{"d_djb", 1}, {"d_mxb", 1}, {"d_khmcb", 2}, {"d_sfxmb", 1}})
            QVERIFY2(countIn(kept, table) == rows, table);
        // The kept copy must be readable neither by group nor by others.
        QCOMPARE(QFile::permissions(kept) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    void initialisationIsAllOrNothing()
    {
        fillBusinessData();
        // Aborts deleting d_sfxmb, so the emptying fails partway.
        env->exec(QStringLiteral("create trigger keep_items before delete on d_sfxmb "
                                 "begin select raise(abort, 'items are locked'); end"));
        main->window->menuItem(QStringLiteral("s_csh"))->trigger();
        click(Formxtcsh, "spSkinButton1");
        // With no answer queued the confirmation lets the run go ahead, as the second click above
        // showed; two messages: the question and the error.
        QCOMPARE(env->messages.size(), 2);
        QCOMPARE(env->messages.last().kind, Messages::Kind::Error);
        QVERIFY(env->messages.last().text.contains(QStringLiteral("items are locked")));
        // the bills, lines and households emptied before the failure are back
        QCOMPARE(count("d_djb"), 1);
        QCOMPARE(count("d_mxb"), 1);
        QCOMPARE(count("d_khmcb"), 2);
        QCOMPARE(count("d_sfxmb"), 1);
        QVERIFY(Formxtcsh);
        // and no copy is left behind for an initialisation that did not happen
        QCOMPARE(QDir(AppPaths::programDir() + QStringLiteral("backup")).entryList(QDir::Files), QStringList());
    }

    // ---- support window ----

    void supportOpensAtTheTopLeftAndClosesTheOthers()
    {
        // Another child window is opened first, so opening support can be seen to close it.
        main->window->menuItem(QStringLiteral("s_csh"))->trigger();
        TFormzxbz* w = openSupport();
        QVERIFY(w);
        QCOMPARE(main->window->mdiArea()->subWindowList().size(), 1);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(!sub->isMaximized());
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QVERIFY(!child<QProgressBar>(w, "pg1")->isVisible());
        // the system menu and the minimise box, unlike the other child windows
        const Qt::WindowFlags flags = sub->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // the progress display, once shown, covers none of the fields
        auto* bar = child<QProgressBar>(w, "pg1");
        // processEvents lets the shown bar get its geometry before it is compared.
        bar->show();
        QApplication::processEvents();
        for (QWidget* other : w->findChildren<QWidget*>()) {
            // Only visible line edits, labels and buttons outside the bar's own ancestry are
            // compared.
            if (other == bar || !other->isVisible() || other->isAncestorOf(bar) || bar->isAncestorOf(other) ||
                !(qobject_cast<QLineEdit*>(other) || qobject_cast<QLabel*>(other) || qobject_cast<QPushButton*>(other)))
                continue;
            // Both rectangles are mapped into the window's coordinates, so widgets under different
            // parents compare.
            const QRect mine(bar->mapTo(w, QPoint(0, 0)), bar->size());
            const QRect theirs(other->mapTo(w, QPoint(0, 0)), other->size());
            QVERIFY2(!mine.intersects(theirs), qPrintable(other->objectName() + u' ' + other->metaObject()->className()));
        }
        bar->hide();
        click(w, "BitBtn3");
        QTRY_VERIFY(!Formzxbz);
    }

    void otherChildWindowsHaveNoBorderIcons()
    {
        main->window->menuItem(QStringLiteral("s_csh"))->trigger();
        // The initialisation window is the only sub-window here.
        const Qt::WindowFlags flags = main->window->mdiArea()->subWindowList().value(0)->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    }

    void theUpdateDisplayChangesNothing()
    {
        TFormzxbz* w = openSupport();
        const QString ini = env->iniText();
        QElapsedTimer t;
        t.start();
        click(w, "BitBtn6");
        // At least 4.2 s pass before it ends with its message, the bar hidden at 100 and the ini
        // unchanged.
        QVERIFY(t.elapsed() >= 4200);
        QCOMPARE(env->messageTexts(), QStringList{"已升级完成！"});
        QVERIFY(!child<QProgressBar>(w, "pg1")->isVisible());
        QCOMPARE(child<QProgressBar>(w, "pg1")->value(), 100);
        QCOMPARE(env->iniText(), ini);
    }

    void repairAddsOnlyTheMissingGrants()
    {
        // No admin grants to start, so any row afterwards comes from the repair.
        env->exec(QStringLiteral("delete from yhqxb where loginuser='admin'"));
        TFormzxbz* w = openSupport();

        const QString wrong = QStringLiteral("123456");
        repair(w, &wrong);
        QCOMPARE(env->messageTexts(), QStringList{"密码不对！"});
        // The wrong password is refused inside the password dialog Formmmts, shown once.
        QCOMPARE(env->dialogsShown, QStringList{"Formmmts"});
        // Cancelling adds no message and no grant.
        repair(w, nullptr);
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(adminGrants(), QStringList());

        const QString right = QStringLiteral("1234567");
        env->clearMessages();
        repair(w, &right);
        QCOMPARE(env->messageTexts(), QStringList{"设置成功，请退出软件，再进入！"});
        QCOMPARE(adminGrants(), QStringList({"m_czygl/操作员管理", "s_czysqgl/操作员授权管理"}));
        // A second run adds no duplicates.
        repair(w, &right);
        QCOMPARE(adminGrants(), QStringList({"m_czygl/操作员管理", "s_czysqgl/操作员授权管理"}));

        // at the next login the operator menu's permission window is all "admin" may open, besides
        // what every login enables
        main.reset();
        // The old window goes first so only one fixture uses env at a time.
        main = std::make_unique<MainWindowFixture>(*env);
        main->queueLogin({{"admin", "1234567"}});
        QVERIFY(main->waitForLogin());
        QStringList enabled;
        for (QAction* top : main->window->topLevelItems())
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator() && a->isEnabled())
                    enabled << a->objectName();
        // s_czysqgl is the one granted command in the menus; m_czygl is granted but never listed,
        // and N9, N4, n22 come with every login.
        QCOMPARE(enabled, QStringList({"s_czysqgl", "N9", "N4", "n22"}));
    }

    void anEmptyStoredPasswordMatchesNothing()
    {
        // passwords are kept as hashes: an operator without one cannot be confirmed by an empty entry
        env->exec(QStringLiteral("update userk set pd='' where dm='admin'"));
        env->exec(QStringLiteral("delete from yhqxb where loginuser='admin'"));
        const QString empty;
        repair(openSupport(), &empty);
        QCOMPARE(env->messageTexts(), QStringList{"密码不对！"});
        QCOMPARE(adminGrants(), QStringList());
    }

    void repairOnlyForTheAdministrator()
    {
        // Set directly on the session after the login.
        session().CurrentOperatorIsAdmin = false;
        TFormzxbz* w = openSupport();
        const QString right = QStringLiteral("1234567");
        repair(w, &right);
        QCOMPARE(env->messageTexts(), QStringList{"您不是admin操作员，没有些权限"});
        // Refused before the password dialog, which is never shown.
        QVERIFY(env->dialogsShown.isEmpty());
        // The queued password answer was never used and is removed.
        env->dialogs.clear();
    }
};

// Runs init before and cleanup after each test slot.
QTEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
