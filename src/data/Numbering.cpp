#include "data/Numbering.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "data/HouseholdStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"

#include <QDate>

qint64 NextHouseholdSerial() { return HouseholdStore().nextSerial(); }

QString NextBillNumber()
{
    const QString day = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString prefix = QStringLiteral("SD") + day.mid(2, 2) + day.mid(5, 2) + day.mid(8, 2)
                           + session().CurrentOperatorID;

    TQuery& cx = dbhouse->cx;
    cx.close();
    cx.clearSql();
    cx.addSql(QStringLiteral("select max(djh) as expr1000 from d_djb where djh like :djh"));
    cx.setParam(QStringLiteral("djh"), QString(prefix + u'%'));
    cx.open();
    const QString largest = cx.fieldText(QStringLiteral("expr1000"));
    cx.close();
    if (largest.isEmpty())
        return prefix + QStringLiteral("0001");

    // Only a number of the automatic form, the prefix and four digits, may be counted on; from any
    // other (typed by hand) the next number could be one that exists.
    const QString sequence = largest.mid(prefix.size());
    bool digits = largest.size() == prefix.size() + 4;
    for (QChar c : sequence)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        throw AppError(QStringLiteral("单号“%1”不是自动单号的格式，无法生成新单号！").arg(largest));
    const int next = sequence.toInt() + 1;
    if (next > 9999)
        throw AppError(QStringLiteral("单号“%1”已是当天的最后一个自动单号，无法生成新单号！").arg(largest));
    return prefix + QStringLiteral("%1").arg(next, 4, 10, QChar(u'0'));
}
