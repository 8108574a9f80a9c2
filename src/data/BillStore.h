#pragma once
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TQuery;

// The bills `d_djb` with their fee lines `d_mxb`, and the print buffers filled from them. All SQL on
// these tables lives here; windows build values and call in. Work that must not be half done opens its
// transaction inside the store.
namespace BillStore {
// ---- previous readings (charge entry) ----

// The previous readings of a household's meters, meter by meter: the current reading (sds2, sds2_2,
// dds2, dds2_2 ... dds2_5) of its bill entered last (highest iid) among its bills of the year or
// earlier, whatever their month and charge type, that read the meter (not 0); NULL where no bill did.
// None when the household has no bill up to the year.
std::optional<QSqlRecord> lastReadingsUpTo(const QString& hh, qint64 year);

// ---- save of a bill with its fee lines; receipt buffers ----

// Values already converted for binding: integers, doubles, date text, NULL or text.
using Columns = QVector<std::pair<QString, QVariant>>;

// One fee line of d_mxb. xmmc and xmlb both take the name.
struct FeeLine {
    enum class Form { Property, MeterA, MeterB, Short, ItemA, ItemB };
    Form form = Form::Short;
    QString name;
    double amount = 0;
    double area = 0, months = 0, unitPrice = 0; // wymj, wysl, wydj: property form only
    QString building, unit;                      // dmc, dymc: property and meter forms
    QString note;                                // bzsm: every form but the short one
};

// A bill as the charge-entry dialog builds it.
struct Bill {
    // Every column of d_djb that the save writes (djh included; not iid, shf, sfxz), by name.
    Columns columns;
    // The lines carry the year and month as the dialog shows them, unconverted.
    QString yearText, monthText;
    // In the order they are inserted.
    QVector<FeeLine> lines;
    // The number is the one the dialog proposed for a new bill: when another counter has stored a
    // bill under it meanwhile, this bill takes the next free number of its prefix instead of
    // replacing that bill. A number the clerk typed keeps the rule that an existing number
    // means a change.
    bool numberProposed = false;
    // A change made from a stored bill: its whole row as the dialog read it. The change is written
    // only over that very row; changed, charged, audited or deleted at another counter meanwhile, it
    // is refused (RefusedChanged; RefusedAudited once audited; RefusedGone) and nothing is written.
    std::optional<QSqlRecord> basis;

    QVariant value(const QString& column) const; // throws AppError for a column not in the bill
    QString billNumber() const { return value(QStringLiteral("djh")).toString(); }
};

// Renumbered: inserted, under the next free number of its prefix (Writer::number()).
// RefusedNoHousehold: no household of the register has the bill's number (hh); RefusedOtherHousehold:
// none has it under the bill's name and serial (hm, xh). A change keeping the household it was read
// with (its basis) is not refused so.
enum class SaveResult {
    Inserted, Renumbered, Updated, RefusedAudited, RefusedChanged, RefusedGone, RefusedNoHousehold,
    RefusedOtherHousehold
};

// The statements of the save, prepared once for as long as the writer lives. The connection must
// stay open meanwhile.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The whole save in one transaction: the refusal of a bill for no household of the register
    // or for another's name and serial, the count by bill number, the refusal of an audited
    // bill, the delete of the old lines, the row (insert or update), the lines, the charged flag
    // of the lines. A refused statement throws DbError and leaves everything as it was.
    SaveResult save(const Bill& bill);
    // The same steps inside a transaction the caller holds (bulk writes).
    SaveResult write(const Bill& bill);
    // The number the last save stored the bill under.
    const QString& number() const;
    // The bill's whole row as the last save left it, read inside its transaction: the basis of a
    // further change from the same dialog.
    const QSqlRecord& row() const;

private:
    // The refusal of a bill whose household is not its own; none when it is.
    std::optional<SaveResult> householdRefusal(const Bill& bill);

    struct Statements;
    std::unique_ptr<Statements> d;
};

// The column names of the bill row, in the order of the insert statement.
const QStringList& billColumns();

// Each statement of the save and of the receipt and sheet buffers with the table it writes and the
// columns it names (its parameters), for the check that they agree with the schema, the charge
// entry's field map, the templates and one another.
struct Written {
    QString statement; // insertBill, updateBill, line..., meterLine..., header..., billBufferRow, sheetRow
    QString table;
    QStringList columns;
};
const QVector<Written>& writtenColumns();

// Receipt buffers. Values are bound as given; a column not listed is not written.
struct MeterLine {
    Columns values; // djh, xmmc, ds1 ... je; with bl and/or bzsm when the receipt writes them
};
// Empties tb_khb2 and tb_mxb2 and writes the lines and the header row, in one transaction.
void fillMeterReceipt(const QVector<MeterLine>& lines, const Columns& header);
// Empties d_djbdy and writes the one bill row, in one transaction.
void fillBillReceipt(const Columns& row);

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
const QStringList& listFields();
// Writes the list's statement with its values into `list` (closed); the statement stays there,
// so that opening it again repeats the same query.
void prepareList(TQuery& list, const ListFilter& filter);
// Of these bills, those whose fill-in (or collection) date as stored lies in the period: the ticks a
// list's clearing takes away. The ticks themselves are each window's own; the column sfxz is no
// longer written or read, since a shared tick would let one counter act on another's.
QSet<qint64> inPeriod(const QVector<qint64>& bills, bool byCollectionDate, const QString& from, const QString& to);
// The whole row of one bill; an empty record when the bill is gone.
QSqlRecord bill(qint64 iid);

struct BillKey {
    qint64 iid = 0;
    QString djh;
};
// Which bills a command on listed bills acts on, by the audited flag `shf` as stored at the moment
// it acts on each: another counter may have audited or un-audited a bill since the list was read.
// A NULL flag equals no value.
struct AuditedIs {
    QString value;
    bool equal = true; // false: the flag must differ from value
    bool admits(const QVariant& shf) const;
};
// What a command on listed bills did: each bill changed, or left as it is because its stored flag
// did not admit it or because it was deleted meanwhile.
struct FlagResult {
    int changed = 0;
    int refused = 0;
    int gone = 0;
};
// Sets the audited flag of the bills that `rule` admits and of all their fee lines, all or nothing.
FlagResult setAudited(const QVector<BillKey>& bills, const QString& shf, const AuditedIs& rule);
// Sets the charged flag and collection date (NULL for none) of the bills that `rule` admits and of
// their fee lines, all or nothing.
FlagResult setCharged(const QVector<BillKey>& bills, const QString& dyf, const QVariant& sfrq, const AuditedIs& rule);
// Deletes a bill with its fee lines, unless it was audited or deleted meanwhile (another counter
// may have changed it since the list was read): the flag is read again inside the transaction.
enum class DeleteResult { Deleted, RefusedAudited, Gone };
DeleteResult deleteBill(const BillKey& bill);

// Empties the bill print buffer d_djbdy and writes one row for each bill (by iid, in that order)
// that still exists and is not audited (its stored flag "否" as it is read here: an audited bill is
// never printed), all in one transaction: `row` makes the buffer row's values, by column name,
// from the bill's whole row. Every row must name the same columns. Returns the rows written.
using BufferRow = QVector<std::pair<QString, QVariant>>;
int fillBatchBuffer(const QVector<qint64>& bills, const std::function<BufferRow(const QSqlRecord&)>& row);

// The meter-reading sheet x_cbmxb, emptied and filled in one transaction for every household in
// the order of its number: a water row, an electricity row or both, numbered from 1, each with the
// meter's previous reading (that of the household's last entered bill of `year` or earlier whose
// reading of the meter is not 0; 0 without one) and the moment it is written. Returns the rows.
enum class MeterSheet { WaterAndElectricity, Water, Electricity };
int fillMeterSheet(MeterSheet sheet, int year);
}
