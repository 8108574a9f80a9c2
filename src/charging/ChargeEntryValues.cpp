#include "charging/ChargeEntryValues.h"

#include "charging/ChargeEntryFieldMap.h"
#include "common/AppError.h"
#include "common/DateText.h"
#include "common/NumberText.h"

#include <cmath>
#include <limits>

namespace ChargeEntryValues {

namespace {

// The row a meter, item or property-fee field belongs to; the captions alone repeat on every row.
QString rowOf(const QString& control, const QString& column)
{
    if (const ChargeEntryFieldMap::MeterRow* row = ChargeEntryFieldMap::meterRowOf(control))
        return QString::fromUtf8(row->caption);
    if (column.startsWith(u"xmje"))
        return QStringLiteral("项目") + column.mid(4);
    if (ChargeEntryFieldMap::isPropertyFee(column))
        return QStringLiteral("物业费");
    return {};
}

[[noreturn]] void refuse(const QString& control, const QString& text, const QString& what)
{
    throw AppError(QStringLiteral("%1：'%2' %3").arg(caption(control), text, what));
}
[[noreturn]] void refuse(const QString& control, const QString& text, const char* what)
{
    refuse(control, text, QString::fromUtf8(what));
}

}

QString caption(const QString& control)
{
    const ChargeEntryFieldMap::Field* f = ChargeEntryFieldMap::byControl(control);
    if (!f)
        return control;
    const QString row = rowOf(control, QString::fromLatin1(f->column));
    const QString label = QString::fromUtf8(f->caption);
    return row.isEmpty() || row == label ? label : row + u' ' + label;
}

qint64 integer(const ChargeFields& fields, const QString& control)
{
    const QString text = fields.text(control);
    const auto v = NumberText::parseInteger(text);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        refuse(control, text, "不是有效的整数");
    // a year outside the calendar's would file the bill where no period ever finds it
    if (control == u"Edit1" && (*v < 1 || *v > 9999))
        refuse(control, text, "不是有效的年份");
    // likewise a month outside 1 to 12: no month filter or printed period would ever show the bill
    if (control == u"ComboBox1" && (*v < 1 || *v > 12))
        refuse(control, text, "不是有效的月份");
    return *v;
}

double number(const ChargeFields& fields, const QString& control)
{
    const QString text = fields.text(control);
    const auto v = NumberText::parse(text);
    if (!v)
        refuse(control, text, "不是有效的数值");
    // what no receipt can write in capitals is no figure of a bill
    if (!NumberText::withinReceiptRange(*v))
        refuse(control, text, "超出范围（整数部分最多九位）");
    return *v;
}

void withinDecimals(const ChargeFields& fields, const QString& control, int decimals)
{
    const double v = number(fields, control);
    // amounts are below 1e9, so a few decimals more keep the product exact enough to tell
    const double scaled = v * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-6)
        return;
    const QString text = fields.text(control);
    if (decimals == 0)
        refuse(control, text, "只能是整数（金额按整元计）");
    refuse(control, text, QStringLiteral("最多只能有 %1 位小数").arg(decimals));
}

QVariant dateTime(const ChargeFields& fields, const QString& control)
{
    const QString text = fields.text(control);
    // blanks are not a date, nor is a date with blanks around it
    const QDateTime dt = text == text.trimmed() ? DateText::toDateTime(text) : QDateTime();
    if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
        refuse(control, text, "不是有效的日期");
    return DateText::toDb(dt);
}

}
