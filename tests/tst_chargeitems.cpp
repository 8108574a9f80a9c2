/*
 * Drives the charge item list window as a clerk would, one test function per behaviour. init
 * starts a fresh logged-in main window for each test. The test then seeds d_sfxmb (and d_djb)
 * directly with SQL and opens the window through menu entry "N18". It clicks buttons by object
 * name and checks the database, the grid and what the environment recorded. Modal dialogs opened
 * by a click are answered by handlers pushed onto env->dialogs beforehand, and question boxes take
 * their replies from env->answers.
 */
#include "ListWindows.h"
#include "MainWindowFixture.h"

#include "basicdata/TFormsfxmgl.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>

// The charge items, through the main menu of a logged-in main window, as a clerk uses them.
class ChargeItemsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindowFixture> main;

    // The window comes back from the menu action; Formsfxmgl names the same window elsewhere in
    // this test.
    TFormsfxmgl* open() { return openFromMenu(*main, "N18", Formsfxmgl); }
    // The count comes back as text, so it is compared with strings such as "2", unlike
    // grid()->recordCount(), which gives an int.
    static QString count(TFormsfxmgl* w) { return recordCount(w); }
    static QStringList listed(TFormsfxmgl* w) { return ::listed(w->grid(), QStringLiteral("xmlb")); }
    void addItem(const QString& name) const
    {
        // Matches what the add dialog saves: the name goes into both xmmc and xmlb, and the price
        // dj is 0.
        env->exec(QStringLiteral("insert into d_sfxmb (xmmc, xmlb, dj) values (?, ?, 0)"), {name, name});
    }

    // Types each name into the add dialog and saves it; records what the dialog shows after each.
    void queueAdds(const QStringList& names, QStringList* nameFieldAfter, QList<int>* listedAfter)
    {
        // Every name is entered within a single showing of the dialog, with BitBtn1 clicked after
        // each one, and the dialog is then closed as rejected. The output lists are captured by
        // pointer, so they must still exist when the click runs this handler.
        env->dialogs.push_back([=](QDialog* d) {
            for (const QString& n : names) {
                d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(n);
                click(d, "BitBtn1");
                *nameFieldAfter << d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
                *listedAfter << Formsfxmgl->grid()->recordCount();
            }
            return int(QDialog::Rejected);
        });
    }

private slots:
    void init() { QVERIFY(startLoggedIn(env, main)); }
    void cleanup()
    {
        // The main window fixture is released before the environment it was started with.
        main.reset();
        env.reset();
    }

    void addRefusesEmptyAndDuplicateNames()
    {
        TFormsfxmgl* w = open();
        QCOMPARE(count(w), QStringLiteral("0"));
        QStringList fieldAfter;
        QList<int> listedAfter;
        // Trace: the first "卫生费" is saved (1 listed). The repeat is refused as a duplicate and
        // keeps its text. The empty name is refused. "垃圾清运费" is saved (2 listed).
        queueAdds({"卫生费", "卫生费", "", "垃圾清运费"}, &fieldAfter, &listedAfter);
        click(w, "spSkinButton1");
        QCOMPARE(env->messageTexts(), QStringList({"项目名称相同，不能再保存！", "项目名称不能为空！"}));
        // saved names leave the field empty; a refused one keeps its text
        QCOMPARE(fieldAfter, QStringList({"", "卫生费", "", ""}));
        QCOMPARE(listedAfter, QList<int>({1, 1, 1, 2}));
        const auto rows = env->rows(QStringLiteral("select xmmc, xmlb, dj from d_sfxmb order by iid"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("卫生费"));
        QCOMPARE(rows[0].value(1).toString(), QStringLiteral("卫生费"));
        QCOMPARE(rows[0].value(2).toDouble(), 0.0);
        // the list behind shows the new items, ordered by name, and counts them
        QCOMPARE(listed(w), QStringList({"卫生费", "垃圾清运费"}));
        QCOMPARE(count(w), QStringLiteral("2"));
    }

    void namesCompareAsTheDatabaseDoes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // A name that differs only in letter case counts as the same and is refused. A leading
        // space makes a distinct name, which is stored unchanged.
        QTest::newRow("same") << "Water" << true;
        QTest::newRow("other letter case") << "WATER" << true;
        QTest::newRow("leading space is kept") << " Water" << false;
        QTest::newRow("other name") << "Waters" << false;
    }

    void namesCompareAsTheDatabaseDoes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        addItem(QStringLiteral("Water"));
        TFormsfxmgl* w = open();
        QStringList fieldAfter;
        QList<int> listedAfter;
        queueAdds({typed}, &fieldAfter, &listedAfter);
        click(w, "spSkinButton1");
        QCOMPARE(env->messages.size(), refused ? 1 : 0);
        // A refused name leaves only the seeded row and shows one message. An accepted name adds a
        // second row whose xmlb equals the typed text exactly.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_sfxmb")).toInt(), refused ? 1 : 2);
        if (!refused)
            QCOMPARE(env->scalar(QStringLiteral("select xmlb from d_sfxmb order by iid desc")).toString(), typed);
    }

    void filterAndOrder()
    {
        for (const char* n : {"电梯费", "卫生费", "车位费", "卫生费附加"})
            addItem(QString::fromUtf8(n));
        TFormsfxmgl* w = open();
        QCOMPARE(w->grid()->recordCount(), 4);
        // On the list window, Edit1 is the filter text and spSkinButton4 applies it. Two of the
        // four names contain "卫生".
        w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("卫生"));
        click(w, "spSkinButton4");
        QCOMPARE(count(w), QStringLiteral("2"));
        QCOMPARE(listed(w), QStringList({"卫生费", "卫生费附加"}));
    }

    void deleteAsksFirst()
    {
        addItem(QStringLiteral("卫生费"));
        addItem(QStringLiteral("电梯费"));
        // A bill row holds the item name as plain text in xmlb1.
        env->exec(QStringLiteral("insert into d_djb (djh, xmlb1, xmje1) values ('SD1', '卫生费', 10)"));
        TFormsfxmgl* w = open();
        // Puts the current row on "卫生费", so the delete below removes that item and "电梯费" remains.
        w->grid()->Locate(QStringLiteral("xmlb"), QStringLiteral("卫生"));
        // The first answer is No, so the delete must leave both rows. The second answer is Yes.
        env->answers = {false};
        click(w, "spSkinButton3");
        QCOMPARE(env->messages.last().kind, Messages::Kind::Question);
        QCOMPARE(env->messages.last().caption, QStringLiteral("询问"));
        QCOMPARE(env->messages.last().text, QStringLiteral("您确定要删除此条记录吗？"));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_sfxmb")).toInt(), 2);
        env->answers = {true};
        click(w, "spSkinButton3");
        QCOMPARE(listed(w), QStringList{"电梯费"});
        QCOMPARE(count(w), QStringLiteral("1"));
        // bills keep their copy of the name
        QCOMPARE(env->scalar(QStringLiteral("select xmlb1 from d_djb")).toString(), QStringLiteral("卫生费"));
    }

    void modifySetsTheInternalNameFromTheShownName()
    {
        // xmmc starts out different from xmlb, so the test can show that saving copies the shown
        // xmlb into xmmc.
        env->exec(QStringLiteral("insert into d_sfxmb (xmmc, xmlb, dj) values ('old', '卫生费', 0)"));
        TFormsfxmgl* w = open();
        QString shown;
        bool readOnly = false;
        env->dialogs.push_back([&](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            shown = name->text();
            readOnly = name->isReadOnly();
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton2");
        QCOMPARE(shown, QStringLiteral("卫生费"));
        QVERIFY(readOnly);
        QCOMPARE(env->messageTexts(), QStringList{"修改成功！"});
        QCOMPARE(env->scalar(QStringLiteral("select xmmc from d_sfxmb")).toString(), QStringLiteral("卫生费"));
    }

    void modifyOfAnItemDeletedMeanwhileSaysSo()
    {
        addItem(QStringLiteral("卫生费"));
        TFormsfxmgl* w = open();
        env->dialogs.push_back([&](QDialog* d) {
            // The row disappears while the dialog is open, so the save finds no item to update. It
            // reports an error, and the grid is refreshed to empty.
            env->exec(QStringLiteral("delete from d_sfxmb"));
            click(d, "BitBtn1");
            return d->result();
        });
        click(w, "spSkinButton2");
        QCOMPARE(env->messageTexts(), QStringList{"这个收费项目已不在收费项目中，修改没有保存！"});
        QCOMPARE(env->messages.first().kind, Messages::Kind::Error);
        QCOMPARE(w->grid()->recordCount(), 0);
    }

    void returnClosesTheWindowWithItsFrame()
    {
        open();
        QCOMPARE(main->window->mdiArea()->subWindowList().size(), 1);
        // The returned pointer was discarded, so the button is reached through Formsfxmgl.
        click(Formsfxmgl, "spSkinButton6");
        QVERIFY(main->window->mdiArea()->subWindowList().isEmpty());
    }

    void emptyListCommandsDoNothing()
    {
        TFormsfxmgl* w = open();
        // With no rows, modify, delete and export show neither a message nor a dialog.
        click(w, "spSkinButton2");
        click(w, "spSkinButton3");
        click(w, "spSkinButton7");
        QVERIFY(env->messages.isEmpty());
        QVERIFY(env->dialogsShown.isEmpty());
    }

    void exportWritesTheList()
    {
        addItem(QStringLiteral("卫生费"));
        TFormsfxmgl* w = open();
        const QString file = env->path(QStringLiteral("items.xls"));
        // The save-file dialog will be answered with a path inside the test environment.
        env->answerFileDialog(file);
        click(w, "spSkinButton7");
        QCOMPARE(env->messageTexts(), QStringList{"数据导出完毕！"});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.contains(QByteArray("\xCE\xC0\xC9\xFA\xB7\xD1", 6))); // 卫生费 in GBK
        QVERIFY(data.contains(QByteArray("\xCF\xEE\xC4\xBF\xC3\xFB\xB3\xC6", 8))); // 项目名称
    }
};

// Builds the application and runs each private slot, wrapping every test function in init and
// cleanup.
QTEST_MAIN(ChargeItemsTest)
#include "tst_chargeitems.moc"
