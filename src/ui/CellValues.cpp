/*
 * Classifies a QVariant by its stored meta type, never by parsing text: a QString holding "12" is
 * neither an integer nor a number. Numbers are the integer types plus Double and Float.
 */
#include "ui/CellValues.h"

namespace CellValues {

bool isInteger(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v)
{
    const int type = v.metaType().id();
    return isInteger(v) || type == QMetaType::Double || type == QMetaType::Float;
}

}
