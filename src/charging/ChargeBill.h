#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class ChargeFields;
namespace ChargeEntryFieldMap {
struct MeterRow;
}

// What a receipt prints, the same five from the dialog and in the batch prints.
enum class Receipt { All, WaterElectricity, Water, Electricity, Property };

// The receipt of a print choice as the print-choice dialog and the batch layouts number them, 1 to 5.
inline Receipt receiptOfChoice(int choice)
{
    static constexpr Receipt byChoice[] = {Receipt::All, Receipt::WaterElectricity, Receipt::Water,
                                           Receipt::Electricity, Receipt::Property};
    return byChoice[choice - 1];
}

// A bill as a receipt reads it, by the columns of d_djb: either the charge dialog's fields through
// the field map (texts as shown, converted when read) or a stored row. Here live the rules both
// prints share: the printed total of each receipt, the property-fee block and whether a bill
// carries a property fee.
class ChargeBill {
public:
    // `propertyShown`: the dialog's property-fee group shows.
    static ChargeBill fromDialog(const ChargeFields& fields, bool propertyShown);
    static ChargeBill fromRow(const QSqlRecord& row);

    // A column's text: the field's text, or the stored value as text.
    QString text(const QString& column) const;
    // An amount: the field converted (AppError naming the field when it does not convert), or the
    // stored value with NULL as 0.
    double amount(const QString& column) const;
    // A whole number (year, month, serial) and a date as the database holds it, converted likewise.
    qint64 integer(const QString& column) const;
    QVariant dateTime(const QString& column) const;

    // One meter row of the bill: its seven figures and multiplier as texts, its note (empty on the
    // hidden rows) and its amount converted.
    struct Meter {
        std::array<QString, 7> figures;
        QString multiplier;
        QString note;
        double amount = 0;
    };
    Meter meter(const ChargeEntryFieldMap::MeterRow& row) const;

    // One of the four further charges, 1 to 4: its hidden item name, its name, note and amount.
    struct Item {
        QString internalName;
        QString name;
        QString note;
        double amount = 0;
    };
    Item item(int k) const;

    // A column as the dialog shows it when a stored bill is changed: the figures of the shown meters,
    // the multipliers, the total and the property fee in number form (NULL as "0"), dates as the
    // dialog writes them, the month with two digits, the rest as stored. From the dialog, its text.
    QString shownText(const QString& column) const;

    // The property-fee figures print: the group shows in the dialog, a stored bill's fee is above 0.
    bool carriesPropertyFee() const;
    // A stored bill's fee group shows again when it is changed: any fee but 0, so that a save keeps
    // a negative one, which its receipts leave out.
    bool showsPropertyFeeGroup() const;

    struct Total {
        double value;
        QString text;  // as the capitals are written from it
    };
    // The bill's total, water plus electricity, water, electricity, or the four items and the
    // property fee; sums by the money rule.
    Total printedTotal(Receipt receipt) const;

    // The property-fee block of a receipt in buffer order: each figure's column and its caption's
    // ("wymj", "lwymj" ...), empty texts while the bill carries no fee.
    void propertyBlock(const std::function<void(const QString& column, const QString& value)>& put) const;

private:
    QString amountText(const QString& column) const;
    QVariant stored(const QString& column) const;

    const ChargeFields* m_fields = nullptr;
    QSqlRecord m_row;
    bool m_propertyShown = false;
};
