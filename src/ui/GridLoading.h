#pragma once
// The loading of a grid's rows: fetched records copied in, or the statements of a result (the parts of
// a split read, or one statement) stepped each on a thread of its own while worker threads store their
// rows in batches (ReadBatch, BatchStore), the parts' rows one after the other. What it fills is the
// storage (GridStorage::Rows); the model only takes the finished result.

#include "ui/GridStorage.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class SqliteStatement;

namespace GridLoading {

struct Loaded {
    QStringList fields;
    std::unique_ptr<GridStorage::Rows> rows;
    // The records in the result's order when they are stored otherwise; empty when stored in it.
    QVector<int> resultOrder;
};

// Fetched records, copied into the compact rows.
Loaded fromRecords(const QStringList& fields, const QVector<QSqlRecord>& records);

// Every row of the statements (each before its first row, at least one): the first part is stepped on
// the calling thread, the others each on a thread of its own. A failure of any reader stops the others
// and is thrown here once every thread has ended.
Loaded read(const std::vector<SqliteStatement*>& parts);

}
