#include "ChargeEntryDialog.h"
#include "TestEnv.h"

#include "charging/ChargeEntryFieldMap.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The charge-entry dialog driven offscreen by objectName, as a clerk and the bill list use it.
class ChargeEntryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    void addHousehold(int xh, const QString& hh, const QString& hm, const QString& sfmj = QStringLiteral("否"),
                      double mj = 0, double dj = 0, double sdj = 0, double ddj = 0) const
    {
        env->exec(QStringLiteral("insert into d_khmcb (xh, hh, hm, xqmc, dmc, dymc, mj, dj, sfmj, sdj, ddj) "
                                 "values (?, ?, ?, '东区', '1栋', '1单元', ?, ?, ?, ?, ?)"),
                  {xh, hh, hm, mj, dj, sfmj, sdj, ddj});
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        session().CurrentOperatorName = QStringLiteral("张三");
    }
    void cleanup()
    {
        Clock::setNow({});
        resetSession();
        env.reset();
    }

    void workedExample()
    {
        GlobalSettings->s_xsd = QStringLiteral("2");
        auto d = newBillDialog();
        d->setText("Edit9", "100");
        d->setText("Edit10", "150");
        d->setText("Edit12", "18");
        d->setText("Edit14", "2");
        QCOMPARE(d->text("Edit68"), QStringLiteral("1"));
        QCOMPARE(d->text("Edit11"), QStringLiteral("50"));
        QCOMPARE(d->text("Edit13"), QStringLiteral("68"));
        QCOMPARE(d->text("Edit15"), QStringLiteral("136"));
        QCOMPARE(d->text("Edit27"), QStringLiteral("136"));
    }
};

QTEST_MAIN(ChargeEntryTest)
#include "tst_chargeentry.moc"
