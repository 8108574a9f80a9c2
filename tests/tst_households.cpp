/*
 * Drives the household register window through the menu of a logged-in main window, as a clerk
 * would, against the d_khmcb table of a test database. init builds a fresh TestEnv and
 * MainWindowFixture before every case and cleanup destroys them, so no state passes from one case
 * to the next. Dialog cases queue a lambda in env->dialogs that fills in and clicks the add or
 * modify dialog and returns its result. The environment records every message and dialog name
 * shown, and the checks compare those afterwards. Helpers read and type into fields by object name
 * and read back stored rows as pipe-joined strings.
 */
#include "Biff2Records.h"
#include "ListWindows.h"
#include "MainWindowFixture.h"

#include "basicdata/TFormsbyhgl.h"
#include "data/Session.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QWheelEvent>

// The household register through the menu of a logged-in main window, as a clerk uses it.
class HouseholdsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Created by startLoggedIn in init and reset before env in cleanup, so the window is destroyed
    // before the environment it runs in.
    std::unique_ptr<MainWindowFixture> main;

    // Opens the register through the main window's menu by action name and returns the form that
    // Formsbyhgl then refers to.
    TFormsbyhgl* open() { return openFromMenu(*main, "s_khzlgl", Formsbyhgl); }

    // The record count as the window shows it, so checks compare text such as "0" or "2".
    static QString count(TFormsbyhgl* w) { return recordCount(w); }

    // The text of a field or combo box of a dialog, and typing into one.
    static QString textOf(QWidget* d, const char* name)
    {
        // Combo boxes are read through their current text, which includes text typed into an
        // editable combo.
        QWidget* c = child<QWidget>(d, name);
        if (auto* combo = qobject_cast<QComboBox*>(c))
            return combo->currentText();
        return qobject_cast<QLineEdit*>(c)->text();
    }
    static void type(QWidget* d, const QList<std::pair<const char*, QString>>& fields)
    {
        // Fields are filled in list order; combos get setEditText, so the text need not already be
        // one of their items.
        for (const auto& [name, text] : fields) {
            QWidget* c = child<QWidget>(d, name);
            if (auto* combo = qobject_cast<QComboBox*>(c))
                combo->setEditText(text);
            else
                qobject_cast<QLineEdit*>(c)->setText(text);
        }
    }

    // The hh column of the grid in display order, used to check both filtering and sort order.
    static QStringList listed(TFormsbyhgl* w) { return ::listed(w->grid(), QStringLiteral("hh")); }
    static int rowOf(TFormsbyhgl* w, const QString& number)
    {
        return listed(w).indexOf(number);
    }
    static void clickRow(TFormsbyhgl* w, int row) { clickCell(w->grid(), row, QStringLiteral("hh")); }

    // Inserts straight into the table with a fixed phone, floor area 88.5, fee price 1.2, 是 for
    // area-based fees, a NULL water price and 0.75 for the last price; the caller chooses serial,
    // number, name and address.
    void addHousehold(qint64 xh, const QString& hh, const QString& hm, const QString& area = QStringLiteral("一区"),
                      const QString& building = QStringLiteral("1栋"), const QString& unit = QStringLiteral("1单元"))
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc, lxdh, mj, dj, sfmj, sdj, ddj) "
                                 "values (?, ?, ?, ?, ?, ?, '13800000000', 88.5, 1.2, '是', null, 0.75)"),
                  {xh, hh, hm, area, building, unit});
    }
    // Every stored row with this number in rid order, so duplicates show up. Each row's values are
    // joined with '|' and NULL is spelled out: addHousehold(1, "1-101", "张三") reads back as
    // "1|张三|一区|1栋|1单元|13800000000|88.5|1.2|是|NULL|0.75".
    QStringList household(const QString& hh) const
    {
        const auto rows = env->rows(QStringLiteral("select xh, hm, xqmc, dmc, dymc, lxdh, mj, dj, sfmj, sdj, ddj "
                                                   "from d_khmcb where hh = ? order by rid"),
                                    {hh});
        QStringList out;
        for (const QSqlRecord& r : rows) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
            out << values.join(u'|');
        }
        return out;
    }
    int households() const { return env->scalar(QStringLiteral("select count(*) from d_khmcb")).toInt(); }

private slots:
    // Each case starts logged in on a new environment; QVERIFY fails the case if startup fails.
    void init() { QVERIFY(startLoggedIn(env, main)); }
    void cleanup()
    {
        main.reset();
        env.reset();
    }

    void opensFromTheNavigationButtonAndReturnCloses()
    {
        // spSkinButton13 is the navigation button that opens the register.
        main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton13"))->click();
        QPointer<TFormsbyhgl> w = Formsbyhgl.data();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("住户信息管理"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("所有"));
        QVERIFY(child<QRadioButton>(w, "rb1")->isChecked());
        click(w, "spSkinButton6");
        // The form is closed with a delay, so QTRY_VERIFY waits until the QPointer becomes null;
        // the global pointer and the MDI area must be empty as well.
        QTRY_VERIFY(!w);
        QVERIFY(!Formsbyhgl);
        QCOMPARE(main->window->mdiArea()->subWindowList().size(), 0);
    }

    void addToAnEmptyRegister()
    {
        TFormsbyhgl* w = open();
        QCOMPARE(count(w), QStringLiteral("0"));
        QStringList before, after;
        int listedAfter = -1;
        QStringList areasAfter;
        // The add dialog's fields in their on-screen order, used to read its state before and
        // after a save.
        const char* fields[] = {"Edit1", "Edit2", "Edit3", "ComboBox1", "ComboBox3", "ComboBox4", "Edit4",
                                "Edit5", "Edit6", "ComboBox2", "esdj", "eddj"};
        env->dialogs.push_back([&](QDialog* d) {
            for (const char* f : fields)
                before << textOf(d, f);
            type(d, {{"Edit2", "1-101"}, {"Edit3", "张三"}, {"ComboBox1", "一区"}, {"ComboBox3", "1栋"},
                     {"ComboBox4", "2单元"}, {"ComboBox2", "是"}});
            // After a successful save the dialog stays open for the next household, so its fields
            // are read again here while it is still shown.
            click(d, "BitBtn1");
            for (const char* f : fields)
                after << textOf(d, f);
            auto* areas = child<QComboBox>(d, "ComboBox1");
            for (int i = 0; i < areas->count(); ++i)
                areasAfter << areas->itemText(i);
            listedAfter = w->grid()->recordCount();
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");

        QCOMPARE(env->dialogsShown, QStringList{"Formxzyh"});
        // A new dialog suggests serial 1 and shows 0 for both prices, with every other field
        // empty.
        QCOMPARE(before, QStringList({"1", "", "", "", "", "", "", "", "", "", "0", "0"}));
        // the next serial; area emptied, building, unit and 是 kept, the rest back to the start
        QCOMPARE(after, QStringList({"2", "", "", "", "1栋", "2单元", "", "", "", "是", "0", "0"}));
        QCOMPARE(areasAfter, QStringList{"一区"});
        QVERIFY(env->messages.isEmpty());
        QCOMPARE(household(QStringLiteral("1-101")), QStringList{"1|张三|一区|1栋|2单元||0|0|是|0|0"});
        // The floor area and water price left empty are stored as REAL zeros, not as text or
        // integers.
        QCOMPARE(env->scalar(QStringLiteral("select typeof(mj) || typeof(sdj) from d_khmcb")).toString(),
                 QStringLiteral("realreal"));
        // The grid has already been refreshed to one record while the dialog is still open.
        QCOMPARE(listedAfter, 1);
        QCOMPARE(count(w), QStringLiteral("1"));
    }

    void pastedTextsStayOnOneLineAndTheFilterHolds200()
    {
        TFormsbyhgl* w = open();
        auto* filter = child<QLineEdit>(w, "Edit1");
        // 300 characters are inserted, but only 200 stay in the filter.
        filter->insert(QString(300, QLatin1Char('x')));
        QCOMPARE(filter->text().size(), 200);
        filter->clear();

        env->dialogs.push_back([&](QDialog* d) {
            // what a paste does: the clipboard's text inserted at the cursor
            child<QLineEdit>(d, "Edit2")->insert(QStringLiteral("1-101\r\n"));
            child<QLineEdit>(d, "Edit3")->insert(QStringLiteral("张三\n李四"));
            child<QComboBox>(d, "ComboBox1")->lineEdit()->insert(QStringLiteral("一区\n二区"));
            type(d, {{"ComboBox3", "1栋"}, {"ComboBox4", "2单元"}, {"ComboBox2", "是"}});
            click(d, "BitBtn1");
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");
        // Line breaks in pasted text become spaces: "1-101\r\n" becomes "1-101 " with one space,
        // and "张三\n李四" becomes "张三 李四".
        QCOMPARE(env->scalar(QStringLiteral("select hh || '|' || hm || '|' || xqmc from d_khmcb")).toString(),
                 QStringLiteral("1-101 |张三 李四|一区 二区"));
        QVERIFY(env->messages.isEmpty());
    }

    // modify chooses the modify dialog over the add dialog. An empty required field gives a plain
    // message, while a text that is no number gives an error box that quotes it. 2147483648 is
    // 2^31, one past the largest 32-bit signed integer, and " 1" is refused because of its leading
    // blank.
    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        // required fields, in the order they are checked
        QTest::newRow("serial") << false << "Edit1" << "" << "序号不能为空！" << false;
        QTest::newRow("number") << false << "Edit2" << "" << "户号不能为空！" << false;
        QTest::newRow("area") << false << "ComboBox1" << "" << "区域名称不能为空！" << false;
        QTest::newRow("by floor area") << false << "ComboBox2" << "" << "物业费是否按面积收费不能为空！" << false;
        QTest::newRow("modify: number") << true << "Edit2" << "" << "户号不能为空！" << false;
        QTest::newRow("modify: by floor area") << true << "ComboBox2" << "" << "物业费是否按面积收费不能为空！" << false;
        // texts that are no number, named in the error box
        QTest::newRow("pasted serial") << false << "Edit1" << "12a" << "'12a' 不是有效的整数" << true;
        QTest::newRow("serial past a long integer") << false << "Edit1" << "2147483648" << "'2147483648' 不是有效的整数" << true;
        QTest::newRow("water price") << false << "esdj" << "abc" << "'abc' 不是有效的数值" << true;
        QTest::newRow("modify: floor area") << true << "Edit5" << "abc" << "'abc' 不是有效的数值" << true;
        QTest::newRow("modify: empty fee") << true << "Edit6" << "" << "'' 不是有效的数值" << true;
        QTest::newRow("modify: two points") << true << "esdj" << "1.2.3" << "'1.2.3' 不是有效的数值" << true;
        QTest::newRow("modify: blank") << true << "eddj" << " 1" << "' 1' 不是有效的数值" << true;
    }

    void refusedSavesWriteNothing()
    {
        QFETCH(bool, modify);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, error);
        // One stored household, so a modify dialog has a row to open on and the check can show
        // that nothing in it changed.
        addHousehold(1, QStringLiteral("1-101"), QStringLiteral("张三"));
        const QStringList stored = household(QStringLiteral("1-101"));
        TFormsbyhgl* w = open();
        bool stillOpen = false;
        env->dialogs.push_back([&](QDialog* d) {
            // For an add, every required field is filled first, so only the field under test can
            // fail.
            if (!modify)
                type(d, {{"Edit1", "7"}, {"Edit2", "2-201"}, {"ComboBox1", "二区"}, {"ComboBox2", "否"}});
            // The name is changed too, so an unchanged stored row shows the refused save wrote
            // nothing at all.
            type(d, {{"Edit3", "改了"}, {field.toLatin1().constData(), text}});
            click(d, "BitBtn1");
            stillOpen = d->isVisible();
            return int(QDialog::Rejected);
        });
        click(w, modify ? "spSkinButton2" : "spSkinButton1");
        // Exactly one message must appear, with the expected kind, and the dialog must stay open
        // for a correction.
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->messages[0].kind, error ? Messages::Kind::Error : Messages::Kind::Plain);
        QVERIFY(stillOpen);
        QCOMPARE(households(), 1);
        QCOMPARE(household(QStringLiteral("1-101")), stored);
    }

    void duplicateSerialIsRefusedBeforeDuplicateNumber()
    {
        // Serial 5 and number 1-101 are both taken, so the first save breaks both rules at once.
        addHousehold(5, QStringLiteral("1-101"), QStringLiteral("张三"));
        TFormsbyhgl* w = open();
        QStringList kept;
        env->dialogs.push_back([&](QDialog* d) {
            type(d, {{"Edit1", "5"}, {"Edit2", "1-101"}, {"Edit3", "李四"}, {"ComboBox1", "一区"}, {"ComboBox2", "否"}});
            click(d, "BitBtn1");
            // After each refusal the typed fields are still in place, so the clerk can correct one
            // field and save again.
            kept << textOf(d, "Edit1") + "," + textOf(d, "Edit2") + "," + textOf(d, "Edit3");
            type(d, {{"Edit1", "6"}});
            click(d, "BitBtn1");
            kept << textOf(d, "Edit1") + "," + textOf(d, "Edit2") + "," + textOf(d, "Edit3");
            type(d, {{"Edit2", "1-102"}});
            click(d, "BitBtn1");
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");
        // Only the serial message appears for the first save, which shows serials are checked
        // before numbers; the number message follows once the serial is free.
        QCOMPARE(env->messageTexts(), QStringList({"存在相同序号,不能保存！", "存在相同户号,不能保存！"}));
        QCOMPARE(kept, QStringList({"5,1-101,李四", "6,1-101,李四"}));
        // The third save succeeds; building, unit, phone and prices come out empty or 0.
        QCOMPARE(household(QStringLiteral("1-102")), QStringList{"6|李四|一区||||0|0|否|0|0"});
        QCOMPARE(households(), 2);
    }

    void filtersAndOrders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("building");
        QTest::addColumn<bool>("byArea");
        QTest::addColumn<QStringList>("numbers");
        const QString all = QStringLiteral("所有");
        // Five households cover two areas and two buildings. The typed text is matched inside
        // numbers and names, and an underscore or percent sign typed by the user acts as the LIKE
        // wildcard it is. A quote stays plain text and matches nothing.
        QTest::newRow("everything by serial") << "" << all << all << false
                                              << QStringList{"A-101", "A-102", "B-201", "B-202", "C_1"};
        QTest::newRow("part of a number") << "20" << all << all << false << QStringList{"B-201", "B-202"};
        QTest::newRow("part of a name") << "张" << all << all << false << QStringList{"A-101", "B-202"};
        QTest::newRow("area") << "" << "一区" << all << false << QStringList{"A-101", "B-201", "C_1"};
        QTest::newRow("area and building") << "" << "二区" << "1栋" << false << QStringList{"A-102"};
        QTest::newRow("text and area") << "张" << "二区" << all << false << QStringList{"B-202"};
        QTest::newRow("typed _ is any one character") << "A_1" << all << all << false
                                                     << QStringList{"A-101", "A-102"};
        QTest::newRow("typed % is any run") << "A%2" << all << all << false << QStringList{"A-102"};
        QTest::newRow("quotes are only text") << "' or '1'='1" << all << all << false << QStringList{};
        // Ordered by area, building, then unit: 一区/1栋/1单元 A-101, 一区/1栋/2单元 C_1, 一区/2栋/1单元 B-201,
        // 二区/1栋/2单元 A-102, 二区/2栋/1单元 B-202.
        QTest::newRow("by area, building and unit") << "" << all << all << true
                                                    << QStringList{"A-101", "C_1", "B-201", "A-102", "B-202"};
        QTest::newRow("one building by area") << "" << all << "1栋" << true << QStringList{"A-101", "C_1", "A-102"};
    }

    void filtersAndOrders()
    {
        QFETCH(QString, text);
        QFETCH(QString, area);
        QFETCH(QString, building);
        QFETCH(bool, byArea);
        QFETCH(QStringList, numbers);
        addHousehold(1, QStringLiteral("A-101"), QStringLiteral("张三"), QStringLiteral("一区"), QStringLiteral("1栋"), QStringLiteral("1单元"));
        addHousehold(2, QStringLiteral("A-102"), QStringLiteral("李四"), QStringLiteral("二区"), QStringLiteral("1栋"), QStringLiteral("2单元"));
        addHousehold(3, QStringLiteral("B-201"), QStringLiteral("王五"), QStringLiteral("一区"), QStringLiteral("2栋"), QStringLiteral("1单元"));
        addHousehold(4, QStringLiteral("B-202"), QStringLiteral("张小明"), QStringLiteral("二区"), QStringLiteral("2栋"), QStringLiteral("1单元"));
        addHousehold(5, QStringLiteral("C_1"), QStringLiteral("赵六"), QStringLiteral("一区"), QStringLiteral("1栋"), QStringLiteral("2单元"));
        TFormsbyhgl* w = open();

        auto* areas = child<QComboBox>(w, "ComboBox1");
        auto* buildings = child<QComboBox>(w, "ComboBox2");
        QStringList areaItems, buildingItems;
        for (int i = 0; i < areas->count(); ++i)
            areaItems << areas->itemText(i);
        for (int i = 0; i < buildings->count(); ++i)
            buildingItems << buildings->itemText(i);
        // The area and building lists hold 所有 and then each distinct value once, sorted.
        QCOMPARE(areaItems, QStringList({"所有", "一区", "二区"}));
        QCOMPARE(buildingItems, QStringList({"所有", "1栋", "2栋"}));

        child<QLineEdit>(w, "Edit1")->setText(text);
        areas->setCurrentIndex(areas->findText(area));
        buildings->setCurrentIndex(buildings->findText(building));
        child<QRadioButton>(w, byArea ? "rb2" : "rb1")->setChecked(true);
        // spSkinButton4 runs the query with the current filter text, area, building and sort
        // choice.
        click(w, "spSkinButton4");
        QCOMPARE(listed(w), numbers);
        // The shown count must agree with the number of rows listed.
        QCOMPARE(count(w), QString::number(numbers.size()));
        QVERIFY(env->messages.isEmpty());
    }

    void modifyWritesOnlyTheHouseholdItWasOpenedOn()
    {
        // an import leaves serial 0 on every household whose serial it could not read
        addHousehold(0, QStringLiteral("X-10"), QStringLiteral("甲"));
        // The three households share serial 0, and X-10 begins with X-1, so neither serial nor a
        // prefix match of the number can single out X-1.
        addHousehold(0, QStringLiteral("X-1"), QStringLiteral("乙"), QStringLiteral("二区"), QStringLiteral("3栋"), QStringLiteral("2单元"));
        addHousehold(0, QStringLiteral("X-2"), QStringLiteral("丙"));
        const QStringList others = household(QStringLiteral("X-10")) + household(QStringLiteral("X-2"));
        TFormsbyhgl* w = open();
        QCOMPARE(listed(w), QStringList({"X-10", "X-1", "X-2"}));
        clickRow(w, 1);
        // The clicked row's number is kept in the session as CurrentRowKey, which the modify
        // dialog opens on.
        QCOMPARE(session().CurrentRowKey, QStringLiteral("X-1"));

        QStringList shown;
        bool serialReadOnly = false;
        int result = -1;
        env->dialogs.push_back([&](QDialog* d) {
            for (const char* f : {"Edit1", "Edit2", "Edit3", "ComboBox1", "ComboBox3", "ComboBox4", "Edit4", "Edit5",
                                  "Edit6", "ComboBox2", "esdj", "eddj"})
                shown << textOf(d, f);
            // The serial is read-only in the modify dialog.
            serialReadOnly = child<QLineEdit>(d, "Edit1")->isReadOnly();
            type(d, {{"Edit3", "乙改"}, {"Edit4", "13911112222"}, {"Edit5", "90"}, {"ComboBox3", "4栋"}});
            click(d, "BitBtn1");
            result = d->result();
            return d->result();
        });
        click(w, "spSkinButton2");

        QCOMPARE(env->dialogsShown, QStringList{"Formxgyh"});
        // The dialog shows the stored values of X-1, with its NULL water price shown as 0.
        QCOMPARE(shown, QStringList({"0", "X-1", "乙", "二区", "3栋", "2单元", "13800000000", "88.5", "1.2", "是",
                                     "0", "0.75"}));
        QVERIFY(serialReadOnly);
        QCOMPARE(env->messageTexts(), QStringList{"修改成功！"});
        QCOMPARE(result, int(QDialog::Accepted));
        // Only X-1 changes: name, phone, floor area and building take the typed values, and the
        // water price is now stored as 0. The other two households are compared whole against
        // their earlier state.
        QCOMPARE(household(QStringLiteral("X-1")), QStringList{"0|乙改|二区|4栋|2单元|13911112222|90|1.2|是|0|0.75"});
        QCOMPARE(household(QStringLiteral("X-10")) + household(QStringLiteral("X-2")), others);
        // back on the household last clicked, not on the first whose number begins the same
        QCOMPARE(w->grid()->currentText(QStringLiteral("hh")), QStringLiteral("X-1"));
        QCOMPARE(w->grid()->currentText(QStringLiteral("hm")), QStringLiteral("乙改"));
    }

    void modifyReturnsToTheLastClickedRowAlsoWhenCancelled()
    {
        for (int i = 1; i <= 4; ++i)
            addHousehold(i, QStringLiteral("H-%1").arg(i), QStringLiteral("住户%1").arg(i));
        TFormsbyhgl* w = open();
        // Row 2 is clicked, then the current row is moved to row 0 without a click.
        clickRow(w, 2);
        w->grid()->setCurrentRow(0); // moved by keys after the click
        QString opened;
        env->dialogs.push_back([&](QDialog* d) {
            opened = textOf(d, "Edit2");
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton2");
        // The dialog opens on the current row, H-1; after the cancel the grid is back on H-3, the
        // row last clicked.
        QCOMPARE(opened, QStringLiteral("H-1"));
        QCOMPARE(w->grid()->currentText(QStringLiteral("hh")), QStringLiteral("H-3"));
        QVERIFY(env->messages.isEmpty());
    }

    void modifyOfAHouseholdDeletedMeanwhileSaysSo()
    {
        addHousehold(1, QStringLiteral("1-101"), QStringLiteral("张三"));
        TFormsbyhgl* w = open();
        bool stillOpen = false;
        env->dialogs.push_back([&](QDialog* d) {
            // Every household is deleted while the dialog is open, so the save finds no row to
            // update.
            env->exec(QStringLiteral("delete from d_khmcb"));
            type(d, {{"Edit3", "李四"}});
            click(d, "BitBtn1");
            stillOpen = d->isVisible();
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton2");
        // The single message is an error and not the success text, the dialog stays open, and no
        // row comes back.
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        QVERIFY(env->messages[0].text != QStringLiteral("修改成功！"));
        QVERIFY(stillOpen);
        QCOMPARE(households(), 0);
    }

    void deleteAsksAndRemovesOnlyTheSelectedHousehold()
    {
        // two households under one number, as an import can leave them, and a bill of that number
        addHousehold(0, QStringLiteral("D-1"), QStringLiteral("甲"));
        // Two rows share number D-1, and a bill refers to that number; the delete must remove only
        // the selected row and leave the bill alone.
        addHousehold(0, QStringLiteral("D-1"), QStringLiteral("乙"));
        addHousehold(0, QStringLiteral("D-2"), QStringLiteral("丙"));
        env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, zje) values ('SD1', 'D-1', '乙', 10)"));
        TFormsbyhgl* w = open();
        // Row 1 is 乙, the second D-1.
        w->grid()->setCurrentRow(1);
        // The first answer is no: the question must appear with its caption and text, and all
        // three rows must stay.
        env->answers = {false};
        click(w, "spSkinButton3");
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, Messages::Kind::Question);
        QCOMPARE(env->messages[0].caption, QStringLiteral("询问"));
        QCOMPARE(env->messages[0].text, QStringLiteral("您确定要删除此条记录吗？"));
        QCOMPARE(households(), 3);

        env->answers = {true};
        click(w, "spSkinButton3");
        // In rid order only 甲 and 丙 remain, so the other row with number D-1 survived.
        QCOMPARE(env->scalar(QStringLiteral("select group_concat(hm, ',') from (select hm from d_khmcb order by rid)"))
                     .toString(),
                 QStringLiteral("甲,丙"));
        // The bill with number D-1 is still there.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb where hh = 'D-1'")).toInt(), 1);
        QCOMPARE(count(w), QStringLiteral("2"));
        // the next household takes the deleted one's place
        QCOMPARE(w->grid()->currentText(QStringLiteral("hm")), QStringLiteral("丙"));
    }

    void commandsOnAnEmptyListDoNothing()
    {
        // With no rows, modify, delete and export each return without a message or a dialog.
        TFormsbyhgl* w = open();
        click(w, "spSkinButton2");
        click(w, "spSkinButton3");
        click(w, "spSkinButton7");
        QVERIFY(env->messages.isEmpty());
        QVERIFY(env->dialogsShown.isEmpty());
    }

    void exportWritesTheListAsShown()
    {
        // Serial 2 is inserted before serial 1, and its phone and floor area are changed, to check
        // the export's row order and how it writes NULL and 0.
        addHousehold(2, QStringLiteral("1-102"), QStringLiteral("李四"));
        addHousehold(1, QStringLiteral("1-101"), QStringLiteral("张三"), QStringLiteral("二区"));
        env->exec(QStringLiteral("update d_khmcb set lxdh = null, mj = 0 where hh = '1-102'"));
        TFormsbyhgl* w = open();
        const QString file = env->path(QStringLiteral("households.xls"));
        // The file dialog is answered with this path ahead of the export click.
        env->answerFileDialog(file);
        click(w, "spSkinButton7");
        QCOMPARE(env->messageTexts(), QStringList{"数据导出完毕！"});

        QStringList cells;
        // Row 0 holds the column titles as labels, in the grid's column order.
        const QStringList titles{"序号", "户号", "户名", "区域名称", "楼栋名称", "所在单元", "联系电话", "面积",
                                 "物业费单价", "按面积算物业费", "水费单价", "单费单价"};
        for (int c = 0; c < titles.size(); ++c)
            cells << QStringLiteral("L 0,%1 %2").arg(c).arg(titles[c]);
        // Rows follow serial order, so 1-101 comes first. The serial is an integer record, floor
        // area and prices are number records, and the NULL water price is written as N 0.
        cells << "I 1,0 1" << "L 1,1 1-101" << "L 1,2 张三" << "L 1,3 二区" << "L 1,4 1栋" << "L 1,5 1单元"
              << "L 1,6 13800000000" << "N 1,7 88.5" << "N 1,8 1.2" << "L 1,9 是" << "N 1,10 0" << "N 1,11 0.75";
        // The NULL phone becomes an empty label, and the zero floor area is still a number record.
        cells << "I 2,0 2" << "L 2,1 1-102" << "L 2,2 李四" << "L 2,3 一区" << "L 2,4 1栋" << "L 2,5 1单元"
              << "L 2,6 " << "N 2,7 0" << "N 2,8 1.2" << "L 2,9 是" << "N 2,10 0" << "N 2,11 0.75";
        cells << "EOF";
        // exportHead() is the fixed record sequence that comes before the cells; EOF closes the
        // file.
        QCOMPARE(recordTexts(file), exportHead() + cells);
    }

    void wheelOverTheFocusedListMovesOneRow()
    {
        for (int i = 1; i <= 5; ++i)
            addHousehold(i, QStringLiteral("H-%1").arg(i), QStringLiteral("住户%1").arg(i));
        TFormsbyhgl* w = open();
        DataGrid* grid = w->grid();
        // The main window must be active before widgets inside it can take keyboard focus.
        main->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main->window.get()));
        const auto wheel = [&](QWidget* target, int delta) {
            const QPoint at = target->rect().center();
            // 120 is one wheel notch; a negative delta scrolls down.
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        };
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        wheel(grid->viewport(), -120);
        // One notch down moves from row 0 to row 1; one down and one up then end on row 1 again.
        QCOMPARE(grid->currentRow(), 1);
        wheel(grid->viewport(), -120);
        wheel(grid->viewport(), 120);
        QCOMPARE(grid->currentRow(), 1);
        // over another control the wheel is that control's
        child<QLineEdit>(w, "Edit1")->setFocus();
        QTRY_VERIFY(!grid->hasFocus());
        // With focus in the filter field, the same wheel event over the list leaves the current
        // row alone.
        wheel(grid->viewport(), -120);
        QCOMPARE(grid->currentRow(), 1);
    }

    void enterMovesOnAndEscapeKeepsTheDialog()
    {
        TFormsbyhgl* w = open();
        QStringList focusPath;
        bool openAfterEscape = false;
        int areaItems = -1;
        env->dialogs.push_back([&](QDialog* d) {
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(QDialog::Rejected);
            child<QWidget>(d, "Edit1")->setFocus();
            const auto step = [&](const QString& typed = {}) {
                QWidget* at = QApplication::focusWidget();
                if (!typed.isEmpty())
                    QTest::keyClicks(at, typed);
                QTest::keyClick(at, Qt::Key_Return);
                focusPath << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            };
            // Each step optionally types, presses Return and records the name of the widget that
            // has focus next.
            step();
            step(QStringLiteral("1-101"));
            step();
            // "Q3" is typed into the area combo and Return moves on, which leads to the next two
            // checks.
            step(QStringLiteral("Q3"));
            areaItems = child<QComboBox>(d, "ComboBox1")->count();
            // Escape must not close the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            openAfterEscape = d->isVisible();
            // The seven steps go from ComboBox3 through ComboBox4, Edit4, Edit5, Edit6, ComboBox2
            // and esdj to eddj.
            for (int i = 0; i < 7; ++i)
                step();
            child<QComboBox>(d, "ComboBox2")->setEditText(QStringLiteral("否"));
            step();
            step(); // Enter on 保存 saves
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");
        // Focus follows the field order to the save button; Return on the button saves and sends
        // focus back to Edit1 for the next household.
        QCOMPARE(focusPath, QStringList({"Edit2", "Edit3", "ComboBox1", "ComboBox3", "ComboBox4", "Edit4", "Edit5",
                                         "Edit6", "ComboBox2", "esdj", "eddj", "BitBtn1", "Edit1"}));
        QCOMPARE(areaItems, 0); // Enter does not add the typed area to the list
        QVERIFY(openAfterEscape);
        QVERIFY(env->messages.isEmpty());
        // The saved row has the suggested serial 1, number 1-101, area Q3 and 否; the name,
        // building, unit and phone stay empty and the prices are 0.
        QCOMPARE(household(QStringLiteral("1-101")), QStringList{"1||Q3||||0|0|否|0|0"});
    }
};

QTEST_MAIN(HouseholdsTest)
#include "tst_households.moc"
