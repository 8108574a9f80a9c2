/*
 * Recomputes the charge dialog's figures in place: meter usage and total usage, meter amounts, the
 * property fee and the bill total in Edit27. Each public routine builds a Figures helper over the
 * same ChargeFields and runs its work inside stopQuietly. A field that does not parse, or a result
 * outside the receipt range, therefore ends the routine without a message, and fields already
 * written keep their new texts. hiddenMeters fills defaults, computes the hidden meters and then
 * calls shownMeters; propertyFee runs on its own. Amounts go through rounded, which works to the
 * configured number of decimals or to a whole number.
 */
#include "charging/ChargeComputation.h"

#include "charging/ChargeEntryFieldMap.h"

#include "common/AppError.h"
#include "common/MoneySum.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

#include <QStringList>

#include <cmath>

namespace {

namespace Map = ChargeEntryFieldMap;
using Map::Figure;

// Ends a routine without a message: a text that is no number, or a result that is not finite.
struct Stop {};

// An empty field and a literal "0" both count as nothing entered; "0.0" does not.
bool emptyOrZero(const QString& text) { return text.isEmpty() || text == QStringLiteral("0"); }

class Figures {
public:
    Figures(ChargeFields& fields, int decimals) : m_fields(fields), m_decimals(decimals) {}

    QString text(const QString& name) const { return m_fields.text(name); }
    void set(const QString& name, const QString& value) { m_fields.setText(name, value); }
    void defaultIfEmpty(const QString& name, const char* value)
    {
        if (text(name).isEmpty())
            m_fields.refill(name, QLatin1StringView(value));
    }

    // Every figure read goes through here, so any text that does not parse aborts the whole
    // calling routine.
    long double number(const QString& name) const
    {
        const auto v = NumberText::parseExtended(text(name));
        if (!v)
            throw Stop{};
        return *v;
    }

    // Written as it is, not rounded.
    void put(const QString& name, long double value)
    {
        // The value is narrowed to double before the range check, so the check and the written
        // text see the same number.
        const double d = static_cast<double>(value);
        if (!NumberText::withinReceiptRange(d))
            throw Stop{};
        set(name, NumberText::format(d));
    }

    void putRounded(const QString& name, long double value)
    {
        const auto text = ChargeComputation::rounded(m_decimals, value);
        // The text can only come from a finite value, so parsing it back for the range check is
        // expected to succeed.
        if (!text || !NumberText::withinReceiptRange(*NumberText::parseExtended(*text)))
            throw Stop{};
        set(name, *text);
    }

    // One shown meter: usage from the readings, total usage with the loss, amount with the price.
    void shownMeter(const Map::MeterRow& row)
    {
        const QString previous = row.field(Figure::Previous), current = row.field(Figure::Current),
                      usage = row.field(Figure::Usage), loss = row.field(Figure::Loss), total = row.field(Figure::Total),
                      price = row.field(Figure::Price), amount = row.amountField(), multiplier = row.multiplierField();
        // With previous 120 and current 150, usage becomes 30. With no previous reading, usage
        // copies the current text, even an empty one. With a previous reading but no current one,
        // usage keeps whatever it held.
        if (!emptyOrZero(text(previous)) && !emptyOrZero(text(current)))
            put(usage, number(current) - number(previous));
        else if (emptyOrZero(text(previous)))
            set(usage, text(current));

        // A loss adds to usage, e.g. 30 plus 2 gives 32; without a loss, total copies usage's
        // text.
        if (!text(usage).isEmpty() && !emptyOrZero(text(loss)))
            put(total, number(usage) + number(loss));
        else
            set(total, text(usage));

        // otherwise the amount keeps its text: one typed by hand stays
        if (!text(total).isEmpty() && !emptyOrZero(text(price)))
            putRounded(amount, number(multiplier) * (number(price) * number(total)));
    }

    void hiddenMeter(const Map::MeterRow& row)
    {
        // Unlike a shown meter, every figure is used unconditionally and the amount is written
        // unrounded. This relies on hiddenMeters having filled empty figures with "0" and
        // multipliers with "1".
        put(row.field(Figure::Usage), number(row.field(Figure::Current)) - number(row.field(Figure::Previous)));
        put(row.field(Figure::Total), number(row.field(Figure::Usage)) + number(row.field(Figure::Loss)));
        put(row.amountField(),
            number(row.multiplierField()) * (number(row.field(Figure::Price)) * number(row.field(Figure::Total))));
    }

private:
    ChargeFields& m_fields;
    int m_decimals;
};

template <class Work>
void stopQuietly(Work work)
{
    // Only Stop is swallowed; an AppError or any other exception still reaches the caller.
    try {
        work();
    } catch (const Stop&) {
    }
}

}

ChargeComputation::ChargeComputation(ChargeFields& fields, int decimals)
    : m_decimals(decimals), m_fields(fields)
{
}

std::optional<QString> ChargeComputation::rounded(int decimals, long double value)
{
    // Infinite or NaN values give no text, and callers turn that into a Stop.
    if (!std::isfinite(static_cast<double>(value)))
        return std::nullopt;
    // Only 1 to 3 decimals use RoundToDecimals. Any other count, including 0 and negatives, goes
    // to the whole-number path below.
    if (decimals >= 1 && decimals <= 3) {
        const double r = RoundToDecimals(decimals, static_cast<double>(value));
        if (!std::isfinite(r))
            return std::nullopt;
        return NumberText::format(r);
    }
    // 0.07 x 100 is 7.00000000000000067 in extended precision: such noise must not cost a whole
    // yuan. Rounding to 9 places first is the same as snapping to a whole number within 5e-10.
    const long double nearest = std::nearbyintl(value);
    // 12.0000000003 snaps to 12 here; 12.001 is 1e-3 away, so it reaches RoundUpToInt unchanged.
    if (std::fabs(value - nearest) <= 5e-10L)
        value = nearest;
    try {
        // A failure in RoundUpToInt arrives as AppError and becomes no text.
        return QString::number(RoundUpToInt(value, FpuRounding::Up));
    } catch (const AppError&) {
        return std::nullopt;
    }
}

void ChargeComputation::shownMeters()
{
    Figures f(m_fields, m_decimals);
    // With Edit5 empty nothing runs: no default, meter figure or total is written.
    if (f.text(QStringLiteral("Edit5")).isEmpty())
        return;
    const Map::MeterRow* const shown[] = {&Map::water1(), &Map::power1()};
    stopQuietly([&] {
        for (const Map::MeterRow* row : shown)
            f.defaultIfEmpty(row->multiplierField(), "1");
        for (const Map::MeterRow* row : shown)
            f.shownMeter(*row);
        // the hidden meters stay out of the total; the property fee counts whether its group shows or not
        const auto sum = total(m_fields, true);
        // An unparsable or out-of-range total leaves Edit27 untouched, although the meter amounts
        // above are already written.
        const auto value = sum ? NumberText::parse(*sum) : std::nullopt;
        if (!value || !NumberText::withinReceiptRange(*value))
            throw Stop{};
        f.set(QStringLiteral("Edit27"), *sum);
    });
}

std::optional<QString> ChargeComputation::total(const ChargeFields& fields, bool propertyFee)
{
    QStringList amounts = {Map::water1().amountField(), Map::power1().amountField()};
    for (const char* amount : {"Edit23", "Edit24", "Edit25", "Edit26"})
        amounts << QLatin1StringView(amount);
    if (propertyFee)
        amounts << QStringLiteral("Edit31");
    // summed by the rule of every money total, so that no binary noise shows
    MoneySum sum;
    for (const QString& amount : amounts) {
        const QString text = fields.text(amount);
        // Empty amounts are skipped, so a blank charge does not block the sum.
        if (emptyOrZero(text))
            continue;
        const auto v = NumberText::parse(text);
        // Any other text that is not a number voids the whole total; for example "12.5", "" and
        // "abc" give no total.
        if (!v)
            return std::nullopt;
        sum.add(*v);
    }
    if (!std::isfinite(sum.value()))
        return std::nullopt;
    return sum.text();
}

void ChargeComputation::propertyFee()
{
    Figures f(m_fields, m_decimals);
    stopQuietly([&] {
        const QString area = QStringLiteral("Edit28"), price = QStringLiteral("Edit29"),
                      months = QStringLiteral("Edit30"), fee = QStringLiteral("Edit31");
        // The defaults let an unfilled group compute. For example, area 80 with price 1.5 and the
        // default 1 month gives 120, rounded by the decimals setting. If a figure does not parse,
        // the fee keeps its previous text, which is "0" when it started empty.
        f.defaultIfEmpty(area, "0");
        f.defaultIfEmpty(price, "0");
        f.defaultIfEmpty(months, "1");
        f.defaultIfEmpty(fee, "0");
        f.putRounded(fee, f.number(months) * (f.number(price) * f.number(area)));
    });
}

void ChargeComputation::hiddenMeters()
{
    Figures f(m_fields, m_decimals);
    stopQuietly([&] {
        // Empty hidden figures become "0". Every row's multiplier, shown ones included, becomes
        // "1" when empty. Only then are the hidden meters computed.
        for (const Map::MeterRow& row : Map::meterRows())
            if (!row.shown)
                for (int i = 0; i < Map::kFigures; ++i)
                    f.defaultIfEmpty(row.field(Figure(i)), "0");
        for (const Map::MeterRow& row : Map::meterRows())
            f.defaultIfEmpty(row.multiplierField(), "1");
        for (const Map::MeterRow& row : Map::meterRows())
            if (!row.shown)
                f.hiddenMeter(row);
        // A Stop among the hidden meters skips this call. shownMeters catches its own Stops, so a
        // failure there never reaches this routine.
        shownMeters();
    });
}
