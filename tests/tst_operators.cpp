/*
 * Drives the operator window Tuserfm through a logged-in main window, as the administrator would.
 * It covers adding, editing, deleting and renaming operators, changing passwords, and the guards
 * around the administrator's row. Answers for the dialogs that a click will show are queued in
 * env->dialogs before that click, and yes/no answers in env->answers. Results are read straight
 * from the userk and yhqxb tables. Passwords are checked with PasswordHash::verify against the
 * stored hash. handedBack records what the change-password dialog returned and is reset in init.
 */
#include "ListWindows.h"
#include "MainWindowFixture.h"

#include "admin/Tmmlr1_fm.h"
#include "admin/Tuserfm.h"
#include "common/AppPaths.h"
#include "data/PasswordHash.h"
#include "data/Session.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QFile>
#include <QSqlRecord>
#include <QTableView>

// The operator window through the menu of a logged-in main window, as the administrator uses it.
class OperatorsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Reset before env in cleanup because it was built on env.
    std::unique_ptr<MainWindowFixture> main;

    // Opens the window and lets it settle on the list. The half second the settling timer waits is
    // checked once in opensOnTheListAndSettles; everywhere else it is cut to zero to keep the suite fast.
    Tuserfm* open()
    {
        // openFromMenu runs the s_xzczy command and returns the window through userfm. Without it
        // the whole run stops.
        Tuserfm* w = openFromMenu(*main, "s_xzczy", userfm);
        if (!w)
            qFatal("the operator window did not open");
        // Only a running timer is cut to zero, so an already settled window is left alone.
        if (auto* timer = child<QTimer>(w, "Timer1"); timer->isActive())
            timer->setInterval(0);
        // Waits up to 2000 ms for the timer to stop, which is when the window has settled on the
        // list.
        if (!QTest::qWaitFor([w] { return !child<QTimer>(w, "Timer1")->isActive(); }, 2000))
            qFatal("the operator window did not settle");
        return w;
    }

    static QLineEdit* field(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }

    // Calls the free listed helper with the grid's dm column; the class qualifier keeps it from
    // calling itself.
    static QStringList listed(Tuserfm* w) { return ::listed(w->grid(), QStringLiteral("dm")); }
    static void clickRow(Tuserfm* w, const QString& code)
    {
        const int row = listed(w).indexOf(code);
        QVERIFY2(row >= 0, qPrintable(code));
        clickCell(w->grid(), row, QStringLiteral("dm"));
    }

    // The password input dialog: types the password and presses "确定".
    void answerPassword(const QString& password)
    {
        // password is copied into the handler because it runs later, when the dialog appears,
        // after this method has returned.
        env->dialogs.push_back([password](QDialog* d) {
            field(d, "Edit1")->setText(password);
            click(d, "BitBtn1");
            return d->result();
        });
    }
    // The change-password dialog: old, new and confirmation, then "确定". What the dialog hands back is
    // kept in handedBack.
    std::optional<Tmmlr1_fm::Change> handedBack;
    void answerChange(const QString& oldPw, const QString& newPw, const QString& confirm)
    {
        // The strings are copied for the same reason, and this is captured so the handler can set
        // handedBack.
        env->dialogs.push_back([=, this](QDialog* d) {
            field(d, "Edit1")->setText(oldPw);
            field(d, "Edit2")->setText(newPw);
            field(d, "Edit3")->setText(confirm);
            click(d, "BitBtn1");
            // change() is read after the OK click, and it is recorded even when the dialog stayed
            // open.
            handedBack = qobject_cast<Tmmlr1_fm*>(d)->change();
            return d->result();
        });
    }

    // One "code|name|ID|yfjejx" string per row, in insertion (rowid) order. For the seeded
    // administrator that is "admin|系统管理员|001|1".
    QStringList operators() const
    {
        QStringList out;
        for (const QSqlRecord& r :
             env->rows(QStringLiteral("select dm, loginuser, userid, yfjejx from userk order by rowid")))
            out << QStringLiteral("%1|%2|%3|%4").arg(r.value(0).toString(), r.value(1).toString(),
                                                      r.value(2).toString(), r.value(3).toString());
        return out;
    }
    QString hashOf(const QString& code) const
    {
        // The code is passed as a bound parameter, so codes with quotes query safely.
        return env->scalar(QStringLiteral("select pd from userk where dm=?"), {code}).toString();
    }
    QStringList grantsOf(const QString& code) const
    {
        QStringList out;
        for (const QSqlRecord& r :
             env->rows(QStringLiteral("select funcename from yhqxb where loginuser=? order by rowid"), {code}))
            out << r.value(0).toString();
        return out;
    }

    // li, named 李四, with password 42 and ID 002, used by many tests as the ordinary clerk.
    void addLi() const
    {
        env->addOperator(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("42"), QStringLiteral("002"));
    }

    // Fills the three fields of a new operator and presses "保存".
    void addThrough(Tuserfm* w, const QString& code, const QString& name, const QString& userId)
    {
        // spSkinButton1 starts a new record and spSkinButton5 saves it. The save may queue the
        // password dialog.
        click(w, "spSkinButton1");
        field(w, "DBEdit1")->setText(code);
        field(w, "DBEdit2")->setText(name);
        field(w, "DBEdit3")->setText(userId);
        click(w, "spSkinButton5");
    }

private slots:
    void init()
    {
        // Cleared before start so a previous test's dialog result cannot leak into this one.
        handedBack.reset();
        QVERIFY(startLoggedIn(env, main));
    }
    void cleanup()
    {
        main.reset();
        env.reset();
    }

    void opensOnTheListAndSettles()
    {
        addLi();
        // Opened through the menu item itself rather than open(), so the real half-second timer
        // runs.
        main->window->menuItem(QStringLiteral("s_xzczy"))->trigger();
        QVERIFY(userfm);
        // shown with a blank new record, which the timer drops half a second later
        QCOMPARE(userfm->state(), Tuserfm::State::Insert);
        // The blank row "" is the new record the window opens with.
        QCOMPARE(listed(userfm), (QStringList{"admin", "li", ""}));
        QVERIFY(!field(userfm, "DBEdit2")->isReadOnly());
        // 300 ms in, the timer has not yet fired.
        QTest::qWait(300);
        QCOMPARE(userfm->state(), Tuserfm::State::Insert);
        // left alone, it settles by its own timer
        QTRY_COMPARE_WITH_TIMEOUT(userfm->state(), Tuserfm::State::Browse, 3000);
        Tuserfm* w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("用户管理"));
        QCOMPARE(listed(w), (QStringList{"admin", "li"}));
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("admin"));
        QVERIFY(field(w, "DBEdit1")->isReadOnly());
        QVERIFY(field(w, "DBEdit2")->isReadOnly());
        QVERIFY(!field(w, "DBEdit3")->isReadOnly());
        // the code of another operator can be changed by clicking into the field; the super-user's not
        main->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main->window.get()));
        field(w, "DBEdit1")->setFocus();
        QTRY_VERIFY(field(w, "DBEdit1")->hasFocus());
        // The administrator's code stays read-only even when the field has focus.
        QVERIFY(field(w, "DBEdit1")->isReadOnly());
        field(w, "DBEdit3")->setFocus();
        clickRow(w, QStringLiteral("li"));
        field(w, "DBEdit1")->setFocus();
        QTRY_VERIFY(field(w, "DBEdit1")->hasFocus());
        QVERIFY(!field(w, "DBEdit1")->isReadOnly());
        QVERIFY(field(w, "DBEdit2")->isReadOnly());
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        // the field sizes of the table
        QCOMPARE(field(w, "DBEdit1")->maxLength(), 7);
        QCOMPARE(field(w, "DBEdit2")->maxLength(), 10);
        QCOMPARE(field(w, "DBEdit3")->maxLength(), 3);
        // code and name centred, the ID as text
        QAbstractItemModel* list = child<QTableView>(w, "DBGrid1")->model();
        // Reads the horizontal part of the alignment role from the first row of the named column.
        const auto alignment = [&](const char* field) {
            const int c = w->findChild<DataGrid*>(QStringLiteral("DBGrid1"))->columnOf(QString::fromLatin1(field));
            return Qt::Alignment(list->index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment("dm"), Qt::AlignHCenter);
        QCOMPARE(alignment("loginuser"), Qt::AlignHCenter);
        QCOMPARE(alignment("userid"), Qt::AlignLeft);
        // spSkinButton7 closes the window. userfm clears only once the window is destroyed, so the
        // check polls.
        click(w, "spSkinButton7");
        QTRY_VERIFY(!userfm);
    }

    void addStoresTheOperatorWithAHashedPassword()
    {
        Tuserfm* w = open();
        answerPassword(QStringLiteral("9081726"));
        // The code has quotes, a percent sign, an underscore and blanks around it, and the name
        // has a double quote. They come back trimmed and otherwise unchanged, which also shows the
        // values were bound rather than pasted into SQL.
        addThrough(w, QStringLiteral(" o'k%_ "), QStringLiteral("王\"五"), QStringLiteral("0-."));
        QCOMPARE(env->messageTexts(), QStringList());
        // Exactly one password dialog was shown.
        QCOMPARE(env->dialogsShown, QStringList{"Dialogfm"});
        QCOMPARE(operators(), (QStringList{"admin|系统管理员|001|1", "o'k%_|王\"五|0-.|1"}));
        QVERIFY(PasswordHash::verify(QStringLiteral("9081726"), hashOf(QStringLiteral("o'k%_"))));
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QVERIFY(field(w, "DBEdit2")->isReadOnly());
        QCOMPARE(listed(w), (QStringList{"admin", "o'k%_"}));

        // the clear text is nowhere in the database file
        main.reset();
        QFile db(AppPaths::databasePath());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(!db.readAll().contains("9081726"));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("message");
        // True when the refusal comes from the store after the password dialog, false when a field
        // check refuses before it.
        QTest::addColumn<bool>("askedPassword");

        QTest::newRow("no code") << "" << "王五" << "003" << "请输入用户代号!" << false;
        QTest::newRow("blank code") << "   " << "王五" << "003" << "请输入用户代号!" << false;
        QTest::newRow("no name") << "wang" << "" << "003" << "请输入用户姓名!" << false;
        QTest::newRow("blank name") << "wang" << "  " << "003" << "请输入用户姓名!" << false;
        QTest::newRow("no ID") << "wang" << "王五" << "" << "请输入用户ID号!" << false;
        QTest::newRow("short ID") << "wang" << "王五" << "03" << "输入用户ID号长度应为3位!" << false;
        QTest::newRow("ID in use") << "wang" << "王五" << "002" << "用户ID不能重复！" << false;
        // Codes compare case-insensitively and trimmed, so "LI", " li " and "ADMIN" all collide
        // with existing rows.
        QTest::newRow("code in use") << "li" << "王五" << "003" << "用户重复，请重新输入!" << true;
        QTest::newRow("code in use, other case") << "LI" << "王五" << "003" << "用户重复，请重新输入!" << true;
        QTest::newRow("code in use, blanks around") << " li " << "王五" << "003" << "用户重复，请重新输入!" << true;
        QTest::newRow("the administrator's code") << "ADMIN" << "王五" << "003" << "用户重复，请重新输入!" << true;
    }

    void saveRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, userId);
        QFETCH(QString, message);
        QFETCH(bool, askedPassword);
        addLi();
        const QStringList before = operators();
        Tuserfm* w = open();
        answerPassword(QStringLiteral("5"));
        addThrough(w, code, name, userId);
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->dialogsShown.contains(QStringLiteral("Dialogfm")), askedPassword);
        QCOMPARE(operators(), before);
        // a refused check keeps the new record to correct; the database's refusal drops it
        QCOMPARE(w->state(), askedPassword ? Tuserfm::State::Browse : Tuserfm::State::Insert);
        // While the record is still being added, the list shows its blank "" row.
        QCOMPARE(listed(w), askedPassword ? (QStringList{"admin", "li"}) : (QStringList{"admin", "li", ""}));
    }

    void passwordDialogCancelStoresNothing()
    {
        Tuserfm* w = open();
        env->dialogs.push_back([](QDialog* d) {
            field(d, "Edit1")->setText(QStringLiteral("123"));
            // BitBtn2 cancels the password dialog.
            click(d, "BitBtn2");
            return d->result();
        });
        addThrough(w, QStringLiteral("wang"), QStringLiteral("王五"), QStringLiteral("003"));
        QCOMPARE(env->dialogsShown, QStringList{"Dialogfm"});
        QCOMPARE(operators(), QStringList{"admin|系统管理员|001|1"});
        // the typed record stays, to be saved again or cancelled
        QCOMPARE(w->state(), Tuserfm::State::Insert);
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("wang"));
        // spSkinButton4 cancels and drops the typed record.
        click(w, "spSkinButton4");
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QCOMPARE(listed(w), QStringList{"admin"});
    }

    void passwordDialogKeys()
    {
        Tuserfm* w = open();
        QStringList seen;
        env->dialogs.push_back([&](QDialog* d) {
            QLineEdit* edit = field(d, "Edit1");
            // Records the maximum length and whether the field masks its input.
            seen << QString::number(edit->maxLength()) << QString::number(edit->echoMode() == QLineEdit::Password);
            // "确定" with nothing typed stores nothing and keeps the dialog
            click(d, "BitBtn1");
            seen << QString::number(d->isVisible());
            QTest::keyClick(edit, Qt::Key_Return);  // Enter on an empty field does nothing
            // Letters and dots are dropped as typed, so "1a2.3" leaves "123".
            QTest::keyClicks(edit, QStringLiteral("1a2.3"));
            seen << edit->text();
            // maxLength 7 stops typing at "1234567".
            QTest::keyClicks(edit, QStringLiteral("456789"));
            seen << edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
            return d->result();
        });
        addThrough(w, QStringLiteral("wang"), QStringLiteral("王五"), QStringLiteral("003"));
        QCOMPARE(seen, (QStringList{"7", "1", "1", "123", "1234567"}));
        // Three identical warnings are raised during the typing and the empty OK.
        QCOMPARE(env->messageTexts(), QStringList(3, QStringLiteral("密码为数字且最大长度为7位")));
        QVERIFY(PasswordHash::verify(QStringLiteral("1234567"), hashOf(QStringLiteral("wang"))));
    }

    void editChecksTheIdAndCarriesTheGrants()
    {
        addLi();
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','N13','单据管理')"));
        // left by an operator deleted long ago: not for the renamed one
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('zhao','s_csh','系统初始化')"));
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        // spSkinButton2 puts the selected row into Edit, which unlocks the code field.
        click(w, "spSkinButton2");
        QVERIFY(!field(w, "DBEdit1")->isReadOnly());
        // ID 001 belongs to admin, so the save is refused and the row stays in Edit.
        field(w, "DBEdit3")->setText(QStringLiteral("001"));
        click(w, "spSkinButton5");
        QCOMPARE(env->messageTexts(), QStringList{"用户ID不能重复！"});
        QCOMPARE(w->state(), Tuserfm::State::Edit);

        env->clearMessages();
        // Renaming the code to zhao carries li's grants over to zhao. The older zhao grant does
        // not attach to the new row.
        field(w, "DBEdit1")->setText(QStringLiteral("zhao"));
        field(w, "DBEdit3")->setText(QStringLiteral("007"));
        answerPassword(QStringLiteral("77"));
        click(w, "spSkinButton5");
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(operators(), (QStringList{"admin|系统管理员|001|1", "zhao|李四|007|1"}));
        // Only N13 is listed; the stale s_csh row is not picked up.
        QCOMPARE(grantsOf(QStringLiteral("zhao")), QStringList{"N13"});
        QCOMPARE(grantsOf(QStringLiteral("li")), QStringList());
        QVERIFY(PasswordHash::verify(QStringLiteral("77"), hashOf(QStringLiteral("zhao"))));
    }

    void movingAwayStoresThroughTheSave()
    {
        addLi();
        env->addOperator(QStringLiteral("wu"), QStringLiteral("吴"), QStringLiteral("1"), QStringLiteral("003"));
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        click(w, "spSkinButton2");
        // A two-digit ID fails the length check when the list moves away.
        field(w, "DBEdit3")->setText(QStringLiteral("01"));
        // a record that fails a check keeps the list on it
        clickRow(w, QStringLiteral("admin"));
        QCOMPARE(env->messageTexts(), QStringList{"输入用户ID号长度应为3位!"});
        QCOMPARE(w->state(), Tuserfm::State::Edit);
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("li"));
        QCOMPARE(operators().at(1), QStringLiteral("li|李四|002|1"));

        env->clearMessages();
        field(w, "DBEdit3")->setText(QStringLiteral("009"));
        // The save on moving away asks for the password.
        answerPassword(QStringLiteral("99"));
        clickRow(w, QStringLiteral("admin"));
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(operators().at(1), QStringLiteral("li|李四|009|1"));
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("admin"));
        // The selected code is kept upper-cased.
        QCOMPARE(session().SelectedOperatorCode, QStringLiteral("ADMIN"));

        // "新增" while a change is pending stores it first, again through the save
        clickRow(w, QStringLiteral("li"));
        field(w, "DBEdit3")->setText(QStringLiteral("008"));
        // BitBtn2 cancels the password dialog, so the pending change is not stored and the row
        // stays in Edit.
        env->dialogs.push_back([](QDialog* d) {
            click(d, "BitBtn2");
            return d->result();
        });
        click(w, "spSkinButton1");
        QCOMPARE(w->state(), Tuserfm::State::Edit);
        QCOMPARE(operators().at(1), QStringLiteral("li|李四|009|1"));
        // "取消" drops it
        click(w, "spSkinButton4");
        QCOMPARE(field(w, "DBEdit3")->text(), QStringLiteral("009"));
        QCOMPARE(w->state(), Tuserfm::State::Browse);

        // a key that moves the row stores first, then moves on from the stored record
        field(w, "DBEdit2")->setReadOnly(false);
        field(w, "DBEdit2")->setText(QStringLiteral("李四一"));
        answerPassword(QStringLiteral("98"));
        // Moving down from li lands on wu.
        QTest::keyClick(w->grid(), Qt::Key_Down);
        QCOMPARE(operators().at(1), QStringLiteral("li|李四一|009|1"));
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("wu"));
        QCOMPARE(env->messageTexts(), QStringList());
    }

    void editRefusesTheSuperUser_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("superUser");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("Admin") << "Admin" << true;
        // codes compare as the database compares them: a dotless i is another letter
        QTest::newRow("admın") << QStringLiteral("adm\u0131n") << false;
    }

    void editRefusesTheSuperUser()
    {
        QFETCH(QString, code);
        QFETCH(bool, superUser);
        // superUser rows change the administrator's own code to another case. Other rows add a
        // separate operator with that code.
        if (superUser)
            env->exec(QStringLiteral("update userk set dm=? where dm='admin'"), {code});
        else
            env->addOperator(code, QStringLiteral("王五"), QStringLiteral("5"), QStringLiteral("003"));
        addLi();
        Tuserfm* w = open();
        clickRow(w, code);
        // The code field is read-only on selection only for the super-user.
        QCOMPARE(field(w, "DBEdit1")->isReadOnly(), superUser);
        click(w, "spSkinButton2");
        QCOMPARE(env->messageTexts(), superUser ? QStringList{"超级用户不能修改！"} : QStringList());
        QCOMPARE(field(w, "DBEdit1")->isReadOnly(), superUser);
        QCOMPARE(field(w, "DBEdit2")->isReadOnly(), superUser);
    }

    void codeFieldTurnsReadOnlyOnTheSuperUsersCode()
    {
        Tuserfm* w = open();
        click(w, "spSkinButton1");
        QLineEdit* code = field(w, "DBEdit1");
        // "Admi" is not yet a match. The final "N" makes "AdmiN", which equals admin
        // case-insensitively, and locks the field.
        QTest::keyClicks(code, QStringLiteral("Admi"));
        QVERIFY(!code->isReadOnly());
        QTest::keyClicks(code, QStringLiteral("N"));
        QVERIFY(code->isReadOnly());
        QTest::keyClicks(code, QStringLiteral("x"));
        // The "x" typed into the locked field is ignored.
        QCOMPARE(code->text(), QStringLiteral("AdmiN"));

        // the ID field takes digits, "-" and "." only; Enter there saves
        QLineEdit* id = field(w, "DBEdit3");
        // Only digits, "-" and "." pass the filter: "a1 -.b" becomes "1-.".
        QTest::keyClicks(id, QStringLiteral("a1 -.b"));
        QCOMPARE(id->text(), QStringLiteral("1-."));
        QTest::keyClick(id, Qt::Key_Return);
        // Enter saves, and the first check to fail is the empty name.
        QCOMPARE(env->messageTexts(), QStringList{"请输入用户姓名!"});
    }

    void deleteCases_data()
    {
        QTest::addColumn<bool>("withLi");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");

        const QString ask = QStringLiteral("您确定要删除该记录吗？!");
        // The last operator is refused with no confirmation question. The super-user is refused
        // only after the question is answered yes.
        QTest::newRow("the last operator") << false << "admin" << true << QStringList{"系统至少要有一条用户登录记录!"}
                                           << QStringList{"admin"};
        QTest::newRow("answered no") << true << "li" << false << QStringList{ask} << QStringList{"admin", "li"};
        QTest::newRow("the super-user") << true << "admin" << true << QStringList{ask, "超级用户，不能删除!"}
                                        << QStringList{"admin", "li"};
        QTest::newRow("a clerk") << true << "li" << true << QStringList{ask} << QStringList{"admin"};
    }

    void deleteCases()
    {
        QFETCH(bool, withLi);
        QFETCH(QString, row);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        if (withLi)
            addLi();
        // The grant is inserted even when li does not exist, and deleting an operator leaves its
        // grants in place.
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','N13','单据管理')"));
        Tuserfm* w = open();
        clickRow(w, row);
        env->answers.push_back(answer);
        click(w, "spSkinButton3");
        QCOMPARE(env->messageTexts(), messages);
        QCOMPARE(listed(w), left);
        // group_concat over rows in rowid order gives "admin,li" when both remain.
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(dm) from (select dm from userk order by rowid)")).toString(), left.join(u','));
        // the grants stay
        QCOMPARE(grantsOf(QStringLiteral("li")), QStringList{"N13"});
    }

    // A clerk granted the operator window cannot touch the administrator's row: not by "保存" (which
    // would set a password), not by "密码修改", "修改姓名" or "删除".
    void theAdministratorsRowIsHisAlone_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages");
        const QStringList fixed{"超级用户不能修改！"};
        QTest::newRow("save") << "spSkinButton5" << fixed;
        QTest::newRow("change password") << "spSkinButton6" << fixed;
        QTest::newRow("rename") << "spSkinButton8" << fixed;
        QTest::newRow("delete") << "spSkinButton3"
                                << QStringList{"您确定要删除该记录吗？!", "超级用户，不能删除!"};
    }

    void theAdministratorsRowIsHisAlone()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        addLi();
        // Gives li the operator window, then restarts the main window logged in as li.
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','s_xzczy','编辑操作员')"));
        // The administrator's window is ended before the new one logs in.
        main.reset();
        main = std::make_unique<MainWindowFixture>(*env);
        main->queueLogin({{"li", "42"}});
        QVERIFY(main->waitForLogin());
        QVERIFY(session().LoginSucceeded);
        env->clearMessages();
        env->dialogsShown.clear();
        const QString before = operators().join(u';');
        const QString hash = hashOf(QStringLiteral("admin"));

        Tuserfm* w = open();
        clickRow(w, QStringLiteral("admin"));
        // whatever a dialog would be asked, the clerk knows the old password
        answerPassword(QStringLiteral("9999"));
        // Queued as well, in case the button reaches the change-password dialog.
        answerChange(QStringLiteral("1234567"), QStringLiteral("9999"), QStringLiteral("9999"));
        // Says yes to the delete confirmation.
        env->answers.push_back(true);
        click(w, qPrintable(button));
        QCOMPARE(env->messageTexts(), messages);
        // The refusal comes before any dialog is shown.
        QCOMPARE(env->dialogsShown, QStringList());
        QCOMPARE(operators().join(u';'), before);
        QCOMPARE(hashOf(QStringLiteral("admin")), hash);
        // Removes the unused answers so they cannot answer dialogs later in the test.
        env->dialogs.clear();
        env->answers.clear();

        // the store refuses it too, whichever window asks
        OperatorRow row{env->scalar(QStringLiteral("select rowid from userk where dm='admin'")).toLongLong(),
                        QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("001"), 1, QString()};
        // While li is logged in, the store refuses both saving and a password change on the
        // administrator's row.
        QCOMPARE(OperatorStore::save(row, QStringLiteral("9999")), OperatorStore::SaveResult::AdministratorOnly);
        QCOMPARE(OperatorStore::changePassword(row.id, QStringLiteral("1234567"), QStringLiteral("9999")),
                 OperatorStore::PasswordChange::AdministratorOnly);
        QCOMPARE(hashOf(QStringLiteral("admin")), hash);
    }

    void theAdministratorKeepsHisCode()
    {
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("admin"));
        QVERIFY(field(w, "DBEdit1")->isReadOnly());
        // even he cannot take the code away from the row that makes him the administrator
        OperatorRow row{env->scalar(QStringLiteral("select rowid from userk where dm='admin'")).toLongLong(),
                        QStringLiteral("boss"), QStringLiteral("系统管理员"), QStringLiteral("001"), 1, QString()};
        // Even logged in as admin, changing the administrator row's code to boss is refused.
        QCOMPARE(OperatorStore::save(row, QStringLiteral("1234567")), OperatorStore::SaveResult::AdministratorOnly);
        // his own name and password he changes as before
        row.code = QStringLiteral("admin");
        row.name = QStringLiteral("老王");
        QCOMPARE(OperatorStore::save(row, QStringLiteral("7654321")), OperatorStore::SaveResult::Saved);
        QVERIFY(OperatorStore::passwordMatches(QStringLiteral("admin"), QStringLiteral("7654321")));
    }

    void aBlankRecordIsDroppedByMovingAway()
    {
        addLi();
        Tuserfm* w = open();
        // A second 新增 click leaves a single blank row.
        click(w, "spSkinButton1");
        click(w, "spSkinButton1");
        QCOMPARE(listed(w), (QStringList{"admin", "li", ""}));
        // Moving away drops the blank record with no message and no password dialog.
        clickRow(w, QStringLiteral("li"));
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(env->dialogsShown, QStringList());
        QCOMPARE(w->state(), Tuserfm::State::Browse);
        QCOMPARE(listed(w), (QStringList{"admin", "li"}));
        QCOMPARE(field(w, "DBEdit1")->text(), QStringLiteral("li"));
    }

    void deletingWhileAddingDropsTheBlankRecord()
    {
        addLi();
        Tuserfm* w = open();
        click(w, "spSkinButton1");
        // Deleting while adding asks first, then drops only the blank row.
        click(w, "spSkinButton3");
        QCOMPARE(env->messageTexts(), QStringList{"您确定要删除该记录吗？!"});
        QCOMPARE(listed(w), (QStringList{"admin", "li"}));
        QCOMPARE(operators().size(), 2);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("password");  // what logs in afterwards
        QTest::addColumn<bool>("handsBack");    // the dialog passed its own checks

        // A wrong old password passes the dialog's own checks, so handsBack is true, but the store
        // refuses it. The other failing rows stop inside the dialog.
        QTest::newRow("changed") << "42" << "4321" << "4321" << QStringList{"密码成功更改！"} << "4321" << true;
        QTest::newRow("wrong old password") << "43" << "4321" << "4321" << QStringList{"原密码输入不对！"} << "42"
                                            << true;
        QTest::newRow("confirmation differs") << "42" << "4321" << "4322"
                                              << QStringList{"新密码与确认密码不相符,请重输！"} << "42" << false;
        QTest::newRow("no old password") << "" << "4321" << "4321" << QStringList{"请重输新密码！"} << "42" << false;
        QTest::newRow("no new password") << "42" << "" << "4321" << QStringList{"请输入新确认密码！"} << "42" << false;
        QTest::newRow("no confirmation") << "42" << "4321" << "" << QStringList{"请重输确认密码！"} << "42" << false;
    }

    void changePassword()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(QStringList, messages);
        QFETCH(QString, password);
        QFETCH(bool, handsBack);
        addLi();
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        answerChange(oldPw, newPw, confirm);
        click(w, "spSkinButton6");
        QCOMPARE(env->dialogsShown, QStringList{"mmlr1_fm"});
        QCOMPARE(env->messageTexts(), messages);
        QVERIFY(PasswordHash::verify(password, hashOf(QStringLiteral("li"))));
        QVERIFY(PasswordHash::verify(QStringLiteral("1234567"), hashOf(QStringLiteral("admin"))));
        // No message may echo the old or the new password.
        for (const Messages::Request& m : env->messages)
            QVERIFY(!m.text.contains(QStringLiteral("4321")) && !m.text.contains(QStringLiteral("42")));
        // Messages raised by the dialog's own checks carry the caption 系统.
        if (messages.first().startsWith(QStringLiteral("请")) || messages.first().startsWith(QStringLiteral("新")))
            QCOMPARE(env->messages.first().caption, QStringLiteral("系统"));
        QCOMPARE(handedBack.has_value(), handsBack);
        if (handsBack)
            QCOMPARE((QStringList{handedBack->oldPassword, handedBack->newPassword}), (QStringList{oldPw, confirm}));
    }

    void changePasswordActsOnTheStoredRow()
    {
        addLi();
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        // the typed code of the current record does not decide whose password changes
        field(w, "DBEdit1")->setText(QStringLiteral("admin"));
        answerChange(QStringLiteral("42"), QStringLiteral("88"), QStringLiteral("88"));
        // Calls the handler directly instead of clicking spSkinButton6, and it still acts on li's
        // stored row.
        w->N1Click();
        QCOMPARE(env->messageTexts(), QStringList{"密码成功更改！"});
        QVERIFY(PasswordHash::verify(QStringLiteral("88"), hashOf(QStringLiteral("li"))));
        QVERIFY(PasswordHash::verify(QStringLiteral("1234567"), hashOf(QStringLiteral("admin"))));

        // closed with its close box the dialog changes nothing, also after a change
        env->clearMessages();
        env->dialogs.push_back([](QDialog* d) {
            field(d, "Edit1")->setText(QStringLiteral("88"));
            field(d, "Edit2")->setText(QStringLiteral("1"));
            field(d, "Edit3")->setText(QStringLiteral("1"));
            // Closed with the close box, the dialog's result stays rejected.
            d->close();
            return d->result();
        });
        click(w, "spSkinButton6");
        QCOMPARE(env->messageTexts(), QStringList());
        QVERIFY(PasswordHash::verify(QStringLiteral("88"), hashOf(QStringLiteral("li"))));
    }

    void changePasswordKeys()
    {
        addLi();
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        QStringList seen;
        env->dialogs.push_back([&](QDialog* d) {
            QTest::keyClicks(field(d, "Edit1"), QStringLiteral("4x2"));
            // Enter moves focus from Edit1 to Edit2 and then to Edit3. Enter in Edit3 confirms.
            QTest::keyClick(field(d, "Edit1"), Qt::Key_Return);
            seen << d->focusWidget()->objectName();
            // "4x2" became "42" and "5-6" becomes "56", so the new password is 56.
            QTest::keyClicks(field(d, "Edit2"), QStringLiteral("5-6"));
            QTest::keyClick(field(d, "Edit2"), Qt::Key_Return);
            seen << d->focusWidget()->objectName();
            QTest::keyClicks(field(d, "Edit3"), QStringLiteral("56"));
            QTest::keyClick(field(d, "Edit3"), Qt::Key_Return);
            return d->result();
        });
        click(w, "spSkinButton6");
        QCOMPARE(seen, (QStringList{"Edit2", "Edit3"}));
        QCOMPARE(env->messageTexts(), (QStringList{"密码为数字且最大长度为7位", "密码成功更改！"}));
        QVERIFY(PasswordHash::verify(QStringLiteral("56"), hashOf(QStringLiteral("li"))));
    }

    void renameSetsTheNameAndStandsInTheAddState()
    {
        addLi();
        env->exec(QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) values('li','N13','单据管理')"));
        Tuserfm* w = open();
        // nothing to rename on a blank new record
        click(w, "spSkinButton1");
        // A blank new record has nothing to rename, so no dialog appears.
        click(w, "spSkinButton8");
        QCOMPARE(env->dialogsShown, QStringList());
        click(w, "spSkinButton4");

        clickRow(w, QStringLiteral("li"));
        // Selecting li records its code upper-cased as "LI".
        QCOMPARE(session().SelectedOperatorCode, QStringLiteral("LI"));
        QString shown;
        env->dialogs.push_back([&shown](QDialog* d) {
            // The dialog opens with the current name and a maximum length of 10, giving "李四10".
            shown = field(d, "Edit1")->text() + QString::number(field(d, "Edit1")->maxLength());
            // Blanks around the new name are trimmed before it is stored.
            field(d, "Edit1")->setText(QStringLiteral(" 李小四 "));
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton8");
        QCOMPARE(shown, QStringLiteral("李四10"));
        QCOMPARE(operators(), (QStringList{"admin|系统管理员|001|1", "li|李小四|002|1"}));
        QCOMPARE(grantsOf(QStringLiteral("li")), QStringList{"N13"});
        // After a rename the window is in the add state: blank code, code field editable,
        // selection cleared.
        QCOMPARE(w->state(), Tuserfm::State::Insert);
        QVERIFY(session().SelectedOperatorCode.isEmpty());
        QVERIFY(!field(w, "DBEdit1")->isReadOnly());
        QCOMPARE(field(w, "DBEdit1")->text(), QString());

        // "取消" in the dialog changes nothing; an empty name is refused
        click(w, "spSkinButton4");
        clickRow(w, QStringLiteral("li"));
        env->dialogs.push_back([](QDialog* d) {
            field(d, "Edit1")->setText(QStringLiteral("x"));
            click(d, "BitBtn2");
            return d->result();
        });
        // BitBtn2 cancels the rename, so the name stays 李小四.
        click(w, "spSkinButton8");
        env->dialogs.push_back([](QDialog* d) {
            field(d, "Edit1")->clear();
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton8");
        // Only the empty name produces a message.
        QCOMPARE(env->messageTexts(), QStringList{"请输入用户姓名!"});
        QCOMPARE(operators().last(), QStringLiteral("li|李小四|002|1"));
    }

    void changesOfAnOperatorDeletedMeanwhileAreReported()
    {
        addLi();
        Tuserfm* w = open();
        clickRow(w, QStringLiteral("li"));
        // The row is deleted behind the window's back, so the list still shows li.
        env->exec(QStringLiteral("delete from userk where dm='li'"));
        env->dialogs.push_back([](QDialog* d) {
            field(d, "Edit1")->setText(QStringLiteral("x"));
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton8");
        answerChange(QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("5"));
        click(w, "spSkinButton6");
        field(w, "DBEdit3")->setText(QStringLiteral("005"));
        answerPassword(QStringLiteral("5"));
        click(w, "spSkinButton5");
        // Rename, password change and save each report that the operator no longer exists, giving
        // three identical messages.
        QCOMPARE(env->messageTexts(), QStringList(3, QStringLiteral("该用户已不存在，请重新选择！")));
        QCOMPARE(operators(), QStringList{"admin|系统管理员|001|1"});
    }
};

QTEST_MAIN(OperatorsTest)
#include "tst_operators.moc"
