#pragma once
#include <QByteArray>
#include <QPoint>
#include <QVector>

// freexl trusts the lengths and offsets inside an .xls file: a damaged or crafted file makes it read past
// its buffers or loop for minutes. Every file is walked here first, the way freexl will walk it, and
// refused unless each structure freexl touches is consistent.
namespace BiffCheck {

struct Layout {
    int biffVersion = 0;      // 2, 5 or 8
    int firstWorksheet = -1;  // freexl's sheet index of the first worksheet; -1 when the file holds none
    // Formula cells of the first worksheet (x column, y row, 0-based): freexl reads them as empty.
    QVector<QPoint> formulas;
};

// Throws AppError with the reason when freexl must not open the file.
Layout check(const QByteArray& file);

}
