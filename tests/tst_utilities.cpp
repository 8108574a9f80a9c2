/*
 * Tests the program's small shared helpers, mostly as data tables driving one call each. These
 * cover column lengths from the data model and cutting text to them, and household and bill
 * numbering over a TestEnv database. They also cover amounts in Chinese capitals, number text
 * formatting and strict extended-precision parsing, exact money sums, rounding with an explicit
 * FPU mode, key filters on edit fields, and the pinyin tables and initials. The numbering tests
 * insert rows with env.exec and then call the numbering functions, which read those tables. Bill
 * numbers depend on today's date through todayPrefix, and on session().CurrentOperatorID, which
 * nextBillNumber sets before numbering.
 */
#include "TestEnv.h"

#include "common/AppError.h"
#include "common/Capitals.h"
#include "ui/KeyFilters.h"
#include "common/MoneySum.h"
#include "common/NumberText.h"
#include "data/ColumnLengths.h"
#include "data/Numbering.h"
#include "common/Pinyin.h"
#include "common/PinyinTables.h"
#include "common/Rounding.h"
#include "data/Session.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <cfenv>
#include <cmath>

// Registering the enum lets FpuRounding serve as a QTest data column.
Q_DECLARE_METATYPE(FpuRounding)

namespace {

QString todayPrefix(const QString& operatorId)
{
    // Gives SD, then yyMMdd, then the operator id; with a three-character id that is 11
    // characters, and a four-digit sequence brings it to the 15 that nextBillNumber checks.
    return QStringLiteral("SD") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + operatorId;
}

void addBill(const TestEnv& env, const QString& number)
{
    // Inserts a bill row with only its number, which is all the numbering reads.
    env.exec(QStringLiteral("insert into d_djb (djh) values (?)"), {number});
}

// Exact text of a double, so that 0.12 and 0.12000000000000001 differ.
QString exact(double v) { return QString::number(v, 'g', 17); }

}

class UtilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void columnLengthsFromTheDataModel_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::newRow("operator code") << "userk" << "dm" << 7;
        QTest::newRow("letter case does not matter") << "USERK" << "UserID" << 3;
        QTest::newRow("bill remark") << "d_djb" << "zbzsm" << 252;
        // A column without a length in the model gets 32767.
        QTest::newRow("household name: none given") << "d_khmcb" << "hm" << 32767;
    }

    void columnLengthsFromTheDataModel()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QCOMPARE(ColumnLengths::of(table.toLatin1().constData(), column.toLatin1().constData()), length);
        // A text 5 characters longer than the column is cut to exactly the length.
        const QString cut = ColumnLengths::cut(QString(length + 5, QLatin1Char('x')), table.toLatin1().constData(),
                                               column.toLatin1().constData());
        QCOMPARE(cut.size(), length);
        // never half of a character outside the basic plane
        const QString emoji = QString(length - 1, QLatin1Char('x')) + QStringLiteral("😀");
        QCOMPARE(ColumnLengths::cut(emoji, table.toLatin1().constData(), column.toLatin1().constData()),
                 QString(length - 1, QLatin1Char('x')));
    }

    void nextHouseholdSerial_data()
    {
        QTest::addColumn<QList<int>>("serials");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty register") << QList<int>{} << qint64(1);
        // The next serial is the largest plus 1; gaps below the largest are not filled.
        QTest::newRow("gap below the largest") << QList<int>{1, 2, 7} << qint64(8);
        QTest::newRow("only serial 0") << QList<int>{0} << qint64(1);
    }

    void nextHouseholdSerial()
    {
        QFETCH(QList<int>, serials);
        QFETCH(qint64, expected);
        TestEnv env;
        for (int s : serials)
            env.exec(QStringLiteral("insert into d_khmcb (xh, hh) values (?, ?)"), {s, QString::number(s)});
        QCOMPARE(NextHouseholdSerial(), expected);
    }

    void nextBillNumber_data()
    {
        QTest::addColumn<QString>("operatorId");
        QTest::addColumn<QStringList>("suffixes"); // existing bills of today's prefix
        QTest::addColumn<QStringList>("others");   // bills of other days and operators
        QTest::addColumn<QString>("expected");     // sequence of the new number
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyMMdd"));
        // One bill is from yesterday for operator 001 with sequence 0077, and one is from today
        // for operator 002 with sequence 0500.
        const QStringList others = {QStringLiteral("SD") + yesterday + QStringLiteral("0010077"),
                                    todayPrefix(QStringLiteral("002")) + QStringLiteral("0500")};
        QTest::newRow("first of the day") << "001" << QStringList{} << QStringList{} << "0001";
        // The sequences are compared as numbers, so 0009 is the largest and the next is 0010, not
        // a count of the bills.
        QTest::newRow("after 0009") << "001" << QStringList{"0002", "0009", "0005"} << QStringList{} << "0010";
        QTest::newRow("deleted numbers not reused") << "001" << QStringList{"0003"} << QStringList{} << "0004";
        QTest::newRow("other days and operators do not count") << "001" << QStringList{"0004"} << others << "0005";
        QTest::newRow("only other operators") << "001" << QStringList{} << others << "0001";
        // Operator 002 continues from its own 0500, and operator 001's bills do not affect it.
        QTest::newRow("operator 002") << "002" << QStringList{} << others << "0501";
        QTest::newRow("last of the day") << "001" << QStringList{"9998"} << QStringList{} << "9999";
        // numbers typed in another form are passed over: they neither stop nor steer the numbering
        QTest::newRow("letters") << "001" << QStringList{"0001", "00a1", "0002ABCD"} << QStringList{} << "0002";
        QTest::newRow("sign") << "001" << QStringList{"-001"} << QStringList{} << "0001";
        QTest::newRow("typed longer") << "001" << QStringList{"0001", "00051"} << QStringList{} << "0002";
        QTest::newRow("typed shorter") << "001" << QStringList{"0001", "500"} << QStringList{} << "0002";
        QTest::newRow("typed beyond the last") << "001" << QStringList{"0007", "99990"} << QStringList{} << "0008";
        // A lower-case sd prefix with today's date and operator 001 still counts, so the largest
        // of 0003 and 0006 gives 0007.
        QTest::newRow("small letters count") << "001" << QStringList{"0003"} << QStringList{"sd" + todayPrefix("001").mid(2) + "0006"} << "0007";
    }

    void nextBillNumber()
    {
        QFETCH(QString, operatorId);
        QFETCH(QStringList, suffixes);
        QFETCH(QStringList, others);
        QFETCH(QString, expected);
        TestEnv env;
        // Set before any bill is added, because todayPrefix and NextBillNumber both use this
        // operator.
        session().CurrentOperatorID = operatorId;
        for (const QString& s : suffixes)
            addBill(env, todayPrefix(operatorId) + s);
        for (const QString& o : others)
            addBill(env, o);
        const QString number = NextBillNumber();
        QCOMPARE(number, todayPrefix(operatorId) + expected);
        QCOMPARE(number.size(), 15);
    }

    // Past 9999 a number made from the day's sequence could be one that exists, and saving under it
    // would change that bill.
    void nextBillNumberRefusesWhenTheDayIsUsedUp()
    {
        TestEnv env;
        for (const char* s : {"0001", "9999", "9999X"})
            addBill(env, todayPrefix(QStringLiteral("001")) + QLatin1String(s));
        try {
            NextBillNumber();
            QFAIL("numbered");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("单号“%1”已是当天的最后一个自动单号，无法生成新单号！")
                                   .arg(todayPrefix(QStringLiteral("001")) + QStringLiteral("9999")));
        }
    }

    void numberingPassesDatabaseErrors()
    {
        TestEnv env;
        // With both tables dropped, the queries fail, and the functions must raise DbError instead
        // of starting again at 1.
        env.exec(QStringLiteral("drop table d_khmcb"));
        env.exec(QStringLiteral("drop table d_djb"));
        QVERIFY_THROWS_EXCEPTION(DbError, NextHouseholdSerial());
        QVERIFY_THROWS_EXCEPTION(DbError, NextBillNumber());
    }

    void amountInCapitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        const char* rows[][2] = {
            {"1005", "壹仟零伍元整"},
            {"1010.1", "壹仟零壹拾元壹角整"},
            {"100010", "壹拾万零壹拾元整"},
            {"10000.01", "壹万元零壹分"},
            {"10.05", "壹拾元零伍分"},
            {"15.5", "壹拾伍元伍角整"},
            {"100.5", "壹佰元伍角整"},
            {"200.07", "贰佰元零柒分"},
            {"100000000", "壹亿元整"},
            {"100010000", "壹亿零壹万元整"},
            {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
            {"0.5", "元伍角整"},
            {"0", "元整"},
            {"12.345", "壹拾贰元叁角肆分伍"},
            {"", "整"},
            // further cases
            {"1000000.1", "壹佰万元壹角整"},
            {"30.5", "叁拾元伍角整"},
            {"-15.5", "负壹拾伍元伍角整"},
            {"-0.05", "负元零伍分"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0][0] ? r[0] : "empty") << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }

    void amountInCapitals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInCapitals(amount), expected);
    }

    // Written as the office reads a figure: 15 significant digits, never in exponent form.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // In double, 0.1 + 0.2 is 0.30000000000000004; at 15 significant digits the last digit is
        // dropped, which gives 0.3.
        QTest::newRow("noise dropped") << 0.1 + 0.2 << "0.3";
        QTest::newRow("whole") << 136.0 << "136";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
        QTest::newRow("tiny, no exponent") << -1.5e-9 << "-0.0000000015";
        QTest::newRow("large, no exponent") << 1e15 << "1000000000000000";
        // The 16th digit is written as 0 instead of switching to exponent form.
        QTest::newRow("beyond 15 digits, zeros") << 1.0000000000008e15 << "1000000000000800";
        QTest::newRow("15 digits") << 123456789.123456 << "123456789.123456";
        QTest::newRow("rounded to 15 digits") << 0.699999999999989 << "0.699999999999989";
        QTest::newRow("carry at the 15th digit") << 9.9999999999999999 << "10";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText::format(value), text);
    }

    // Texts read straight into extended precision: the difference of two readings carries no noise
    // once written.
    void extendedDifference_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("usage");
        QTest::newRow("263 to 263.7") << "263" << "263.7" << "0.7";
        QTest::newRow("5400.3 to 5432.1") << "5400.3" << "5432.1" << "31.8";
        QTest::newRow("two places") << "1234.56" << "1240.01" << "5.45";
        QTest::newRow("two places, small") << "100.15" << "100.3" << "0.15";
        QTest::newRow("one place, large") << "99999.9" << "100012.3" << "12.4";
        QTest::newRow("backwards") << "10.1" << "9.8" << "-0.3";
    }
    void extendedDifference()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, usage);
        // parseExtended returns nothing for text it refuses and a long double otherwise.
        // Subtracting in double would leave a residue in the last digits, for example 263.7 - 263;
        // in extended precision, cast back, the difference formats as 0.7.
        const long double d = *NumberText::parseExtended(current) - *NumberText::parseExtended(previous);
        QCOMPARE(NumberText::format(double(d)), usage);
    }

    void parseExtendedIsStrict_data()
    {
        QTest::addColumn<QString>("text");
        // The refused texts cover whitespace on either side, a comma, infinities and NaN, hex, an
        // incomplete exponent, doubled signs or points, and full-width digits.
        for (const char* bad : {"", " 1", "1 ", "1,5", "inf", "nan", "0x10", "1e", "--1", "1.2.3", "１２"})
            QTest::newRow(bad) << QString::fromUtf8(bad);
    }
    void parseExtendedIsStrict()
    {
        QFETCH(QString, text);
        QVERIFY(!NumberText::parseExtended(text));
        // Five thousand nines overflow even long double, and the text is refused instead of
        // reading as infinity.
        QVERIFY(!NumberText::parseExtended(QString(5000, u'9')));  // beyond the extended range
    }

    void receiptRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("within");
        // The bound is a magnitude below 1e9 on either side; NaN and infinity are outside it.
        QTest::newRow("nine digits and the fen") << 999999999.99 << true;
        QTest::newRow("negative nine digits") << -999999999.0 << true;
        QTest::newRow("ten digits") << 1e9 << false;
        QTest::newRow("negative ten digits") << -1e9 << false;
        QTest::newRow("1e308") << 1e308 << false;
        QTest::newRow("infinite") << HUGE_VAL << false;
        QTest::newRow("not a number") << std::nan("") << false;
    }
    void receiptRange()
    {
        QFETCH(double, value);
        QFETCH(bool, within);
        QCOMPARE(NumberText::withinReceiptRange(value), within);
    }

    // The rule of every money total: the exact decimal sum of the amounts as read.
    void moneySum_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("sum");
        QTest::newRow("none") << QList<double>{} << "0";
        QTest::newRow("tenths") << QList<double>{0.1, 0.2} << "0.3";
        QTest::newRow("signs mixed") << QList<double>{-10, 8, 0.01} << "-1.99";
        // Each amount carries a binary residue, but the sum is taken over the decimals as read:
        // 59.4 + 0.3 + 0.3 = 60.
        QTest::newRow("stored with a residue") << QList<double>{3.3 * 18, 0.1 * 3, 0.7 - 0.4} << "60";
        QList<double> many;
        // Adding 119.93472 a hundred thousand times in double would drift; the exact sum is
        // 11993472.
        for (int i = 0; i < 100000; ++i)
            many << 119.93472;
        QTest::newRow("a long list") << many << "11993472";
        // The sum may pass the receipt range: two amounts just under 1e9 plus 0.02 give
        // 2000000000.
        QTest::newRow("largest bills") << QList<double>{999999999.99, 999999999.99, 0.02} << "2000000000";
        QTest::newRow("below a fen") << QList<double>{0.000001, 0.000002} << "0.000003";
        // 1e17 is above 2^53, where adding 1 in double is lost; the sum still shows the 1.
        QTest::newRow("beyond the units: extended") << QList<double>{1e17, 1} << "100000000000000000";
    }
    void moneySum()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QString, sum);
        MoneySum total;
        for (double a : amounts)
            total.add(a);
        QCOMPARE(total.text(), sum);
    }

    void roundToDecimals_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary, so it is a true tie and goes to the even 0.12; 0.375 goes to
        // 0.38.
        QTest::newRow("0.125 half to even") << 2 << 0.125 << 0.12;
        QTest::newRow("0.375 half to even") << 2 << 0.375 << 0.38;
        // 2.675 and 0.45 are stored just below and just above the half, so they round by their
        // stored value: 2.67 and 0.5.
        QTest::newRow("2.675 below the half") << 2 << 2.675 << 2.67;
        QTest::newRow("0.25 one place") << 1 << 0.25 << 0.2;
        QTest::newRow("0.45 above the half") << 1 << 0.45 << 0.5;
        QTest::newRow("negative half") << 2 << -0.125 << -0.12;
        QTest::newRow("three places") << 3 << 1.23456 << 1.235;
        QTest::newRow("no places, 2.5") << 0 << 2.5 << 2.0;
        QTest::newRow("no places, 3.5") << 0 << 3.5 << 4.0;
        // Negative places act like 0: 12.5 ties to the even 12.
        QTest::newRow("negative places") << -1 << 12.5 << 12.0;
        // 1e20 is beyond 64-bit integers and comes back unchanged.
        QTest::newRow("beyond 64-bit integers") << 2 << 1e20 << 1e20;
    }

    void roundToDecimals()
    {
        QFETCH(int, places);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Comparing 17-digit texts catches results that differ only in their last bit.
        QCOMPARE(exact(RoundToDecimals(places, value)), exact(expected));
    }

    void roundUpToInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<FpuRounding>("mode");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("12.01 up") << 12.01 << FpuRounding::Up << qint64(13);
        QTest::newRow("12.0 up") << 12.0 << FpuRounding::Up << qint64(12);
        QTest::newRow("-2.5 up") << -2.5 << FpuRounding::Up << qint64(-2);
        QTest::newRow("2.5 nearest") << 2.5 << FpuRounding::Nearest << qint64(2);
        QTest::newRow("2.7 down") << 2.7 << FpuRounding::Down << qint64(2);
        QTest::newRow("-2.7 toward zero") << -2.7 << FpuRounding::TowardZero << qint64(-2);
    }

    void roundUpToInt()
    {
        QFETCH(double, value);
        QFETCH(FpuRounding, mode);
        QFETCH(qint64, expected);
        QCOMPARE(RoundUpToInt(value, mode), expected);
        // Whatever mode the row used, the call must leave round-to-nearest in force afterwards.
        QCOMPARE(std::fegetround(), FE_TONEAREST);
        // and the default mode is in force again for the amounts that follow
        QCOMPARE(exact(RoundToDecimals(2, 0.125)), exact(0.12));
    }

    void roundUpToIntRestoresCallersMode()
    {
        // A caller's mode other than nearest must survive success, an out-of-range value, NaN and
        // infinity alike.
        std::fesetround(FE_DOWNWARD);
        const qint64 up = RoundUpToInt(12.01L, FpuRounding::Up);
        const int after = std::fegetround();
        bool thrown = false;
        try {
            // 1e19 exceeds the largest qint64, which is about 9.22e18, so an AppError is expected.
            RoundUpToInt(1e19L, FpuRounding::Up); // no 64-bit integer
        } catch (const AppError&) {
            thrown = true;
        }
        const int afterError = std::fegetround();
        QVERIFY_THROWS_EXCEPTION(AppError, RoundUpToInt(std::nanl(""), FpuRounding::Up));
        QVERIFY_THROWS_EXCEPTION(AppError, RoundUpToInt(HUGE_VALL, FpuRounding::Up));
        const int afterNan = std::fegetround();
        // The mode is reset before the first QCOMPARE, because a failing compare returns at once
        // and would leave downward rounding for the tests that follow.
        std::fesetround(FE_TONEAREST);
        QCOMPARE(up, qint64(13));
        QCOMPARE(after, FE_DOWNWARD);
        QVERIFY(thrown);
        QCOMPARE(afterError, FE_DOWNWARD);
        QCOMPARE(afterNan, FE_DOWNWARD);
        // -2^63 is exactly the smallest qint64, and it is accepted instead of raising.
        QCOMPARE(RoundUpToInt(-9223372036854775808.0L, FpuRounding::Up), std::numeric_limits<qint64>::min());
    }

    void keyFilters_data()
    {
        QTest::addColumn<int>("key");
        // which of KeyFilterSignedDecimal, KeyFilterDecimal, KeyFilterSignedDecimalEsc, KeyFilterDigits pass it
        QTest::addColumn<QString>("passes");
        // Each character of passes answers for one filter in the column order given above; 1 means
        // the key passes unchanged.
        QTest::newRow("0") << int('0') << "1111";
        QTest::newRow("9") << int('9') << "1111";
        QTest::newRow("minus") << int('-') << "1010";
        QTest::newRow("point") << int('.') << "1110";
        QTest::newRow("Backspace") << 8 << "1111";
        // Escape passes only KeyFilterSignedDecimalEsc and KeyFilterDigits, and Enter passes none
        // of the four.
        QTest::newRow("Escape") << 27 << "0011";
        QTest::newRow("Enter") << 13 << "0000";
        QTest::newRow("plus") << int('+') << "0000";
        QTest::newRow("comma") << int(',') << "0000";
        QTest::newRow("space") << int(' ') << "0000";
        QTest::newRow("letter e") << int('e') << "0000";
        QTest::newRow("full-width 1") << 0xFF11 << "0000";
        QTest::newRow("Chinese") << 0x4E2D << "0000";
    }

    void keyFilters()
    {
        QFETCH(int, key);
        QFETCH(QString, passes);
        const KeyFilter filters[] = {KeyFilterSignedDecimal, KeyFilterDecimal, KeyFilterSignedDecimalEsc, KeyFilterDigits};
        for (int i = 0; i < 4; ++i) {
            QChar c{char16_t(key)};
            // A filter takes the character by reference and refuses it by setting it to NUL.
            filters[i](c);
            QCOMPARE(c, passes[i] == u'1' ? QChar(char16_t(key)) : QChar(u'\0'));
        }
    }

    void keyFilterOnEditField()
    {
        QLineEdit edit;
        installKeyFilter(&edit, KeyFilterSignedDecimal);
        int returns = 0;
        connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
        edit.show();
        // Letters, spaces and x are refused one key at a time, which leaves -1.25.
        QTest::keyClicks(&edit, QStringLiteral("a-1.2b 5x"));
        QCOMPARE(edit.text(), QStringLiteral("-1.25"));
        // single keys only: a second point and an inner minus get through
        QTest::keyClicks(&edit, QStringLiteral(".-"));
        QCOMPARE(edit.text(), QStringLiteral("-1.25.-"));
        // Backspace removes the trailing minus, Left moves the cursor before the second point, and
        // Delete removes that point, which leaves -1.25.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("-1.25"));
        // Return is refused by the filter, so returnPressed never fires.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(returns, 0);

        // a Chinese input method commits text without key presses
        edit.clear();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("１2中.3元"));
        // The committed text is filtered character by character: the full-width 1, 中 and 元 are
        // dropped, which leaves 2.3.
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), QStringLiteral("2.3"));

        // pasted text goes in whole or not at all: a letter or a break refuses all of it
        QApplication::clipboard()->setText(QStringLiteral("a-b\n4"));
        // Ctrl+V pastes the clipboard; its letter and break refuse the whole text.
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("2.3"));
        QApplication::clipboard()->setText(QStringLiteral("-4"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        // Accepted text is appended where the cursor is, and the pasted minus is not checked for
        // its position.
        QCOMPARE(edit.text(), QStringLiteral("2.3-4"));
    }

    // The filter swallows a refused key, so it goes no further than the field.
    void escapeReachesTheDialogOnlyWhenLetThrough_data()
    {
        QTest::addColumn<bool>("digitsFilter");
        QTest::addColumn<bool>("dialogClosed");
        QTest::newRow("KeyFilterDigits lets Escape through") << true << true;
        QTest::newRow("KeyFilterDecimal swallows Escape") << false << false;
    }

    void escapeReachesTheDialogOnlyWhenLetThrough()
    {
        QFETCH(bool, digitsFilter);
        QFETCH(bool, dialogClosed);
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        installKeyFilter(edit, digitsFilter ? KeyFilterDigits : KeyFilterDecimal);
        dialog.show();
        QTest::keyClicks(edit, QStringLiteral("1.-2"));
        // KeyFilterDigits drops both the point and the minus, and KeyFilterDecimal drops only the
        // minus.
        QCOMPARE(edit->text(), digitsFilter ? QStringLiteral("12") : QStringLiteral("1.2"));
        QTest::keyClick(edit, Qt::Key_Escape);
        // A QDialog closes on Escape only if the key reaches it past the field.
        QCOMPARE(!dialog.isVisible(), dialogClosed);
    }

    void pinyinTablesGenerated()
    {
        // the rows that show the lookup
        const struct {
            const char* gbk;
            const char* syllable;
        } rows[] = {{"\xB0\xA1", "a"}, {"\xB9\xFA", "guo"}, {"\xD6\xD0", "zhong"}, {"\xD7\xA1", "zhu"}, {"\xD8\xA1", "chu"}};
        // PinyinOfChar takes a pointer to the GBK bytes and their count, here one two-byte
        // character.
        for (const auto& r : rows)
            QCOMPARE(PinyinOfChar(r.gbk, 2), QString::fromLatin1(r.syllable));
        // The index table holds one row of 191 slots per lead byte counted from 0x81, with the
        // trail byte counted from 0x40: (0xB0-0x81)*191 + (0xA1-0x40) = 47*191 + 97 = 9074. Its
        // entry 1 refers to the first syllable.
        QCOMPARE(PinyinIndexTable[(0xB0 - 0x81) * 191 + (0xA1 - 0x40)], quint16(1));

        // syllables: 1 to 6 lower-case letters, strictly ascending from a to zuo
        QVERIFY(PinyinSyllableCount > 400);
        QString previous;
        for (int i = 0; i < PinyinSyllableCount; ++i) {
            const PinyinSyllable& s = PinyinSyllableTable[i];
            const QString text = QString::fromLatin1(s.letters);
            // The stored length must match the letters, so the table's two fields cannot disagree.
            QCOMPARE(text.size(), int(s.length));
            QVERIFY2(s.length >= 1 && s.length <= 6 && text == text.toLower() && text > previous, qPrintable(text));
            previous = text;
        }
        QCOMPARE(QString::fromLatin1(PinyinSyllableTable[0].letters), QStringLiteral("a"));
        QCOMPARE(previous, QStringLiteral("zuo"));
        int withReading = 0;
        for (int i = 0; i < PinyinIndexRows * PinyinIndexColumns; ++i) {
            // Entries are 1-based syllable numbers, with 0 meaning no reading, so no entry may
            // exceed the count.
            QVERIFY(PinyinIndexTable[i] <= PinyinSyllableCount);
            withReading += PinyinIndexTable[i] != 0;
        }
        // The window on characters with a reading catches a table that is truncated or filled
        // wrongly.
        QVERIFY2(withReading > 20000 && withReading < 21100, qPrintable(QString::number(withReading)));
    }

    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("中国") << "中国" << "zg";
        QTest::newRow("extension character") << "阳光花园物业" << "yghywy";
        QTest::newRow("ASCII kept") << "A-1" << "A-1";
        QTest::newRow("space dropped") << "a b" << "ab";
        QTest::newRow("full-width capital") << "Ａ" << "A";
        QTest::newRow("full-width brackets and digits") << "（１２）［ｚ］" << "(12)[z]";
        QTest::newRow("full-width comma") << "，" << "";
        // Numbered symbols become their digits: the symbols for 12 and 20 give 12 and 2, and the
        // symbol for 10 gives 1.
        QTest::newRow("numbered symbols") << "ⅢⅫ⒛⑴⑩㈩" << "312111";
        QTest::newRow("Greek") << "αΒθΩψ" << "abtop";
        QTest::newRow("pass-through set") << "!\"#$%&()*+-.:<>?@[]^" << "!\"#$%&()*+-.:<>?@[]^";
        // These ASCII characters are dropped, while the pass-through set above is kept.
        QTest::newRow("dropped ASCII") << " ',/;=\\_`{|}~\t" << "";
        // A character with no GBK form becomes a question mark instead of being dropped.
        QTest::newRow("not in GBK") << "x\U0001F600y" << "x?y";
        QTest::newRow("mixed") << "3号楼B座" << "3hlBz";
    }

    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PinyinInitials(text), expected);
    }

    void pinyinInitialsOfBytes_data()
    {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("expected");
        // A lead byte above 0x80 at the end has no trail and is dropped.
        QTest::newRow("single byte above 0x80 at the end") << QByteArray("\xD6\xD0\xB9") << "z";
        QTest::newRow("lone byte above 0x80") << QByteArray("\xB0") << "";
        // 0x80 is taken as a single byte and skipped.
        QTest::newRow("0x80 alone") << QByteArray("\x80" "a") << "a";
        // A lead byte takes the next byte as its trail even below 0x40, so only the following a
        // remains.
        QTest::newRow("trail below 0x40 is taken along") << QByteArray("\xB0\x31" "a") << "a";
        // A pair with 0xFF as lead or trail yields no initial, and the text after it is still
        // read.
        QTest::newRow("lead 0xFF") << QByteArray("\xFF\xA1" "b") << "b";
        QTest::newRow("trail 0xFF") << QByteArray("\xB0\xFF" "c") << "c";
    }

    void pinyinInitialsOfBytes()
    {
        QFETCH(QByteArray, gbk);
        QFETCH(QString, expected);
        QCOMPARE(PinyinInitials(gbk), expected);
    }
};

QTEST_MAIN(UtilitiesTest)
#include "tst_utilities.moc"
