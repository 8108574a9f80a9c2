#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <vector>

class TGlobal;

// The fixed correspondence between the controls of the charge-entry dialog and the columns of the
// bill table d_djb. The reset, the fill of a changed bill, the save and the receipts all work from
// this one table, so that the bill's columns are never listed twice by hand.
//
// Columns no control carries: sfrq takes the date of Edit8 when cbdy is not "否" (else NULL); lxdh,
// fwbzsm and xmbzsm5 are written empty; iid, shf and sfxz are never written by the dialog. While the
// property-fee group gb1 is hidden its five columns are saved as 0 and the empty text.
namespace ChargeEntryFieldMap {

enum class Type { Text, Integer, Double, DateTime };

// What the dialog's reset leaves in a control.
enum class Reset {
    Kept,               // not touched
    Cleared,            // emptied (the recomputation may write its defaults back: "0", "1")
    BillNumber,         // the next automatic bill number
    RaisedByOne,        // the serial: its whole value plus one, empty counting as 0
    ChargeType,         // the item equal to the remembered charge type, none when there is none
    Remembered,         // the remembered setting
    RememberedWhenKept, // the remembered setting while cbbc is ticked, else emptied
    Zero,               // "0" whatever the setting holds
    ZeroBecomesEmpty    // a text that is exactly "0" becomes empty
};

struct Field {
    const char* control;  // objectName in the dialog
    const char* caption;  // the label beside it
    const char* column;   // column of d_djb
    Type type;
    const char* setting;  // settings key the save copies the text into; nullptr for none
    Reset reset;
    bool hidden;          // never shown; still computed, saved, printed and filled
    bool keyFilter;       // guarded by KeyFilterSignedDecimal
};

// Every entry, in the dialog's order: header, household, meter rows, further charges, property
// fee, total and people. The bill list fills a changed bill in this order.
const std::vector<Field>& fields();

// The entry of a control or of a column (case-insensitive); nullptr when there is none.
const Field* byControl(QStringView control);
const Field* byColumn(QStringView column);
// The control of a column; throws AppError when no control carries it.
QString controlOf(const QString& column);

// The settings field behind a remembered entry; nullptr when the entry remembers nothing.
QString* setting(TGlobal& settings, const Field& field);

// A column of the property-fee group gb1 (wymj, wydj, wysl, wyje, wybz).
inline bool isPropertyFee(QStringView column) { return column.startsWith(u"wy", Qt::CaseInsensitive); }

// The columns of d_djb that the save writes and no control carries: sfrq, lxdh, fwbzsm, xmbzsm5.
const QStringList& columnsWithoutControl();

// A charge type of a bill (its bclx), as the dialog and the bill list's filter offer it: which meters
// the entry reads. The dialog fills in the household's prices and the previous readings of those
// meters only; a type that reads neither is the property fee alone and copies no reading.
struct ChargeType {
    const char* name;
    bool water;
    bool electricity;

    bool readsMeters() const { return water || electricity; }
};

// The types in the order they are offered: 水费, 电费, 物业费, 水电费, 水电物业费.
const std::vector<ChargeType>& chargeTypes();
QStringList chargeTypeNames();
// The type of that exact name; nullptr for any other text (none chosen).
const ChargeType* chargeType(QStringView name);

// The seven figures of a meter row, in the order of its fields.
enum class Figure { Previous, Current, Usage, Loss, Total, Price, Amount };
inline constexpr int kFigures = 7;

// One meter row of the dialog. Its figures are seven consecutive fields Edit<first> to Edit<first+6>;
// their columns are the field map's.
struct MeterRow {
    const char* caption;      // the row as the dialog and its messages name it: 水费, 水费2, 电费, 电费2 ...
    const char* lineName;     // the row's line on a receipt: 水费1, 水费2, 电费1 ...
    int first;                // number of the Edit of the previous reading
    int multiplier;           // number of the Edit of the multiplier
    const char* note;         // the note's control; nullptr on the hidden rows
    const char* noteCaption;
    bool shown;               // water 1 and electricity 1; the others are computed, saved and printed unseen
    bool water;
    bool feeLine;             // the save writes a fee line for its amount (electricity 4 and 5 have none)

    QString field(Figure figure) const;
    QString multiplierField() const;
    QString amountField() const { return field(Figure::Amount); }
    // The d_djb columns of the same fields.
    QString column(Figure figure) const;
    QString multiplierColumn() const;
    QString noteColumn() const;  // empty on the hidden rows
};

// The rows in the dialog's order: water 1, water 2, electricity 1 to 5.
const std::array<MeterRow, 7>& meterRows();
const MeterRow& water1();
const MeterRow& power1();
// The row a control belongs to (a figure or the multiplier); nullptr for any other control.
const MeterRow* meterRowOf(QStringView control);

}
