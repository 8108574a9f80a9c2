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

// The charge-entry dialog prepared for a new bill or a change, as the bill list prepares it.
inline std::unique_ptr<TFormxzsf> newBillDialog(QWidget* owner = nullptr)
{
    auto d = std::make_unique<TFormxzsf>(owner);
    d->prepareForNew();
    return d;
}

inline std::unique_ptr<TFormxzsf> changeBillDialog(const QSqlRecord& bill, QWidget* owner = nullptr)
{
    auto d = std::make_unique<TFormxzsf>(owner);
    d->prepareForChange(bill);
    return d;
}
