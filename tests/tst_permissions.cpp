/*
 * Covers operator grants at two levels: the PermissionStore and OperatorStore calls run directly
 * against a fresh TestEnv, and the permission window runs inside a logged-in main window. For the
 * window tests, start() fills the shared env and main fields, open() reaches the window through
 * its menu item, and the static helpers drive its combo box, the three lists (Look1 top-level
 * items, look3 their commands, Look2 the chosen operator's grants) and its buttons. Results are
 * read back from the yhqxb table in rowid order, from the lists and from the recorded messages.
 * Some tests then log in again as the operator and compare the enabled menu commands. cleanup()
 * drops both fields after every test function, so each test builds its own state.
 */
#include "ListWindows.h"
#include "MainWindowFixture.h"

#include "admin/Tuserfm.h"
#include "admin/Tyhsqglfm.h"
#include "common/AppError.h"
#include "data/OperatorStore.h"
#include "data/PermissionStore.h"
#include "data/Session.h"
#include "ui/DataGrid.h"
#include "ui/Hints.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSqlRecord>

// The grants: the store's own repair of grants, and the permission window through the menu of a
// logged-in main window, checked in the table and then by a login of the operator.
class PermissionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Built over *env, so cleanup resets it before env. loginAs replaces it for every fresh login.
    std::unique_ptr<MainWindowFixture> main;

    // Needs env and main empty, which cleanup guarantees. Adds two operators whose codes share a
    // prefix ("li" and "lil"), so choosing "li" can show whether the window matches the code
    // exactly. li's password "42" is the one loginAs uses later.
    void start()
    {
        QVERIFY(startLoggedIn(env, main));
        env->addOperator(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("42"), QStringLiteral("002"));
        env->addOperator(QStringLiteral("lil"), QStringLiteral("李小"), QStringLiteral("43"), QStringLiteral("003"));
    }

    // QVERIFY only works in functions returning void, so this pointer-returning helper stops the
    // run with qFatal instead. yhsqglfm is the global pointer the menu action fills. Reactivating
    // the main window and waiting for it matters because select() relies on hasFocus, which only
    // turns true in an active window.
    Tyhsqglfm* open()
    {
        main->window->menuItem(QStringLiteral("s_czysqgl"))->trigger();
        Tyhsqglfm* w = yhsqglfm;
        if (!w)
            qFatal("the permission window did not open");
        main->window->activateWindow();
        if (!QTest::qWaitForWindowActive(main->window.get()))
            qFatal("the main window is not active");
        return w;
    }

    static QListWidget* list(QWidget* w, const char* name) { return child<QListWidget>(w, name); }

    // setCurrentIndex alone does not emit activated, which Qt reserves for user interaction. The
    // signal is therefore emitted by hand, so the window loads the chosen operator's name and
    // grants. A code absent from the combo fails the test through QVERIFY2.
    static void choose(Tyhsqglfm* w, const QString& code)
    {
        auto* combo = child<QComboBox>(w, "ComboBox1");
        const int index = combo->findText(code);
        QVERIFY2(index >= 0, qPrintable(code));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Matches the whole text exactly and returns the first match. The helper returns a pointer, so
    // a missing row ends the run through qFatal rather than QVERIFY.
    static QListWidgetItem* item(QListWidget* l, const QString& text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no item %s", qPrintable(text));
        return found.first();
    }
    // Focus into a list and onto one of its rows, as a click does.
    static void select(QListWidget* l, const QString& text)
    {
        // Focus is delivered through the event loop, so QTRY_VERIFY waits for it. Which list holds
        // focus decides which buttons the window enables, as the SB1/SB3 checks below show.
        l->setFocus();
        QTRY_VERIFY(l->hasFocus());
        l->setCurrentItem(item(l, text));
    }
    // The first click of a double-click, then the second (QTest's double-click alone leaves no row pressed).
    static void doubleClick(QListWidget* l, const QString& text)
    {
        // Both clicks go to the viewport at the row's centre, because the viewport is the widget
        // that receives a list's mouse events.
        const QPoint at = l->visualItemRect(item(l, text)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    // "top/sub": a command under its top-level item; "top": the item itself.
    static void grantByDoubleClick(Tyhsqglfm* w, const QString& path)
    {
        // For "费用查询管理/费用明细查询" there are two parts. The top item is selected in Look1, which fills
        // look3 with its commands, and then 费用明细查询 is double-clicked there. With a single part,
        // the item itself is double-clicked in Look1.
        const QStringList parts = path.split(u'/');
        select(list(w, "Look1"), parts[0]);
        if (parts.size() == 1)
            doubleClick(list(w, "Look1"), parts[0]);
        else
            doubleClick(list(w, "look3"), parts[1]);
    }
    // Row texts in display order, so list comparisons also check the order.
    static QStringList shown(QListWidget* l)
    {
        QStringList texts;
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
        return texts;
    }

    // Closes the program and logs in again as that operator.
    bool loginAs(const QString& code, const QString& password)
    {
        // The old window is destroyed first, so the new fixture starts from a clean login.
        // queueLogin supplies the code and password for the login dialog. The result is false both
        // when the login never completes and when the session records a failed login.
        main.reset();
        main = std::make_unique<MainWindowFixture>(*env);
        main->queueLogin({{code, password}});
        return main->waitForLogin() && session().LoginSucceeded;
    }

    static const QStringList& allCommands()
    {
        // The fifteen menu command names expected to be enabled after grant all. The last three
        // are the help commands, which stay enabled even with nothing granted.
        static const QStringList all = {"s_khzlgl", "N18", "s_qtsz", "N2", "N13", "s_sjtj", "s_xhmxcx", "N6",
                                        "s_xzczy", "s_czysqgl", "s_sjbf", "s_csh", "N9", "N4", "n22"};
        return all;
    }

    static QStringList grantNames(TestEnv& env, const QString& code)
    {
        QStringList names;
        // Ordered by rowid, which is insertion order, so comparisons also check the order in which
        // grants were added.
        for (const QSqlRecord& r : env.rows(QStringLiteral("select funcename from yhqxb where loginuser=? order by rowid"),
                                            {code}))
            names << r.value(0).toString();
        return names;
    }

private slots:
    // Runs after each test function. main is reset before env because it was built over env.
    void cleanup()
    {
        main.reset();
        env.reset();
    }

    void missingGrantsAreAddedOnce_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("after");

        // "none held" shows that rows are added in m_czygl, s_czysqgl order although they were
        // asked for the other way round, so the requested order does not decide it. "names outside
        // the catalogue" shows that unknown names and a name differing only in letter case
        // ("S_CZYSQGL") add nothing.
        QTest::newRow("none held") << QStringList() << QStringList{"s_czysqgl", "m_czygl"}
                                   << QStringList{"m_czygl", "s_czysqgl"};
        QTest::newRow("one held already") << QStringList{"s_czysqgl"} << QStringList{"s_czysqgl", "m_czygl"}
                                          << QStringList{"s_czysqgl", "m_czygl"};
        QTest::newRow("names outside the catalogue") << QStringList() << QStringList{"nosuch", "S_CZYSQGL", "N18"}
                                                     << QStringList{"N18"};
        QTest::newRow("nothing asked") << QStringList{"N18"} << QStringList() << QStringList{"N18"};
    }

    void missingGrantsAreAddedOnce()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, items);
        QFETCH(QStringList, after);
        TestEnv env;
        for (const QString& name : held)
            env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('admin',?,'x')"), {name});
        // The return value counts only rows actually inserted. For example, with one held and two
        // asked it is 2 − 1 = 1.
        const int added = PermissionStore::addMissingGrants(QStringLiteral("admin"), items);
        QCOMPARE(grantNames(env, QStringLiteral("admin")), after);
        QCOMPARE(added, after.size() - held.size());
    }

    void allMissingGrantsCompleteTheCatalogue()
    {
        TestEnv env;
        // admin already holds N13, and another operator's N18 must not count for admin. The
        // catalogue holds 21 names, so the first call adds 20 and the second adds 0.
        env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('admin','N13','单据管理')"));
        env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('other','N18','收费项目设置')"));
        QCOMPARE(PermissionStore::addAllMissingGrants(QStringLiteral("admin")), 20);
        QCOMPARE(PermissionStore::addAllMissingGrants(QStringLiteral("admin")), 0);
        const QStringList names = grantNames(env, QStringLiteral("admin"));
        QCOMPARE(names.size(), 21);
        // Equal sizes of the list and its set prove that no name is stored twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 21);
        // captions come from the catalogue
        QCOMPARE(env.scalar(QStringLiteral("select funccname from yhqxb where loginuser='admin' and funcename='s_csh'")),
                 QVariant(QStringLiteral("系统初始化")));
        QCOMPARE(grantNames(env, QStringLiteral("other")), QStringList{"N18"});
    }

    void aChangedCodeCarriesItsGrants_data()
    {
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QStringList>("underNew");
        QTest::addColumn<int>("left");  // grant rows in the table afterwards

        // Each row has li's two grants, plus a stale s_csh row under zhao. Renaming to zhao leaves
        // 2 rows, so the stale zhao grant is gone. Keeping "li", or changing only the letter case
        // to "LI", keeps all 3 rows, and the grants are then listed under the new spelling.
        QTest::newRow("another code") << "zhao" << QStringList{"N13", "N18"} << 2;
        QTest::newRow("the same code") << "li" << QStringList{"N13", "N18"} << 3;
        QTest::newRow("only the letter case") << "LI" << QStringList{"N13", "N18"} << 3;
    }

    void aChangedCodeCarriesItsGrants()
    {
        QFETCH(QString, newCode);
        QFETCH(QStringList, underNew);
        QFETCH(int, left);
        TestEnv env;
        env.addOperator(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("42"), QStringLiteral("002"));
        for (const char* g : {"N13", "N18"})
            env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li',?,'')"), {g});
        // left by an operator deleted earlier under the new code
        env.exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('zhao','s_csh','')"));
        // Index 1 relies on list() returning the administrator's row first and li's second.
        OperatorRow li = OperatorStore::list().at(1);
        li.code = newCode;
        QCOMPARE(OperatorStore::save(li, QStringLiteral("42")), OperatorStore::SaveResult::Saved);
        QCOMPARE(grantNames(env, newCode), underNew);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from yhqxb")).toInt(), left);
    }

    void trimmingTheFirstCodeNeverMakesTwoLogins()
    {
        TestEnv env;
        // The first operator's code becomes "li " with a trailing space while "li" also exists.
        // Trimming it would give two operators the same code "li", so trimFirstCode must leave it
        // as "li ".
        env.exec(QStringLiteral("update userk set dm='li ' where dm='admin'"));
        env.addOperator(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("42"), QStringLiteral("002"));
        OperatorStore::trimFirstCode();
        QCOMPARE(OperatorStore::codes(), (QStringList{"li ", "li"}));
    }

    void operatorNamesAreDistinctAndSorted()
    {
        TestEnv env;
        env.addOperator(QStringLiteral("b"), QStringLiteral("zhang"), QStringLiteral("1"), QStringLiteral("002"));
        env.addOperator(QStringLiteral("c"), QStringLiteral("li"), QStringLiteral("1"), QStringLiteral("003"));
        env.addOperator(QStringLiteral("d"), QStringLiteral("zhang"), QStringLiteral("1"), QStringLiteral("004"));
        // The two "zhang" rows collapse into one, and the result is sorted, with the
        // administrator's Chinese name after the Latin names.
        QCOMPARE(OperatorStore::names(), (QStringList{"li", "zhang", "系统管理员"}));
    }

    void grantsThroughTheButton()
    {
        start();
        Tyhsqglfm* w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("用户授权管理"));
        QCOMPARE(shown(list(w, "Look1")),
                 (QStringList{"基础数据管理", "收费管理", "费用查询管理", "操作员管理", "系统维护", "在线帮助"}));
        // No operator is chosen yet, so the grant, grant-all, revoke and revoke-all buttons all
        // start disabled.
        for (const char* b : {"SB1", "sb2", "SB3", "SB4"})
            QVERIFY(!child<QPushButton>(w, b)->isEnabled());
        choose(w, QStringLiteral("li"));
        // the name of exactly this code, not of one that begins with it
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("李四"));

        // Focus in Look1 enables SB1 and keeps SB3 off. Label1 turning red marks which list is
        // active.
        select(list(w, "Look1"), QStringLiteral("收费管理"));
        QVERIFY(child<QPushButton>(w, "SB1")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "SB3")->isEnabled());
        QCOMPARE(child<QLabel>(w, "Label1")->styleSheet(), QStringLiteral("color: red;"));
        // SB1 adds the selected top-level item and its command, here m_rccl and N13. The second
        // click shows that a repeat inserts no row.
        click(w, "SB1");
        click(w, "SB1");
        QCOMPARE(grantNames(*env, QStringLiteral("li")), (QStringList{"m_rccl", "N13"}));

        // a command grants its top-level item too; granting again adds nothing
        select(list(w, "Look1"), QStringLiteral("费用查询管理"));
        QCOMPARE(shown(list(w, "look3")), (QStringList{"费用明细查询", "费用汇总查询", "财务收费对帐查询"}));
        select(list(w, "look3"), QStringLiteral("费用汇总查询"));
        // Focus moved to look3, so Label5 turns red and Label1 goes back to black.
        QCOMPARE(child<QLabel>(w, "Label5")->styleSheet(), QStringLiteral("color: red;"));
        QCOMPARE(child<QLabel>(w, "Label1")->styleSheet(), QStringLiteral("color: black;"));
        click(w, "SB1");
        click(w, "SB1");
        QCOMPARE(grantNames(*env, QStringLiteral("li")), (QStringList{"m_rccl", "N13", "m_sjtj", "s_xhmxcx"}));
        QCOMPARE(shown(list(w, "Look2")), (QStringList{"收费管理", "单据管理", "费用查询管理", "费用汇总查询"}));
        // Grants go only to the chosen operator, and no message box appears for a normal grant.
        QCOMPARE(grantNames(*env, QStringLiteral("lil")), QStringList());
        QCOMPARE(env->messageTexts(), QStringList());

        // choosing another operator shows only its grants
        choose(w, QStringLiteral("lil"));
        QCOMPARE(shown(list(w, "Look2")), QStringList());
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("李小"));
    }

    void doubleClickGrantsAndRevokes()
    {
        start();
        Tyhsqglfm* w = open();
        choose(w, QStringLiteral("li"));
        // The double-click adds the top item followed by its two commands. The second double-click
        // adds nothing.
        grantByDoubleClick(w, QStringLiteral("操作员管理"));
        grantByDoubleClick(w, QStringLiteral("操作员管理"));
        QCOMPARE(grantNames(*env, QStringLiteral("li")), (QStringList{"m_czygl", "s_xzczy", "s_czysqgl"}));
        QCOMPARE(shown(list(w, "Look2")), (QStringList{"操作员管理", "编辑操作员", "操作员授权管理"}));

        // revoking the top-level item leaves its commands
        QListWidget* current = list(w, "Look2");
        // Focus in Look2 swaps the buttons: revoke (SB3) is enabled and grant (SB1) is not. A
        // double-click here revokes the row under the mouse.
        current->setFocus();
        QTRY_VERIFY(current->hasFocus());
        QVERIFY(child<QPushButton>(w, "SB3")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "SB1")->isEnabled());
        doubleClick(current, QStringLiteral("操作员管理"));
        QCOMPARE(grantNames(*env, QStringLiteral("li")), (QStringList{"s_xzczy", "s_czysqgl"}));
        select(current, QStringLiteral("操作员授权管理"));
        click(w, "SB3");
        QCOMPARE(grantNames(*env, QStringLiteral("li")), QStringList{"s_xzczy"});
        QCOMPARE(env->messageTexts(), QStringList());
    }

    void grantAllAndRevokeAll()
    {
        start();
        // li holds N13 beforehand, so the later revoke all for li has a row to remove while
        // admin's grants must stay untouched.
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','N13','单据管理')"));
        Tyhsqglfm* w = open();
        choose(w, QStringLiteral("admin"));
        select(list(w, "Look1"), QStringLiteral("收费管理"));
        // sb2 grants every catalogue name to the chosen operator: 21 rows, with the top-level
        // items first and then the commands.
        click(w, "sb2");
        const QStringList all = grantNames(*env, QStringLiteral("admin"));
        QCOMPARE(all.size(), 21);
        QCOMPARE(all.mid(0, 7), (QStringList{"m_jcsjgl", "m_rccl", "m_sjtj", "m_czygl", "m_xtwh", "About", "s_khzlgl"}));
        QCOMPARE(list(w, "Look2")->count(), 21);

        // the administrator changes his own grants
        select(list(w, "Look2"), QStringLiteral("单据管理"));
        // The administrator may revoke his own grant without any message. The sb2 click further
        // down restores the full 21 rows, which the last check confirms.
        click(w, "SB3");
        QCOMPARE(grantNames(*env, QStringLiteral("admin")).size(), 20);
        QVERIFY(!grantNames(*env, QStringLiteral("admin")).contains(QStringLiteral("N13")));
        QCOMPARE(env->messageTexts(), QStringList());
        select(list(w, "Look1"), QStringLiteral("收费管理"));
        click(w, "sb2");

        choose(w, QStringLiteral("li"));
        select(list(w, "Look2"), QStringLiteral("单据管理"));
        // SB4 removes all of li's grants and reports success once. admin's 21 rows are left as
        // they were.
        click(w, "SB4");
        QCOMPARE(env->messageTexts(), QStringList{"用户权限删除成功！"});
        QCOMPARE(grantNames(*env, QStringLiteral("li")), QStringList());
        QCOMPARE(list(w, "Look2")->count(), 0);
        QCOMPARE(grantNames(*env, QStringLiteral("admin")).size(), 21);
    }

    // A clerk who may grant cannot touch the administrator's grants, whatever the command: the
    // administrator would otherwise log in to a few commands with no way back.
    void onlyTheAdministratorChangesHisGrants_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("grant a top-level item") << "grantTop";
        QTest::newRow("grant one command by double-click") << "grantSub";
        QTest::newRow("grant all") << "grantAll";
        QTest::newRow("revoke one") << "revoke";
        QTest::newRow("revoke all") << "revokeAll";
    }
    void onlyTheAdministratorChangesHisGrants()
    {
        QFETCH(QString, command);
        start();
        // li gets operator management and its permission command, so he can open the window. admin
        // gets two known grants, so any change to them shows.
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','m_czygl','操作员管理'),"
                                 "('li','s_czysqgl','操作员授权管理'),('admin','m_rccl','收费管理'),('admin','N13','单据管理')"));
        QVERIFY(loginAs(QStringLiteral("li"), QStringLiteral("42")));
        // Messages from the login are dropped, so the single refusal below is the only expected
        // text.
        env->clearMessages();
        Tyhsqglfm* w = open();
        choose(w, QStringLiteral("admin"));
        // Each data row takes a different path into the window. Every path must end in the same
        // refusal with admin's rows unchanged.
        if (command == QLatin1String("grantTop")) {
            select(list(w, "Look1"), QStringLiteral("费用查询管理"));
            click(w, "SB1");
        } else if (command == QLatin1String("grantSub")) {
            grantByDoubleClick(w, QStringLiteral("费用查询管理/费用明细查询"));
        } else if (command == QLatin1String("grantAll")) {
            select(list(w, "Look1"), QStringLiteral("费用查询管理"));
            click(w, "sb2");
        } else {
            select(list(w, "Look2"), QStringLiteral("单据管理"));
            click(w, command == QLatin1String("revoke") ? "SB3" : "SB4");
        }
        QCOMPARE(env->messageTexts(), QStringList{"超级用户不能修改!"});
        QCOMPARE(grantNames(*env, QStringLiteral("admin")), (QStringList{"m_rccl", "N13"}));
        // the store refuses as well, should a window ever skip its check
        QVERIFY_THROWS_EXCEPTION(AppError, PermissionStore::grantAll(QStringLiteral("admin")));
        QVERIFY_THROWS_EXCEPTION(AppError, PermissionStore::revokeAll(QStringLiteral("admin")));
        QCOMPARE(grantNames(*env, QStringLiteral("admin")), (QStringList{"m_rccl", "N13"}));
    }

    void refusals()
    {
        start();
        Tyhsqglfm* w = open();
        // no operator chosen
        doubleClick(list(w, "Look1"), QStringLiteral("收费管理"));
        QCOMPARE(env->messageTexts(), QStringList{"代号不能为空！"});
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from yhqxb")).toInt(), 0);

        // an operator deleted since the window opened gets no grant
        env->clearMessages();
        choose(w, QStringLiteral("li"));
        // li is deleted after being chosen, so the window still shows him. Both the double-click
        // grant and grant all must then refuse with the same message, giving two identical texts
        // and no rows.
        env->exec(QStringLiteral("delete from userk where dm='li'"));
        grantByDoubleClick(w, QStringLiteral("收费管理/单据管理"));
        select(list(w, "Look1"), QStringLiteral("收费管理"));
        click(w, "sb2");
        QCOMPARE(env->messageTexts(), QStringList(2, QStringLiteral("该用户已不存在，请重新选择！")));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from yhqxb")).toInt(), 0);
    }

    void openingTrimsTheFirstOperatorsCodeOnly()
    {
        start();
        // Both admin's and li's codes get surrounding spaces, and a grant is stored under the
        // spaced admin code. Opening the window trims only the first operator's code, as the next
        // check of the userk rows shows.
        env->exec(QStringLiteral("update userk set dm=' admin ' where dm='admin'"));
        env->exec(QStringLiteral("update userk set dm=' li' where dm='li'"));
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values(' admin ','N13','单据管理')"));
        Tyhsqglfm* w = open();
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(dm, '|') from (select dm from userk order by rowid)")).toString(),
                 QStringLiteral("admin| li|lil"));
        // The grant stored under " admin " now reads under "admin", so trimming carries the grants
        // along with the code.
        QCOMPARE(grantNames(*env, QStringLiteral("admin")), QStringList{"N13"});
        auto* combo = child<QComboBox>(w, "ComboBox1");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(1), QStringLiteral(" li"));
        // The combo keeps the untrimmed " li" and starts with no operator chosen, which is why the
        // buttons begin disabled.
        QCOMPARE(combo->currentIndex(), -1);
    }

    void hintsStandOutWhileTheWindowIsOpen()
    {
        start();
        open();
        // While the window is open, hints get a distinct colour and a 4000 ms pause. Closing it
        // through BitBtn1 must restore white and 1000 ms.
        QCOMPARE(Hints::color(), QColor(221, 26, 99));
        QCOMPARE(Hints::hidePause(), 4000);
        click(yhsqglfm, "BitBtn1");
        // The global pointer only reads null after the window is gone, so the check waits for it.
        QTRY_VERIFY(!yhsqglfm);
        QCOMPARE(Hints::color(), QColor(Qt::white));
        QCOMPARE(Hints::hidePause(), 1000);
    }

    void loginEnablesWhatWasGranted_data()
    {
        QTest::addColumn<QStringList>("grants");  // "top" or "top/command", by double-click
        QTest::addColumn<QString>("command");     // then one more: grantAll, revokeAll or none
        QTest::addColumn<QStringList>("enabled");

        // Each row lists the commands expected to be enabled after li logs in again. The three
        // help commands appear even when nothing is granted.
        const QStringList help = {"N9", "N4", "n22"};
        QTest::newRow("nothing granted: help only") << QStringList() << "" << help;
        QTest::newRow("one command") << QStringList{"费用查询管理/费用明细查询"} << "" << (QStringList{"s_sjtj"} + help);
        QTest::newRow("a top-level item") << QStringList{"收费管理"} << "" << (QStringList{"N13"} + help);
        QTest::newRow("items and commands")
            << QStringList{"基础数据管理/收费项目设置", "操作员管理", "系统维护/系统初始化"} << ""
            << (QStringList{"N18", "s_xzczy", "s_czysqgl", "s_csh"} + help);
        QTest::newRow("grant all") << QStringList{"收费管理"} << "grantAll" << allCommands();
        // The revoke-all row first grants 收费管理, so Look2 has a row to select and SB4 has grants to
        // remove.
        QTest::newRow("revoke all") << QStringList{"收费管理"} << "revokeAll" << help;
    }

    void loginEnablesWhatWasGranted()
    {
        QFETCH(QStringList, grants);
        QFETCH(QString, command);
        QFETCH(QStringList, enabled);
        start();
        Tyhsqglfm* w = open();
        choose(w, QStringLiteral("li"));
        for (const QString& g : grants)
            grantByDoubleClick(w, g);
        if (command == QLatin1String("grantAll")) {
            select(list(w, "Look1"), QStringLiteral("收费管理"));
            click(w, "sb2");
        } else if (command == QLatin1String("revokeAll")) {
            // Selects whatever Look2 shows first, only to give that list focus before SB4.
            select(list(w, "Look2"), shown(list(w, "Look2")).value(0));
            click(w, "SB4");
        }
        QVERIFY(loginAs(QStringLiteral("li"), QStringLiteral("42")));
        // The check reads the new main window built by loginAs, so it reflects what the store
        // holds for li.
        QCOMPARE(enabledCommands(*main->window), enabled);
    }

    void aChangedCodeKeepsItsRestrictions()
    {
        start();
        Tyhsqglfm* w = open();
        choose(w, QStringLiteral("li"));
        grantByDoubleClick(w, QStringLiteral("收费管理"));

        // the administrator changes li's code in the operator window
        main->window->menuItem(QStringLiteral("s_xzczy"))->trigger();
        Tuserfm* users = userfm;
        QVERIFY(users);
        // its settling timer is not what this test is about
        child<QTimer>(users, "Timer1")->setInterval(0);
        QTRY_COMPARE(users->state(), Tuserfm::State::Browse);
        const int row = int(listed(users->grid(), QStringLiteral("dm")).indexOf(QStringLiteral("li")));
        QVERIFY(row >= 0);
        clickCell(users->grid(), row, QStringLiteral("dm"));
        click(users, "spSkinButton2");
        child<QLineEdit>(users, "DBEdit1")->setText(QStringLiteral("zhao"));
        // The dialog opened by the save answers with password "6", the one the later login as zhao
        // uses.
        env->dialogs.push_back([](QDialog* d) {
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("6"));
            click(d, "BitBtn1");
            return d->result();
        });
        click(users, "spSkinButton5");
        QCOMPARE(env->messageTexts(), QStringList());

        // li's grant of 收费管理 must follow the code to zhao, so only N13 and the help commands are
        // enabled.
        QVERIFY(loginAs(QStringLiteral("zhao"), QStringLiteral("6")));
        QCOMPARE(enabledCommands(*main->window), (QStringList{"N13", "N9", "N4", "n22"}));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included at the
// end.
QTEST_MAIN(PermissionsTest)
#include "tst_permissions.moc"
