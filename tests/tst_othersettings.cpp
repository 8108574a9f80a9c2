/*
 * Drives the other-settings window of a logged-in main window through its widgets and checks what
 * reaches the global settings, the settings file and the SQLite database. Each test opens the
 * window from the menu with open(), sets fields, clicks a save button and then compares the shown
 * messages, the settings object, the ini text and database rows. Some tests open a second
 * connection to the same database file, trace SQLite statements, replace the ini file with a
 * directory, or create a second TGlobal, to show how saves behave when the database or file
 * refuses a write or another program writes too.
 */
#include "MainWindowFixture.h"

#include "basicdata/TFormqtcs.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

#include <sqlite3.h>

// The other-settings window, opened from the menu of a logged-in main window.
class OtherSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Created fresh by init for each test and released by cleanup, so no window state carries over
    // between tests.
    std::unique_ptr<MainWindowFixture> main;

    // Triggers the same menu action a user would and returns the global Formqtcs; the tests expect
    // it to be non-null and to reuse one subwindow when opened again.
    TFormqtcs* open()
    {
        main->window->menuItem(QStringLiteral("s_qtsz"))->trigger();
        return Formqtcs;
    }

private slots:
    // startLoggedIn fills both members; if it returns false the test stops before its body runs.
    void init() { QVERIFY(startLoggedIn(env, main)); }
    void cleanup()
    {
        // The window goes before the environment it was opened in.
        main.reset();
        env.reset();
    }

    void opensAtTopLeftWithTheSettings()
    {
        // Set before opening so the form shows them; "maybe" matches no entry of the print combo.
        GlobalSettings->s_xsd = QStringLiteral("2");
        GlobalSettings->s_dyts = QStringLiteral("maybe");
        TFormqtcs* w = open();
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub && !sub->isMaximized());
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QStringLiteral("请填写抬头"));
        // an office's full title stands whole in both title fields
        const QString title = QStringLiteral("某某市某某区某某花园物业服务有限公司收费收据");
        for (const char* name : {"Edit5", "Edit6"}) {
            auto* e = child<QLineEdit>(w, name);
            // horizontalAdvance gives the title's width in pixels, so each field must be more than
            // 8 pixels wider than the whole title.
            QVERIFY2(e->width() > e->fontMetrics().horizontalAdvance(title) + 8, name);
        }
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("2"));
        // a value that is neither 是 nor 否 opens with no choice, and cannot be saved as it is
        QCOMPARE(child<QComboBox>(w, "cbdy")->currentIndex(), -1);
        // With no print choice selected, the save is refused and the global value stays "maybe".
        click(w, "BitBtn6");
        QCOMPARE(env->messageTexts(), QStringList{"是否打印不能为空！"});
        QCOMPARE(GlobalSettings->s_dyts, QStringLiteral("maybe"));

        // moved away, a new opening puts it back
        sub->move(200, 100);
        // A second open brings back the existing subwindow at the origin instead of adding
        // another, so the MDI area still holds one.
        w = open();
        QCOMPARE(qobject_cast<QMdiSubWindow*>(w->parentWidget())->pos(), QPoint(0, 0));
        QCOMPARE(main->window->mdiArea()->subWindowList().size(), 1);
    }

    void decimalPlacesReachTheIniAtOnce()
    {
        TFormqtcs* w = open();
        auto* places = child<QComboBox>(w, "ComboBox1");
        places->setCurrentIndex(places->findText(QStringLiteral("3")));
        click(w, "BitBtn7");
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        // The newline on each side matches the whole line, so a value such as s_xsd=30 would not
        // pass.
        QVERIFY(env->iniText().contains(QStringLiteral("\ns_xsd=3\n")));

        auto* print = child<QComboBox>(w, "cbdy");
        print->setCurrentIndex(print->findText(QStringLiteral("否")));
        click(w, "BitBtn6");
        QVERIFY(env->iniText().contains(QStringLiteral("\ns_dyts=否\n")));
    }

    void titles()
    {
        TFormqtcs* w = open();
        child<QLineEdit>(w, "Edit5")->setText(QString());
        child<QLineEdit>(w, "Edit6")->setText(QStringLiteral("缴费通知"));
        click(w, "BitBtn5");
        QCOMPARE(env->messageTexts(), QStringList{"公司抬头不能为空！"});
        // The refused save also leaves the notice title at its default, even though Edit6 was
        // changed.
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("通知单"));

        env->clearMessages();
        child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        // An empty notice title is allowed and is written as an empty key.
        child<QLineEdit>(w, "Edit6")->setText(QString());
        click(w, "BitBtn5");
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrdybtr=阳光花园物业管理处\n")));
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrdtzd=\n")));
        // The company title is also stored in d_gsmcb.
        QCOMPARE(env->scalar(QStringLiteral("select gsmc from d_gsmcb")).toString(), QStringLiteral("阳光花园物业管理处"));
    }

    void aPastedTitleStaysOnItsLine()
    {
        TFormqtcs* w = open();
        auto* title = child<QLineEdit>(w, "Edit5");
        title->clear();
        // what a paste does: the clipboard's text inserted at the cursor
        title->insert(QStringLiteral("阳光花园物业\r\nstrautopath=/elsewhere\n[Virev]\nstrjczy=mallory"));
        QCOMPARE(title->text(), QStringLiteral("阳光花园物业 strautopath=/elsewhere [Virev] strjczy=mallory"));
        click(w, "BitBtn5");
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        const QString ini = env->iniText();
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业 strautopath=/elsewhere [Virev] strjczy=mallory\n")));
        QCOMPARE(ini.count('\n'), 67);
        QCOMPARE(ini.count(QStringLiteral("[Virev]")), 2); // the header and the text of the title
        // Reloading from the file keeps strautopath and still gives strjczy as admin, so the
        // key=value text inside the title was not read as keys of its own.
        const QString autopath = GlobalSettings->strautopath;
        GlobalSettings->loadSettings();
        QCOMPARE(GlobalSettings->strautopath, autopath);
        QCOMPARE(GlobalSettings->strjczy, QStringLiteral("admin"));
    }

    // A title save the database refuses leaves the database, the settings file and the titles in use as
    // they were.
    void aRefusedTitleSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        // Each expected message is the window's own text, a line break, and SQLite's error text.
        QTest::newRow("read-only database") << "query only"
                                            << "数据库是只读的，无法写入，本次操作没有保存。\nattempt to write a readonly database";
        QTest::newRow("another program writing") << "write lock"
                                                 << "数据库正被其他程序使用（已锁定），本次操作没有保存，请稍后再试。\ndatabase is locked";
    }
    void aRefusedTitleSaveChangesNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        TFormqtcs* w = open();
        const QString ini = env->iniText();
        const QString company = env->scalar(QStringLiteral("select gsmc from d_gsmcb")).toString();
        // A second connection, named counter2, to the same database file stands for another
        // program using it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counter2"));
        other.setDatabaseName(env->path(QStringLiteral("dat/vederuv.db")));
        QVERIFY(other.open());
        if (refusal == QLatin1String("query only"))
            QVERIFY(QSqlQuery(QSqlDatabase::database(Tdbhouse::connectionName())).exec(QStringLiteral("PRAGMA query_only = 1")));
        else
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        child<QLineEdit>(w, "Edit6")->setText(QStringLiteral("缴费通知"));
        click(w, "BitBtn5");
        // Release the lock and close the connection first; the empty handle is assigned so no
        // QSqlDatabase refers to counter2 when removeDatabase runs.
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("counter2"));
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->messages.first().kind, Messages::Kind::Error);
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("请填写抬头"));
        QCOMPARE(GlobalSettings->strdtzd, QStringLiteral("通知单"));
        QCOMPARE(env->scalar(QStringLiteral("select gsmc from d_gsmcb")).toString(), company);
        QCOMPARE(env->iniText(), ini);
    }

    // The settings file gets the titles only once their row is committed: a program killed between the
    // two leaves no title in the file that the database never had.
    void theTitlesReachTheFileAfterTheirRow()
    {
        TFormqtcs* w = open();
        struct AtCommit {
            TestEnv* env;
            QStringList fileHeld;
            // Matches the sqlite3_trace_v2 callback; with SQLITE_TRACE_STMT the last argument is
            // the statement's SQL text.
            static int traced(unsigned, void* self, void*, void* sql)
            {
                auto* me = static_cast<AtCommit*>(self);
                if (QString::fromUtf8(static_cast<const char*>(sql)).trimmed().compare(QLatin1String("commit"),
                                                                                       Qt::CaseInsensitive) == 0)
                    me->fileHeld << me->env->iniText().section(QStringLiteral("\nstrdybtr="), 1).section(u'\n', 0, 0);
                return 0;
            }
        } atCommit{env.get(), {}};
        // atCommit lives on the stack, so tracing is turned off again right after the click.
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), SQLITE_TRACE_STMT, &AtCommit::traced, &atCommit);
        child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        click(w, "BitBtn5");
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), 0, nullptr, nullptr);
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        // One COMMIT was seen, and at that moment the file still held the old title.
        QCOMPARE(atCommit.fileHeld, QStringList{"请填写抬头"});
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrdybtr=阳光花园物业管理处\n")));
    }

    // A settings file that cannot be written after the row is committed says so; the titles are in use
    // as the database holds them, and the next save of the settings writes them.
    void aTitleTheFileRefusesGoesWithTheNextSave()
    {
        TFormqtcs* w = open();
        // A directory at the ini path makes the file unwritable, while the database save still
        // succeeds.
        QVERIFY(QFile::remove(GlobalSettings->iniPath()) && QDir().mkdir(GlobalSettings->iniPath()));
        child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        child<QLineEdit>(w, "Edit6")->setText(QStringLiteral("缴费通知"));
        click(w, "BitBtn5");
        QCOMPARE(env->messageTexts(), QStringList{QStringLiteral("Unable to write to %1").arg(GlobalSettings->iniPath())});
        QCOMPARE(env->messages.first().kind, Messages::Kind::Error);
        QCOMPARE(env->scalar(QStringLiteral("select gsmc from d_gsmcb")).toString(), QStringLiteral("阳光花园物业管理处"));
        QCOMPARE(GlobalSettings->strdybtr, QStringLiteral("阳光花园物业管理处"));
        // Removing the directory lets the next save create the file again.
        QVERIFY(QDir().rmdir(GlobalSettings->iniPath()));

        env->clearMessages();
        click(w, "BitBtn7");
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrdybtr=阳光花园物业管理处\n")));
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrdtzd=缴费通知\n")));
    }

    // What this window saves stays in the file when the other counter's program, already running, saves
    // its own settings (a charge type, a bill, a login, its exit).
    void anotherCounterNeverUndoesASave()
    {
        // A second TGlobal stands for the other counter's program, loaded before this window saves
        // anything.
        auto other = std::make_unique<TGlobal>();
        TFormqtcs* w = open();
        auto* places = child<QComboBox>(w, "ComboBox1");
        places->setCurrentIndex(places->findText(QStringLiteral("0")));
        click(w, "BitBtn7");
        other->s_xzlx = QStringLiteral("水费");
        // Saving its own change must not write its older s_xsd back over the value just saved.
        other->saveSettings();
        QVERIFY(env->iniText().contains(QStringLiteral("\ns_xsd=0\n")));

        child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("阳光花园物业管理处"));
        click(w, "BitBtn5");
        QCOMPARE(env->messageTexts(), QStringList({"保存成功！", "保存成功！"}));
        // A change to the login after the title save must not undo the title.
        other->strjczy = QStringLiteral("li");
        other->saveSettings();
        other.reset();  // its exit
        const QString ini = env->iniText();
        QVERIFY(ini.contains(QStringLiteral("\ns_xsd=0\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业管理处\n")));
        QVERIFY(ini.contains(QStringLiteral("\ns_xzlx=水费\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrjczy=li\n")));
    }

    // A settings file saved in GBK by a Windows editor keeps its Chinese titles, and the next save writes
    // them back as UTF-8.
    void aSettingsFileInGbkKeepsItsTitles()
    {
        QVERIFY(QFile::remove(GlobalSettings->iniPath()));
        // FIXTURE_DIR is joined with the file name by string-literal concatenation.
        QVERIFY(QFile::copy(QStringLiteral(FIXTURE_DIR "/gbk-settings.ini"), GlobalSettings->iniPath()));
        GlobalSettings->loadSettings();
        TFormqtcs* w = open();
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QStringLiteral("阳光花园物业管理处收款收据"));
        QCOMPARE(child<QLineEdit>(w, "Edit6")->text(), QStringLiteral("缴费通知单"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("1"));
        // Saving the decimal places rewrites the whole file, titles included, as UTF-8.
        click(w, "BitBtn7");
        QCOMPARE(env->messageTexts(), QStringList{"保存成功！"});
        const QString ini = env->iniText();
        QVERIFY(ini.contains(QStringLiteral("\nstrdybtr=阳光花园物业管理处收款收据\n")));
        QVERIFY(ini.contains(QStringLiteral("\nstrdtzd=缴费通知单\n")));
    }

    void hiddenGroupsStillWork()
    {
        TFormqtcs* w = open();
        // The groups are hidden, so their slots are called directly instead of clicking.
        QVERIFY(!child<QWidget>(w, "hiddenGroups")->isVisible());
        child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("0"));
        child<QLineEdit>(w, "Edit3")->setText(QStringLiteral("1.5"));
        w->BitBtn1Click();
        // A zero in Edit2 draws a warning, yet the save goes through and writes both values.
        QCOMPARE(env->messageTexts(), QStringList({"不能为0！", "设置成功"}));
        QVERIFY(env->iniText().contains(QStringLiteral("\nstrjfz2=0\nstrjfz3=1.5\n")));

        child<QLineEdit>(w, "Edit4")->setText(QStringLiteral("一号库"));
        w->BitBtn3Click();
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from jf_ckb")).toInt(), 1);
        auto* grid = child<QTableView>(w, "DBGrid1");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // The queued false declines the delete confirmation, so the row stays; the second click,
        // with no answer queued, deletes it.
        env->answers.push_back(false);
        w->BitBtn4Click();
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from jf_ckb")).toInt(), 1);
        w->BitBtn4Click();
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from jf_ckb")).toInt(), 0);
    }
};

// QTEST_MAIN runs each private slot as a test, with init before and cleanup after each one.
QTEST_MAIN(OtherSettingsTest)
#include "tst_othersettings.moc"
