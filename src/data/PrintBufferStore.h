#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The print buffers read back for a print: every column of every row, in the buffer's fixed order and
// then in the order the print wrote them. The buffers are filled by the bill store.
namespace PrintBufferStore {

struct Table {
    QStringList columns; // lower case
    QVector<QVector<QVariant>> rows;
};

// One of the buffers d_djbdy, tb_khb2, tb_mxb2, x_cbmxb; any other name throws AppError. Throws DbError.
Table read(const QString& buffer);

}
