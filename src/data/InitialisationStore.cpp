/*
 * Deletes the bill, fee-line, household and charge-item tables inside one transaction, after
 * keeping a copy of the database first.
 */
#include "data/InitialisationStore.h"

#include "data/DatabaseBackup.h"
#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

#include <QFile>

namespace {

const QString kDeleteBills = QStringLiteral("delete from d_djb ");
const QString kDeleteFeeLines = QStringLiteral("delete from d_mxb ");
const QString kDeleteHouseholds = QStringLiteral("delete from d_khmcb ");
const QString kDeleteChargeItems = QStringLiteral("delete from d_sfxmb ");

}

QString InitialisationStore::clearBusinessData(const QString& keepFolder)
{
    Tdbhouse::Transaction transaction;
    const QString kept = DatabaseBackup::keepCopy(keepFolder, QStringLiteral("初始化前"));
    try {
        for (const QString& statement : {kDeleteBills, kDeleteFeeLines, kDeleteHouseholds, kDeleteChargeItems})
            StoreStatements::exec(statement);
        transaction.commit();
    } catch (...) {
        // The kept copy is deleted only when a delete or the commit throws; if keepCopy itself
        // throws, nothing is removed.
        QFile::remove(kept);
        throw;
    }
    return kept;
}
