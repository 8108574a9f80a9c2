#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TQuery;

// One household of the register `d_khmcb` as a window builds it (the row identity `rid` aside).
struct Household {
    qint64 serial = 0;       // xh: the order of the meter-reading rounds
    QString number;          // hh
    QString name;            // hm
    QString area;            // xqmc
    QString building;        // dmc
    QString unit;            // dymc
    QString phone;           // lxdh
    double floorArea = 0;    // mj, square metres
    double feePrice = 0;     // dj, property fee per square metre
    QString chargedByArea;   // sfmj: "是" / "否"
    double waterPrice = 0;   // sdj
    double powerPrice = 0;   // ddj
};

// The household register `d_khmcb`. All SQL on the table lives here, as named constants at the top of
// HouseholdStore.cpp; windows build a Household and call in. Each call prepares its own statement, so
// a lookup inside a loop over another statement is safe. Every call lets a database error (DbError)
// go to the caller.
namespace HouseholdStore {

// ---- the register's list ----

enum class ListOrder { BySerial, ByAreaBuildingUnit };
struct ListFilter {
    QString text;                     // part of the household number or name; % and _ stay wildcards
    std::optional<QString> area;      // none: every area
    std::optional<QString> building;  // none: every building
    ListOrder order = ListOrder::BySerial;
};
// Gives the list's own statement object the list's query, not yet run: a list runs its last
// query again after every change, so the statement stays with the window.
void prepareList(TQuery& list, const ListFilter& filter);

// The different values a column holds, in order, the empty value included where a household has
// it. The column is one of xqmc, dmc, dymc (area, building, unit); any other throws AppError.
QStringList distinctValues(const QString& column);

// ---- add, modify, delete ----

bool serialExists(qint64 serial);
bool numberExists(const QString& number);
// The largest serial plus 1; 1 for an empty register.
qint64 nextSerial();
void insert(const Household& household);
// Rewrites every field but the serial of the household with this row identity; returns the
// number of rows written (0 when it was deleted meanwhile).
int update(qint64 rid, const Household& household);
// Deletes by row identity: serials and household numbers may repeat. The household's bills stay.
void remove(qint64 rid);

// ---- import and delete-all ----

// One row of an import: every household of that number is deleted (an empty number included),
// then, for a number that is not empty, the row is inserted with the water and electricity prices
// left to their defaults. False when the number is empty and nothing was inserted.
bool replaceImported(const Household& household);
void removeAll();

// ---- charge entry and household picker ----
// These run in the household search statement the caller gives (the charge entry's qdcyh, which
// the picker then reads into its grid), ordered by serial.

// Households whose number begins with the text or whose name contains it. % and _ stay wildcards.
void openChargeSearch(TQuery& search, const QString& text);
// The picker's search: the same, narrowed to an area and a building when they are given. Only
// prepared: the picker's grid runs it.
void preparePickerSearch(TQuery& search, const QString& text, const std::optional<QString>& area,
                             const std::optional<QString>& building);
// Households with the serial, as typed (a text that is no number finds none).
void openBySerial(TQuery& search, const QString& serial);

}
