#include "common/NumberText.h"

#include "common/AppError.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace NumberText {

std::optional<double> parse(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInteger(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

double toDouble(const QString& text)
{
    const auto v = parse(text);
    if (!v)
        throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(text));
    return *v;
}

qint64 toInteger(const QString& text)
{
    // the stored whole numbers are 32-bit, as the columns always were
    const auto v = parseInteger(text);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        throw AppError(QStringLiteral("'%1' 不是有效的整数").arg(text));
    return *v;
}

QString format(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

}
