#pragma once
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class TQuery;

// The bills `d_djb` with their fee lines `d_mxb`, and the print buffers filled from them. All SQL on
// these tables lives here; windows build values and call in. Work that must not be half done opens its
// transaction inside the store.
class BillStore {
public:
    // ---- previous readings (charge entry) ----

    // ---- save of a bill with its fee lines; receipt buffers ----

    // ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

    // The bill list's conditions, checked by the window: an empty text or an unset number adds none.
    struct ListFilter {
        QString search;                 // the household number or name begins with it
        bool byCollectionDate = false;  // the period applies to sfrq instead of drq
        QString from, to;               // the period, as date text
        QString area, building, unit;
        std::optional<qint64> year, month;
        QString operatorName, chargeType;
        QString charged, audited;       // dyf, shf equal to it
    };
    // The fields the bill list reads: the columns its grid shows and the key iid.
    static const QStringList& listFields();
    // Writes the list's statement with its values into `list` (closed); the statement stays there,
    // so that opening it again repeats the same query.
    static void prepareList(TQuery& list, const ListFilter& filter);
    // The sum of zje over the bills the filter lists; 0 for none.
    static double listTotal(const ListFilter& filter);
    // Unticks every bill whose fill-in (or collection) date lies in the period, whatever else is listed.
    static void clearTicks(bool byCollectionDate, const QString& from, const QString& to);
    static void setTick(qint64 iid, bool ticked);
    // The whole row of one bill; an empty record when the bill is gone.
    static QSqlRecord bill(qint64 iid);

    struct BillKey {
        qint64 iid = 0;
        QString djh;
    };
    // Sets the audited flag of the bills and of all their fee lines, all or nothing.
    static void setAudited(const QVector<BillKey>& bills, const QString& shf);
    // Sets the charged flag and collection date (NULL for none) of the bills and their fee lines.
    static void setCharged(const QVector<BillKey>& bills, const QString& dyf, const QVariant& sfrq);
    // Deletes a bill with its fee lines.
    static void deleteBill(const BillKey& bill);
};
