/*
 * Drives the login dialog through a MainWindowFixture over a fresh TestEnv, then checks the shared
 * session(), GlobalSettings and the main window's menu. Each test scripts the dialog before
 * waitForLogin runs it, either with queueLogin pairs or with callbacks pushed onto env.dialogs. It
 * then compares the recorded messages, the status panels and the enabled commands. The data-driven
 * rows give the attempts, the expected outcome, the exact message sequence and whether the window
 * ends hidden. Permission tests write rows into yhqxb before the fixture is built, so the login
 * reads them.
 */
#include "MainWindowFixture.h"

#include "app/Tloginfm.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "ui/Messages.h"
#include "settings/TGlobal.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>

using Attempts = QList<std::pair<QString, QString>>;
// Registers the pair list with the meta-type system so QTest::addColumn and QFETCH can carry it as
// a data column; each pair is code then password, typed in order into one dialog.
Q_DECLARE_METATYPE(Attempts)

class LoginTest : public QObject {
    Q_OBJECT

    static const QStringList& allCommands()
    {
        // Compared with QCOMPARE on QStringList, which is order-sensitive, so this order must
        // match the one enabledCommands yields; the last three are the commands every login
        // enables.
        static const QStringList all = {"s_khzlgl", "N18", "s_qtsz", "N2", "N13", "s_sjtj", "s_xhmxcx", "N6",
                                        "s_xzczy", "s_czysqgl", "s_sjbf", "s_csh", "N9", "N4", "n22"};
        return all;
    }

private slots:
    // Each row gives the attempts, whether the session ends logged in, every message expected in
    // order, and whether the main window must be hidden afterwards.
    void attempts_data()
    {
        QTest::addColumn<Attempts>("attempts");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("windowClosed");

        const QString wrongPw = QStringLiteral("口令错误!,请核对后重新输入！");
        const QString noUser = QStringLiteral("用户或密码输入不对！");
        QTest::newRow("right at once") << Attempts{{"admin", "1234567"}} << true << QStringList() << false;
        // The code is matched without regard to letter case.
        QTest::newRow("code in other case") << Attempts{{"ADMIN", "1234567"}} << true << QStringList() << false;
        QTest::newRow("two wrong then right")
            << Attempts{{"admin", "1"}, {"nobody", "1234567"}, {"admin", "1234567"}} << true
            << QStringList{wrongPw, noUser} << false;
        // The third counted failure ends the login, so the fourth, right attempt is never used:
        // three messages, no session, window hidden.
        QTest::newRow("three wrong end the program")
            << Attempts{{"admin", "1"}, {"admin", "2"}, {"nobody", "3"}, {"admin", "1234567"}} << false
            << QStringList{wrongPw, wrongPw, noUser} << true;
        // A password that fails the number check gets its own message and is not counted: four
        // such attempts still leave room for the fifth to admit.
        QTest::newRow("non-numeric passwords are not counted")
            << Attempts{{"admin", "abc"}, {"admin", "12a"}, {"admin", "x"}, {"admin", " "}, {"admin", "1234567"}}
            << true << QStringList(4, QStringLiteral("密码为数字值")) << false;
        // Empty code or password is not counted either: two empty-field messages plus two counted
        // failures stay under three, so the fifth attempt admits.
        QTest::newRow("empty fields are not counted")
            << Attempts{{"", "1"}, {"admin", ""}, {"admin", "1"}, {"admin", "2"}, {"admin", "1234567"}} << true
            << QStringList{"请输和用户名和密码", "请输和用户名和密码", wrongPw, wrongPw} << false;
        // Expected to fail although it has the same numeric value as the right password; one
        // failure leaves the dialog open, which the harness closes.
        QTest::newRow("leading zero is another password")
            << Attempts{{"admin", "01234567"}} << false << QStringList{wrongPw} << false;
        // A trailing space fails the number check three times without being counted, so the fourth
        // attempt still admits.
        QTest::newRow("trailing blank is not a number")
            << Attempts{{"admin", "1234567 "}, {"admin", "1234567 "}, {"admin", "1234567 "}, {"admin", "1234567"}}
            << true << QStringList(3, QStringLiteral("密码为数字值")) << false;
        // A leading space passes the number check, so this counts as a wrong password and gives
        // that message.
        QTest::newRow("leading blank reads as a number but is another password")
            << Attempts{{"admin", " 1234567"}} << false << QStringList{wrongPw} << false;
        // The code is not trimmed: with a leading space the operator is unknown.
        QTest::newRow("code is taken as typed") << Attempts{{" admin", "1234567"}} << false
                                                << QStringList{noUser} << false;
    }

    void attempts()
    {
        QFETCH(Attempts, attempts);
        QFETCH(bool, admitted);
        QFETCH(QStringList, messages);
        QFETCH(bool, windowClosed);

        TestEnv env(false);
        MainWindowFixture f(env);
        // Queued before waitForLogin so the dialog finds its answers when it opens.
        f.queueLogin(attempts);
        QVERIFY(f.waitForLogin());
        // Exact and ordered: an extra or missing warning fails the row.
        QCOMPARE(env.messageTexts(), messages);
        QCOMPARE(session().LoginSucceeded, admitted);
        if (admitted) {
            QVERIFY(f.window->isVisible());
            // Panel 1 shows the operator code and panel 3 today's date as yyyy-MM-dd.
            QCOMPARE(f.window->statusPanelText(1), QStringLiteral("admin"));
            QCOMPARE(f.window->statusPanelText(3), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(session().CurrentOperatorName, QStringLiteral("系统管理员"));
            QVERIFY(session().CurrentOperatorIsAdmin);
            // Expected to be "1" after this login; the next test shows the same for a
            // non-administrator.
            QCOMPARE(GlobalSettings->strall, QStringLiteral("1"));
        } else if (windowClosed) {
            QVERIFY(!f.window->isVisible());
        }
        // a dialog left open after failures without the third one is closed by the harness, which ends
        // the login without success: the main window closes
        QVERIFY(admitted || !f.window->isVisible());
    }

    // A known code with a wrong password already sets the current operator and writes strjczy to
    // the ini before any success; the callback snapshots that state between a wrong and a right
    // attempt.
    void wrongPasswordAlreadySetsCodeAndProposesItNextTime()
    {
        TestEnv env(false);
        env.addOperator(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("42"), QStringLiteral("002"));
        MainWindowFixture f(env);
        bool checked = false;
        QString panel, operatorId, strall, ini;
        bool isAdmin = true;
        // Runs while the dialog is open, so the captures by reference see the state exactly
        // between the two attempts; d->result() hands the outcome back to the harness.
        env.dialogs.push_back([&](QDialog* d) {
            MainWindowFixture::attempt(d, QStringLiteral("li"), QStringLiteral("41"));
            checked = true;
            panel = f.window->statusPanelText(1);
            operatorId = session().CurrentOperatorID;
            strall = GlobalSettings->strall;
            isAdmin = session().CurrentOperatorIsAdmin;
            ini = env.iniText();
            MainWindowFixture::attempt(d, QStringLiteral("li"), QStringLiteral("42"));
            return d->result();
        });
        QVERIFY(f.waitForLogin());
        QCOMPARE(panel, QStringLiteral("li"));
        QCOMPARE(operatorId, QStringLiteral("002"));
        QCOMPARE(strall, QStringLiteral("1"));
        QVERIFY(!isAdmin);
        // The key must stand on a line of its own in the ini text.
        QVERIFY(ini.contains(QStringLiteral("\nstrjczy=li\n")));
        QVERIFY(checked);
        QVERIFY(session().LoginSucceeded);
        // the clear password is not kept
        QVERIFY(session().CurrentOperatorPassword.startsWith(QStringLiteral("$y$")));

        // next start proposes the code of the last complete attempt
        GlobalSettings->loadSettings();
        // Rereading the stored settings must give back the code written during the first attempt.
        QCOMPARE(GlobalSettings->strjczy, QStringLiteral("li"));
    }

    // spSkinButton1 is looked up inside the dialog here; clicking it asks the window to terminate,
    // hides it and leaves no one logged in.
    void quitButtonEndsTheProgram()
    {
        TestEnv env(false);
        MainWindowFixture f(env);
        env.dialogs.push_back([](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
            return d->result();
        });
        QVERIFY(f.waitForLogin());
        QVERIFY(f.window->terminateRequested());
        QVERIFY(!f.window->isVisible());
        QVERIFY(!session().LoginSucceeded);
    }

    // Runs twice with the administrator's stored password set to each value; the hint label must
    // name the first password only while it is still the stored one.
    void noteNamesTheFirstPasswordOnlyWhileItHolds()
    {
        for (const QString& pw : {QStringLiteral("1234567"), QStringLiteral("7654321")}) {
            TestEnv env(false, pw);
            MainWindowFixture f(env);
            QString note;
            env.dialogs.push_back([&](QDialog* d) {
                // Read before the attempt, as the dialog first shows it.
                note = d->findChild<QLabel*>(QStringLiteral("lts"))->text();
                MainWindowFixture::attempt(d, QStringLiteral("admin"), pw);
                return d->result();
            });
            QVERIFY(f.waitForLogin());
            QCOMPARE(note.contains(QStringLiteral("1234567")), pw == QStringLiteral("1234567"));
            QVERIFY(session().LoginSucceeded);
        }
    }

    // Code, the grants stored for it, and the commands expected enabled after login, in menu
    // order.
    void permissionGate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QStringList>("enabled");
        // Enabled by any successful login, whatever the grants.
        const QStringList help{"N9", "N4", "n22"};
        // An administrator without grants gets every command; with grants he gets only those plus
        // help.
        QTest::newRow("administrator without grant: everything") << "admin" << QStringList() << allCommands();
        QTest::newRow("administrator with grants: those") << "admin" << QStringList{"N13"}
                                                          << QStringList{"N13"} + help;
        QTest::newRow("no grant: help only") << "clerk" << QStringList() << help;
        QTest::newRow("one grant") << "clerk" << QStringList{"s_sjtj"} << QStringList{"s_sjtj"} + help;
        // m_jcsjgl is granted but never appears among the enabled commands; only the two commands
        // granted by name do.
        QTest::newRow("grant and its group") << "clerk" << QStringList{"m_jcsjgl", "N18", "N13"}
                                             << QStringList{"N18", "N13"} + help;
        // Grants are matched with letter case, so S_SJTJ enables nothing beyond help.
        QTest::newRow("letter case counts") << "clerk" << QStringList{"S_SJTJ"} << help;
        // a dotless i is no "i": an ordinary operator, whom no grant gives anything
        QTest::newRow("admın is not the administrator") << QStringLiteral("adm\u0131n") << QStringList() << help;
        // The code itself is compared without case, as the administrator check in permissionGate
        // does.
        QTest::newRow("code in other case is the administrator") << "ADMIN" << QStringList() << allCommands();
    }

    void permissionGate()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, grants);
        QFETCH(QStringList, enabled);
        TestEnv env(false);
        // Same rule as the data rows: ADMIN counts as the administrator, while the dotless-i code
        // compares unequal and is added as an ordinary operator.
        const bool administrator = code.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
        // The administrator already exists with his password; any other code is created with
        // password 5.
        const QString password = administrator ? QStringLiteral("1234567") : QStringLiteral("5");
        if (!administrator)
            env.addOperator(code, QStringLiteral("王五"), password, QStringLiteral("003"));
        for (const QString& g : grants)
            env.exec(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values (?, ?, '')"), {code, g});
        MainWindowFixture f(env);
        f.queueLogin({{code, password}});
        QVERIFY(f.waitForLogin());
        QVERIFY(session().LoginSucceeded);
        QCOMPARE(enabledCommands(*f.window), enabled);
        QCOMPARE(session().CurrentOperatorIsAdmin, administrator);
        // the navigation panel follows the menu once someone is in
        QVERIFY(f.window->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->isEnabled());
    }

    // Before the login dialog appears, every route to a command must do nothing: navigation
    // buttons, menu actions, runMenuCommand and F1; after an administrator login the same button
    // opens once.
    void nothingWorksBeforeTheLogin()
    {
        TestEnv env(false);
        // the login waits its second: what a clerk can reach meanwhile is what this is about
        MainWindowFixture f(env, false);
        // Polls until the database connects; the dialog must still not have been shown, so the
        // probes below run in the gap before login.
        QTRY_VERIFY(dbhouse->isConnected());
        QVERIFY(env.dialogsShown.isEmpty());
        QCOMPARE(enabledCommands(*f.window), QStringList());
        int opened = 0;
        // setOpener replaces what each command opens with a counter, so any command that gets
        // through is counted.
        for (const char* item : {"N13", "N18", "s_xzczy", "s_csh", "N4"})
            f.window->setOpener(QString::fromLatin1(item), [&] { ++opened; });
        for (const char* button : {"spSkinButton1", "spSkinButton8", "spSkinButton5", "spSkinButton4"}) {
            auto* b = f.window->findChild<QPushButton*>(QString::fromLatin1(button));
            // Must be disabled; the click is still sent to show a disabled button does nothing.
            QVERIFY(!b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        for (const char* item : {"N13", "s_xzczy", "s_csh", "N4", "N9"}) {
            // Both the action trigger and the direct command path are tried, so a gate on only one
            // of them would show.
            f.window->menuItem(QString::fromLatin1(item))->trigger();
            f.window->runMenuCommand(QString::fromLatin1(item));
        }
        QTest::keyClick(f.window.get(), Qt::Key_F1);
        QCOMPARE(opened, 0);
        QVERIFY(f.window->mdiArea()->subWindowList().isEmpty());
        QVERIFY(env.messages.isEmpty());
        QVERIFY(env.openedFolders.isEmpty());

        f.queueLogin({{"admin", "1234567"}});
        // 4000 ms covers the delay before the login dialog opens.
        QVERIFY(f.waitForLogin(4000));
        QCOMPARE(enabledCommands(*f.window), allCommands());
        f.window->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
        // The button is tied to one of the counted commands, so after login exactly one open is
        // counted.
        QCOMPARE(opened, 1);
    }

    // After an administrator login, a new Tloginfm over the same window logs in two other
    // operators; each time only the new operator's commands may be enabled.
    void aLoginStartsFromACleanMenu()
    {
        TestEnv env(false);
        env.addOperator(QStringLiteral("clerk"), QStringLiteral("王五"), QStringLiteral("5"), QStringLiteral("003"));
        env.exec(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 's_sjtj', '')"));
        env.addOperator(QStringLiteral("new"), QStringLiteral("赵六"), QStringLiteral("6"), QStringLiteral("004"));
        MainWindowFixture f(env);
        f.queueLogin({{"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        QCOMPARE(enabledCommands(*f.window), allCommands());

        // another login over the same window: the clerk's menu, not the administrator's with his on top
        const auto relogin = [&](const QString& code, const QString& password) {
            // Queued first so the new dialog finds the pair; runModal runs it like the first
            // login.
            f.queueLogin({{code, password}});
            Tloginfm login(f.window.get());
            Messages::runModal(&login);
            return session().LoginSucceeded;
        };
        QVERIFY(relogin(QStringLiteral("clerk"), QStringLiteral("5")));
        QCOMPARE(enabledCommands(*f.window), (QStringList{"s_sjtj", "N9", "N4", "n22"}));
        QVERIFY(relogin(QStringLiteral("new"), QStringLiteral("6")));
        // new has no grants, so only the commands of every login remain.
        QCOMPARE(enabledCommands(*f.window), (QStringList{"N9", "N4", "n22"}));
    }

    // A wrong clerk attempt precedes the administrator's right one; nothing from the clerk's
    // attempt may narrow the administrator's commands.
    void restrictionsOfAFailedAttemptDoNotCarryOver()
    {
        TestEnv env(false);
        env.addOperator(QStringLiteral("clerk"), QStringLiteral("王五"), QStringLiteral("5"), QStringLiteral("003"));
        env.exec(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 's_sjtj', '')"));
        MainWindowFixture f(env);
        f.queueLogin({{"clerk", "9"}, {"admin", "1234567"}});
        QVERIFY(f.waitForLogin());
        QVERIFY(session().LoginSucceeded);
        QCOMPARE(enabledCommands(*f.window), allCommands());
    }

    // The clerk holds only s_sjtj: spSkinButton1 is refused with a permission message and opens
    // nothing, while spSkinButton6 opens one command.
    void navigationButtonFollowsItsMenuItem()
    {
        TestEnv env(false);
        env.addOperator(QStringLiteral("clerk"), QStringLiteral("王五"), QStringLiteral("5"), QStringLiteral("003"));
        env.exec(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('clerk', 's_sjtj', '')"));
        MainWindowFixture f(env);
        f.queueLogin({{"clerk", "5"}});
        QVERIFY(f.waitForLogin());
        int opened = 0;
        f.window->setOpener(QStringLiteral("N13"), [&] { ++opened; });
        f.window->setOpener(QStringLiteral("s_sjtj"), [&] { ++opened; });
        // Drops the login's messages so the checks below see only the clicks.
        env.clearMessages();
        f.window->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
        QCOMPARE(env.messageTexts(), QStringList{"您没有此操作权限"});
        QCOMPARE(opened, 0);
        f.window->findChild<QPushButton*>(QStringLiteral("spSkinButton6"))->click();
        QCOMPARE(opened, 1);
        // Still the single refusal: the permitted click added no message.
        QCOMPARE(env.messages.size(), 1);
    }
};

// Runs each private slot as a test, each _data slot feeding its namesake.
QTEST_MAIN(LoginTest)
#include "tst_login.moc"
