#pragma once
#include <QVariant>

// Which stored values the exports write as numbers: every integer and floating type Qt may hand back.
namespace CellValues {

bool isNumber(const QVariant& v);
// A number without a fraction part: any integer type, signed or not.
bool isInteger(const QVariant& v);

}
