#pragma once
#include <QString>
#include <optional>

// The figures of the charge-entry dialog as texts, by the objectName of their control. Writing a
// text may run further computation (the dialog recomputes on every change), so every step reads the
// fields afresh.
class ChargeFields {
public:
    virtual ~ChargeFields() = default;
    virtual QString text(const QString& objectName) const = 0;
    virtual void setText(const QString& objectName, const QString& value) = 0;
    // An emptied field given its default back ("1" for a multiplier): the dialog leaves it selected
    // where the clerk is typing, so that the next key replaces it.
    virtual void refill(const QString& objectName, const QString& value) { setText(objectName, value); }
};

// The arithmetic of a bill: usage, total usage and amount of each meter, the property fee and the
// total. Texts in, texts out. Texts are read straight into extended precision, where products and
// differences are formed; the total is the exact decimal sum of the amounts (MoneySum); results are
// written in the shortest general form. A text that is no number, or a result that is not finite or
// has more than nine digits before the point (no receipt could write it), ends the routine where it
// stands, without a message.
class ChargeComputation {
public:
    // `decimals`: the decimal places of amounts (TGlobal::amountDecimals), 0 for whole yuan.
    ChargeComputation(ChargeFields& fields, int decimals);

    // The two shown meters and the bill total; nothing while the dialog holds no serial.
    void shownMeters();
    // The property fee from floor area, price per square metre and months.
    void propertyFee();
    // The five hidden meters (not rounded), then the shown meters and the total.
    void hiddenMeters();

    // The bill total: the exact sum of the amounts it counts as they stand (water 1, electricity 1,
    // the four further charges and, with `propertyFee`, the property fee), empty or "0" counting
    // nothing. Not rounded again: each amount already has its places (computed ones rounded by the
    // setting, typed ones held to it by the save, a stored bill's own as stored), so the total is the
    // sum of the fee lines to the fen. Empty when an amount is no number.
    static std::optional<QString> total(const ChargeFields& fields, bool propertyFee);

    // An amount rounded by the setting: 1, 2, 3 to that many places (halves to even), 0 up to the
    // next whole yuan after dropping binary noise below 1e-9. Empty when the value has no finite result.
    static std::optional<QString> rounded(int decimals, long double value);

private:
    int m_decimals;
    ChargeFields& m_fields;
};
