/*
 * Keeps the display format as shared state for today(), while stored text always uses yyyy-MM-dd
 * whatever that format is. Reading takes a QDateTime or QDate value directly. Any other value is
 * parsed as text against the full form, then a one-digit hour, then a date alone.
 */
#include "common/DateText.h"

#include "common/Clock.h"

namespace DateText {

namespace {
QString g_displayFormat = QStringLiteral("yyyy-MM-dd");
}

QString displayFormat() { return g_displayFormat; }
void setDisplayFormat(const QString& format) { g_displayFormat = format; }
QString today() { return Clock::today().toString(g_displayFormat); }

QString fromDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString fromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    // A midnight time counts as no time part, so a date read back through toDateTime is written as
    // the date alone.
    if (dateTime.time() == QTime(0, 0))
        return fromDate(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant toDb(const QDate& date)
{
    // The null value is still typed as a string, so the bound parameter is NULL but keeps the text
    // type.
    return date.isValid() ? QVariant(fromDate(date)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant toDb(const QDateTime& dateTime)
{
    return dateTime.isValid() ? QVariant(fromDateTime(dateTime)) : QVariant(QMetaType(QMetaType::QString));
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Second try for a one-digit hour, such as "2026-03-05 9:05:00".
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:mm:ss"));
    if (!dt.isValid()) {
        // a typed date may leave out leading zeros ("2026-3-5")
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QDate toDate(const QVariant& value)
{
    return toDateTime(value).date();
}

}
