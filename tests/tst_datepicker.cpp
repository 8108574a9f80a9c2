/*
 * Exercises the date picker dialog through its widgets, found by object name, rather than through
 * its internals. Standalone dialogs check button texts, step buttons, accelerators and the
 * year-month-day label line. Tests that go through pickInto queue a callback in the TestEnv; each
 * callback receives the shown dialog, drives it, and returns the dialog result the test expects.
 * The callbacks also let the tests confirm which date the field ends up with.
 */
#include "TestEnv.h"

#include "ui/TBrDateForm.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class DatePickerTest : public QObject {
    Q_OBJECT

    static QCalendarWidget* calendar(QDialog* d) { return d->findChild<QCalendarWidget*>(QStringLiteral("Calendar")); }
    // Looks a button up by its object name, so the data rows can name buttons as plain strings.
    static QPushButton* button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(QString::fromLatin1(name)); }
    static QString line(QDialog* d)
    {
        // Joins six labels into the visible line, for example "2023年1月28日": the year, month and
        // day values interleaved with their unit labels.
        auto text = [d](const char* n) { return d->findChild<QLabel*>(QString::fromLatin1(n))->text(); };
        return text("nf") + text("Label1") + text("yf") + text("Label3") + text("rq") + text("Label5");
    }

private slots:
    void texts()
    {
        TBrDateForm d;
        // The object name is what env.dialogsShown records in the pickInto tests.
        QCOMPARE(d.objectName(), QStringLiteral("BrDateForm"));
        QCOMPARE(d.windowTitle(), QStringLiteral("选择日期"));
        const QList<std::pair<const char*, QString>> buttons = {
            {"prioryear", QStringLiteral("上年&P")},    {"nextyear", QStringLiteral("下年&N")},
            {"PrevMonthBtn", QStringLiteral("上月&S")}, {"NextMonthBtn", QStringLiteral("下月&X")},
            {"OKBtn", QStringLiteral("确定&Y")},        {"cancelBtn", QStringLiteral("关闭&C ")},
        };
        // The trailing space in the cancel text and the ampersand accelerators are compared
        // exactly.
        for (const auto& [name, text] : buttons)
            QCOMPARE(button(&d, name)->text(), text);
        // The title bar has no close button, so the dialog ends only through its own buttons and
        // keys.
        QVERIFY(!d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(calendar(&d)->firstDayOfWeek(), Qt::Sunday);
    }

    // Whatever was chosen before, the next picker starts on today.
    void opensOnTodayEveryTime()
    {
        TestEnv env(false);
        QLineEdit field;
        field.setText(QStringLiteral("2001-02-03"));
        // Two pickers in a row: each records the date it opened on, then selects 2010-05-06 and
        // accepts. The second must still open on today, so neither the earlier pick nor the
        // field's 2001-02-03 seeds the calendar.
        QDate seen[2];
        for (QDate& s : seen) {
            env.dialogs.push_back([&s](QDialog* d) {
                s = static_cast<TBrDateForm*>(d)->SelectedDate();
                calendar(d)->setSelectedDate(QDate(2010, 5, 6));
                return int(QDialog::Accepted);
            });
            QVERIFY(TBrDateForm::pickInto(&field));
        }
        QCOMPARE(seen[0], QDate::currentDate());
        QCOMPARE(seen[1], QDate::currentDate());
        QCOMPARE(env.dialogsShown, QStringList({QStringLiteral("BrDateForm"), QStringLiteral("BrDateForm")}));
        // An accepted pick writes the date to the field in yyyy-MM-dd form.
        QCOMPARE(field.text(), QStringLiteral("2010-05-06"));
    }

    void steps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("to");
        // Month steps keep the day but clamp it to the target month's length: 31 Jan becomes 28
        // Feb in 2023 and 29 Feb in 2024.
        QTest::newRow("31 Jan next month, common year") << QDate(2023, 1, 31) << "NextMonthBtn" << QDate(2023, 2, 28);
        QTest::newRow("31 Jan next month, leap year") << QDate(2024, 1, 31) << "NextMonthBtn" << QDate(2024, 2, 29);
        QTest::newRow("31 Mar previous month") << QDate(2023, 3, 31) << "PrevMonthBtn" << QDate(2023, 2, 28);
        QTest::newRow("31 May previous month") << QDate(2024, 5, 31) << "PrevMonthBtn" << QDate(2024, 4, 30);
        QTest::newRow("December next month") << QDate(2023, 12, 15) << "NextMonthBtn" << QDate(2024, 1, 15);
        QTest::newRow("January previous month") << QDate(2024, 1, 15) << "PrevMonthBtn" << QDate(2023, 12, 15);
        QTest::newRow("next year") << QDate(2023, 7, 9) << "nextyear" << QDate(2024, 7, 9);
        QTest::newRow("previous year") << QDate(2023, 7, 9) << "prioryear" << QDate(2022, 7, 9);
        // Year steps clamp too: 29 Feb 2024 has no match in 2025, so it lands on 28 Feb.
        QTest::newRow("29 Feb next year") << QDate(2024, 2, 29) << "nextyear" << QDate(2025, 2, 28);
        QTest::newRow("29 Feb previous year") << QDate(2024, 2, 29) << "prioryear" << QDate(2023, 2, 28);
    }

    void steps()
    {
        QFETCH(QDate, from);
        QFETCH(QString, button);
        QFETCH(QDate, to);
        TBrDateForm d;
        d.show();
        calendar(&d)->setSelectedDate(from);
        QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(d.SelectedDate(), to);
        // Each step must also refresh the label line, not only the calendar.
        QCOMPARE(line(&d), QStringLiteral("%1年%2月%3日").arg(to.year()).arg(to.month()).arg(to.day()));
        // Stepping never closes the dialog.
        QVERIFY(d.isVisible());
    }

    // The accelerators work from the calendar, where the picker puts the focus.
    void acceleratorsStepFromTheCalendar()
    {
        TBrDateForm d;
        d.show();
        // Key clicks reach accelerators only when the window is active and the calendar, or a
        // child of it, has focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_VERIFY(calendar(&d)->hasFocus() || calendar(&d)->isAncestorOf(QApplication::focusWidget()));
        calendar(&d)->setSelectedDate(QDate(2023, 1, 31));
        QWidget* focus = QApplication::focusWidget();
        // Alt+X moves 2023-01-31 to 2023-02-28. The following steps keep day 28, so Alt+N gives
        // 2024-02-28 rather than 29, Alt+S gives 2024-01-28 and Alt+P gives 2023-01-28.
        QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(d.SelectedDate(), QDate(2023, 2, 28));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(d.SelectedDate(), QDate(2024, 2, 28));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(d.SelectedDate(), QDate(2024, 1, 28));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(d.SelectedDate(), QDate(2023, 1, 28));
        QCOMPARE(line(&d), QStringLiteral("2023年1月28日"));
        QVERIFY(d.isVisible());
    }

    // A click into the calendar refreshes the year, month and day line too.
    void lineFollowsTheCalendar()
    {
        TBrDateForm d;
        d.show();
        QCOMPARE(line(&d), QStringLiteral("%1年%2月%3日")
                               .arg(QDate::currentDate().year())
                               .arg(QDate::currentDate().month())
                               .arg(QDate::currentDate().day()));
        calendar(&d)->setSelectedDate(QDate(2022, 11, 3));
        auto* view = calendar(&d)->findChild<QTableView*>();
        // 2022-11-03 is a Thursday, so with weeks starting on Sunday the next column in the same
        // row is Friday the 4th.
        const QModelIndex next = view->model()->index(view->currentIndex().row(), view->currentIndex().column() + 1);
        // A real mouse click, not setSelectedDate, proves the line follows user selection in the
        // calendar.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(next).center());
        QCOMPARE(d.SelectedDate(), QDate(2022, 11, 4));
        QCOMPARE(line(&d), QStringLiteral("2022年11月4日"));
    }

    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK button") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Alt+Y") << "altY" << int(QDialog::Accepted);
        QTest::newRow("Enter in the calendar") << "enterCalendar" << int(QDialog::Accepted);
        QTest::newRow("Enter on a step button") << "enterButton" << int(QDialog::Accepted);
        QTest::newRow("double click") << "dclick" << int(QDialog::Accepted);
        QTest::newRow("close button") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("Alt+C") << "altC" << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    }

    void endings()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TestEnv env(false);
        QLineEdit field;
        field.setText(QStringLiteral("2001-02-03"));
        env.dialogs.push_back([how](QDialog* d) {
            // Returning -1 makes the test fail on the result comparison instead of acting on an
            // inactive window.
            if (!QTest::qWaitForWindowActive(d))
                return -1;
            calendar(d)->setSelectedDate(QDate(2024, 3, 9));
            auto* view = calendar(d)->findChild<QTableView*>();
            if (how == "ok")
                QTest::mouseClick(button(d, "OKBtn"), Qt::LeftButton);
            else if (how == "altY")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
            else if (how == "enterCalendar")
                QTest::keyClick(view, Qt::Key_Return);
            else if (how == "enterButton") {
                // Enter on the focused step button must accept without stepping, since the
                // expected text stays 2024-03-09.
                button(d, "nextyear")->setFocus();
                QTest::keyClick(button(d, "nextyear"), Qt::Key_Return);
            } else if (how == "dclick") {
                // The preceding single click hits the already selected 9 March cell, so the double
                // click lands on the chosen day.
                const QPoint at = view->visualRect(view->currentIndex()).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            } else if (how == "cancel")
                QTest::mouseClick(button(d, "cancelBtn"), Qt::LeftButton);
            else if (how == "altC")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
            else if (how == "escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // accelerators click after a short delay
            (void)QTest::qWaitFor([d] { return !d->isVisible(); }, 2000);
            // A dialog still visible after the wait returns -1, which fails the comparison rather
            // than hanging the test.
            return d->isVisible() ? -1 : d->result();
        });
        const bool chosen = TBrDateForm::pickInto(&field);
        QCOMPARE(chosen, result == QDialog::Accepted);
        // A rejected picker leaves the field's earlier text untouched.
        QCOMPARE(field.text(), chosen ? QStringLiteral("2024-03-09") : QStringLiteral("2001-02-03"));
    }
};

QTEST_MAIN(DatePickerTest)
#include "tst_datepicker.moc"
