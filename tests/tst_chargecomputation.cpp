/*
 * Checks the charge arithmetic and the printed totals by handing ChargeComputation routines a set
 * of named texts and comparing the texts they leave behind. Texts stands in for the entry window's
 * fields as a plain hash, so a routine reads and writes only through text and setText and nothing
 * recomputes on change. Each data row gives the starting texts and the expected ones; run builds a
 * computation over them with the decimals setting passed through TGlobal::amountDecimals and calls
 * one routine through a member pointer. The last tests build ChargeBill from the same amounts as
 * dialog texts and as a stored record and compare what each prints.
 */
#include "charging/ChargeBill.h"
#include "charging/ChargeComputation.h"
#include "charging/ChargeEntryFieldMap.h"
#include "settings/TGlobal.h"

#include <QHash>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

namespace {

// Fields as plain texts: the arithmetic without the window (no recomputation on change).
struct Texts : ChargeFields {
    // Field name to text; a name never set reads as an empty QString, so to the routines an absent
    // field and an empty one are the same.
    QHash<QString, QString> values;
    QString text(const QString& name) const override { return values.value(name); }
    // Inserts or overwrites; these writes are what compareFields later reads back.
    void setText(const QString& name, const QString& value) override { values[name] = value; }
};

using Fields = QHash<QString, QString>;

}

// Lets QTest::addColumn and QFETCH carry the hash as a column of a data row.
Q_DECLARE_METATYPE(Fields)

class ChargeComputationTest : public QObject {
    Q_OBJECT

    // Runs the routine on the row's given texts and compares the expected ones.
    static void run(void (ChargeComputation::*routine)(), const QString& decimals)
    {
        // QFETCH reads the current test's data row, so run may only be called from a test whose
        // _data function defines given and expected.
        QFETCH(Fields, given);
        QFETCH(Fields, expected);
        Texts t;
        t.values = given;
        (ChargeComputation(t, TGlobal::amountDecimals(decimals)).*routine)();
        // Only the expected keys are checked; anything else the routine wrote is ignored.
        compareFields(t, expected);
    }

    static void compareFields(const Texts& t, const Fields& expected)
    {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // The message names the field, the text found and the text wanted; an unset field
            // shows as empty.
            QVERIFY2(t.text(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(it.key(), t.text(it.key()), it.value())));
        }
    }

private slots:
    // Water meter 1 (electricity 1 runs the same steps) and the total.
    void shownMeters_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<Fields>("given");
        QTest::addColumn<Fields>("expected");
        // Edit5 is given to every row through with, except the last row, which leaves it out and
        // expects nothing computed.
        const Fields base = {{"Edit5", "1"}};
        // QHash::insert overwrites, so base's value wins over a row's value for the same key.
        const auto with = [&](Fields f) {
            for (auto it = base.begin(); it != base.end(); ++it)
                f.insert(it.key(), it.value());
            return f;
        };
        // Usage 150 − 100 = 50, total usage 50 + 18 = 68, amount 68 × 2 = 136; the empty
        // multipliers are written as 1, and the total is 136.
        QTest::newRow("readings, loss, price, empty multiplier")
            << "2" << with({{"Edit9", "100"}, {"Edit10", "150"}, {"Edit12", "18"}, {"Edit14", "2"}})
            << Fields{{"Edit68", "1"}, {"Edit70", "1"}, {"Edit11", "50"}, {"Edit13", "68"}, {"Edit15", "136"}, {"Edit27", "136"}};
        // 68 × 2.005 = 136.34 exactly, kept at two places.
        QTest::newRow("price 2.005, two places")
            << "2" << with({{"Edit9", "100"}, {"Edit10", "150"}, {"Edit12", "18"}, {"Edit14", "2.005"}})
            << Fields{{"Edit15", "136.34"}, {"Edit27", "136.34"}};
        // With setting 0 the same 136.34 is rounded up to the next whole yuan, 137.
        QTest::newRow("price 2.005, whole yuan up")
            << "0" << with({{"Edit9", "100"}, {"Edit10", "150"}, {"Edit12", "18"}, {"Edit14", "2.005"}})
            << Fields{{"Edit15", "137"}, {"Edit27", "137"}};
        // 10 × 1.01 = 10.1; an empty setting, like the unknown 4 below, rounds up to 11.
        QTest::newRow("empty setting rounds up too")
            << "" << with({{"Edit10", "10"}, {"Edit14", "1.01"}}) << Fields{{"Edit15", "11"}, {"Edit27", "11"}};
        QTest::newRow("unknown setting rounds up")
            << "4" << with({{"Edit10", "10"}, {"Edit14", "1.01"}}) << Fields{{"Edit15", "11"}};
        // 1 × 0.25 = 0.25 lies on the half, and one place gives the even 0.2.
        QTest::newRow("one place, half to even")
            << "1" << with({{"Edit10", "1"}, {"Edit14", "0.25"}}) << Fields{{"Edit15", "0.2"}, {"Edit27", "0.2"}};
        // 3 × 0.3333 = 0.9999, which at three places is 1.000, written 1.
        QTest::newRow("three places")
            << "3" << with({{"Edit10", "3"}, {"Edit14", "0.3333"}}) << Fields{{"Edit15", "1"}, {"Edit27", "1"}};
        // 100 × 0.07 is not exactly 7 in a double, yet rounding up must give 7, not 8.
        QTest::newRow("binary noise never costs a yuan")
            << "0" << with({{"Edit10", "100"}, {"Edit14", "0.07"}}) << Fields{{"Edit15", "7"}, {"Edit27", "7"}};
        // Usage 10 − 20 = −10 and −10 × 0.7 = −7; a negative whole amount is left at −7.
        QTest::newRow("noise above a negative whole yuan")
            << "0" << with({{"Edit9", "20"}, {"Edit10", "10"}, {"Edit14", "0.7"}})
            << Fields{{"Edit11", "-10"}, {"Edit15", "-7"}};
        // 100 × 0.0700001 = 7.00001 is a true fraction and rounds up to 8.
        QTest::newRow("a real fraction still rounds up")
            << "0" << with({{"Edit10", "100"}, {"Edit14", "0.0700001"}}) << Fields{{"Edit15", "8"}};
        // readings read straight into extended precision: no binary noise in usage or total usage;
        // the amount still rounds the double (0.7 x 0.25 = 0.175 lies below the half)
        QTest::newRow("263 to 263.7")
            << "2" << with({{"Edit9", "263"}, {"Edit10", "263.7"}, {"Edit14", "0.25"}})
            << Fields{{"Edit11", "0.7"}, {"Edit13", "0.7"}, {"Edit15", "0.17"}, {"Edit27", "0.17"}};
        // Usage 5432.1 − 5400.3 = 31.8, plus loss 0.2 gives 32, times 0.5 gives 16.
        QTest::newRow("5400.3 to 5432.1, loss 0.2")
            << "2" << with({{"Edit16", "5400.3"}, {"Edit17", "5432.1"}, {"Edit19", "0.2"}, {"Edit21", "0.5"}})
            << Fields{{"Edit18", "31.8"}, {"Edit20", "32"}, {"Edit22", "16"}, {"Edit27", "16"}};
        // 1240.01 − 1234.56 = 5.45, plus 0.05 gives 5.5, times 3.3 gives 18.15.
        QTest::newRow("two decimals")
            << "2" << with({{"Edit9", "1234.56"}, {"Edit10", "1240.01"}, {"Edit12", "0.05"}, {"Edit14", "3.3"}})
            << Fields{{"Edit11", "5.45"}, {"Edit13", "5.5"}, {"Edit15", "18.15"}};
        // The usage is written as a plain decimal, never in exponent form.
        QTest::newRow("a small usage is no exponent")
            << "2" << with({{"Edit9", "1"}, {"Edit10", "1.00001"}}) << Fields{{"Edit11", "0.00001"}};
        // Nine digits before the point and two after: the widest total that is still written.
        QTest::newRow("largest total")
            << "2" << with({{"Edit23", "999999999"}, {"Edit24", "0.99"}}) << Fields{{"Edit27", "999999999.99"}};
        // With no previous reading the current text is copied as typed, leading zero included.
        QTest::newRow("previous empty: usage is the current text")
            << "2" << with({{"Edit10", "0150"}}) << Fields{{"Edit11", "0150"}, {"Edit13", "0150"}};
        QTest::newRow("previous zero: usage is the current text")
            << "2" << with({{"Edit9", "0"}, {"Edit10", "77"}}) << Fields{{"Edit11", "77"}};
        // Without a current reading Edit11 is not touched, and the total usage is taken from it.
        QTest::newRow("no current reading: usage kept")
            << "2" << with({{"Edit9", "100"}, {"Edit11", "9"}}) << Fields{{"Edit11", "9"}, {"Edit13", "9"}};
        QTest::newRow("loss zero: total usage is the usage")
            << "2" << with({{"Edit9", "1"}, {"Edit10", "3.5"}, {"Edit12", "0"}}) << Fields{{"Edit13", "2.5"}};
        QTest::newRow("lower current reading: negative")
            << "2" << with({{"Edit9", "150"}, {"Edit10", "100"}, {"Edit14", "2"}})
            << Fields{{"Edit11", "-50"}, {"Edit15", "-100"}, {"Edit27", "-100"}};
        // With no price the typed amount is neither cleared nor replaced, and it enters the total.
        QTest::newRow("no price: a typed amount stays and counts")
            << "2" << with({{"Edit10", "10"}, {"Edit15", "33.3"}}) << Fields{{"Edit15", "33.3"}, {"Edit27", "33.3"}};
        // 10 × 1.5 × multiplier 3 = 45.
        QTest::newRow("multiplier")
            << "2" << with({{"Edit10", "10"}, {"Edit14", "1.5"}, {"Edit68", "3"}}) << Fields{{"Edit15", "45"}};
        // Electricity usage 20 × 0.5 = 10, plus items 5, 0 and 1.25 and property fee 120, gives
        // 136.25.
        QTest::newRow("electricity, items and property fee in the total")
            << "2"
            << with({{"Edit16", "10"}, {"Edit17", "30"}, {"Edit21", "0.5"}, {"Edit23", "5"}, {"Edit24", "0"},
                     {"Edit26", "1.25"}, {"Edit31", "120"}})
            << Fields{{"Edit18", "20"}, {"Edit20", "20"}, {"Edit22", "10"}, {"Edit27", "136.25"}};
        // the amounts have their places already: rounding their sum again would part it from the lines
        QTest::newRow("total the sum as the amounts stand, not rounded again")
            << "0" << with({{"Edit23", "0.1"}, {"Edit24", "0.2"}}) << Fields{{"Edit27", "0.3"}};
        // 0.1 + 0.2 + 0.7 is written 1, not rounded up to 2 by the whole-yuan setting.
        QTest::newRow("total exactly a yuan after adding tenths")
            << "0" << with({{"Edit23", "0.1"}, {"Edit24", "0.2"}, {"Edit25", "0.7"}}) << Fields{{"Edit27", "1"}};
        // 0 × −2 gives a negative zero in a double, which must still print as 0.
        QTest::newRow("negative zero is written 0")
            << "2" << with({{"Edit9", "5"}, {"Edit10", "5"}, {"Edit14", "-2"}})
            << Fields{{"Edit11", "0"}, {"Edit15", "0"}};
        // No Edit5 here: the result fields stay empty.
        QTest::newRow("no serial: nothing is computed")
            << "2" << Fields{{"Edit9", "100"}, {"Edit10", "150"}} << Fields{{"Edit11", ""}, {"Edit68", ""}, {"Edit27", ""}};
    }
    void shownMeters()
    {
        QFETCH(QString, decimals);
        run(&ChargeComputation::shownMeters, decimals);
    }

    // Texts that are no number, and results that are not finite, stop where they stand.
    void badInput_data()
    {
        QTest::addColumn<Fields>("given");
        QTest::addColumn<Fields>("expected");
        // Every result starts as old, so a row shows which outputs a bad input left standing.
        const Fields before = {{"Edit5", "1"}, {"Edit11", "old"}, {"Edit13", "old"}, {"Edit15", "old"}, {"Edit27", "old"}};
        // Unlike the first with, this one only adds keys the row lacks, so a row can override a
        // starting value.
        const auto with = [&](Fields f) {
            for (auto it = before.begin(); it != before.end(); ++it)
                if (!f.contains(it.key()))
                    f.insert(it.key(), it.value());
            return f;
        };
        // None of these reads as a number: two points, a bare sign, letters, spaces, a comma, inf,
        // nan and hex.
        for (const char* bad : {"1.2.3", "-", "abc", " 5", "5 ", "1,5", "inf", "nan", "0x10"})
            QTest::addRow("current reading %s", bad)
                << with({{"Edit9", "1"}, {"Edit10", bad}}) << Fields{{"Edit11", "old"}, {"Edit27", "old"}};
        QTest::newRow("letters in an item amount leave the total")
            << with({{"Edit23", "abc"}, {"Edit11", ""}, {"Edit13", ""}, {"Edit15", ""}}) << Fields{{"Edit27", "old"}};
        const QString huge = QString(200, u'9');
        // 200 nines still read as a finite double, so usage and total usage are written; the
        // product overflows and the amount keeps old.
        QTest::newRow("200 digits overflow in the product")
            << with({{"Edit10", huge}, {"Edit14", huge}})
            << Fields{{"Edit11", huge}, {"Edit13", huge}, {"Edit15", "old"}, {"Edit27", "old"}};
        // what no receipt can write: more than nine digits before the point
        QTest::newRow("an amount of ten digits is not written")
            << with({{"Edit10", "100000"}, {"Edit14", "100000"}})
            << Fields{{"Edit11", "100000"}, {"Edit13", "100000"}, {"Edit15", "old"}, {"Edit27", "old"}};
        // The usage 10000000001 − 1 is past the nine-digit limit, so neither it nor the amount is
        // written.
        QTest::newRow("a usage of ten digits is not written")
            << with({{"Edit9", "1"}, {"Edit10", "10000000001"}}) << Fields{{"Edit11", "old"}, {"Edit15", "old"}};
        QTest::newRow("an item of 1e15 leaves the total")
            << with({{"Edit11", ""}, {"Edit13", ""}, {"Edit15", ""}, {"Edit23", "1e15"}}) << Fields{{"Edit27", "old"}};
        // 999999999.5 + 0.5 = 1000000000, one digit too many for the total.
        QTest::newRow("a total of ten digits")
            << with({{"Edit11", ""}, {"Edit13", ""}, {"Edit15", ""}, {"Edit23", "999999999.5"}, {"Edit24", "0.5"}})
            << Fields{{"Edit27", "old"}};
        const QString tooLong = QString(400, u'9');
        // 400 digits lie beyond the double range, so the text is refused as a number and usage
        // stays old.
        QTest::newRow("400 digits are no number")
            << with({{"Edit9", "1"}, {"Edit10", tooLong}}) << Fields{{"Edit11", "old"}};
        // 1.7e308 + 1.7e308 overflows to infinity, so the total keeps old.
        QTest::newRow("a total beyond the double range")
            << with({{"Edit11", ""}, {"Edit13", ""}, {"Edit15", ""}, {"Edit23", "1.7e308"}, {"Edit24", "1.7e308"}})
            << Fields{{"Edit27", "old"}};
    }
    // Bad input is run with setting 0, rounding up to whole yuan.
    void badInput() { run(&ChargeComputation::shownMeters, QStringLiteral("0")); }

    void propertyFee_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<Fields>("given");
        QTest::addColumn<Fields>("expected");
        // The empty quantity is written as 1, so 80 × 1.5 × 1 = 120.
        QTest::newRow("quantity emptied becomes 1")
            << "2" << Fields{{"Edit28", "80"}, {"Edit29", "1.5"}} << Fields{{"Edit30", "1"}, {"Edit31", "120"}};
        QTest::newRow("all empty")
            << "2" << Fields{} << Fields{{"Edit28", "0"}, {"Edit29", "0"}, {"Edit30", "1"}, {"Edit31", "0"}};
        // 85.3 × 0.8 × 3 = 204.72, rounded up to 205 at setting 0.
        QTest::newRow("months, rounded up")
            << "0" << Fields{{"Edit28", "85.3"}, {"Edit29", "0.8"}, {"Edit30", "3"}} << Fields{{"Edit31", "205"}};
        QTest::newRow("months, two places")
            << "2" << Fields{{"Edit28", "85.3"}, {"Edit29", "0.8"}, {"Edit30", "3"}} << Fields{{"Edit31", "204.72"}};
        // A non-number area stops the routine before the fee is rewritten.
        QTest::newRow("letters keep the fee")
            << "2" << Fields{{"Edit28", "x"}, {"Edit31", "9"}} << Fields{{"Edit31", "9"}};
    }
    void propertyFee()
    {
        QFETCH(QString, decimals);
        run(&ChargeComputation::propertyFee, decimals);
    }

    void hiddenMeters_data()
    {
        QTest::addColumn<Fields>("given");
        QTest::addColumn<Fields>("expected");
        QTest::newRow("empty fields become 0, multipliers 1")
            << Fields{} << Fields{{"Edit33", "0"}, {"Edit39", "0"}, {"Edit67", "0"}, {"Edit68", "1"}, {"Edit74", "1"}};
        // Zero readings give usage 0 and total usage equal to the loss, 3; the amount is 3 ×
        // 0.3333 × 1.5 = 1.49985, unrounded, and the total stays 0.
        QTest::newRow("zero readings: total usage is the loss, not rounded, not in the total")
            << Fields{{"Edit5", "1"}, {"Edit36", "3"}, {"Edit38", "0.3333"}, {"Edit69", "1.5"}}
            << Fields{{"Edit35", "0"}, {"Edit37", "3"}, {"Edit39", "1.49985"}, {"Edit27", "0"}};
        // Usage 4 − 10 = −6, plus loss 1 gives −5, times price 2 and multiplier 2 gives −20.
        QTest::newRow("electricity 5")
            << Fields{{"Edit61", "10"}, {"Edit62", "4"}, {"Edit64", "1"}, {"Edit66", "2"}, {"Edit74", "2"}}
            << Fields{{"Edit63", "-6"}, {"Edit65", "-5"}, {"Edit67", "-20"}};
        // After the hidden meters the shown meters run: 10 × 2 = 20.
        QTest::newRow("then the shown meters")
            << Fields{{"Edit5", "1"}, {"Edit10", "10"}, {"Edit14", "2"}} << Fields{{"Edit15", "20"}, {"Edit27", "20"}};
        // Edit35 is already written as 0 when Edit34 fails, but Edit15 stays empty because the
        // shown meters never run.
        QTest::newRow("an error ends it before the shown meters")
            << Fields{{"Edit5", "1"}, {"Edit34", "x"}, {"Edit10", "10"}, {"Edit14", "2"}}
            << Fields{{"Edit35", "0"}, {"Edit15", ""}};
    }
    void hiddenMeters() { run(&ChargeComputation::hiddenMeters, QStringLiteral("2")); }

    // The dialog's receipt and the batch print of the stored bill print one total, in figures and
    // capitals, for each of the five receipts; amounts as the clerk types them, stored as numbers.
    void printedTotals_data()
    {
        QTest::addColumn<int>("receipt");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << int(Receipt::All) << 100.3 << "100.3";
        QTest::newRow("water and electricity, exact sum") << int(Receipt::WaterElectricity) << 0.3 << "0.3";
        QTest::newRow("water") << int(Receipt::Water) << 0.1 << "0.1";
        QTest::newRow("electricity") << int(Receipt::Electricity) << 0.2 << "0.2";
        QTest::newRow("items and property fee") << int(Receipt::Property) << 100.0 << "100";
    }
    void printedTotals()
    {
        QFETCH(int, receipt);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Water 0.1 + electricity 0.2 = 0.3; items 10 − 5.5 + 0 + 15.5 = 20, plus property 80,
        // give 100; zje is their sum, 100.3.
        const Fields amounts = {{"sje", "0.1"}, {"dje", "0.2"}, {"xmje1", "10"}, {"xmje2", "-5.5"}, {"xmje3", "0"},
                                {"xmje4", "15.5"}, {"wyje", "80"}, {"zje", "100.3"}};
        Texts dialog;
        QSqlRecord stored;
        for (auto it = amounts.begin(); it != amounts.end(); ++it) {
            // The dialog holds each amount under its column's control name; the stored record
            // holds the same amount as a double.
            dialog.values.insert(QString::fromLatin1(ChargeEntryFieldMap::byColumn(it.key())->control), it.value());
            QSqlField field(it.key(), QMetaType(QMetaType::Double));
            field.setValue(it.value().toDouble());
            stored.append(field);
        }
        // A bill read from the dialog and one read from the stored row must print the same total
        // for each receipt.
        for (const ChargeBill& bill : {ChargeBill::fromDialog(dialog, true), ChargeBill::fromRow(stored)}) {
            const ChargeBill::Total total = bill.printedTotal(Receipt(receipt));
            QCOMPARE(total.value, value);
            QCOMPARE(total.text, text);
        }
    }

    // A stored bill's property fee prints only above 0, while its group shows again for any fee but 0.
    void storedPropertyFee_data()
    {
        QTest::addColumn<QVariant>("fee");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("groupShown");
        QTest::newRow("a fee") << QVariant(80.0) << true << true;
        QTest::newRow("none") << QVariant(0.0) << false << false;
        // A null double stands for a NULL column and is treated like a fee of 0.
        QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::Double)) << false << false;
        // A negative fee is not printed, yet its group is shown again.
        QTest::newRow("a refund") << QVariant(-5.0) << false << true;
    }
    void storedPropertyFee()
    {
        QFETCH(QVariant, fee);
        QFETCH(bool, printed);
        QFETCH(bool, groupShown);
        QSqlRecord stored;
        QSqlField field(QStringLiteral("wyje"), QMetaType(QMetaType::Double));
        field.setValue(fee);
        stored.append(field);
        const ChargeBill bill = ChargeBill::fromRow(stored);
        QCOMPARE(bill.carriesPropertyFee(), printed);
        QCOMPARE(bill.showsPropertyFeeGroup(), groupShown);
    }
};

QTEST_MAIN(ChargeComputationTest)
#include "tst_chargecomputation.moc"
