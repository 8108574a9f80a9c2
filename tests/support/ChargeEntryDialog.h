#pragma once
#include "TestEnv.h"

#include "charging/TFormxzsf.h"
#include "common/Clock.h"
#include "data/Session.h"
#include "settings/TGlobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlRecord>
#include <memory>

// A fresh program folder on the charge entry's test day, 15 March 2024 at 9:30, with the clerk 张三
// and amounts to two decimals; end it with endChargeEntryEnv.
inline std::unique_ptr<TestEnv> chargeEntryEnv()
{
    auto env = std::make_unique<TestEnv>();
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    session().CurrentOperatorName = QStringLiteral("张三");
    GlobalSettings->s_xsd = QStringLiteral("2");
    return env;
}

inline void endChargeEntryEnv(std::unique_ptr<TestEnv>& env)
{
    Clock::setNow({});
    resetSession();
    env.reset();
}

// The charge-entry dialog prepared as the bill list prepares it: cbbc from ss_bl, the reset, the
// operator (enabled only when strall is "1"), and for a new bill today's year, month and date.
inline void prepareChargeEntry(TFormxzsf& d)
{
    d.findChild<QCheckBox*>(QStringLiteral("cbbc"))->setChecked(GlobalSettings->ss_bl == QStringLiteral("是"));
    d.BitBtn3Click();
    d.setText(QStringLiteral("ComboBox11"), session().CurrentOperatorName);
    d.findChild<QComboBox*>(QStringLiteral("ComboBox11"))->setEnabled(GlobalSettings->strall == QStringLiteral("1"));
}

inline std::unique_ptr<TFormxzsf> newBillDialog(QWidget* owner = nullptr)
{
    auto d = std::make_unique<TFormxzsf>(owner);
    prepareChargeEntry(*d);
    const QDate today = Clock::today();
    d->setText(QStringLiteral("Edit1"), today.toString(QStringLiteral("yyyy")));
    d->setText(QStringLiteral("ComboBox1"), today.toString(QStringLiteral("MM")));
    d->setText(QStringLiteral("Edit8"), today.toString(QStringLiteral("yyyy-MM-dd")));
    return d;
}

// For a change of a stored bill: the reset, 重填 hidden, the operator, then the bill's row.
inline std::unique_ptr<TFormxzsf> changeBillDialog(const QSqlRecord& bill, QWidget* owner = nullptr)
{
    auto d = std::make_unique<TFormxzsf>(owner);
    d->BitBtn3Click();
    d->findChild<QWidget*>(QStringLiteral("BitBtn3"))->hide();
    d->setText(QStringLiteral("ComboBox11"), session().CurrentOperatorName);
    d->findChild<QComboBox*>(QStringLiteral("ComboBox11"))->setEnabled(GlobalSettings->strall == QStringLiteral("1"));
    d->fillFromBill(bill);
    return d;
}
