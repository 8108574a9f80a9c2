#pragma once
#include <QString>

// The lengths the data model gives text columns. A column without one takes as much as a one-line
// edit field holds, so that a field and an import of the same text store the same thing.
namespace ColumnLengths {

// Qt's own limit of a one-line edit field.
constexpr int kLineEditLimit = 32767;

// The column's length in characters; kLineEditLimit for a column the data model gives none.
int of(const char* table, const char* column);

// The text cut to the column's length, as its edit field would take it.
QString cut(const QString& text, const char* table, const char* column);

}
