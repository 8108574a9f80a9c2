#include "charging/ChargeComputation.h"

#include "common/AppError.h"
#include "common/MoneySum.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

#include <cmath>

namespace {

// Ends a routine without a message: a text that is no number, or a result that is not finite.
struct Stop {};

bool emptyOrZero(const QString& text) { return text.isEmpty() || text == QStringLiteral("0"); }

class Figures {
public:
    Figures(ChargeFields& fields, int decimals) : m_fields(fields), m_decimals(decimals) {}

    QString text(const char* name) const { return m_fields.text(QLatin1StringView(name)); }
    void set(const char* name, const QString& value) { m_fields.setText(QLatin1StringView(name), value); }
    void defaultIfEmpty(const char* name, const char* value)
    {
        if (text(name).isEmpty())
            m_fields.refill(QLatin1StringView(name), QLatin1StringView(value));
    }

    long double number(const char* name) const
    {
        const auto v = NumberText::parseExtended(text(name));
        if (!v)
            throw Stop{};
        return *v;
    }

    // Written as it is, not rounded.
    void put(const char* name, long double value)
    {
        const double d = static_cast<double>(value);
        if (!NumberText::withinReceiptRange(d))
            throw Stop{};
        set(name, NumberText::format(d));
    }

    void putRounded(const char* name, long double value)
    {
        const auto text = ChargeComputation::rounded(m_decimals, value);
        if (!text || !NumberText::withinReceiptRange(*NumberText::parseExtended(*text)))
            throw Stop{};
        set(name, *text);
    }

    // One shown meter: usage from the readings, total usage with the loss, amount with the price.
    void shownMeter(const char* previous, const char* current, const char* usage, const char* loss,
                    const char* total, const char* price, const char* amount, const char* multiplier)
    {
        if (!emptyOrZero(text(previous)) && !emptyOrZero(text(current)))
            put(usage, number(current) - number(previous));
        else if (emptyOrZero(text(previous)))
            set(usage, text(current));

        if (!text(usage).isEmpty() && !emptyOrZero(text(loss)))
            put(total, number(usage) + number(loss));
        else
            set(total, text(usage));

        // otherwise the amount keeps its text: one typed by hand stays
        if (!text(total).isEmpty() && !emptyOrZero(text(price)))
            putRounded(amount, number(multiplier) * (number(price) * number(total)));
    }

    void hiddenMeter(const char* previous, const char* current, const char* usage, const char* loss,
                     const char* total, const char* price, const char* amount, const char* multiplier)
    {
        put(usage, number(current) - number(previous));
        put(total, number(usage) + number(loss));
        put(amount, number(multiplier) * (number(price) * number(total)));
    }

private:
    ChargeFields& m_fields;
    int m_decimals;
};

template <class Work>
void stopQuietly(Work work)
{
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
    if (!std::isfinite(static_cast<double>(value)))
        return std::nullopt;
    if (decimals >= 1 && decimals <= 3) {
        const double r = RoundToDecimals(decimals, static_cast<double>(value));
        if (!std::isfinite(r))
            return std::nullopt;
        return NumberText::format(r);
    }
    // 0.07 x 100 is 7.00000000000000067 in extended precision: such noise must not cost a whole
    // yuan. Rounding to 9 places first is the same as snapping to a whole number within 5e-10.
    const long double nearest = std::nearbyintl(value);
    if (std::fabs(value - nearest) <= 5e-10L)
        value = nearest;
    try {
        return QString::number(RoundUpToInt(value, FpuRounding::Up));
    } catch (const AppError&) {
        return std::nullopt;
    }
}

void ChargeComputation::shownMeters()
{
    Figures f(m_fields, m_decimals);
    if (f.text("Edit5").isEmpty())
        return;
    stopQuietly([&] {
        f.defaultIfEmpty("Edit68", "1");
        f.defaultIfEmpty("Edit70", "1");
        f.shownMeter("Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit15", "Edit68");
        f.shownMeter("Edit16", "Edit17", "Edit18", "Edit19", "Edit20", "Edit21", "Edit22", "Edit70");
        // the hidden meters stay out of the total; the property fee counts whether its group shows or not
        // summed by the rule of every money total, so that the rounding sees no binary noise
        MoneySum sum;
        for (const char* amount : {"Edit15", "Edit22", "Edit23", "Edit24", "Edit25", "Edit26", "Edit31"})
            if (!emptyOrZero(f.text(amount)))
                sum.add(static_cast<double>(f.number(amount)));
        f.putRounded("Edit27", sum.value());
    });
}

void ChargeComputation::propertyFee()
{
    Figures f(m_fields, m_decimals);
    stopQuietly([&] {
        f.defaultIfEmpty("Edit28", "0");
        f.defaultIfEmpty("Edit29", "0");
        f.defaultIfEmpty("Edit30", "1");
        f.defaultIfEmpty("Edit31", "0");
        f.putRounded("Edit31", f.number("Edit30") * (f.number("Edit29") * f.number("Edit28")));
    });
}

void ChargeComputation::hiddenMeters()
{
    Figures f(m_fields, m_decimals);
    stopQuietly([&] {
        for (int i = 33; i <= 67; ++i)
            f.defaultIfEmpty(QStringLiteral("Edit%1").arg(i).toLatin1().constData(), "0");
        for (int i = 68; i <= 74; ++i)
            f.defaultIfEmpty(QStringLiteral("Edit%1").arg(i).toLatin1().constData(), "1");
        f.hiddenMeter("Edit33", "Edit34", "Edit35", "Edit36", "Edit37", "Edit38", "Edit39", "Edit69");
        f.hiddenMeter("Edit40", "Edit41", "Edit42", "Edit43", "Edit44", "Edit45", "Edit46", "Edit71");
        f.hiddenMeter("Edit47", "Edit48", "Edit49", "Edit50", "Edit51", "Edit52", "Edit53", "Edit72");
        f.hiddenMeter("Edit54", "Edit55", "Edit56", "Edit57", "Edit58", "Edit59", "Edit60", "Edit73");
        f.hiddenMeter("Edit61", "Edit62", "Edit63", "Edit64", "Edit65", "Edit66", "Edit67", "Edit74");
        shownMeters();
    });
}
