#pragma once
#include "data/TQuery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The fee queries over the fee lines `d_mxb` and the consumption records `jf_xhgmb`: the fee detail,
// the summary by item, the reconciliation by collection date, and the consumption statistics. Each
// gives the window's list statement (qsdcx, qhzcx, qdzcx, qxhtj) its query, not yet run (the grid runs
// it), and returns the total of the same lines, read at once through the shared sum statement qsum with
// the same conditions in the same order. A condition that is not set (nullopt, an invalid date) adds
// nothing; every value is bound. A database error (DbError) goes to the caller. Their sum() is the
// connection's money sum (SqlMoneySum): rows and totals are exact decimal sums.
namespace FeeQueryStore {

enum class Charged { All, Yes, No };
// The charged flag dyf a choice asks for: "是", "否", or empty for every bill.
QString chargedFlag(Charged charged);

struct FeeDetailFilter {
    QString household;                 // number or name beginning with it
    bool byCollectionDate = false;     // the range applies to sfrq instead of drq
    QDateTime from;                    // invalid: no lower bound
    QDateTime to;                      // invalid: no upper bound
    std::optional<QString> area, building, unit, year, month, operatorName, item;
    std::optional<QString> note;       // contained anywhere in bzsm
    Charged charged = Charged::All;
};
// The fee lines with a non-zero amount, by year, month, bill, serial and entry; returns their sum.
double prepareFeeDetail(TQuery& list, const FeeDetailFilter& filter);

struct FeeSummaryFilter {
    QString area;                      // xqmc beginning with it
    std::optional<QString> year, month, operatorName;
    Charged charged = Charged::All;
};
// xmlb and expr1001 (the sum of je) per item, by item; returns the grand total.
double prepareFeeSummary(TQuery& list, const FeeSummaryFilter& filter);

// sfrq, xmlb and expr1001 per collection date and item of the charged lines collected within the
// range, both ends included, by date and item; returns the grand total.
double prepareReconciliation(TQuery& list, const QDateTime& from, const QDateTime& to);

struct ConsumptionTotals {
    double cost = 0;
    double consumption = 0;
    double profit = 0;
};
// Per customer khxm, khkh and the sums expr1001 (cost), expr1002 (consumption), expr1003 (profit) of
// the records dated within the range whose card number or name begins with `customer`, by name;
// operator nullopt: every operator's records.
ConsumptionTotals prepareConsumption(TQuery& list, const QDateTime& from, const QDateTime& to,
                                     const QString& customer, const std::optional<QString>& operatorName);

}
