#include "data/InitialisationStore.h"

#include "data/StoreStatements.h"
#include "data/Tdbhouse.h"

namespace {

const QString kDeleteBills = QStringLiteral("delete from d_djb ");
const QString kDeleteFeeLines = QStringLiteral("delete from d_mxb ");
const QString kDeleteHouseholds = QStringLiteral("delete from d_khmcb ");
const QString kDeleteChargeItems = QStringLiteral("delete from d_sfxmb ");

}

void InitialisationStore::clearBusinessData()
{
    Tdbhouse::Transaction transaction;
    for (const QString& statement : {kDeleteBills, kDeleteFeeLines, kDeleteHouseholds, kDeleteChargeItems})
        StoreStatements::exec(statement);
    transaction.commit();
}
