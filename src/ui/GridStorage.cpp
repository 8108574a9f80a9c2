/*
 * Compares values for the grid's sort: a Chinese-locale collator that ignores case orders text,
 * and a rank puts NULL before numbers before text. It also builds the typed NULL a column returns
 * for its declared type.
 */
#include "ui/GridStorage.h"

#include <QCollator>
#include <QLocale>

namespace GridStorage {

namespace {

// Built on the first call and shared by every later one; the initialisation of a function-local
// static is thread-safe.
const QCollator& textOrder()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// NULL first, then numbers, then text.
int rank(const QVariant& v) { return v.isNull() ? 0 : isNumber(v) ? 1 : 2; }

}

// Integer types widen to qlonglong and floating types to double, as Rows stores them; any other
// declared type gives a plain invalid QVariant.
QVariant nullOf(QMetaType declared)
{
    switch (declared.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant(QMetaType::fromType<qlonglong>());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(QMetaType::fromType<double>());
    case QMetaType::QString:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return {};
    }
}

int compareTexts(QStringView a, QStringView b) { return textOrder().compare(a, b); }

int compareValues(const QVariant& a, const QVariant& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Both sides are compared as double, so an integer 2 equals a real 2.0.
    if (ra == 1)
        return compareNumbers(a.toDouble(), b.toDouble());
    if (ra == 2)
        return compareTexts(a.toString(), b.toString());
    return 0;
}

}
