#include "workbook/CellValues.h"

#include "common/DateText.h"
#include "common/NumberText.h"

#include <QRegularExpression>
#include <cmath>

namespace CellValues {

namespace {

// 9999-12-31 and a day
constexpr double kPastLastDate = 2958466;

QString serialText(double serial, bool date1904)
{
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (days == 0 && !date1904 && seconds > 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // the 1900 system counts a 29 February 1900 that never was
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return DateText::fromDateTime(QDateTime(base.addDays(days), time));
}

}

bool isDateFormat(int id, const QString& code)
{
    if (code.isEmpty())
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    // Quoted text, escaped characters, fills, paddings and [colour]/[locale] sections are no date parts.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|_.|\*.|\[(?![hHmMsS]+\])[^\]]*\])"));
    QString bare = code;
    bare.remove(noise);
    static const QRegularExpression dateLetter(QStringLiteral("[dDmMyYhHsS]"));
    return bare.contains(dateLetter);
}

QString numberText(double value, bool dateFormat, bool date1904)
{
    if (dateFormat && value >= 0 && value < kPastLastDate)
        return serialText(value, date1904);
    return NumberText::formatGeneral(value);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}
