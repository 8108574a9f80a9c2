/*
 * Runs each import row inside a savepoint of the batch's one transaction; a failing row alone is
 * undone, and the earlier rows are committed before the error propagates.
 */
#include "data/ImportBatch.h"

namespace {
const QString kRowSavepoint = QStringLiteral("import_row");
}

bool ImportBatch::row(const std::function<bool()>& writes)
{
    bool done = false;
    try {
        m_transaction.savepoint(kRowSavepoint);
        try {
            done = writes();
        } catch (...) {
            m_transaction.rollbackTo(kRowSavepoint);
            throw;
        }
        m_transaction.release(kRowSavepoint);
    } catch (...) {
        // the rows before the failure stay imported
        m_transaction.commit();
        throw;
    }
    return done;
}
