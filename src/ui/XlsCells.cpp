/*
 * Turns one list value, held in a QVariant, into one BIFF2 cell record, and turns the writer's
 * label-change counters into one message line. write picks the record by checking the value in a
 * fixed order: the null rule first, then integer, then other number, then QDate and QDateTime,
 * with every other type written as its string in a label. changedCellsText reads
 * XlsFile::labelChanges once an export has written its cells.
 */
#include "ui/XlsCells.h"

#include "common/DateText.h"
#include "ui/CellValues.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <limits>

namespace XlsCells {

void write(XlsFile& f, quint16 row, quint16 column, const QVariant& value, Null null)
{
    // Under Null::NoCell a null value writes nothing. Under the other choice a null goes on
    // through the type checks below.
    if (value.isNull() && null == Null::NoCell)
        return;
    if (CellValues::isInteger(value)) {
        // An unsigned value above the qint64 maximum would turn negative through toLongLong, so it
        // is written as a double instead. For example, 2^63 is written as the NUMBER
        // 9.223372036854776e18.
        if (value.metaType().id() == QMetaType::ULongLong
            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            XlsWriteNumber(f, row, column, double(value.toULongLong()));
        else
            XlsWriteInteger(f, row, column, value.toLongLong());
        return;
    }
    if (CellValues::isNumber(value)) {
        XlsWriteNumber(f, row, column, value.toDouble());
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        XlsWriteLabel(f, row, column, value.toDate().toString(DateText::displayFormat()));
        return;
    case QMetaType::QDateTime:
        XlsWriteLabel(f, row, column, DateText::fromDateTime(value.toDateTime()));
        return;
    default:
        XlsWriteLabel(f, row, column, value.toString());
        return;
    }
}

QString changedCellsText(const XlsFile::LabelChanges& changes)
{
    // Returns nothing when no label changed. A single cell can count under several reasons, so the
    // reasons can add up to more than the cell count.
    if (changes.cells == 0)
        return {};
    QStringList why;
    if (changes.cut)
        why << QStringLiteral("%1个超过了每格255字节（约127个汉字）的上限，多出的文字被截去").arg(changes.cut);
    if (changes.replaced)
        why << QStringLiteral("%1个含有GBK中没有的字符（如表情符号），这些字符写成了“?”").arg(changes.replaced);
    if (changes.nul)
        why << QStringLiteral("%1个含有空字符，Excel只显示它之前的文字").arg(changes.nul);
    return QStringLiteral("有%1个单元格的文字与列表不同：%2。").arg(changes.cells).arg(why.join(QStringLiteral("；")));
}

}
