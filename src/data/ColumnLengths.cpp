/*
 * Looks up a text column's length in a fixed table, matching table and column names without regard
 * to letter case. It then cuts text to that length without splitting a surrogate pair.
 */
#include "data/ColumnLengths.h"

namespace ColumnLengths {

namespace {

struct Length {
    const char* table;
    const char* column;
    int length;
};

const Length kLengths[] = {
    {"userk", "dm", 7},
    {"userk", "loginuser", 10},
    {"userk", "pd", 10},
    {"userk", "grant1", 50},
    {"userk", "userid", 3},
    {"userk", "ckmc", 100},
    {"scd", "ownerename", 20},
    {"scd", "funcename", 50},
    {"scd", "funccname", 50},
    {"d_djb", "zbzsm", 252},
};

}

int of(const char* table, const char* column)
{
    // This is a linear scan where the first match wins. Because qstricmp ignores case, "D_DJB"
    // finds the d_djb entry.
    for (const Length& l : kLengths)
        if (qstricmp(table, l.table) == 0 && qstricmp(column, l.column) == 0)
            return l.length;
    return kLineEditLimit;
}

QString cut(const QString& text, const char* table, const char* column)
{
    const int length = of(table, column);
    if (text.size() <= length)
        return text;
    // never half a surrogate pair: a field would not keep one either
    int end = length;
    // For example, with length 5 and a high surrogate at index 4, the text is cut to 4 units.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

}
