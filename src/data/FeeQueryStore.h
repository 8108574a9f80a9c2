#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The fee queries over the fee lines `d_mxb` and the consumption records `jf_xhgmb`: the fee detail,
// the summary by item, the reconciliation by collection date, and the consumption statistics. Each run
// fills its list statement of the database module (qsdcx, qhzcx, qdzcx, qxhtj) and returns the total
// read through the shared sum statement qsum, with the same conditions in the same order.
// A condition that is not set (nullopt, an invalid date) adds nothing; every value is bound.
namespace FeeQueryStore {

enum class Charged { All, Yes, No };

struct FeeDetailFilter {
    QString household;                 // number or name beginning with it
    bool byCollectionDate = false;     // the range applies to sfrq instead of drq
    QDateTime from;                    // invalid: no lower bound
    QDateTime to;                      // invalid: no upper bound
    std::optional<QString> area, building, unit, year, month, operatorName, item;
    std::optional<QString> note;       // contained anywhere in bzsm
    Charged charged = Charged::All;
};
// Opens dbhouse->qsdcx over the fee lines with a non-zero amount; returns their sum. Throws DbError.
double feeDetail(const FeeDetailFilter& filter);

struct FeeSummaryFilter {
    QString area;                      // xqmc beginning with it
    std::optional<QString> year, month, operatorName;
    Charged charged = Charged::All;
};
// Opens dbhouse->qhzcx: xmlb and expr1001 (the sum of je) per item; returns the grand total.
double feeSummary(const FeeSummaryFilter& filter);

// Opens dbhouse->qdzcx: sfrq, xmlb and expr1001 per collection date and item of the charged lines
// collected within the range, both ends included; returns the grand total.
double reconciliation(const QDateTime& from, const QDateTime& to);

struct ConsumptionTotals {
    double cost = 0;
    double consumption = 0;
    double profit = 0;
};
// Opens dbhouse->qxhtj: per customer khxm, khkh and the sums expr1001 (cost), expr1002 (consumption),
// expr1003 (profit) of the records dated within the range whose card number or name begins with
// `customer`; operator nullopt: every operator's records.
ConsumptionTotals consumption(const QDateTime& from, const QDateTime& to, const QString& customer,
                              const std::optional<QString>& operatorName);

// Every operator's name in name order, one entry per operator.
QStringList operatorNames();
// The distinct charge items of the item table.
QStringList chargeItemNames();

}
