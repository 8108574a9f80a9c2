/*
 * Tests the bill dialog TFormxzsf, its household picker TFormdcyh and the receipt choice TFormdyts
 * through the fixture in MainWindowFixture.h. Each slot seeds d_khmcb and d_djb rows with
 * env->exec, opens a dialog with newBillDialog or changeBillDialog, and then sets texts, calls
 * slots or sends keys by object name. Before a command that opens a modal dialog, a test pushes a
 * handler onto env->dialogs. That handler gets the dialog, drives it and returns the result the
 * command sees, while env->dialogsShown lists the object names opened. Message boxes are collected
 * in env->messages. GlobalSettings holds the remembered values that the reset reads and the check
 * boxes write; env->iniText shows what reached the settings file.
 */
#include "ChargeEntryDialog.h"
#include "MainWindowFixture.h"

#include "charging/ChargeEntryFieldMap.h"
#include "charging/TFormdcyh.h"
#include "charging/TFormdyts.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWheelEvent>

// The charge-entry dialog driven offscreen by objectName, as a clerk and the bill list use it.
class ChargeEntryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Inserts one d_khmcb row with dymc fixed at '2单元'. The defaults give a row with sfmj "否", mj
    // and dj 0, sdj 3.2 and ddj 0.6, in 东区 1栋, and the lookup tests expect exactly these values
    // copied into Edit14, Edit21, Edit7, Edit75 and Edit76. xh is the serial that BitBtn16Click
    // searches and that the picker rows follow. Two rows may share one, which nextHousehold does
    // on purpose.
    void addHousehold(int xh, const QString& hh, const QString& hm, const QString& sfmj = QStringLiteral("否"),
                      const QVariant& mj = 0, const QVariant& dj = 0, double sdj = 3.2, double ddj = 0.6,
                      const QString& area = QStringLiteral("东区"), const QString& building = QStringLiteral("1栋")) const
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc, mj, dj, sfmj, sdj, ddj) "
                                 "values (?, ?, ?, ?, ?, '2单元', ?, ?, ?, ?, ?)"),
                  {xh, hh, hm, area, building, mj, dj, sfmj, sdj, ddj});
    }
    // A stored bill of a household with its water and electricity readings.
    void addBill(const QString& hh, int nf, int yf, const QVariant& sds2, const QVariant& dds2,
                 const QVariant& sds2_2 = QVariant(), const QVariant& dds2_5 = QVariant()) const
    {
        // djh is built from the household number, year and month, so hh "701", 2024, 2 gives
        // "B70120242". An unset sds2_2 or dds2_5 is a null QVariant and is stored as SQL NULL.
        env->exec(QStringLiteral("insert into d_djb (djh, hh, nf, yf, sds2, dds2, sds2_2, dds2_5) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("B%1%2%3").arg(hh).arg(nf).arg(yf), hh, nf, yf, sds2, dds2, sds2_2, dds2_5});
    }
    // Sets the type by its text and checks that it took. ComboBox13 is not editable, so a type
    // outside its items does not stay. A failing QCOMPARE returns from this helper only, but the
    // test is still marked failed.
    static void chargeType(TFormxzsf& d, const QString& type)
    {
        d.setText(QStringLiteral("ComboBox13"), type);
        QCOMPARE(d.text(QStringLiteral("ComboBox13")), type);
    }
    static QString focused(TFormxzsf& d)
    {
        QWidget* f = d.focusWidget();
        // an editable combo box's own line edit stands for the combo box
        if (f && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        // An empty name means the dialog has no focus child, so a comparison with any field name
        // then fails.
        return f ? f->objectName() : QString();
    }
    // The key goes to the given widget, not to whichever has focus, so chain tests pass
    // QApplication::focusWidget() to follow the focus.
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

private slots:
    // QtTest calls init and cleanup around every test function and every data row, so each row
    // starts from a fresh database and fresh settings.
    void init() { env = chargeEntryEnv(); }
    void cleanup() { endChargeEntryEnv(env); }

    // Every control of the field map exists under its name, hidden exactly when the map says so,
    // letters kept out of the filtered fields only.
    void controlsOfTheFieldMap()
    {
        auto d = newBillDialog();
        d->show();
        QCOMPARE(d->objectName(), QStringLiteral("Formxzsf"));
        QCOMPARE(d->windowTitle(), QStringLiteral("收费单管理"));
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // The field map holds 96 entries, and byColumn must return the very entry for each column,
        // so no two entries share a column name.
        QCOMPARE(ChargeEntryFieldMap::fields().size(), size_t(96));
        for (const auto& f : ChargeEntryFieldMap::fields()) {
            auto* w = d->findChild<QWidget*>(QString::fromLatin1(f.control));
            QVERIFY2(w, f.control);
            QCOMPARE(w->isHidden(), f.hidden);
            QVERIFY(ChargeEntryFieldMap::byColumn(QString::fromLatin1(f.column)) == &f);
            // Only a visible, editable line edit is typed into. With the cursor at the end, an
            // accepted "a" lengthens the text, so an unchanged text means the key filter dropped
            // it, and that must agree with keyFilter. The old text is put back so that figures
            // recomputed from the typing do not affect later checks.
            if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isVisible() && !e->isReadOnly()) {
                const QString before = e->text();
                e->setFocus();
                e->end(false);
                QTest::keyClicks(e, QStringLiteral("a"));
                QVERIFY2((e->text() == before) == f.keyFilter, f.control);
                e->setText(before);
            }
        }
        // These eight buttons start hidden; the eleven in the next list start shown.
        for (const char* n : {"comje2", "comje3", "BitBtn16", "BitBtn4", "BitBtn9", "BitBtn11", "BitBtn13", "BitBtn15"})
            QVERIFY2(d->findChild<QPushButton*>(QString::fromLatin1(n))->isHidden(), n);
        for (const char* n : {"comje", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8",
                              "BitBtn10", "BitBtn12", "BitBtn14"})
            QVERIFY2(!d->findChild<QPushButton*>(QString::fromLatin1(n))->isHidden(), n);
        QVERIFY(d->findChild<QGroupBox*>(QStringLiteral("gb1"))->isHidden());
        // The charge type offers exactly five items and takes no typed text; cbdy starts at "否".
        QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("ComboBox13"))->count(), 5);
        QVERIFY(!d->findChild<QComboBox*>(QStringLiteral("ComboBox13"))->isEditable());
        QCOMPARE(d->text(QStringLiteral("cbdy")), QStringLiteral("否"));
    }

    // What the creator sets and what the reset leaves, with the remembered item rows and without.
    void reset_data()
    {
        // One row with ss_bl at "是" and one at "否", so the dialog either restores the remembered
        // item rows or leaves them empty.
        QTest::addColumn<bool>("keep");
        QTest::newRow("cbbc ticked") << true;
        QTest::newRow("cbbc not ticked") << false;
    }
    void reset()
    {
        QFETCH(bool, keep);
        // Every setting is written before newBillDialog, because the values checked below are the
        // ones the dialog holds as soon as it is created.
        TGlobal& s = *GlobalSettings;
        s.ss_bl = keep ? QStringLiteral("是") : QStringLiteral("否");
        s.ss_kxnr1 = QStringLiteral("卫生费");
        s.ss_kxlb1 = QStringLiteral("卫生费");
        s.ss_je1 = QStringLiteral("12.5");
        s.ss_kxlb3 = QStringLiteral("垃圾费");
        s.ss_je3 = QStringLiteral("3");
        s.ss_sbzsm = QStringLiteral("1月至3月");
        s.ss_dbzsm = QStringLiteral("峰谷");
        s.ss_xmbzsm2 = QStringLiteral("备注2");
        s.ss_wybzsm = QStringLiteral("一季度");
        s.strjsh1 = QStringLiteral("18");
        s.strjsh3 = QStringLiteral("5");
        s.strjsh4 = QStringLiteral("2");
        s.strjyddj2 = QStringLiteral("0.8");
        s.strjysdj = QStringLiteral("9.9");
        s.strjysdj2 = QStringLiteral("");
        s.strjbz = QStringLiteral("本月");
        s.str_sfyr = QStringLiteral("李四");
        s.s_xzlx = QStringLiteral("水电费");
        s.s_next = QStringLiteral("是");
        // Two d_sfxmb rows fill the item combo boxes, which is why ComboBox6 counts 2 and
        // ComboBox2 shows 垃圾费 as its second item.
        env->exec(QStringLiteral("insert into d_sfxmb (xmmc, xmlb, dj) values ('卫生费', '卫生费', 0), ('垃圾费', '垃圾费', 0)"));

        auto d = newBillDialog();
        // The bill number depends on the fixture's date and operator; it is compared again after
        // 重填 to see that the serial moves while the date stays.
        const QString first = d->text(QStringLiteral("Edit3"));
        QCOMPARE(first, QStringLiteral("SD2403150010001"));
        QCOMPARE(d->text("Edit1"), QStringLiteral("2024"));
        QCOMPARE(d->text("ComboBox1"), QStringLiteral("03"));
        QCOMPARE(d->text("Edit8"), QStringLiteral("2024-03-15"));
        QCOMPARE(d->text("ComboBox11"), QStringLiteral("张三"));
        QCOMPARE(d->text("ComboBox10"), QStringLiteral("李四"));
        QCOMPARE(d->text("ComboBox13"), QStringLiteral("水电费"));
        QCOMPARE(d->text("Edit32"), QStringLiteral("本月"));
        QCOMPARE(d->text("Edit5"), QStringLiteral("1"));
        QCOMPARE(d->text("Edit12"), QStringLiteral("18"));
        QCOMPARE(d->text("Edit19"), QStringLiteral("0"));  // whatever strjsh3 holds
        QCOMPARE(d->text("Edit14"), QString());           // the remembered price is not read back
        QCOMPARE(d->text("Edit43"), QStringLiteral("2"));
        QCOMPARE(d->text("Edit45"), QStringLiteral("0.8"));
        QCOMPARE(d->text("Edit36"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit33"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit44"), QStringLiteral("2"));    // loss 2 on zero readings
        QCOMPARE(d->text("Edit46"), QStringLiteral("1.6"));  // x 0.8, never in the total
        // Edit68 to Edit74 each start at "1"; refilledFieldIsTypedOver uses Edit68 and Edit70 as
        // the water and electricity 倍率.
        for (int i = 68; i <= 74; ++i)
            QCOMPARE(d->text(QStringLiteral("Edit%1").arg(i)), QStringLiteral("1"));
        QCOMPARE(d->text("Edit28"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit29"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit30"), QStringLiteral("1"));
        QCOMPARE(d->text("Edit31"), QString());
        QVERIFY(d->findChild<QCheckBox*>(QStringLiteral("cbnext"))->isChecked());
        QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("ComboBox6"))->count(), 2);
        QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->itemText(1), QStringLiteral("垃圾费"));

        // These nine fields take remembered values only when cbbc is ticked: item names and
        // categories, amounts 12.5 and 3, the four remarks and combobox12.
        const QStringList kept = {d->text("ComboBox2"), d->text("ComboBox6"), d->text("Edit23"), d->text("ComboBox8"),
                                  d->text("Edit25"),    d->text("esbzsm"),    d->text("edbzsm"), d->text("exmbzsm2"),
                                  d->text("combobox12")};
        if (keep) {
            QCOMPARE(kept, QStringList({"卫生费", "卫生费", "12.5", "垃圾费", "3", "1月至3月", "峰谷", "备注2", "一季度"}));
            // The total holds only the kept item amounts, 12.5 + 3 = 15.5. The meter amounts are
            // empty or zero, and Edit46's 1.6 is not counted; without the kept rows the total is
            // 0.
            QCOMPARE(d->text("Edit27"), QStringLiteral("15.5"));
        } else {
            QCOMPARE(kept, QStringList(9, QString()));
            QCOMPARE(d->text("Edit27"), QStringLiteral("0"));
        }

        // 重填 twice without saving: the serial moves on by two, the date and year stay
        click(d.get(), "BitBtn3");
        click(d.get(), "BitBtn3");
        // Edit5 goes from 1 to 2 to 3, one step per 重填, and no message is shown.
        QCOMPARE(d->text("Edit5"), QStringLiteral("3"));
        QCOMPARE(d->text("Edit8"), QStringLiteral("2024-03-15"));
        QCOMPARE(d->text("Edit1"), QStringLiteral("2024"));
        QVERIFY(env->messages.isEmpty());
    }

    // The bill number that the reset draws stands whole in 自动单号: none of its characters scrolled away.
    void billNumberShowsWhole()
    {
        // The operator ID is part of what the reset writes into the bill number.
        session().CurrentOperatorID = QStringLiteral("001");
        auto d = newBillDialog();
        d->show();
        // Waiting until the window is exposed makes the style metrics and the width apply to a
        // laid-out widget.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        auto* number = d->findChild<QLineEdit*>(QStringLiteral("Edit3"));
        QCOMPARE(number->text(), QStringLiteral("SD2403150010001"));
        QStyleOptionFrame frame;
        frame.initFrom(number);
        // Rebuilds the frame option as QLineEdit does, so SE_LineEditContents gives the rectangle
        // its text is drawn in; the check below subtracts the line edit's margins from that width.
        frame.lineWidth = number->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, number);
        const QRect contents = number->style()->subElementRect(QStyle::SE_LineEditContents, &frame, number);
        // a line edit keeps two pixels of margin on either side of its text
        QVERIFY2(number->fontMetrics().horizontalAdvance(number->text()) <= contents.width() - 4,
                 qPrintable(QStringLiteral("%1 wide").arg(contents.width())));
    }

    void resetKeepsNoChargeTypeItDoesNotKnow()
    {
        // 煤气费 is not one of ComboBox13's items, so the reset leaves the type empty. The lookup
        // then refuses with the message and copies no household name.
        GlobalSettings->s_xzlx = QStringLiteral("煤气费");
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"));
        auto d = newBillDialog();
        QCOMPARE(d->text("ComboBox13"), QString());
        click(d.get(), "BitBtn1");
        QCOMPARE(env->messageTexts(), QStringList({"本次收费类型不能为空！"}));
        QCOMPARE(d->text("Edit6"), QString());
    }

    // Figures follow every keystroke and every text set by code, and come to rest.
    void figuresFollowEveryChange()
    {
        // s_xsd is set to "0" before the dialog is created; the expected amounts below are what
        // the dialog shows with this setting.
        GlobalSettings->s_xsd = QStringLiteral("0");
        auto d = newBillDialog();
        d->show();
        // Texts set by code recompute the figures just as typing does, so the price is already in
        // place when the reading is typed.
        d->setText("Edit9", QStringLiteral("100"));
        d->setText("Edit14", QStringLiteral("2.005"));
        auto* current = d->findChild<QLineEdit*>(QStringLiteral("Edit10"));
        current->setFocus();
        QTest::keyClicks(current, QStringLiteral("150"));
        // Worked example: 150 − 100 = 50 in Edit11, and the loss of 18 from the reset makes 68 in
        // Edit13. Then 68 × 2.005 = 136.34, which is expected as 137 in Edit15. Edit27 equals it
        // because nothing else counts yet.
        QCOMPARE(d->text("Edit11"), QStringLiteral("50"));
        QCOMPARE(d->text("Edit13"), QStringLiteral("68"));  // loss 18 from the reset
        QCOMPARE(d->text("Edit15"), QStringLiteral("137"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("137"));

        // the price emptied: the amount stays and still counts
        d->setText("Edit14", QString());
        d->setText("Edit23", QStringLiteral("3"));
        // Emptying the price does not recompute Edit15 away, so the total becomes 137 + 3 = 140.
        QCOMPARE(d->text("Edit15"), QStringLiteral("137"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("140"));
        // letters in an item amount (no filter there): the total stays, no message
        d->setText("Edit24", QStringLiteral("abc"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("140"));

        // a hidden meter computes unrounded and stays out of the total
        d->setText("Edit41", QStringLiteral("10.5"));
        d->setText("Edit45", QStringLiteral("0.333"));
        d->setText("Edit71", QStringLiteral("2"));
        // Edit42 shows 10.5, and Edit46 = 10.5 × 0.333 × 2 (Edit71) = 6.993, kept to three places.
        QCOMPARE(d->text("Edit42"), QStringLiteral("10.5"));
        QCOMPARE(d->text("Edit46"), QStringLiteral("6.993"));
        // Clearing the unreadable item amount leaves the total at 140, so Edit46 never entered it.
        d->setText("Edit24", QString());
        QCOMPARE(d->text("Edit27"), QStringLiteral("140"));

        // the property fee counts whether its group shows or not
        d->setText("Edit28", QStringLiteral("80"));
        d->setText("Edit29", QStringLiteral("1.5"));
        d->setText("Edit30", QString());
        // The emptied quantity is refilled with 1, so the fee is 80 × 1.5 × 1 = 120 and the total
        // 140 + 120 = 260, even with gb1 hidden.
        QCOMPARE(d->text("Edit30"), QStringLiteral("1"));
        QCOMPARE(d->text("Edit31"), QStringLiteral("120"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("260"));
        QVERIFY(env->messages.isEmpty());
    }

    // The lookup: one match, none, several with the picker confirmed or cancelled.
    void lookup_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("pickRow");  // -1: cancel the picker; -2: no picker expected; 10: answer 6
        QTest::addColumn<QString>("hh");
        QTest::addColumn<QString>("hm");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("pickerRows");
        // A search matches household numbers from their start, or any part of a name. "2" finds
        // only 201 although 102 holds a 2, "六" finds 赵六, and "1" finds 101, 102 and 孙八1号, so three
        // picker rows.
        QTest::newRow("one match by number") << "2" << -2 << "201" << "赵六" << "Edit9" << 0;
        QTest::newRow("one match by part of the name") << "六" << -2 << "201" << "赵六" << "Edit9" << 0;
        // With no match the typed text stays in Edit4, no name is copied, the serial stays 1 and
        // focus goes back to Edit5.
        QTest::newRow("none") << "9" << -2 << "9" << "" << "Edit5" << 0;
        QTest::newRow("several, the second chosen") << "1" << 1 << "102" << "钱七" << "Edit9" << 3;
        // An empty search lists all four households in xh order, so row 3 is xh 4, household 201.
        QTest::newRow("empty text lists every household") << "" << 3 << "201" << "赵六" << "Edit9" << 4;
        // Cancelling the picker leaves "1" in Edit4, empties Edit5 and keeps focus in Edit4.
        QTest::newRow("several, cancelled") << "1" << -1 << "1" << "" << "Edit4" << 3;
        // Returning 6 without touching the grid takes the current row, the first in xh order,
        // which is 101.
        QTest::newRow("several, answered Yes") << "1" << 10 << "101" << "王五" << "Edit9" << 3;
        QTest::newRow("like wildcards stay values") << "1_1" << -2 << "101" << "王五" << "Edit9" << 0;
        // Percent and quote characters are compared as plain text: nothing matches, no picker
        // opens and the text stays in Edit4.
        QTest::newRow("percent and quotes") << "%'\"" << -2 << "%'\"" << "" << "Edit5" << 0;
    }
    void lookup()
    {
        QFETCH(QString, search);
        QFETCH(int, pickRow);
        QFETCH(QString, hh);
        QFETCH(QString, hm);
        QFETCH(QString, focus);
        QFETCH(int, pickerRows);
        // Inserted first but given xh 3, so rows shown in serial order (101, 102, 303, 201) differ
        // from insertion order.
        addHousehold(3, QStringLiteral("303"), QStringLiteral("孙八1号"));  // found by its name
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"));
        addHousehold(2, QStringLiteral("102"), QStringLiteral("钱七"));
        addHousehold(4, QStringLiteral("201"), QStringLiteral("赵六"));
        auto d = newBillDialog();
        d->show();
        chargeType(*d, QStringLiteral("水电费"));
        d->setText("Edit4", search);
        d->findChild<QWidget*>(QStringLiteral("Edit4"))->setFocus();
        int shownRows = 0;
        // A handler is queued only when a picker is expected, so dialogsShown must list Formdcyh
        // once, and nothing otherwise.
        if (pickRow != -2) {
            env->dialogs.push_back([&](QDialog* dialog) {
                auto* picker = qobject_cast<TFormdcyh*>(dialog);
                // The row count is read when the picker opens, before any choice is made in it.
                shownRows = picker->grid()->recordCount();
                if (pickRow < 0) {
                    click(dialog, "BitBtn2");
                } else if (pickRow == 10) {
                    return 6;  // Yes, on the first row
                } else {
                    picker->grid()->setCurrentRow(pickRow);
                    click(dialog, "BitBtn1");
                }
                // After a click on BitBtn1 or BitBtn2 the picker has closed itself, and its result
                // is what the lookup receives.
                return dialog->result();
            });
        }
        click(d.get(), "BitBtn1");
        QCOMPARE(env->dialogsShown, pickRow == -2 ? QStringList() : QStringList({"Formdcyh"}));
        QCOMPARE(shownRows, pickerRows);
        QCOMPARE(d->text("Edit4"), hh);
        QCOMPARE(d->text("Edit6"), hm);
        QCOMPARE(focused(*d), focus);
        if (!hm.isEmpty()) {
            // A copied household brings its area, building, unit and both prices from the d_khmcb
            // row.
            QCOMPARE(d->text("Edit7"), QStringLiteral("东区"));
            QCOMPARE(d->text("Edit75"), QStringLiteral("1栋"));
            QCOMPARE(d->text("Edit76"), QStringLiteral("2单元"));
            QCOMPARE(d->text("Edit14"), QStringLiteral("3.2"));
            QCOMPARE(d->text("Edit21"), QStringLiteral("0.6"));
        } else {
            // nothing of a household the clerk did not choose; a cancelled choice leaves no serial either
            QCOMPARE(d->text("Edit5"), pickRow == -1 ? QString() : QStringLiteral("1"));
            QCOMPARE(d->text("Edit14"), QString());
        }
        QVERIFY(env->messages.isEmpty());
    }

    void pricesByChargeType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("water");
        QTest::addColumn<QString>("electricity");
        QTest::addColumn<QString>("previousWater");
        QTest::addColumn<QString>("previousElectricity");
        // Each type copies the prices and previous readings of its own meters only: both for 水电费
        // and 水电物业费, water for 水费, electricity for 电费, none for 物业费. "keep" marks a field the
        // lookup must leave alone.
        QTest::newRow("水电费") << "水电费" << "3.2" << "0.6" << "120" << "3300";
        QTest::newRow("水电物业费") << "水电物业费" << "3.2" << "0.6" << "120" << "3300";
        QTest::newRow("水费") << "水费" << "3.2" << "keep" << "120" << "keep";
        QTest::newRow("电费") << "电费" << "keep" << "0.6" << "keep" << "3300";
        QTest::newRow("物业费") << "物业费" << "keep" << "keep" << "keep" << "keep";
    }
    void pricesByChargeType()
    {
        QFETCH(QString, type);
        QFETCH(QString, water);
        QFETCH(QString, electricity);
        QFETCH(QString, previousWater);
        QFETCH(QString, previousElectricity);
        addHousehold(7, QStringLiteral("701"), QStringLiteral("周九"));
        // The single earlier bill, of February 2024, supplies the previous readings 120 and 3300.
        addBill(QStringLiteral("701"), 2024, 2, 120, 3300);
        auto d = newBillDialog();
        chargeType(*d, type);
        for (const char* n : {"Edit14", "Edit21", "Edit9", "Edit16"})
            d->setText(QString::fromLatin1(n), QStringLiteral("keep"));
        d->setText("Edit4", QStringLiteral("701"));
        // The slot is called directly. 701 is the only match, so no picker opens and no handler is
        // queued.
        d->BitBtn1Click();
        QCOMPARE(d->text("Edit14"), water);
        QCOMPARE(d->text("Edit21"), electricity);
        QCOMPARE(d->text("Edit9"), previousWater);
        QCOMPARE(d->text("Edit16"), previousElectricity);
    }

    // The reading carried over, meter by meter, is the current reading of the household's bill entered
    // last with a year up to the bill's year that read the meter (not 0, not NULL), whatever its month;
    // without one the fields are emptied.
    void previousReadings_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("water");
        QTest::addColumn<QString>("electricity");
        QTest::addColumn<QString>("water2");
        QTest::addColumn<QString>("electricity5");
        // For 2024 the January bill is entered last but holds 0 and NULL, so water and electricity
        // come from May (400, 6000). The 2025 bill lies past the year. The second meters were read
        // only in December 2023, giving 7 and 9.
        QTest::newRow("2024: the last entered that read each meter") << "2024" << "400" << "6000" << "7" << "9";
        // For 2023 the last bill entered up to that year is December 2023, giving 300 and 5000 and
        // the second meters 7 and 9.
        QTest::newRow("2023: nothing of 2024") << "2023" << "300" << "5000" << "7" << "9";
        // For 2022 no bill qualifies: the first meters are emptied, while Edit33 and Edit61 show
        // 0.
        QTest::newRow("2022: no bill, nothing stale") << "2022" << "" << "" << "0" << "0";
    }
    void previousReadings()
    {
        QFETCH(QString, year);
        QFETCH(QString, water);
        QFETCH(QString, electricity);
        QFETCH(QString, water2);
        QFETCH(QString, electricity5);
        addHousehold(5, QStringLiteral("501"), QStringLiteral("吴十"));
        // 5011 starts with 501, so the search brings up the picker, and the handler takes row 0
        // (xh 5, household 501). The 77 of 5011's bill must never count as a reading of 501.
        addHousehold(6, QStringLiteral("5011"), QStringLiteral("他户"));
        addBill(QStringLiteral("501"), 2023, 11, 250, 4000);
        addBill(QStringLiteral("501"), 2023, 12, 300, 5000, 7, 9);
        addBill(QStringLiteral("501"), 2025, 1, 999, 9999);
        addBill(QStringLiteral("501"), 2024, 5, 400, 6000);
        addBill(QStringLiteral("501"), 2024, 1, 0, QVariant());  // entered last, but read no meter
        addBill(QStringLiteral("5011"), 2024, 6, 77, 77);
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("水电费"));
        // Presetting 55 shows that each reading field is overwritten or emptied, never left as it
        // was.
        for (const char* n : {"Edit9", "Edit16", "Edit33", "Edit61"})
            d->setText(QString::fromLatin1(n), QStringLiteral("55"));
        d->setText("Edit1", year);
        d->setText("Edit4", QStringLiteral("501"));
        env->dialogs.push_back([](QDialog* picker) {
            static_cast<TFormdcyh*>(picker)->grid()->setCurrentRow(0);
            return int(QDialog::Accepted);
        });
        d->BitBtn1Click();
        QCOMPARE(d->text("Edit6"), QStringLiteral("吴十"));
        QCOMPARE(d->text("Edit9"), water);
        QCOMPARE(d->text("Edit16"), electricity);
        QCOMPARE(d->text("Edit33"), water2);
        QCOMPARE(d->text("Edit61"), electricity5);
    }

    void yearNotAWholeNumber_data()
    {
        QTest::addColumn<QString>("year");
        QTest::newRow("empty") << "";
        // Each row is a year text that does not parse as a whole number: empty, written in
        // characters, with a fraction, or a bare minus sign.
        QTest::newRow("letters") << "二〇二四";
        QTest::newRow("decimal") << "2024.5";
        QTest::newRow("lone minus") << "-";
    }
    void yearNotAWholeNumber()
    {
        QFETCH(QString, year);
        addHousehold(5, QStringLiteral("501"), QStringLiteral("吴十"));
        addBill(QStringLiteral("501"), 2023, 12, 300, 5000);
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("水电费"));
        d->setText("Edit9", QStringLiteral("55"));
        d->setText("Edit1", year);
        d->setText("Edit4", QStringLiteral("501"));
        click(d.get(), "BitBtn1");
        // Exactly one error box, whose text names 年份.
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        QVERIFY(env->messages[0].text.contains(QStringLiteral("年份")));
        // the household was copied before; the readings stay
        QCOMPARE(d->text("Edit6"), QStringLiteral("吴十"));
        QCOMPARE(d->text("Edit9"), QStringLiteral("55"));
    }

    // A database error stops the command in the error box with the driver's text.
    void databaseErrorInLookup()
    {
        addHousehold(5, QStringLiteral("501"), QStringLiteral("吴十"));
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("水费"));
        // The table is dropped after the dialog is built, so the household lookup in d_khmcb still
        // works and the failure comes from reading earlier bills.
        env->exec(QStringLiteral("drop table d_djb"));
        d->setText("Edit4", QStringLiteral("501"));
        click(d.get(), "BitBtn1");
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, Messages::Kind::Error);
        QVERIFY(env->messages[0].text.contains(QStringLiteral("d_djb")));
        // The household name was copied before the failing query and stays.
        QCOMPARE(d->text("Edit6"), QStringLiteral("吴十"));
    }

    // The property-fee group: shown for a household charged by area, with quantity 1 from the
    // lookup and 0 from the next-household command; hidden and without a fee otherwise.
    void propertyFeeGroup()
    {
        // sfmj "是" with mj 80 and dj 1.5 puts this household on the property fee.
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"), QStringLiteral("是"), 80, 1.5);
        addHousehold(2, QStringLiteral("102"), QStringLiteral("钱七"));
        auto d = newBillDialog();
        d->show();
        chargeType(*d, QStringLiteral("水电物业费"));
        auto* gb1 = d->findChild<QGroupBox*>(QStringLiteral("gb1"));
        d->setText("Edit4", QStringLiteral("101"));
        d->BitBtn1Click();
        QVERIFY(gb1->isVisible());
        QCOMPARE(d->text("Edit28"), QStringLiteral("80"));
        QCOMPARE(d->text("Edit29"), QStringLiteral("1.5"));
        QCOMPARE(d->text("Edit30"), QStringLiteral("1"));
        // Fee 80 × 1.5 × 1 = 120, and it is the whole total, since no readings are set.
        QCOMPARE(d->text("Edit31"), QStringLiteral("120"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("120"));
        d->setText("Edit30", QString());
        QCOMPARE(d->text("Edit30"), QStringLiteral("1"));

        // the next household is not charged by area: its total holds no fee of the one before
        d->setText("Edit4", QStringLiteral("102"));
        d->BitBtn1Click();
        QVERIFY(!gb1->isVisible());
        QCOMPARE(d->text("Edit31"), QString());
        QCOMPARE(d->text("Edit27"), QStringLiteral("0"));

        // BitBtn16 by serial 1 reaches 王五 again, but this command sets quantity 0, so the fee and
        // Edit31 are 0.
        d->setText("Edit5", QStringLiteral("1"));
        d->BitBtn16Click();
        QVERIFY(gb1->isVisible());
        QCOMPARE(d->text("Edit6"), QStringLiteral("王五"));
        QCOMPARE(d->text("Edit30"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit31"), QStringLiteral("0"));
    }

    // The next household by serial: found, not found, and two with one serial.
    void nextHousehold()
    {
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"));
        // Each household gets its own prices, so the copied price shows which row was used.
        addHousehold(2, QStringLiteral("102"), QStringLiteral("钱七"), QStringLiteral("否"), 0, 0, 4.5, 0.9);
        addHousehold(3, QStringLiteral("103"), QStringLiteral("孙八"), QStringLiteral("否"), 0, 0, 5.5, 1.1);
        // A second household on serial 3, inserted after 103.
        addHousehold(3, QStringLiteral("104"), QStringLiteral("李九"));
        addBill(QStringLiteral("102"), 2024, 2, 321, 654);
        auto d = newBillDialog();
        d->show();
        chargeType(*d, QStringLiteral("水电费"));
        d->setText("Edit5", QStringLiteral("2"));
        d->BitBtn16Click();
        QCOMPARE(d->text("Edit4"), QStringLiteral("102"));
        QCOMPARE(d->text("Edit6"), QStringLiteral("钱七"));
        // 102's price 4.5 and its February readings 321 and 654 are copied, and focus moves to the
        // first reading.
        QCOMPARE(d->text("Edit14"), QStringLiteral("4.5"));
        QCOMPARE(d->text("Edit9"), QStringLiteral("321"));
        QCOMPARE(d->text("Edit16"), QStringLiteral("654"));
        QCOMPARE(focused(*d), QStringLiteral("Edit9"));

        // two households share serial 3: nothing copied, prices of the first
        d->setText("Edit5", QStringLiteral("3"));
        d->BitBtn16Click();
        // Edit4 still shows 102 from the step before, while Edit14 takes 5.5 from 103, the row
        // with serial 3 inserted first.
        QCOMPARE(d->text("Edit4"), QStringLiteral("102"));
        QCOMPARE(d->text("Edit14"), QStringLiteral("5.5"));

        d->setText("Edit5", QStringLiteral("9"));
        d->setText("Edit6", QStringLiteral("留着"));
        d->BitBtn16Click();
        // Serial 9 matches nothing: the name typed by hand stays and focus goes back to the
        // serial.
        QCOMPARE(d->text("Edit6"), QStringLiteral("留着"));
        QCOMPARE(focused(*d), QStringLiteral("Edit5"));
        QVERIFY(env->messages.isEmpty());
    }

    // Enter moves along the chain; in 户号 it runs the lookup and lands on 户号名.
    void enterChain()
    {
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"));
        auto d = newBillDialog();
        d->show();
        // Key events reach the focus widget only in the active window, so the dialog is activated
        // first.
        QApplication::setActiveWindow(d.get());
        const auto w = [&](const char* n) { return d->findChild<QWidget*>(QString::fromLatin1(n)); };
        // The header chain passes through Edit5, which is read-only and which Tab skips; Enter
        // still lands there.
        const QStringList line = {"Edit1", "ComboBox1", "Edit2", "Edit8", "Edit5", "Edit4"};
        w("Edit1")->setFocus();
        for (int i = 1; i < line.size(); ++i) {
            enter(QApplication::focusWidget());
            QCOMPARE(focused(*d), line[i]);
        }
        // no charge type: the message, and the focus stays
        enter(QApplication::focusWidget());
        QCOMPARE(env->messageTexts(), QStringList({"本次收费类型不能为空！"}));
        QCOMPARE(focused(*d), QStringLiteral("Edit4"));
        chargeType(*d, QStringLiteral("水费"));
        d->setText("Edit4", QStringLiteral("101"));
        w("Edit4")->setFocus();
        enter(w("Edit4"));
        QCOMPARE(d->text("Edit6"), QStringLiteral("王五"));
        // no earlier bill: the lookup stopped there, and the clerk types the first reading
        QCOMPARE(focused(*d), QStringLiteral("Edit9"));
        // A bill holding only sds2 = 77. The lookup now copies 77 and sends the focus to Edit6
        // instead of Edit9.
        env->exec(QStringLiteral("insert into d_djb (djh, hh, nf, yf, sds2) values ('SD1', '101', 2024, 1, 77)"));
        w("Edit4")->setFocus();
        enter(w("Edit4"));
        QCOMPARE(d->text("Edit9"), QStringLiteral("77"));
        QCOMPARE(focused(*d), QStringLiteral("Edit6"));

        // From Edit6 the chain runs through Edit7, every field from Edit9 to Edit22, the item
        // combo boxes and amounts, the total and BitBtn5.
        QStringList meters = {"Edit6", "Edit7"};
        for (int i = 9; i <= 22; ++i)
            meters << QStringLiteral("Edit%1").arg(i);
        meters << "ComboBox6" << "Edit23" << "ComboBox7" << "Edit24" << "ComboBox8" << "Edit25" << "ComboBox9"
               << "Edit26" << "Edit27" << "BitBtn5";
        for (int i = 1; i < meters.size(); ++i) {
            enter(QApplication::focusWidget());
            QCOMPARE(focused(*d), meters[i]);
        }
        QCOMPARE(d->text("Edit9"), QStringLiteral("77"));  // Enter is never typed into a field
        d->setText("Edit4", QStringLiteral("101"));

        // the property-fee line; Enter elsewhere does nothing
        auto* gb1 = d->findChild<QGroupBox*>(QStringLiteral("gb1"));
        // gb1 is shown by hand so that its fields are reachable without a household charged by
        // area.
        gb1->show();
        w("Edit28")->setFocus();
        for (const char* next : {"Edit29", "Edit30", "Edit31", "combobox12"}) {
            enter(QApplication::focusWidget());
            QCOMPARE(focused(*d), QString::fromLatin1(next));
        }
        // Enter on combobox12, the last field, keeps the focus there, and Escape leaves the dialog
        // open.
        enter(QApplication::focusWidget());
        QCOMPARE(focused(*d), QStringLiteral("combobox12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        // Enter on a button presses it
        w("BitBtn6")->setFocus();
        // Enter on BitBtn6 presses it, and the dialog closes with Rejected.
        enter(w("BitBtn6"));
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }

    // A quantity or multiplier emptied with Backspace comes back as "1" at once, selected: the next
    // key replaces it.
    void refilledFieldIsTypedOver_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amountField");
        QTest::addColumn<QString>("amount");
        // Expected amounts: quantity 3 gives 80 × 1.5 × 3 = 360. Water usage 10 at price 2 with 倍率
        // 2 gives 40. Electricity usage 10 at 0.5 with 倍率 4 gives 20.
        QTest::newRow("数量") << "Edit30" << "3" << "Edit31" << "360";
        QTest::newRow("water 倍率") << "Edit68" << "2" << "Edit15" << "40";
        QTest::newRow("electricity 倍率") << "Edit70" << "4" << "Edit22" << "20";
    }
    void refilledFieldIsTypedOver()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, amountField);
        QFETCH(QString, amount);
        auto d = newBillDialog();
        d->findChild<QGroupBox*>(QStringLiteral("gb1"))->show();
        d->show();
        QApplication::setActiveWindow(d.get());
        // area 80 at 1.5; water 10 at 2, electricity 10 at 0.5, no loss
        for (const auto& [n, v] : {std::pair{"Edit5", "1"}, {"Edit28", "80"}, {"Edit29", "1.5"}, {"Edit10", "10"},
                                   {"Edit12", "0"}, {"Edit14", "2"}, {"Edit17", "10"}, {"Edit21", "0.5"}})
            d->setText(QString::fromLatin1(n), QString::fromLatin1(v));
        auto* e = d->findChild<QLineEdit*>(field);
        // The field is set to the single character "1", so Backspace at its end empties it.
        d->setText(field, QStringLiteral("1"));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->end(false);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("1"));
        // The refill comes back selected, so the typed digit replaces it instead of making "13" or
        // "12".
        QCOMPARE(e->selectedText(), QStringLiteral("1"));
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), typed);
        QCOMPARE(d->text(amountField), amount);  // and the figures follow what was typed
    }

    // Tab goes the way Enter does, past the fields that only show a value; those look read-only.
    void tabFollowsTheEnterChain()
    {
        auto d = newBillDialog();
        d->show();
        QApplication::setActiveWindow(d.get());
        d->findChild<QGroupBox*>(QStringLiteral("gb1"))->show();
        // Unlike the Enter chain, Tab goes from Edit8 straight to Edit4, skipping the read-only
        // Edit5.
        QStringList expected = {"Edit1", "ComboBox1", "Edit2", "Edit8", "Edit4"};
        for (int i = 9; i <= 22; ++i)
            expected << QStringLiteral("Edit%1").arg(i);
        expected << "ComboBox6" << "Edit23" << "ComboBox7" << "Edit24" << "ComboBox8" << "Edit25" << "ComboBox9"
                 << "Edit26" << "Edit27" << "BitBtn5" << "Edit28" << "Edit29" << "Edit30" << "Edit31" << "combobox12";
        d->findChild<QWidget*>(QStringLiteral("Edit1"))->setFocus();
        QStringList visited{focused(*d)};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focused(*d);
        }
        QCOMPARE(visited, expected);
        // on round the whole dialog, never onto a field that only shows a value
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(!QStringList({"Edit5", "Edit6", "Edit7", "Edit75", "Edit76"}).contains(focused(*d)),
                     qPrintable(focused(*d)));
        }
        for (const char* name : {"Edit5", "Edit6", "Edit7", "Edit75", "Edit76"}) {
            auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
            QVERIFY(e->isReadOnly());
            // Each display-only field is read-only, and its Base colour equals Window, so it does
            // not look like an input.
            QCOMPARE(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window));
        }
    }

    // what is already in the next field (the previous reading, the loss, the last search) is typed over, not added to
    void enterSelectsTheNextField_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("序号 to 户号") << "Edit5" << "Edit4";
        QTest::newRow("区域名称 to the previous water reading") << "Edit7" << "Edit9";
        QTest::newRow("along the meter row to the loss") << "Edit11" << "Edit12";
        QTest::newRow("数量 to the property-fee price") << "Edit30" << "Edit31";
    }
    void enterSelectsTheNextField()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto d = newBillDialog();
        d->show();
        QApplication::setActiveWindow(d.get());
        d->findChild<QWidget*>(QStringLiteral("gb1"))->show();
        // The target field is preset to 130. Typing 7 must leave "7", so Enter selects the whole
        // text on arrival.
        d->setText(to, QStringLiteral("130"));
        d->findChild<QWidget*>(from)->setFocus();
        enter(QApplication::focusWidget());
        QCOMPARE(focused(*d), to);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(d->text(to), QStringLiteral("7"));
    }

    void rememberedChoices()
    {
        auto d = newBillDialog();
        d->show();
        auto* next = d->findChild<QCheckBox*>(QStringLiteral("cbnext"));
        auto* keep = d->findChild<QCheckBox*>(QStringLiteral("cbbc"));
        // Each toggle is written at once to GlobalSettings and to the settings file as "是" or "否".
        next->setChecked(true);
        keep->setChecked(false);
        QCOMPARE(GlobalSettings->s_next, QStringLiteral("是"));
        QCOMPARE(GlobalSettings->ss_bl, QStringLiteral("否"));
        QVERIFY(env->iniText().contains(QStringLiteral("s_next=是")));
        QVERIFY(env->iniText().contains(QStringLiteral("ss_bl=否")));

        // a choice by the user is remembered; a text set by code is not
        auto* type = d->findChild<QComboBox*>(QStringLiteral("ComboBox13"));
        d->setText("ComboBox13", QStringLiteral("电费"));
        QCOMPARE(GlobalSettings->s_xzlx, QString());
        type->setFocus();
        // Down moves from 电费 to the next item, 物业费; that change by the user is stored in s_xzlx
        // and the file.
        QTest::keyClick(type, Qt::Key_Down);
        QCOMPARE(type->currentText(), QStringLiteral("物业费"));
        QCOMPARE(GlobalSettings->s_xzlx, QStringLiteral("物业费"));
        QVERIFY(env->iniText().contains(QStringLiteral("s_xzlx=物业费")));
    }

    void datePicker()
    {
        auto d = newBillDialog();
        d->show();
        // The first handler rejects the date picker, and Edit8 keeps the fixture's date.
        env->dialogs.push_back([](QDialog*) { return int(QDialog::Rejected); });
        click(d.get(), "BitBtn2");
        QCOMPARE(d->text("Edit8"), QStringLiteral("2024-03-15"));
        env->dialogs.push_back([](QDialog* picker) {
            picker->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 2, 29));
            return int(QDialog::Accepted);
        });
        // The second picks 29 February 2024 and accepts; Edit8 takes it and focus moves on to
        // Edit32.
        click(d.get(), "BitBtn2");
        QCOMPARE(env->dialogsShown, QStringList({"BrDateForm", "BrDateForm"}));
        QCOMPARE(d->text("Edit8"), QStringLiteral("2024-02-29"));
        QCOMPARE(focused(*d), QStringLiteral("Edit32"));
    }

    // A paste into a filtered field is taken whole or not at all: the field keeps its text.
    void pasteTakenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // Of these rows only "263.5", with or without a trailing CR LF, replaces the 5. Every
        // other paste leaves it.
        QTest::newRow("exponent") << "1e5" << "5";
        QTest::newRow("huge exponent") << "1e308" << "5";
        QTest::newRow("blank inside") << "12 34" << "5";
        QTest::newRow("full-width digits") << "１２３" << "5";
        QTest::newRow("a reading") << "263.5" << "263.5";
        QTest::newRow("a cell copied from a workbook") << "263.5\r\n" << "263.5";
        QTest::newRow("a line break inside") << "26\n3.5" << "5";
    }
    void pasteTakenWholeOrNotAtAll()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        auto d = newBillDialog();
        d->show();
        auto* current = d->findChild<QLineEdit*>(QStringLiteral("Edit10"));
        current->setText(QStringLiteral("5"));
        QGuiApplication::clipboard()->setText(pasted);
        current->setFocus();
        // Selecting everything first makes an accepted paste replace the whole text instead of
        // being inserted beside it.
        current->selectAll();
        QTest::keySequence(current, QKeySequence::Paste);
        QCOMPARE(current->text(), shown);
    }

    // A stored bill fills the dialog as the bill list's change command does, with its figures as stored:
    // nothing is recomputed (its usage stays 0 beside the current reading).
    void fillFromBill()
    {
        // The stored row holds usage 50, amount 136, a NULL dds1 next to dds2 20.5, and total
        // 268.5. Its figures must appear as stored, not as the dialog would compute them.
        env->exec(QStringLiteral(
            "insert into d_djb (djh, nf, yf, drq, xh, hh, hm, sds1, sds2, sdl, ssh, shjsl, sdj, sje, dds1, dds2, bl1, "
            "xmmc1, xmlb1, xmje1, zje, czy, sfy, wymj, wydj, wysl, wyje, wybz, bclx, sfrq, sds1_2, dyf, sbzsm) "
            "values ('SD2402010010003', 2024, 2, '2024-02-01 08:30:00', 12, '101', '王五', 100, 150, 50, 18, 68, 2, 136, NULL, "
            "20.5, 1, '卫生费', '卫生费', 12.5, 268.5, '李四', '王收', 80, 1.5, 1, 120, '二月', '水电物业费', NULL, "
            "NULL, '否', '1-2月')"));
        const QSqlRecord bill = env->rows(QStringLiteral("select * from d_djb")).first();
        auto d = changeBillDialog(bill);
        d->show();
        // In change mode 重填 is hidden.
        QVERIFY(d->findChild<QWidget*>(QStringLiteral("BitBtn3"))->isHidden());
        // NULL readings show as "0" (Edit16, Edit33), Edit18 stays 0 beside 20.5, Edit8 shows the
        // stored date and time whole, and Edit27 is the stored total.
        const QList<std::pair<const char*, QString>> expected = {
            {"Edit3", "SD2402010010003"}, {"Edit1", "2024"}, {"ComboBox1", "02"}, {"Edit8", "2024-02-01 08:30:00"},
            {"Edit5", "12"}, {"Edit4", "101"}, {"Edit6", "王五"}, {"Edit9", "100"}, {"Edit10", "150"},
            {"Edit15", "136"}, {"Edit16", "0"}, {"Edit17", "20.5"}, {"Edit18", "0"}, {"Edit68", "1"},
            {"ComboBox2", "卫生费"}, {"ComboBox6", "卫生费"}, {"Edit23", "12.5"}, {"ComboBox11", "李四"},
            {"ComboBox10", "王收"}, {"Edit28", "80"}, {"Edit29", "1.5"}, {"Edit30", "1"}, {"Edit31", "120"},
            {"combobox12", "二月"}, {"ComboBox13", "水电物业费"}, {"Edit33", "0"}, {"cbdy", "否"}, {"esbzsm", "1-2月"},
            {"Edit27", "268.5"}};
        for (const auto& [n, v] : expected)
            QCOMPARE(d->text(QString::fromLatin1(n)), v);
        // With a property fee stored, gb1 shows.
        QVERIFY(d->findChild<QGroupBox*>(QStringLiteral("gb1"))->isVisible());
    }

    void fillFromBillWithoutPropertyFee()
    {
        // A stored fee of 0 keeps gb1 hidden and shows 0 in all four fee fields despite wymj 70.
        // wybz '无' and the unknown type '不知道' both show as empty.
        env->exec(QStringLiteral("insert into d_djb (djh, nf, yf, wymj, wyje, wybz, bclx) "
                                 "values ('X1', 2024, 3, 70, 0, '无', '不知道')"));
        auto d = changeBillDialog(env->rows(QStringLiteral("select * from d_djb")).first());
        d->show();
        QVERIFY(!d->findChild<QGroupBox*>(QStringLiteral("gb1"))->isVisible());
        for (const char* n : {"Edit28", "Edit29", "Edit30", "Edit31"})
            QCOMPARE(d->text(QString::fromLatin1(n)), QStringLiteral("0"));
        QCOMPARE(d->text("combobox12"), QString());
        QCOMPARE(d->text("ComboBox13"), QString());
    }

    // The picker on its own: filters, search text, confirmation on an empty grid.
    void picker()
    {
        addHousehold(2, QStringLiteral("A02"), QStringLiteral("甲"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral("东区"),
                     QStringLiteral("1栋"));
        addHousehold(1, QStringLiteral("A01"), QStringLiteral("乙"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral("西区"),
                     QStringLiteral("2栋"));
        addHousehold(3, QStringLiteral("B03"), QStringLiteral("丙A"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral("西区"),
                     QStringLiteral("1栋"));
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("水费"));
        // "A" matches A01 and A02 by number and 丙A by name, so the picker lists all three in xh
        // order.
        d->setText("Edit4", QStringLiteral("A"));
        QStringList seen;
        env->dialogs.push_back([&](QDialog* dialog) {
            auto* p = static_cast<TFormdcyh*>(dialog);
            const auto rows = [p] {
                QStringList hh;
                for (int r = 0; r < p->grid()->recordCount(); ++r)
                    hh << p->grid()->text(r, QStringLiteral("hh"));
                return hh.join(u',');
            };
            auto* area = p->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            auto* building = p->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
            // The picker opens with 所有 in both filters and an empty search box, and the area list
            // holds three items: 所有, 东区 and 西区.
            seen << rows() << area->currentText() + building->currentText()
                 << p->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            seen << QString::number(area->count());
            // Typing B in the picker's own search narrows the list to B03; clearing it brings all
            // three back.
            QTest::keyClicks(p->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("B"));
            seen << rows();
            p->findChild<QLineEdit*>(QStringLiteral("Edit1"))->clear();
            seen << rows();
            // the wheel turned towards the user moves one row down, away from the user one up
            QApplication::setActiveWindow(p);
            p->grid()->setFocus();
            p->grid()->setCurrentRow(0);
            // Starting at row 0, the wheel gives rows 1, 2 and back to 1.
            for (int delta : {-120, -120, 120}) {
                QWheelEvent wheel(QPointF(5, 5), p->grid()->viewport()->mapToGlobal(QPoint(5, 5)), QPoint(),
                                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(p->grid()->viewport(), &wheel);
                seen << QString::number(p->grid()->currentRow());
            }
            // 东区 with 2栋 matches nothing. Enter and a double-click on an invalid index both leave
            // the picker open, recorded as "1".
            area->setEditText(QStringLiteral("东区"));
            building->setEditText(QStringLiteral("2栋"));
            seen << rows();
            enter(p->grid());  // nothing to choose: stays open
            p->grid()->doubleClicked(QModelIndex());
            seen << QString::number(p->isVisible());
            // With the building filter back at 所有, only A02 remains in 东区. Enter accepts it
            // (result 1), and 甲 is copied into Edit6.
            building->setEditText(QStringLiteral("所有"));
            seen << rows();
            enter(p->grid());
            seen << QString::number(p->result());
            return p->result();
        });
        d->BitBtn1Click();
        QCOMPARE(seen, QStringList({"A01,A02,B03", "所有所有", "", "3", "B03", "A01,A02,B03", "1", "2", "1", "", "1", "A02", "1"}));
        QCOMPARE(d->text("Edit6"), QStringLiteral("甲"));
    }

    // The area and building lists hold every value the households hold, the empty one included: the
    // clerk can look for the households without an area.
    void pickerListsHoldTheEmptyValue()
    {
        addHousehold(1, QStringLiteral("A01"), QStringLiteral("甲"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral(""),
                     QStringLiteral("1栋"));
        addHousehold(2, QStringLiteral("A02"), QStringLiteral("乙"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral("西区"),
                     QStringLiteral(""));
        addHousehold(3, QStringLiteral("A03"), QStringLiteral("丙"), QStringLiteral("否"), 0, 0, 0, 0, QStringLiteral("西区"),
                     QStringLiteral("1栋"));
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("水费"));
        d->setText("Edit4", QStringLiteral("A"));
        QStringList areas, buildings, withoutArea;
        env->dialogs.push_back([&](QDialog* dialog) {
            auto* p = static_cast<TFormdcyh*>(dialog);
            auto* area = p->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            for (int i = 0; i < area->count(); ++i)
                areas << area->itemText(i);
            auto* building = p->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
            for (int i = 0; i < building->count(); ++i)
                buildings << building->itemText(i);
            // Index 1 is the empty area, which selects the one household without an area, A01.
            area->setCurrentIndex(1);
            for (int r = 0; r < p->grid()->recordCount(); ++r)
                withoutArea << p->grid()->text(r, QStringLiteral("hh"));
            return int(QDialog::Rejected);
        });
        d->BitBtn1Click();
        // Both lists begin with 所有, followed by the empty value and then the named ones.
        QCOMPARE(areas, QStringList({"所有", "", "西区"}));
        QCOMPARE(buildings, QStringList({"所有", "", "1栋"}));
        QCOMPARE(withoutArea, QStringList{"A01"});
    }

    // Confirmed on an empty grid: the household fields become empty.
    void pickerConfirmedOnNothing()
    {
        addHousehold(1, QStringLiteral("101"), QStringLiteral("王五"));
        addHousehold(2, QStringLiteral("102"), QStringLiteral("钱七"));
        auto d = newBillDialog();
        chargeType(*d, QStringLiteral("物业费"));
        d->setText("Edit4", QStringLiteral("10"));
        env->dialogs.push_back([](QDialog* p) {
            // A search matching nothing empties the grid, and BitBtn1 confirms anyway. The lookup
            // then empties every household field, Edit4 included, without a message.
            p->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("无此户"));
            click(p, "BitBtn1");
            return p->result();
        });
        d->BitBtn1Click();
        for (const char* n : {"Edit4", "Edit5", "Edit6", "Edit7", "Edit75", "Edit76"})
            QCOMPARE(d->text(QString::fromLatin1(n)), QString());
        QVERIFY(env->messages.isEmpty());
    }

    void printChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("choose");  // 0: cancel
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after");
        // stored is strdywz before choosing. checked is the radio button preset from it, and
        // choose is the one picked (0 cancels). result is what choose returns, and after is
        // strdywz once rememberPrinted has run.
        QTest::newRow("last choice preset, confirmed") << "3" << 3 << 3 << 3 << "3";
        QTest::newRow("another chosen") << "3" << 3 << 5 << 5 << "5";
        QTest::newRow("cancel keeps the setting") << "4" << 4 << 0 << 0 << "4";
        // "7" and "" name no radio button, so rb1 is preset.
        QTest::newRow("no valid setting: the first") << "7" << 1 << 1 << 1 << "1";
        QTest::newRow("empty setting") << "" << 1 << 2 << 2 << "2";
    }
    void printChoice()
    {
        QFETCH(QString, stored);
        QFETCH(int, checked);
        QFETCH(int, choose);
        QFETCH(int, result);
        QFETCH(QString, after);
        GlobalSettings->strdywz = stored;
        const QString iniBefore = env->iniText();
        int seen = 0;
        env->dialogs.push_back([&](QDialog* dialog) {
            auto* d = static_cast<TFormdyts*>(dialog);
            seen = d->checkedNumber();
            if (choose == 0) {
                click(d, "BitBtn2");
            } else {
                d->findChild<QRadioButton*>(QStringLiteral("rb%1").arg(choose))->setChecked(true);
                click(d, "BitBtn1");
            }
            return d->result();
        });
        // choose returns the chosen number, or 0 on cancel, and leaves strdywz alone.
        QCOMPARE(TFormdyts::choose(nullptr), result);
        QCOMPARE(seen, checked);
        // kept only once the chosen print has run
        QCOMPARE(GlobalSettings->strdywz, stored);
        // rememberPrinted stores the result in memory, so a cancel (0) keeps the old value, and
        // the settings file is not written.
        TFormdyts::rememberPrinted(result);
        QCOMPARE(GlobalSettings->strdywz, after);
        QCOMPARE(env->iniText(), iniBefore);  // in memory only
        QCOMPARE(env->dialogsShown, QStringList({"Formdyts"}));
    }

    // the clerk who saved by Enter answers the print question by Enter too; Escape is 取消
    void printChoiceByKeyboard_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter on 确定 prints the checked receipt") << "BitBtn1" << int(Qt::Key_Return) << 4;
        QTest::newRow("Enter on 取消 prints nothing") << "BitBtn2" << int(Qt::Key_Return) << 0;
        QTest::newRow("Escape prints nothing") << "rb4" << int(Qt::Key_Escape) << 0;
        QTest::newRow("Escape on 确定 prints nothing") << "BitBtn1" << int(Qt::Key_Escape) << 0;
    }
    void printChoiceByKeyboard()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);
        GlobalSettings->strdywz = QStringLiteral("4");
        int closed = -1;
        env->dialogs.push_back([&](QDialog* d) {
            // The spy counts finished signals, so a key must close the dialog exactly once,
            // whichever button ends it.
            QSignalSpy finished(d, &QDialog::finished);
            QTest::keyClick(d->findChild<QWidget*>(focus), Qt::Key(key));
            closed = int(finished.size());
            return d->result();
        });
        QCOMPARE(TFormdyts::choose(nullptr), result);
        QCOMPARE(closed, 1);
        // strdywz stays "4", since only rememberPrinted changes it.
        QCOMPARE(GlobalSettings->strdywz, QStringLiteral("4"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ChargeEntryTest)
#include "tst_chargeentry.moc"
