/*
 * Drives the bill list window, TFormdjgl, end to end: each test opens it through a logged-in main
 * window, works its filters, grid ticks, buttons and menu items by object name, then checks the
 * listed bill numbers, the shown total, the messages and the stored rows. init starts the
 * environment and main window with startBillListDay, then seeds six bills, two fee lines per bill
 * and three register rows; cleanup ends them. Questions take their replies in order from
 * env->answers, and dialogs are handled in order by the functions queued in env->dialogs, whose
 * return value is the dialog's result. Several tests write to the database between the list's read
 * and a command, as another counter would.
 */
#include "Biff2Records.h"
#include "CellText.h"
#include "GridTicks.h"
#include "BillListFixture.h"
#include "ListWindows.h"
#include "LockAtTheRead.h"
#include "MainWindowFixture.h"
#include "ReadWatch.h"
#include "ReplacedFile.h"

#include "bills/TFormdjgl.h"
#include "charging/TFormxzsf.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "data/Session.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>

using Controls = QList<std::pair<QString, QString>>;

// The bill list through the menu of a logged-in main window, over a small set of bills. Today is
// 2026-06-15: the default period runs from 2025-06-15 to 2027-06-15.
class BillListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // The main window fixture; it is created in init by startBillListDay together with env, and
    // released by endBillListDay in cleanup.
    std::unique_ptr<MainWindowFixture> main;

    // One d_djb row as addBills inserts it; area, building and unit go to xqmc, dmc and dymc, and
    // a null sfrq is stored as a typed NULL rather than as an empty text.
    struct Bill {
        const char* djh;
        const char* hh;
        const char* hm;
        const char* area;
        const char* building;
        const char* unit;
        int nf, yf;
        const char* drq;
        const char* sfrq;  // nullptr: NULL
        const char* czy;
        const char* bclx;
        const char* dyf;
        const char* shf;
        double zje;
        int xh;
    };

    // In the list's order (xh, nf, djh): D05 D01 D02 D03 D04 D06.
    void addBills()
    {
        // Against the default period 2025-06-15 to 2027-06-15 by drq, D05 (2025-06-14) falls one
        // day before its start and D06 (2027-06-16) one day after its end, so the default list is
        // D01 D02 D03 D04 with total 100.5 + 20.25 + 30 + 7 = 157.75. D04's dyf is empty, and D03
        // is the only audited bill.
        const Bill bills[] = {
            {"D01", "1-01", "张三", "一区", "1栋", "1单元", 2026, 5, "2026-05-10", "2026-05-12", "系统管理员", "水费", "是", "否", 100.5, 1},
            {"D02", "1-02", "李四", "一区", "2栋", "1单元", 2026, 6, "2026-06-15", nullptr, "王五", "电费", "否", "否", 20.25, 2},
            {"D03", "2-01", "张小", "二区", "1栋", "2单元", 2025, 6, "2025-06-15", "2025-06-20", "系统管理员", "水电费", "是", "是", 30, 3},
            {"D04", "11-01", "赵一", "二区", "3栋", "1单元", 2027, 6, "2027-06-15", "2027-06-16", "王五", "物业费", "", "否", 7, 4},
            {"D05", "1-01", "张三", "一区", "1栋", "1单元", 2025, 6, "2025-06-14", "2026-01-01", "系统管理员", "水费", "是", "否", 1000, 1},
            {"D06", "3-01", "钱七", "三区", "1栋", "1单元", 2027, 6, "2027-06-16", nullptr, "系统管理员", "水费", "否", "否", 5000, 5},
        };
        // Each bill also gets two d_mxb lines copying its dyf, shf and sfrq, 12 lines in all;
        // linesApart relies on these copies starting equal, and the delete test counts 10 lines
        // once D02's two are gone.
        for (const Bill& b : bills) {
            env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, xqmc, dmc, dymc, nf, yf, drq, sfrq, czy, bclx, dyf, "
                                     "shf, zje, xh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {b.djh, b.hh, b.hm, b.area, b.building, b.unit, b.nf, b.yf, b.drq,
                       b.sfrq ? QVariant(b.sfrq) : QVariant(QMetaType::fromType<QString>()), b.czy, b.bclx, b.dyf,
                       b.shf, b.zje, b.xh});
            // two fee lines each, carrying the bill's flags
            for (const char* item : {"水费", "电费"})
                env->exec(QStringLiteral("insert into d_mxb (djh, xmmc, xmlb, je, dyf, shf, sfrq) values (?, ?, ?, 1, ?, ?, ?)"),
                          {b.djh, item, item, b.dyf, b.shf,
                           b.sfrq ? QVariant(b.sfrq) : QVariant(QMetaType::fromType<QString>())});
        }
        // Gives each of the three areas a d_khmcb row as well as its bills.
        for (const char* area : {"一区", "二区", "三区"})
            env->exec(QStringLiteral("insert into d_khmcb (hh, hm, xqmc, dmc, dymc) values ('x', 'x', ?, '1栋', '1单元')"),
                      {area});
    }


    // The djh texts of the grid's rows, top to bottom; a row's position here is the row index the
    // grid helpers take.
    static QStringList listed(TFormdjgl* w) { return ::listed(w->grid(), QStringLiteral("djh")); }
    // Joined by single spaces, e.g. "D01 D02"; an empty list gives an empty string, which the
    // refused and empty-result cases compare against.
    static QString joined(TFormdjgl* w) { return listed(w).join(u' '); }

    // Fails the test when the bill is not listed, since indexOf gives -1; otherwise clicks that
    // row's djh cell, which makes it the current and last clicked row.
    static void clickRow(TFormdjgl* w, const QString& djh)
    {
        // The row is looked up at each call because a re-query or a deletion can shift the bills'
        // positions.
        const int row = listed(w).indexOf(djh);
        QVERIFY(row >= 0);
        clickCell(w->grid(), row, QStringLiteral("djh"));
    }

    // Sets controls by name: a text for fields and lists, "click" for boxes and buttons.
    static void set(TFormdjgl* w, const QList<std::pair<QString, QString>>& controls)
    {
        // Applied in the given order, so later entries see the effects of earlier ones, e.g.
        // clicking rbb6 and then rbb4 ends on rbb4.
        for (const auto& [name, value] : controls) {
            // Names are looked up among all descendants of the window; a missing name fails with
            // that name as the message.
            QWidget* c = w->findChild<QWidget*>(name);
            QVERIFY2(c, qPrintable(name));
            // Line edits and combo boxes take the value as text; any button, check box or radio
            // button is clicked and the value is ignored; widgets of other types are left alone.
            if (auto* e = qobject_cast<QLineEdit*>(c))
                e->setText(value);
            else if (auto* combo = qobject_cast<QComboBox*>(c))
                combo->setCurrentText(value);
            else if (auto* b = qobject_cast<QAbstractButton*>(c))
                b->click();
        }
    }


    // Every bill in djh order, as "djh=value", with NULL spelled out so it can be told apart from
    // an empty flag: D04's empty dyf reads "D04=" while D02's missing sfrq reads "D02=NULL".
    QString flags(const QString& column) const
    {
        QStringList out;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select djh, %1 from d_djb order by djh").arg(column)))
            out << r.value(0).toString() + '=' + (r.isNull(1) ? QStringLiteral("NULL") : r.value(1).toString());
        return out.join(u' ');
    }
    // The bills whose fee lines disagree with the bill on the column.
    int linesApart(const QString& column) const
    {
        // Counts fee lines, not bills, so one bill whose two lines both differ counts 2. SQLite's
        // "is not" treats two NULLs as equal, so a NULL sfrq on both the bill and its line agrees.
        return env->scalar(QStringLiteral("select count(*) from d_mxb m join d_djb b on b.djh = m.djh "
                                          "where m.%1 is not b.%1").arg(column)).toInt();
    }
    // Ticks bills in the list's "选择" column.
    static void tickInGrid(TFormdjgl* w, std::initializer_list<const char*> bills)
    {
        // Each bill is looked up in the list's current order before its sfrq cell is ticked.
        for (const char* djh : bills)
            clickTick(w->grid(), listed(w).indexOf(QString::fromLatin1(djh)), QStringLiteral("sfxz"));
    }
    // The bills the list shows ticked: "D01 D03".
    static QString ticked(TFormdjgl* w) { return shownTicks(w->grid(), QStringLiteral("sfxz"), QStringLiteral("djh")); }
    // Another counter sets the audited flags of bills and their lines: "D01=是 D03=否".
    void setShfElsewhere(const QString& flags) const
    {
        // Each "djh=flag" pair updates the bill and its fee lines alike, so linesApart stays 0; an
        // empty string changes nothing, which the chargeStatus rows without a meanwhile change
        // rely on.
        for (const QString& f : flags.split(u' ', Qt::SkipEmptyParts))
            for (const char* table : {"d_djb", "d_mxb"})
                env->exec(QStringLiteral("update %1 set shf = ? where djh = ?").arg(QLatin1String(table)),
                          {f.section(u'=', 1), f.section(u'=', 0, 0)});
    }

private slots:
    // Runs before every test function and every data row, so each row starts from the same six
    // bills with nothing ticked.
    void init()
    {
        // addBills needs the environment created here, so the seeding follows it.
        QVERIFY(startBillListDay(env, main));
        addBills();
    }
    // Runs after each test function or data row, also after a failed one.
    void cleanup() { endBillListDay(env, main); }

    // Checks the window's state as it opens from the main window's navigation button, before any
    // filter is touched.
    void opensFromTheNavigationButtonWithItsDefaults()
    {
        // spSkinButton1 of the main window opens the list; the window is then reached through the
        // global Formdjgl pointer.
        main->window->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
        // A QPointer becomes null once the window is deleted, which the final QTRY_VERIFY waits
        // for.
        QPointer<TFormdjgl> w = Formdjgl.data();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("收费单据管理"));
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget())->isMaximized());
        // Today minus one year and plus one year: 2026-06-15 gives 2025-06-15 and 2027-06-15.
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("2025-06-15"));
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("2027-06-15"));
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("填单日期从"));
        auto* areas = child<QComboBox>(w, "ComboBox1");
        QStringList items;
        for (int i = 0; i < areas->count(); ++i)
            items << areas->itemText(i);
        // "所有" comes first, followed by the three seeded areas in the order the combo box holds
        // them.
        QCOMPARE(items, QStringList({"所有", "一区", "三区", "二区"}));
        QCOMPARE(child<QComboBox>(w, "cbczy")->currentText(), QStringLiteral("所有"));
        QVERIFY(child<QComboBox>(w, "cbczy")->isEnabled());
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("所有"));
        QCOMPARE(child<QComboBox>(w, "ComboBox13")->currentText(), QStringLiteral("所有"));
        // Both period ends are inclusive: D03 with drq 2025-06-15 and D04 with 2027-06-15 are
        // listed, while D05 and D06, one day outside, are not.
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04"));
        QCOMPARE(w->totalText(), QStringLiteral("157.75"));
        QVERIFY(env->messages.isEmpty());
        // spSkinButton6 closes the list; the window is deleted later, hence the polling check.
        click(w, "spSkinButton6");
        QTRY_VERIFY(!w);
    }

    // On a 1280 by 900 screen every filter and command of the list is within reach.
    void everyControlShowsOnAScreen1280Wide()
    {
        // The main window is set to 1280 by 860 so that it fits on a 1280 by 900 screen.
        main->window->resize(1280, 860);
        TFormdjgl* w = openBillList(*main);
        // Processes pending events so the layout has settled before positions are measured.
        QTest::qWait(0);
        QWidget* area = main->window->mdiArea()->viewport();
        QStringList outside;
        int checked = 0;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Only buttons, line edits and combo boxes count as controls; labels and the grid are
            // left out.
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)
                                 || qobject_cast<QComboBox*>(c);
            // Unnamed widgets and those hidden inside the window, such as the date picker buttons
            // shown only with focus, are skipped.
            if (!control || !c->isVisibleTo(w) || c->objectName().isEmpty())
                continue;
            ++checked;
            // The control's whole rectangle, mapped into the MDI viewport's coordinates, must lie
            // inside the viewport; a control cut off by the edge counts as outside.
            if (!area->rect().contains(QRect(c->mapTo(area, QPoint(0, 0)), c->size())))
                outside << c->objectName();
        }
        // some thirty controls: a search that found none would pass on nothing
        QVERIFY2(checked >= 30, qPrintable(QString::number(checked)));
        // Names of controls that fall outside are listed so a failure shows which ones.
        QCOMPARE(outside, QStringList());
    }

    // A bill number as the charge entry draws it, dates with their time and the longest operator name
    // stand whole in their columns.
    void valuesShowWhole_data()
    {
        // Each row writes one value into D01 and checks that the grid's cell shows it without
        // clipping.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("bill number") << "djh" << "SD2606150010001";
        QTest::newRow("fill-in date") << "drq" << "2026-12-28 10:08:48";
        QTest::newRow("collection date") << "sfrq" << "2026-12-28 10:08:48";
        // Ten copies of U+9F98, the widest operator name this test uses.
        QTest::newRow("operator") << "czy" << QString(10, QChar(0x9F98));  // 龘
    }
    void valuesShowWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The column name comes from the data row and is put into the SQL text, while the value is
        // bound as a parameter.
        env->exec(QStringLiteral("update d_djb set %1 = ? where djh = 'D01'").arg(field), {value});
        TFormdjgl* w = openBillList(*main);
        // D01 is found by the value it now shows in that column rather than by its djh, since the
        // first row writes djh itself.
        const int row = rowShowing(w->grid(), field, value);
        QVERIFY(row >= 0);
        QVERIFY(cellShowsWhole(w->grid(), row, field));
    }

    // Each row gives the controls to set, the bills the query should list in the list's order and
    // the total text it should show.
    void filters_data()
    {
        QTest::addColumn<Controls>("controls");
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("total");
        using C = QList<std::pair<QString, QString>>;
        // Only D01 (2026-05-10) and D02 (2026-06-15) lie within the inclusive range: 100.5 + 20.25
        // = 120.75.
        QTest::newRow("both ends of the period") << C{{"Edit2", "2026-05-10"}, {"Edit3", "2026-06-15"}} << "D01 D02" << "120.75";
        // An empty result shows the total as "0", whereas a failed or refused read shows an empty
        // total.
        QTest::newRow("end before start") << C{{"Edit2", "2027-01-01"}, {"Edit3", "2026-01-01"}} << "" << "0";
        // By sfrq over the default period: D05 2026-01-01, D01 and D03 fall inside, D04's
        // 2027-06-16 falls after the end and NULL dates never match; xh orders D05 before D01, so
        // the total is 1000 + 100.5 + 30 = 1130.5.
        QTest::newRow("by collection date") << C{{"ccbb2", "click"}} << "D05 D01 D03" << "1130.5";
        // "2026-5-12" without a leading zero is accepted as the same day as 2026-05-12.
        QTest::newRow("collection date, one day") << C{{"ccbb2", "click"}, {"Edit2", "2026-5-12"}, {"Edit3", "2026-05-12"}}
                                                   << "D01" << "100.5";
        // Matches from the start of hh: "11-01" of D04 does not start with "1-", and D05's "1-01"
        // lies outside the period.
        QTest::newRow("number prefix") << C{{"Edit1", "1-"}} << "D01 D02" << "120.75";
        // The prefix also applies to hm: D01 "张三" and D03 "张小", 100.5 + 30 = 130.5.
        QTest::newRow("name prefix") << C{{"Edit1", "张"}} << "D01 D03" << "130.5";
        // "三" appears only inside a name, never at the start, so nothing matches.
        QTest::newRow("name only inside") << C{{"Edit1", "三"}} << "" << "0";
        // Quotes, % and _ in the search text are taken literally, and filters checks afterwards
        // that all six bills still exist.
        QTest::newRow("quotes and wildcards") << C{{"Edit1", QString(200, u'x') + "'%_\"; drop table d_djb"}} << "" << "0";
        QTest::newRow("area") << C{{"ComboBox1", "一区"}} << "D01 D02" << "120.75";
        // The area combo compares its text exactly, so the typed prefix "一" matches no area.
        QTest::newRow("area typed, compared exactly") << C{{"ComboBox1", "一"}} << "" << "0";
        QTest::newRow("building") << C{{"ComboBox3", "1栋"}} << "D01 D03" << "130.5";
        QTest::newRow("unit") << C{{"ComboBox4", "2单元"}} << "D03" << "30";
        QTest::newRow("charge type") << C{{"ComboBox13", "电费"}} << "D02" << "20.25";
        QTest::newRow("year") << C{{"Edit4", "2026"}} << "D01 D02" << "120.75";
        // "06" and "6" pick the same month: D02, D03 and D04, 20.25 + 30 + 7 = 57.25.
        QTest::newRow("month with a leading zero") << C{{"ComboBox2", "06"}} << "D02 D03 D04" << "57.25";
        QTest::newRow("month") << C{{"ComboBox2", "5"}} << "D01" << "100.5";
        QTest::newRow("operator") << C{{"cbczy", "王五"}} << "D02 D04" << "27.25";
        // Only "是" counts as charged; D04's empty dyf is in neither the charged nor the
        // not-charged result.
        QTest::newRow("charged") << C{{"rb2", "click"}} << "D01 D03" << "130.5";
        QTest::newRow("not charged") << C{{"rb3", "click"}} << "D02" << "20.25";
        QTest::newRow("audited") << C{{"rbb5", "click"}} << "D03" << "30";
        // D01, D02 and D04 carry "否": 100.5 + 20.25 + 7 = 127.75.
        QTest::newRow("not audited") << C{{"rbb6", "click"}} << "D01 D02 D04" << "127.75";
        QTest::newRow("all again") << C{{"rbb6", "click"}, {"rbb4", "click"}} << "D01 D02 D03 D04" << "157.75";
        // Filters combine: 二区 holds D03 and D04, both in month 6, 30 + 7 = 37.
        QTest::newRow("area and month") << C{{"ComboBox1", "二区"}, {"ComboBox2", "6"}} << "D03 D04" << "37";
    }

    // Sets the row's controls on a freshly opened list and queries with spSkinButton4.
    void filters()
    {
        QFETCH(Controls, controls);
        QFETCH(QString, bills);
        QFETCH(QString, total);
        TFormdjgl* w = openBillList(*main);
        set(w, controls);
        click(w, "spSkinButton4");
        // No filter row may give a message, not even the one with quotes.
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(joined(w), bills);
        QCOMPARE(w->totalText(), total);
        // A query never removes bills: all six remain in d_djb.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 6);
    }

    // A click on a charged or audited option lists at once, and each of the two keeps its own option.
    void optionsListAtOnceAndHoldTogether()
    {
        // No search button is clicked: each radio click re-queries by itself.
        TFormdjgl* w = openBillList(*main);
        // rb3 alone leaves D02, the only bill with dyf "否".
        child<QRadioButton>(w, "rb3")->click();
        QCOMPARE(joined(w), QStringLiteral("D02"));
        // Choosing an audited option keeps rb3 checked, and no bill is both not charged and
        // audited.
        child<QRadioButton>(w, "rbb5")->click();
        QVERIFY(child<QRadioButton>(w, "rb3")->isChecked());
        QCOMPARE(joined(w), QString());
        // rb1 lifts the charge filter while rbb5 stays, leaving D03, the only audited bill.
        child<QRadioButton>(w, "rb1")->click();
        QVERIFY(child<QRadioButton>(w, "rbb5")->isChecked());
        QCOMPARE(joined(w), QStringLiteral("D03"));
        QCOMPARE(w->totalText(), QStringLiteral("30"));
    }

    void operatorRestrictedWithoutStrall()
    {
        // With strall "0" the operator filter is fixed to the logged-in operator and cannot be
        // changed.
        GlobalSettings->strall = QStringLiteral("0");
        TFormdjgl* w = openBillList(*main);
        auto* operators = child<QComboBox>(w, "cbczy");
        QVERIFY(!operators->isEnabled());
        QCOMPARE(operators->currentText(), QStringLiteral("系统管理员"));
        // Only the listed bills whose czy is 系统管理员 remain; D05 is out of the period: 100.5 + 30 =
        // 130.5.
        QCOMPARE(joined(w), QStringLiteral("D01 D03"));
        QCOMPARE(w->totalText(), QStringLiteral("130.5"));
    }

    // Each row makes the query's input invalid and gives the message expected and whether it comes
    // as an error rather than a plain notice.
    void refusedQueriesChangeNothing_data()
    {
        QTest::addColumn<Controls>("controls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        using C = QList<std::pair<QString, QString>>;
        // Clicking ccbb1 unchecks the date basis that starts checked, leaving neither basis
        // chosen.
        QTest::newRow("no date basis") << C{{"ccbb1", "click"}} << "请钩选好是按填单日期还是收费日期查询" << false;
        QTest::newRow("empty start") << C{{"Edit2", ""}} << "日期不能为空！" << false;
        QTest::newRow("empty end") << C{{"Edit3", ""}} << "日期不能为空！" << false;
        // each refusal names the filter it is about
        QTest::newRow("no such day") << C{{"Edit2", "2024-02-30"}} << "开始日期：'2024-02-30' 不是有效的日期" << true;
        // 2024 is a leap year, yet February still has no 30th day.
        QTest::newRow("no such end day") << C{{"Edit3", "2024-02-30"}} << "结束日期：'2024-02-30' 不是有效的日期" << true;
        // "1e5" is refused even though it could be read as a floating point number.
        QTest::newRow("year") << C{{"Edit4", "1e5"}} << "年份：'1e5' 不是有效的整数" << true;
        // The month must be written in digits.
        QTest::newRow("month") << C{{"ComboBox2", "六"}} << "月份：'六' 不是有效的整数" << true;
    }

    // The ticks are set before the invalid input so that the test can show a refusal leaves them
    // in place.
    void refusedQueriesChangeNothing()
    {
        QFETCH(Controls, controls);
        QFETCH(QString, message);
        QFETCH(bool, error);
        TFormdjgl* w = openBillList(*main);
        // D01 and D02 are ticked before the refused query.
        tickInGrid(w, {"D01", "D02"});
        set(w, controls);
        click(w, "spSkinButton4");
        // Exactly one message, the one named in the row.
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->messages[0].kind, error ? Messages::Kind::Error : Messages::Kind::Plain);
        // the ticks, the list and its total stay as they were
        QCOMPARE(ticked(w), QStringLiteral("D01 D02"));
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04"));
        QCOMPARE(w->totalText(), QStringLiteral("157.75"));
    }

    // The two date basis check boxes act like radio buttons, and Label1 names the one in force.
    void dateBasisBoxesAreAnExclusivePair()
    {
        TFormdjgl* w = openBillList(*main);
        auto* fill = child<QCheckBox>(w, "ccbb1");
        auto* collect = child<QCheckBox>(w, "ccbb2");
        collect->click();
        QVERIFY(!fill->isChecked());
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("收费日期从"));
        fill->click();
        QVERIFY(!collect->isChecked());
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("填单日期从"));
    }

    void datePickerButtonsFollowTheFocus()
    {
        TFormdjgl* w = openBillList(*main);
        // The main window must be active for setFocus to give Edit2 focus, which shows the picker.
        main->window->activateWindow();
        // Waits until the window manager reports the main window active.
        QVERIFY(QTest::qWaitForWindowActive(main->window.get()));
        auto* from = child<QLineEdit>(w, "Edit2");
        auto* picker = child<QPushButton>(w, "BitBtn2");
        // The picker button is hidden while Edit2 has no focus.
        QVERIFY(!picker->isVisible());
        from->setFocus();
        QTRY_VERIFY(picker->isVisible());
        // The date dialog is accepted unchanged, so it returns its preset day, today.
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Accepted); });
        picker->click();
        QCOMPARE(env->dialogsShown, QStringList{"BrDateForm"});
        QCOMPARE(from->text(), QStringLiteral("2026-06-15"));
        // After picking, focus moves on to the end date field and the picker hides again.
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w, "Edit3"));
        QVERIFY(!picker->isVisible());
    }

    // The old rows and total show until the list's read holds the database, then neither while the
    // rows are read nor after a failure; the wait cursor shows throughout. The failure comes at the
    // query's first statement, before the list is read.
    void readShowsNoOldFigures_data()
    {
        // Without a failure the read also passes through an empty state before the new rows show.
        QTest::addColumn<bool>("fail");
        QTest::newRow("read") << false;
        QTest::newRow("failed read") << true;
    }
    void readShowsNoOldFigures()
    {
        // With fail set, ReadWatch makes the query's first statement fail.
        QFETCH(bool, fail);
        TFormdjgl* w = openBillList(*main);
        QCOMPARE(w->totalText(), QStringLiteral("157.75"));
        set(w, {{"ComboBox1", "一区"}});
        {
            // The lambda is sampled while the read is under way; each sample records the grid's
            // row count and total text, and the watch notes whether the wait cursor shows.
            const ReadWatch watch(
                [&] { return QStringLiteral("%1 rows, total '%2'").arg(w->grid()->recordCount()).arg(w->totalText()); }, fail);
            click(w, "spSkinButton4");
            // At least one sample must have been taken, or the comparison of what was seen would
            // prove nothing.
            QVERIFY(watch.looks() > 0);
            // The first sample still shows the old four rows and total 157.75; a successful read
            // then shows an empty grid and total before the new rows arrive.
            QStringList seen{QStringLiteral("4 rows, total '157.75', waiting")};
            if (!fail)
                seen << QStringLiteral("0 rows, total '', waiting");
            QCOMPARE(watch.seen(), seen);
        }
        // Once the watch is gone the wait cursor has been removed, on success and on failure
        // alike.
        QVERIFY(!QApplication::overrideCursor());
        if (fail) {
            QCOMPARE(env->messages.size(), 1);
            QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
            // After a failure the old rows and total are cleared rather than left in view.
            QCOMPARE(w->grid()->recordCount(), 0);
            QCOMPARE(w->totalText(), QString());
        } else {
            // 一区 within the period leaves D01 and D02: 100.5 + 20.25 = 120.75.
            QCOMPARE(joined(w), QStringLiteral("D01 D02"));
            QCOMPARE(w->totalText(), QStringLiteral("120.75"));
        }
    }

    // Another counter's restore replaced the file under the open list: the query, with a bill of the
    // period ticked, shows neither the old file's bills nor its total and says so.
    void queryOfAReplacedFileShowsNothing()
    {
        // The list starts with D01 to D04.
        TFormdjgl* w = openBillList(*main);
        QCOMPARE(w->grid()->recordCount(), 4);
        tickInGrid(w, {"D01"});
        // Replaces the database file underneath the open list.
        QVERIFY(replaceDatabaseFile());
        click(w, "spSkinButton4");
        // The message is the one replacedFileText gives for a replaced file.
        QCOMPARE(env->messageTexts(), QStringList{replacedFileText()});
        // Neither the bills of the old file nor its total stay visible.
        QCOMPARE(w->grid()->recordCount(), 0);
        QCOMPARE(w->totalText(), QString());
    }

    // A query unticks this window's bills of its period; a command on ticked bills those of the period
    // as the date fields read when it runs, by the date column chosen then, so that a bill the list
    // still shows outside that period stays ticked. No tick is written: another counter's write under
    // way stops no query.
    void queriesAndTickedCommandsUntickThePeriod()
    {
        // Checks both that queries clear this window's ticks within the period and that commands
        // on ticked bills clear them by the period read at the moment they run.
        TFormdjgl* w = openBillList(*main);
        tickInGrid(w, {"D01", "D03"});
        // This connection's immediate transaction holds the write lock while the window queries,
        // as another counter's write would.
        env->exec(QStringLiteral("begin immediate"));
        set(w, {{"ComboBox1", "一区"}});
        click(w, "spSkinButton4");
        // The lock is released only after the query; the query must still have listed without a
        // message.
        env->exec(QStringLiteral("rollback"));
        QVERIFY(env->messages.isEmpty());
        QCOMPARE(joined(w), QStringLiteral("D01 D02"));
        // D01 and D03 were ticked; the query clears both.
        QCOMPARE(ticked(w), QString());
        set(w, {{"ComboBox1", "所有"}});
        click(w, "spSkinButton4");
        // Widening the area again brings back no ticks.
        QCOMPARE(ticked(w), QString());

        // Runs N6 and leaves its dialog with Rejected, so nothing is changed and the list is not
        // read again.
        const auto returnedStatusChange = [&] {
            env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
            runItem(w, "N6");
        };
        tickInGrid(w, {"D01", "D02", "D04"});
        // D04 was filled in on 2027-06-15
        set(w, {{"Edit3", "2027-06-14"}});
        // The end date is now 2027-06-14, so D04 (drq 2027-06-15) lies outside the period and
        // keeps its tick while D01 and D02 lose theirs.
        returnedStatusChange();
        // The list itself is not re-read, so D04 is still shown.
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04"));
        QCOMPARE(ticked(w), QStringLiteral("D04"));
        // D02 was never charged, D04 on 2027-06-16
        tickInGrid(w, {"D01", "D02"});
        set(w, {{"ccbb2", "click"}});
        // By sfrq from 2025-06-15 to 2027-06-14: D01 (2026-05-12) is inside and unticked, D02 has
        // no date and D04 (2027-06-16) lies after the end, so both stay ticked.
        returnedStatusChange();
        QCOMPARE(ticked(w), QStringLiteral("D02 D04"));
        QVERIFY(env->messages.isEmpty());
        // The sfxz column of d_djb holds no tick: ticks live in the window only.
        QCOMPARE(storedTicks(*env), QString());
    }

    // Another counter's query clears every tick in the shared column and its clerk ticks D01, just as
    // this list is read again: the list shows this window's ticks alone, its commands on ticked bills
    // act on them alone, and the column stays as the other counter left it.
    void tickedCommandsActOnThisWindowsTicksAlone_data()
    {
        // Each row runs a command on ticked bills whose dialog or question sets the flag to "否" or
        // audits it, then checks the stored flags of all six bills.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        // N6 sets dyf to "否" on D02 and D04 only; D01, ticked at the other counter, keeps "是".
        QTest::newRow("charge status") << "N6" << "dyf" << "D01=是 D02=否 D03=是 D04=否 D05=是 D06=否"
                                       << QStringList{"操作成功！"};
        // N8 audits only D02 and D04; D01 remains "否".
        QTest::newRow("audit") << "N8" << "shf" << "D01=否 D02=是 D03=是 D04=是 D05=否 D06=否"
                               << QStringList{"您确定要审核钩选好的记录吗？", "审核成功！"};
    }
    void tickedCommandsActOnThisWindowsTicksAlone()
    {
        QFETCH(QString, item);
        QFETCH(QString, column);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        TFormdjgl* w = openBillList(*main);
        // This window ticks D02 and D04; D01 is ticked only in the stored column, by the other
        // counter.
        tickInGrid(w, {"D02", "D04"});
        {
            // Runs the other counter's two updates at the moment the list is read again.
            const AtTheRead otherCounter([this] {
                env->exec(QStringLiteral("update d_djb set sfxz = 0"));
                env->exec(QStringLiteral("update d_djb set sfxz = 1 where djh = 'D01'"));
            });
            // a single status change left with "返回" reads the list again
            env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
            // MenuItem7 is the single status change, left with Rejected.
            runItem(w, "MenuItem7");
            // The writes did happen during the re-read.
            QVERIFY(otherCounter.done());
        }
        // The re-read list shows this window's ticks and not the stored D01 tick.
        QCOMPARE(ticked(w), QStringLiteral("D02 D04"));

        // Answers yes to the confirmation that N8 asks; N6 instead uses the dialog queued next,
        // which sets the status combo to "否".
        env->answers.push_back(true);
        env->dialogs.push_back([](QDialog* d) {
            child<QComboBox>(d, "ComboBox1")->setCurrentText(QStringLiteral("否"));
            return int(QDialog::Accepted);
        });
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->messageTexts(), messages);
        QCOMPARE(flags(column), after);
        // D01's sfrq is untouched, showing that the command did not act on it.
        QCOMPARE(flags(QStringLiteral("sfrq")).section(u' ', 0, 0), QStringLiteral("D01=2026-05-12"));
        // The fee lines follow the bill's new flag.
        QCOMPARE(linesApart(column), 0);
        // A successful command on ticked bills clears this window's ticks.
        QCOMPARE(ticked(w), QString());
        // The stored column keeps only the other counter's D01.
        QCOMPARE(storedTicks(*env), QStringLiteral("D01"));
    }

    void chargedRowsAreRed()
    {
        TFormdjgl* w = openBillList(*main);
        // Colours are read from the grid's model, row by row in the djh column.
        const QAbstractItemModel* model = w->grid()->model();
        const int djh = w->grid()->columnOf(QStringLiteral("djh"));
        QStringList red;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, djh).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
                red << model->index(r, djh).data(GridModel::TextRole).toString();
        // D04's flag is empty: red as well
        QCOMPARE(red, QStringList({"D01", "D03", "D04"}));
    }

    // Each row picks an audit or un-audit command of one scope, the reply to its question, the
    // messages expected, the audited bills among D01 to D06 afterwards and the ticks afterwards.
    void auditScopes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("audited");
        QTest::addColumn<QString>("tickedAfter");
        // the current row is D04, the last clicked D02; D01 and D03 are ticked
        QTest::newRow("single") << "N1" << "yes" << QStringList{"您确定要审核这条记录吗？", "审核成功！"}
                                << "D03 D04" << "D01 D03";
        // Saying no to the question leaves only D03 audited.
        QTest::newRow("single, no") << "N1" << "no" << QStringList{"您确定要审核这条记录吗？"} << "D03" << "D01 D03";
        QTest::newRow("all listed") << "N3" << "yes" << QStringList{"您确定要审核查询出来的全部记录吗？", "审核成功！"}
                                    << "D01 D02 D03 D04" << "D01 D03";
        QTest::newRow("ticked") << "N8" << "yes" << QStringList{"您确定要审核钩选好的记录吗？", "审核成功！"}
                                << "D01 D03" << "";
        // Declined, the ticks stay as they were.
        QTest::newRow("ticked, no") << "N8" << "no" << QStringList{"您确定要审核钩选好的记录吗？"} << "D03" << "D01 D03";
        // D04 is not audited, so the single un-audit refuses without a question.
        QTest::newRow("un-audit single") << "MenuItem1" << "yes" << QStringList{"此条记录没有审核过，不用取消"}
                                         << "D03" << "D01 D03";
        // Clears every listed bill, while D05, outside the list, stays audited as checked below.
        QTest::newRow("un-audit all") << "MenuItem3" << "yes"
                                      << QStringList{"您确定要取消审核查询出来的全部记录吗？", "取消成功！"} << ""
                                      << "D01 D03";
        // Only D03 of the ticked bills was audited; it is cleared and the ticks with it.
        QTest::newRow("un-audit ticked") << "N10" << "yes"
                                         << QStringList{"您确定要取消审核钩选好的的记录吗？", "取消成功！"} << "" << "";
    }

    void auditScopes()
    {
        QFETCH(QString, item);
        QFETCH(QString, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, audited);
        QFETCH(QString, tickedAfter);
        // D05 is audited but outside the list, so the listed and ticked scopes must leave it
        // alone.
        env->exec(QStringLiteral("update d_djb set shf = '是' where djh = 'D05'"));
        env->exec(QStringLiteral("update d_mxb set shf = '是' where djh = 'D05'"));
        TFormdjgl* w = openBillList(*main);
        tickInGrid(w, {"D01", "D03"});
        QCOMPARE(ticked(w), QStringLiteral("D01 D03"));
        // D02 becomes the last clicked row; the current row is then moved to index 3, D04, without
        // a click.
        clickRow(w, QStringLiteral("D02"));
        // After a successful command the current row returns to D02, the last clicked, as checked
        // at the end.
        w->grid()->setCurrentRow(3);
        // One reply is queued, for the single question each command asks.
        env->answers.push_back(answer == QLatin1String("yes"));
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->messageTexts(), messages);
        QStringList shf;
        // D05 is left out here and checked on its own below.
        for (const QSqlRecord& r : env->rows(QStringLiteral("select djh from d_djb where shf = '是' and djh <> 'D05' order by djh")))
            shf << r.value(0).toString();
        QCOMPARE(shf.join(u' '), audited);
        // bills outside the list keep their flag; the lines follow their bill
        QCOMPARE(env->scalar(QStringLiteral("select shf from d_djb where djh = 'D05'")).toString(), QStringLiteral("是"));
        QCOMPARE(linesApart(QStringLiteral("shf")), 0);
        QCOMPARE(ticked(w), tickedAfter);
        // Only a command that went through re-reads the list and returns to the clicked row.
        if (messages.size() > 1)
            QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D02"));
    }

    // Another counter holds the database past the wait once the list is to be read: the query shows
    // the list and its total as they were, on the same row, and says it was not read again; it never
    // speaks of a save.
    void queryUnderAnotherCountersWrite()
    {
        // Checks that a query which finds the database held past its wait leaves the list as it
        // was and says so.
        TFormdjgl* w = openBillList(*main);
        const QString listedBefore = joined(w), total = w->totalText();
        // Row 2 is D03; the refused query must leave it current.
        w->grid()->setCurrentRow(2);
        set(w, {{"Edit1", "1-"}});
        {
            // The lock is taken when the list is about to be read and held until the block ends.
            const LockAtTheRead lock(*env);
            click(w, "spSkinButton4");
            QVERIFY(lock.taken());
        }
        // Releases the other counter's hold taken by the lock.
        env->exec(QStringLiteral("rollback"));
        QCOMPARE(env->messageTexts(), QStringList{"数据库正被其他程序使用（已锁定），列表没有刷新，请稍后再查询。"});
        QCOMPARE(joined(w), listedBefore);
        QCOMPARE(w->totalText(), total);
        // The grid keeps not only its rows but also its current row.
        QCOMPARE(w->grid()->currentRow(), 2);
        // Once the lock is gone, the same filter lists as usual: 1- gives D01 D02.
        click(w, "spSkinButton4");
        QCOMPARE(joined(w), QStringLiteral("D01 D02"));
    }

    // The list was read, then another counter changed audited flags: each command acts on each bill
    // by its flag as it stands when it acts. The current row is D04, D01 and D03 are ticked.
    void auditByTheFlagAsItStands_data()
    {
        // Each row changes flags elsewhere after the list was read, runs a command and expects its
        // final message and the audited bills.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("audited");
        // D04, now audited, is refused; D03 was audited already.
        QTest::newRow("single, audited") << "N1" << "D04=是" << "此条记录已经审核过，不用再审核" << "D03 D04";
        // D03's un-audit elsewhere also shows: only D04 ends audited.
        QTest::newRow("single, un-audited") << "N1" << "D04=否 D03=否" << "审核成功！" << "D04";
        // D03, un-audited elsewhere, is audited again with the rest.
        QTest::newRow("all listed, one un-audited") << "N3" << "D03=否" << "审核成功！" << "D01 D02 D03 D04";
        QTest::newRow("un-audit all, one audited") << "MenuItem3" << "D02=是" << "取消成功！" << "";
        // D01 audited elsewhere is cleared along with D03.
        QTest::newRow("un-audit ticked, one audited") << "N10" << "D01=是" << "取消成功！" << "";
    }
    void auditByTheFlagAsItStands()
    {
        QFETCH(QString, item);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QString, audited);
        TFormdjgl* w = openBillList(*main);
        // Ticks D01 and D03, and makes D04 current by index without a click.
        tickInGrid(w, {"D01", "D03"});
        w->grid()->setCurrentRow(3);
        // The change is made after the list was read, so the grid still shows the old flags.
        setShfElsewhere(meanwhile);
        runItem(w, item.toLatin1().constData());
        // The first message, the command's question, is skipped; only the last one is compared.
        QCOMPARE(env->messageTexts().mid(1), QStringList{message});
        QStringList shf;
        for (const QSqlRecord& r : env->rows(QStringLiteral("select djh from d_djb where shf = '是' order by djh")))
            shf << r.value(0).toString();
        QCOMPARE(shf.join(u' '), audited);
        QCOMPARE(linesApart(QStringLiteral("shf")), 0);
    }

    // A bill deleted elsewhere while the list shows it: the single audit and un-audit report that
    // it is gone, never a success, and the list drops it.
    void singleAuditOfABillDeletedMeanwhile_data()
    {
        // Each row runs the single command on a bill whose flag lets that command proceed, so only
        // the missing bill can stop it.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shf");
        QTest::newRow("audit") << "N1" << "否";
        QTest::newRow("un-audit") << "MenuItem1" << "是";
    }
    void singleAuditOfABillDeletedMeanwhile()
    {
        QFETCH(QString, item);
        QFETCH(QString, shf);
        // The flag is set before the list opens, so the list shows D02 with it.
        env->exec(QStringLiteral("update d_djb set shf = ? where djh = 'D02'"), {shf});
        TFormdjgl* w = openBillList(*main);
        clickRow(w, QStringLiteral("D02"));
        // The lines go first and the bill after, as another counter's delete would remove both.
        env->exec(QStringLiteral("delete from d_mxb where djh = 'D02'"));
        env->exec(QStringLiteral("delete from d_djb where djh = 'D02'"));
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->messageTexts(), QStringList{"此记录已经不存在了！"});
        // The list is read again without D02.
        QCOMPARE(joined(w), QStringLiteral("D01 D03 D04"));
    }

    void auditRefusedToOtherOperators()
    {
        // An operator who is not an administrator may run none of the six audit commands.
        session().CurrentOperatorIsAdmin = false;
        TFormdjgl* w = openBillList(*main);
        tickInGrid(w, {"D01"});
        // Every audit and un-audit scope is tried once.
        for (const char* item : {"N1", "N3", "N8", "MenuItem1", "MenuItem3", "N10"})
            runItem(w, item);
        QCOMPARE(env->messageTexts(),
                 QStringList({"您不是admin操作员，没有些权限", "您不是admin操作员，没有此权限", "您不是admin操作员，没有此权限",
                              "您不是admin操作员，没有此权限", "您不是admin操作员，没有此权限", "您不是admin操作员，没有此权限"}));
        // No flag has changed: only D03 is audited, as seeded.
        QCOMPARE(flags(QStringLiteral("shf")), QStringLiteral("D01=否 D02=否 D03=是 D04=否 D05=否 D06=否"));
        // The ticks stay as they were.
        QCOMPARE(ticked(w), QStringLiteral("D01"));
    }

    // Each row drives the status dialog of a single, all-listed or ticked command and checks dyf
    // and sfrq for all six bills afterwards.
    void chargeStatus_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("charged");
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("tickedAfter");
        // Applied by setShfElsewhere once the list has been read and before the command runs.
        QTest::addColumn<QString>("shfMeanwhile");  // "bill=flag" at another counter, after the list was read
        // current row D04 (flag empty), last clicked D02; D02 and D03 (audited) ticked
        const QString before = "D01=是 D02=否 D03=是 D04= D05=是 D06=否";
        // sfrq of all six bills before any change.
        const QString datesBefore = "D01=2026-05-12 D02=NULL D03=2025-06-20 D04=2027-06-16 D05=2026-01-01 D06=NULL";
        // MenuItem7 changes only the current bill D04 and shows no message; its ticks stay.
        QTest::newRow("single charged") << "MenuItem7" << "是" << "2026-06-14" << QStringList{}
                                        << "D01=是 D02=否 D03=是 D04=是 D05=是 D06=否"
                                        << "D01=2026-05-12 D02=NULL D03=2025-06-20 D04=2026-06-14 D05=2026-01-01 D06=NULL"
                                        << "D02 D03" << "";
        // Setting "否" clears sfrq of D01, D02 and D04; audited D03 and unlisted D05 and D06 keep
        // theirs.
        QTest::newRow("all listed, not charged") << "MenuItem9" << "否" << "" << QStringList{"操作成功！"}
                                                 << "D01=否 D02=否 D03=是 D04=否 D05=是 D06=否"
                                                 << "D01=NULL D02=NULL D03=2025-06-20 D04=NULL D05=2026-01-01 D06=NULL"
                                                 << "D02 D03" << "";
        // The date "2026-6-1" is stored as 2026-06-01; D03 is audited and keeps its status, and
        // the ticks are cleared.
        QTest::newRow("ticked charged") << "N6" << "是" << "2026-6-1" << QStringList{"操作成功！"}
                                        << "D01=是 D02=是 D03=是 D04= D05=是 D06=否"
                                        << "D01=2026-05-12 D02=2026-06-01 D03=2025-06-20 D04=2027-06-16 D05=2026-01-01 D06=NULL"
                                        << "" << "";
        // Only "是" or "否" is accepted; a refused choice changes nothing and keeps the ticks.
        QTest::newRow("other text") << "N6" << "已收" << "" << QStringList{"收费状态只能选择是或否！"} << before
                                    << datesBefore << "D02 D03" << "";
        // An invalid collection date is refused with the date named.
        QTest::newRow("no such day") << "MenuItem9" << "是" << "2026-02-30" << QStringList{"收费日期：'2026-02-30' 不是有效的日期"}
                                     << before << datesBefore << "D02 D03" << "";
        // The dialog is left with BitBtn2; even so the ticks within the period are cleared.
        QTest::newRow("returned") << "N6" << "" << "" << QStringList{} << before << datesBefore << "" << "";
        // a bill audited meanwhile keeps its status: refused alone, passed over in the walks
        QTest::newRow("single, audited meanwhile") << "MenuItem7" << "是" << "2026-06-14"
                                                   << QStringList{"此记录已经审核了，不能再修改！"} << before << datesBefore
                                                   << "D02 D03" << "D04=是";
        // D04, audited since the read, is passed over; D01 and D02 get "是" and the new date, D01
        // replacing its old 2026-05-12.
        QTest::newRow("all listed, audited meanwhile")
            << "MenuItem9" << "是" << "2026-06-14" << QStringList{"操作成功！"} << "D01=是 D02=是 D03=是 D04= D05=是 D06=否"
            << "D01=2026-06-14 D02=2026-06-14 D03=2025-06-20 D04=2027-06-16 D05=2026-01-01 D06=NULL" << "D02 D03"
            << "D04=是";
        // D02 was audited since the read, and D03 was audited before, so neither ticked bill
        // changes.
        QTest::newRow("ticked, audited meanwhile") << "N6" << "是" << "2026-06-14" << QStringList{"操作成功！"} << before
                                                   << datesBefore << "" << "D02=是";
        // un-audited meanwhile, a listed audited bill is changed like the others
        QTest::newRow("ticked, un-audited meanwhile")
            << "N6" << "是" << "2026-06-14" << QStringList{"操作成功！"} << "D01=是 D02=是 D03=是 D04= D05=是 D06=否"
            << "D01=2026-05-12 D02=2026-06-14 D03=2026-06-14 D04=2027-06-16 D05=2026-01-01 D06=NULL" << "" << "D03=否";
    }

    // Every row opens the status dialog once and records what it shows on opening.
    void chargeStatus()
    {
        QFETCH(QString, item);
        QFETCH(QString, choice);
        QFETCH(QString, date);
        QFETCH(QStringList, messages);
        QFETCH(QString, charged);
        QFETCH(QString, dates);
        QFETCH(QString, tickedAfter);
        QFETCH(QString, shfMeanwhile);
        TFormdjgl* w = openBillList(*main);
        // Ticks D02 and D03, makes D02 the last clicked row, then D04 current by index.
        tickInGrid(w, {"D02", "D03"});
        clickRow(w, QStringLiteral("D02"));
        w->grid()->setCurrentRow(3);
        setShfElsewhere(shfMeanwhile);
        QString preset, today;
        // The dialog records the status and date it opens with, then either closes with BitBtn2 or
        // sets the row's choice, and its date when one is given, before closing with BitBtn1.
        env->dialogs.push_back([&](QDialog* d) {
            preset = child<QComboBox>(d, "ComboBox1")->currentText();
            today = child<QLineEdit>(d, "Edit1")->text();
            if (choice.isEmpty()) {
                click(d, "BitBtn2");
                return int(QDialog::Rejected);
            }
            child<QComboBox>(d, "ComboBox1")->setCurrentText(choice);
            if (!date.isEmpty())
                child<QLineEdit>(d, "Edit1")->setText(date);
            click(d, "BitBtn1");
            return int(QDialog::Accepted);
        });
        runItem(w, item.toLatin1().constData());
        QCOMPARE(env->dialogsShown, QStringList{"Formdyzt"});
        // The status combo opens empty, so a choice must be made.
        QCOMPARE(preset, QString());
        // The date field opens with today's date.
        QCOMPARE(today, QStringLiteral("2026-06-15"));
        QCOMPARE(env->messageTexts(), messages);
        QCOMPARE(flags(QStringLiteral("dyf")), charged);
        QCOMPARE(flags(QStringLiteral("sfrq")), dates);
        // Fee lines carry the same dyf and sfrq as their bill afterwards.
        QCOMPARE(linesApart(QStringLiteral("dyf")), 0);
        QCOMPARE(linesApart(QStringLiteral("sfrq")), 0);
        QCOMPARE(ticked(w), tickedAfter);
        // The list returns to D02, the last clicked row, in every case.
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D02"));
        // the list is read again
        for (const QString& f : shfMeanwhile.split(u' ', Qt::SkipEmptyParts))
            QCOMPARE(w->grid()->text(int(listed(w).indexOf(f.section(u'=', 0, 0))), QStringLiteral("shf")),
                     f.section(u'=', 1));
    }

    // A click on a bill's tick box makes that bill current: the commands on the current bill act on it.
    void aTickMakesItsBillCurrent_data()
    {
        // Each row runs a command on the current bill after a tick and checks the bill it acted
        // on.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // N1 audits D02, the ticked bill, not D01, the clicked one.
        QTest::newRow("single audit") << "N1" << "shf" << "D01=否 D02=是 D03=是 D04=否 D05=否 D06=否";
        // The status dialog sets D02 to "是".
        QTest::newRow("single status") << "MenuItem7" << "dyf" << "D01=是 D02=是 D03=是 D04= D05=是 D06=否";
        // The change button opens the charge entry; its Edit3 should show D02.
        QTest::newRow("change") << "spSkinButton2" << "" << "D02";
    }
    void aTickMakesItsBillCurrent()
    {
        QFETCH(QString, command);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TFormdjgl* w = openBillList(*main);
        // D01 is clicked first, then D02 is ticked.
        clickRow(w, QStringLiteral("D01"));
        tickInGrid(w, {"D02"});
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D02"));
        // The session's current row key follows the tick as well.
        QCOMPARE(session().CurrentRowKey, QStringLiteral("D02"));
        QString opened;
        env->dialogs.push_back([&](QDialog* d) {
            // The charge entry is recorded and left; any other dialog is the status dialog, set to
            // "是" and confirmed.
            if (auto* entry = qobject_cast<TFormxzsf*>(d)) {
                opened = entry->text(QStringLiteral("Edit3"));
                return int(QDialog::Rejected);
            }
            child<QComboBox>(d, "ComboBox1")->setCurrentText(QStringLiteral("是"));
            click(d, "BitBtn1");
            return int(QDialog::Accepted);
        });
        if (command.startsWith(u"spSkin"))
            click(w, "spSkinButton2");
        else
            runItem(w, command.toLatin1().constData());
        // With no column the opened bill number is compared; otherwise the stored flags of all six
        // bills.
        QCOMPARE(column.isEmpty() ? opened : flags(column), expected);
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D02"));
    }

    void singleStatusRefusesAnAuditedBill()
    {
        TFormdjgl* w = openBillList(*main);
        // D03 is the audited bill.
        clickRow(w, QStringLiteral("D03"));
        runItem(w, "MenuItem7");
        QCOMPARE(env->messageTexts(), QStringList{"此记录已经审核了，不能再修改！"});
        // No status dialog opens for an audited bill.
        QVERIFY(env->dialogsShown.isEmpty());
    }

    void newBillOpensTheChargeEntryPrepared()
    {
        // This setting is changed before the list opens; the check box cbbc is then expected
        // unchecked.
        GlobalSettings->ss_bl = QStringLiteral("否");
        TFormdjgl* w = openBillList(*main);
        QStringList seen;
        QString listedWhileOpen;
        // Records the entry's preset fields, then imitates a save made while the dialog is open.
        env->dialogs.push_back([&](QDialog* d) {
            auto* entry = qobject_cast<TFormxzsf*>(d);
            for (const char* name : {"Edit1", "ComboBox1", "Edit8", "ComboBox11"})
                seen << entry->text(QString::fromLatin1(name));
            // The cbbc box, the operator combo's enabled state and the visibility of BitBtn3 are
            // recorded as marks.
            seen << (child<QCheckBox>(d, "cbbc")->isChecked() ? "cbbc" : "-")
                 << (child<QComboBox>(d, "ComboBox11")->isEnabled() ? "enabled" : "-")
                 << (child<QPushButton>(d, "BitBtn3")->isVisible() ? "重填" : "-");
            // a save shows the new bill in the list behind the dialog, by the last query
            env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, drq, dyf, shf, zje, xh) "
                                     "values ('D07', '1-03', '孙八', '2026-06-15', '否', '否', 9, 9)"));
            set(w, {{"Edit1", "1-01"}});
            // billSaved re-runs the list's last query, not the filters as they now read, so D07
            // shows although Edit1 now holds "1-01".
            emit entry->billSaved();
            // D07, xh 9, is listed after D01 to D04.
            listedWhileOpen = joined(w);
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");
        QCOMPARE(env->dialogsShown, QStringList{"Formxzsf"});
        // Year and two-digit month of today, today's date and the logged-in operator.
        QCOMPARE(seen, QStringList({"2026", "06", "2026-06-15", "系统管理员", "-", "enabled", "重填"}));
        QCOMPARE(listedWhileOpen, QStringLiteral("D01 D02 D03 D04 D07"));
        // closed: the list is queried again with the filters as they stand
        QCOMPARE(joined(w), QStringLiteral("D01"));
        QVERIFY(env->messages.isEmpty());
    }

    void aFailingChargeEntryStillRequeries()
    {
        TFormdjgl* w = openBillList(*main);
        // The entry stores a bill and then throws an AppError while still open.
        env->dialogs.push_back([&](QDialog*) -> int {
            env->exec(QStringLiteral("insert into d_djb (djh, hh, hm, drq, dyf, shf, zje, xh) "
                                     "values ('D07', '1-03', '孙八', '2026-06-15', '否', '否', 9, 9)"));
            throw AppError(QStringLiteral("磁盘已满"));
        });
        click(w, "spSkinButton1");
        // The error text is shown as an error message.
        QCOMPARE(env->messageTexts(), QStringList{"磁盘已满"});
        QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        // D07, stored before the failure, is listed because the list is queried again anyway.
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04 D07"));
    }

    void changeOpensTheBillAndReturnsToTheClickedOne()
    {
        TFormdjgl* w = openBillList(*main);
        // D04 is clicked, then the current row moved by index to D02, the bill the change opens.
        clickRow(w, QStringLiteral("D04"));
        w->grid()->setCurrentRow(1);
        QStringList seen;
        env->dialogs.push_back([&](QDialog* d) {
            auto* entry = qobject_cast<TFormxzsf*>(d);
            // Records the entry's bill number, household, name, year, operator and date fields.
            for (const char* name : {"Edit3", "Edit4", "Edit6", "Edit1", "ComboBox11", "Edit8"})
                seen << entry->text(QString::fromLatin1(name));
            // The entry opened for a change hides BitBtn3.
            seen << (child<QPushButton>(d, "BitBtn3")->isHidden() ? "no 重填" : "重填");
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton2");
        // All of D02's stored values: djh, hh, hm, year, operator and drq.
        QCOMPARE(seen, QStringList({"D02", "1-02", "李四", "2026", "王五", "2026-06-15", "no 重填"}));
        // After the change closes, the list returns to D04, the last clicked row.
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D04"));

        // an audited bill is not opened
        clickRow(w, QStringLiteral("D03"));
        // Cleared so that the check below sees only dialogs opened from here on.
        env->dialogsShown.clear();
        click(w, "spSkinButton2");
        QCOMPARE(env->messageTexts(), QStringList{"此记录已经审核了，不能再修改！"});
        QVERIFY(env->dialogsShown.isEmpty());

        // a bill deleted meanwhile elsewhere: said so, and the list shows what is left
        env->clearMessages();
        // Deleted behind the list, so D01 is still shown and can be clicked.
        env->exec(QStringLiteral("delete from d_djb where djh = 'D01'"));
        clickRow(w, QStringLiteral("D01"));
        click(w, "spSkinButton2");
        QCOMPARE(env->messageTexts(), QStringList{"此记录已经不存在了！"});
        QVERIFY(env->dialogsShown.isEmpty());
        // The list is read again without D01.
        QCOMPARE(joined(w), QStringLiteral("D02 D03 D04"));
    }

    void savesThroughTheChargeEntryShowInTheList()
    {
        // the household of the new bill: a bill is stored only for one of the register
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc) values (8, '8-01', '周九', '一区', '1栋', '1单元')"));
        // This setting is changed before the list opens; no message is expected from the save.
        GlobalSettings->s_dyts = QStringLiteral("否");
        TFormdjgl* w = openBillList(*main);
        QString listedAfterSave, stillOpen;
        env->dialogs.push_back([&](QDialog* d) {
            auto* entry = qobject_cast<TFormxzsf*>(d);
            // Fills in household 8, the water fee and the readings 10 and 30 at a price of 2.5.
            for (const auto& [control, text] : {std::pair{"Edit5", "8"}, {"Edit4", "8-01"}, {"Edit6", "周九"},
                                                {"ComboBox13", "水费"}, {"cbdy", "否"}, {"Edit9", "10"},
                                                {"Edit10", "30"}, {"Edit14", "2.5"}})
                entry->setText(QString::fromLatin1(control), QString::fromUtf8(text));
            // BitBtn5 saves; for a new bill the dialog stays open after the save.
            click(d, "BitBtn5");
            // Taken right after the save, while the dialog is still open.
            listedAfterSave = joined(w);
            stillOpen = d->isVisible() ? "open" : "closed";
            return int(QDialog::Rejected);
        });
        click(w, "spSkinButton1");
        QCOMPARE(env->messageTexts(), QStringList());
        QCOMPARE(stillOpen, QStringLiteral("open"));
        // The new bill's number is generated; it is looked up by its household.
        const QString djh = env->scalar(QStringLiteral("select djh from d_djb where hh = '8-01'")).toString();
        QVERIFY(!djh.isEmpty());
        // listed by the save's re-run of the last query, and again after the dialog closed
        QCOMPARE(listedAfterSave, QStringLiteral("D01 D02 D03 D04 ") + djh);
        // The new bill sorts after D01 to D04 both while the dialog is open and after it closes.
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04 ") + djh);
        // (30 - 10 + the water fee's loss of 18) * 2.5 = 95, on top of the fixture's 157.75
        QCOMPARE(env->scalar(QStringLiteral("select zje from d_djb where djh = ?"), {djh}).toDouble(), 95.0);
        // 157.75 + 95 = 252.75.
        QCOMPARE(w->totalText(), QStringLiteral("252.75"));

        // a change of D02 is written to D02 and the dialog closes itself
        clickRow(w, QStringLiteral("D02"));
        // Changes D02's text in Edit32, sets cbdy and saves.
        env->dialogs.push_back([&](QDialog* d) {
            qobject_cast<TFormxzsf*>(d)->setText(QStringLiteral("Edit32"), QStringLiteral("改过"));
            qobject_cast<TFormxzsf*>(d)->setText(QStringLiteral("cbdy"), QStringLiteral("否"));
            click(d, "BitBtn5");
            // A change closes the dialog on saving, so its own result is passed back; if it stayed
            // open, Rejected.
            return int(d->isVisible() ? QDialog::Rejected : d->result());
        });
        click(w, "spSkinButton2");
        QCOMPARE(env->messageTexts(), QStringList{"修改成功！"});
        // The change reached D02's zbzsm column.
        QCOMPARE(env->scalar(QStringLiteral("select zbzsm from d_djb where djh = 'D02'")).toString(), QStringLiteral("改过"));
        // The change added no bill: the six seeded and the new one.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb")).toInt(), 7);
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D02"));
    }

    void exportWritesTheListedBills()
    {
        TFormdjgl* w = openBillList(*main);
        // A path inside the test environment, answered to the save file dialog.
        const QString file = env->path(QStringLiteral("bills.xls"));
        env->answerFileDialog(file);
        click(w, "spSkinButton7");
        QCOMPARE(env->messageTexts(), QStringList{"数据导出完毕！"});
        // Each record read from the file as "L row,column text" for a label or "N row,column
        // number".
        const QStringList cells = recordTexts(file);
        // Row 0 holds headings and rows 1 to 4 the listed bills; 100.5 is a number cell and the
        // dates are text.
        for (const char* cell : {"L 0,3 单据号", "L 0,46 合计金额", "L 1,3 D01", "N 1,46 100.5", "L 4,3 D04", "L 4,50 2027-06-15"})
            QVERIFY2(cells.contains(QString::fromUtf8(cell)), cell);
        // D05 is not listed, so no fifth bill row is written.
        QVERIFY(!cells.contains(QStringLiteral("L 5,3 D05")));

        // an empty list exports nothing and asks for no file
        set(w, {{"Edit1", "无此户"}});
        click(w, "spSkinButton4");
        // Cleared so that anything the export does on an empty list shows.
        env->clearMessages();
        env->dialogsShown.clear();
        click(w, "spSkinButton7");
        // An empty list exports without a message or a file dialog.
        QVERIFY(env->messages.isEmpty());
        QVERIFY(env->dialogsShown.isEmpty());
    }

    // The list was read before another counter's restore replaced the file: its export asks for no
    // file, writes none and says why.
    void exportOfAReplacedFileSaysSo()
    {
        TFormdjgl* w = openBillList(*main);
        // The list keeps the bills it read from the old file.
        QVERIFY(replaceDatabaseFile());
        env->answerFileDialog(env->path(QStringLiteral("bills.xls")));
        click(w, "spSkinButton7");
        QCOMPARE(env->messageTexts(), QStringList{replacedFileText()});
        // Not even the save file dialog opens.
        QVERIFY(env->dialogsShown.isEmpty());
        // No file is written.
        QVERIFY(!QFile::exists(env->path(QStringLiteral("bills.xls"))));
    }

    void deleteRemovesTheBillWithItsLines()
    {
        TFormdjgl* w = openBillList(*main);
        // D03 is audited and is refused before any question.
        clickRow(w, QStringLiteral("D03"));
        click(w, "spSkinButton3");
        QCOMPARE(env->messageTexts(), QStringList{"此记录已经审核了，不能删除！"});
        env->clearMessages();

        clickRow(w, QStringLiteral("D02"));
        // The replies are consumed in order: the first delete is declined, the second confirmed.
        env->answers = {false, true};
        click(w, "spSkinButton3");
        // Declined: the list is unchanged.
        QCOMPARE(joined(w), QStringLiteral("D01 D02 D03 D04"));
        click(w, "spSkinButton3");
        QCOMPARE(env->messageTexts(), QStringList({"您确定要删除此条记录吗？", "您确定要删除此条记录吗？"}));
        QCOMPARE(env->messages[0].kind, Messages::Kind::Question);
        // Confirmed: D02 is gone, 157.75 - 20.25 = 137.5.
        QCOMPARE(joined(w), QStringLiteral("D01 D03 D04"));
        QCOMPARE(w->totalText(), QStringLiteral("137.5"));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb where djh = 'D02'")).toInt(), 0);
        // D02's two fee lines are gone too: 12 - 2 = 10.
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_mxb")).toInt(), 10);
        // The row after the deleted one, D03, becomes current.
        QCOMPARE(w->grid()->currentText(QStringLiteral("djh")), QStringLiteral("D03"));

        // a bill deleted meanwhile elsewhere: nothing to delete, the list shows what is left
        env->exec(QStringLiteral("delete from d_djb where djh = 'D04'"));
        clickRow(w, QStringLiteral("D04"));
        env->clearMessages();
        click(w, "spSkinButton3");
        // Only the last message is compared here.
        QCOMPARE(env->lastMessage(), QStringLiteral("此记录已经不存在了！"));
        // The list is read again without D04.
        QCOMPARE(joined(w), QStringLiteral("D01 D03"));

        // audited at another counter after the list was read: still never deleted
        env->exec(QStringLiteral("update d_djb set shf = '是' where djh = 'D01'"));
        clickRow(w, QStringLiteral("D01"));
        env->clearMessages();
        click(w, "spSkinButton3");
        // The question is asked first; the audit is found only afterwards, and the delete is
        // refused. No reply is queued for this question.
        QCOMPARE(env->messageTexts(), QStringList({"您确定要删除此条记录吗？", "此记录已经审核了，不能删除！"}));
        QCOMPARE(env->scalar(QStringLiteral("select count(*) from d_djb where djh = 'D01'")).toInt(), 1);
        // The bill and its fee lines remain.
        QVERIFY(env->scalar(QStringLiteral("select count(*) from d_mxb where djh = 'D01'")).toInt() > 0);

        set(w, {{"Edit1", "无此户"}});
        click(w, "spSkinButton4");
        env->clearMessages();
        // Delete on an empty list does nothing and says nothing.
        click(w, "spSkinButton3");
        QVERIFY(env->messages.isEmpty());
    }
};

// Creates the application object, runs every private slot as a test with init and cleanup around
// each, and returns the failure count.
QTEST_MAIN(BillListTest)
#include "tst_billlist.moc"
