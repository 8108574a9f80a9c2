#pragma once
#include "workbook/Biff2Writer.h"

#include <QString>
#include <QVariant>

// The one way every Excel export writes a list's values into the BIFF2 writer, and the one report of the
// cells the file could not hold as the list shows them.
namespace XlsCells {

// What a NULL becomes: the list export writes 0 for a number and an empty label for text; the exports of
// the queries leave the cell out.
enum class Null { ZeroOrEmptyLabel, NoCell };

// Integers as INTEGER (NUMBER past its range), other numbers as NUMBER, dates in the program's date
// form, everything else as a label.
void write(XlsFile& f, quint16 row, quint16 column, const QVariant& value, Null null);

// One line on the cells whose text was cut or changed; empty when every cell holds what the list shows.
QString changedCellsText(const XlsFile::LabelChanges& changes);

}
