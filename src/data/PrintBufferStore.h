#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The print buffers read back for a print: every column of every row, in the buffer's fixed order and
// then in the order the print wrote them. The buffers are filled by the bill store.
//
// Each counter's buffers are its own: the program's connection holds temporary tables under the
// buffers' names, which every unqualified name finds before the shared tables of the file. A fill and
// the print that reads it back so see no other counter's fill in between, and a print writes nothing
// into the shared file. The shared tables stay in the schema and are left as they are.
namespace PrintBufferStore {

struct Table {
    QStringList columns; // lower case
    QVector<QVector<QVariant>> rows;
};

// One of the buffers d_djbdy, tb_khb2, tb_mxb2, x_cbmxb; any other name throws AppError. Throws DbError.
Table read(const QString& buffer);

// Makes this connection's own empty buffers, each with the definition of the shared table of its name
// as the file holds it (columns, types, defaults). Run once after each open. Throws AppError.
void makeOwnBuffers();

}
