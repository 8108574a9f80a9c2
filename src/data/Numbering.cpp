#include "data/Numbering.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "data/HouseholdStore.h"
#include "data/Session.h"
#include "data/StoreStatements.h"

#include <QDate>

BillNumbersUsedUp::BillNumbersUsedUp(const QString& last)
    : AppError(QStringLiteral("单号“%1”已是当天的最后一个自动单号，无法生成新单号！").arg(last)), m_last(last)
{
}

qint64 NextHouseholdSerial() { return HouseholdStore::nextSerial(); }

QString NextBillNumber()
{
    const QString day = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return NextBillNumber(QStringLiteral("SD") + day.mid(2, 2) + day.mid(5, 2) + day.mid(8, 2)
                          + session().CurrentOperatorID);
}

QString NextBillNumber(const QString& prefix)
{
    // Only numbers of the automatic form, the prefix and four digits, are counted: one typed by hand
    // in another form must not stop the numbering, and the next number after it could not be trusted.
    static const QString sql =
        QStringLiteral("select max(djh) as expr1000 from d_djb where djh like :djh\n"
                       " and length(djh)= :n and substr(djh, :at) glob '[0-9][0-9][0-9][0-9]'");
    const QString largest = StoreStatements::column(sql, QStringLiteral("expr1000"),
                                                    {{QStringLiteral("djh"), QString(prefix + u'%')},
                                                     {QStringLiteral("n"), qint64(prefix.size() + 4)},
                                                     {QStringLiteral("at"), qint64(prefix.size() + 1)}})
                                .value(0);
    if (largest.isEmpty())
        return prefix + QStringLiteral("0001");
    const int next = largest.mid(prefix.size()).toInt() + 1;
    if (next > 9999)
        throw BillNumbersUsedUp(largest);
    return prefix + QStringLiteral("%1").arg(next, 4, 10, QChar(u'0'));
}
