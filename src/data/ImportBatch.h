#pragma once
#include "data/Tdbhouse.h"

#include <functional>

// The transaction of an import: one commit for the whole workbook, each row's writes one unit that
// stands or falls whole. A row that fails is undone alone; the rows before it stay imported and the
// error goes on to the caller.
//
//   ImportBatch batch;
//   for (...) batch.row([&] { return store.replaceImported(value); });
//   batch.commit();
class ImportBatch {
public:
    ImportBatch() = default;
    // Runs one row's writes; returns what they return.
    bool row(const std::function<bool()>& writes);
    void commit() { m_transaction.commit(); }

private:
    Tdbhouse::Transaction m_transaction;
};
