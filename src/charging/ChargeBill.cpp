/*
 * Reads one bill from one of two sources: the charge dialog's fields when m_fields is set,
 * otherwise a stored row. Every accessor branches on m_fields. Dialog reads map the column to its
 * control through controlOf and convert through ChargeEntryValues, which raises AppError on text
 * that does not convert. Row reads take the stored QVariant, with a missing column read as NULL.
 * The receipt rules (printedTotal, propertyBlock, shownText, the property-fee checks) use only
 * these accessors, so both prints apply them the same way.
 */
#include "charging/ChargeBill.h"

#include "charging/ChargeComputation.h"
#include "charging/ChargeEntryFieldMap.h"
#include "charging/ChargeEntryValues.h"
#include "common/DateText.h"
#include "common/MoneySum.h"
#include "common/NumberText.h"
#include "data/SqliteStatement.h"

namespace {

using ChargeEntryFieldMap::controlOf;

// The property-fee figures and the captions printed before them.
const std::pair<const char*, const char*> kPropertyBlock[] = {
    {"wymj", "面积:"}, {"wydj", "单价:"}, {"wysl", "数量:"}, {"wyje", "物业费:"}, {"wybz", "备注:"}};

}

ChargeBill ChargeBill::fromDialog(const ChargeFields& fields, bool propertyShown)
{
    ChargeBill bill;
    // Only a pointer to the fields is kept, so the ChargeFields must outlive the returned bill,
    // and each read sees the fields' texts as they stand at that moment.
    bill.m_fields = &fields;
    bill.m_propertyShown = propertyShown;
    return bill;
}

ChargeBill ChargeBill::fromRow(const QSqlRecord& row)
{
    ChargeBill bill;
    // m_fields stays null, which is what makes every accessor read from this row.
    bill.m_row = row;
    return bill;
}

QString ChargeBill::text(const QString& column) const
{
    if (m_fields)
        return m_fields->text(controlOf(column));
    return valueText(stored(column));
}

double ChargeBill::amount(const QString& column) const
{
    if (m_fields)
        return ChargeEntryValues::number(*m_fields, controlOf(column));
    return stored(column).toDouble();
}

ChargeBill::Meter ChargeBill::meter(const ChargeEntryFieldMap::MeterRow& row) const
{
    Meter m;
    // the amount first: a figure that does not convert is named before anything else is read
    m.amount = amount(row.column(ChargeEntryFieldMap::Figure::Amount));
    // The figures array has seven slots, so this loop relies on kFigures being at most seven.
    for (int i = 0; i < ChargeEntryFieldMap::kFigures; ++i)
        m.figures[size_t(i)] = text(row.column(ChargeEntryFieldMap::Figure(i)));
    m.multiplier = text(row.multiplierColumn());
    // Rows without a note column leave the note empty rather than reading a column.
    if (row.note)
        m.note = text(row.noteColumn());
    return m;
}

ChargeBill::Item ChargeBill::item(int k) const
{
    Item i;
    i.internalName = text(QStringLiteral("xmmc%1").arg(k));
    i.name = text(QStringLiteral("xmlb%1").arg(k));
    i.note = text(QStringLiteral("xmbzsm%1").arg(k));
    i.amount = amount(QStringLiteral("xmje%1").arg(k));
    return i;
}

QVariant ChargeBill::stored(const QString& column) const
{
    // a row without the column reads as NULL
    const int i = m_row.indexOf(column);
    return i < 0 ? QVariant() : m_row.value(i);
}

QString ChargeBill::shownText(const QString& column) const
{
    if (m_fields)
        return text(column);
    const ChargeEntryFieldMap::Field* f = ChargeEntryFieldMap::byColumn(column);
    const QString control = f ? QString::fromLatin1(f->control) : QString();
    const ChargeEntryFieldMap::MeterRow* row = ChargeEntryFieldMap::meterRowOf(control);
    // Number form covers the shown meters' columns, every multiplier, the total and the property
    // fee's double columns; a stored 12.5 in such a column comes back through NumberText::format.
    const bool numberForm = (row && (row->shown || control == row->multiplierField())) || column == u"zje"
                            || (f && f->type == ChargeEntryFieldMap::Type::Double && ChargeEntryFieldMap::isPropertyFee(column));
    const QVariant v = stored(column);
    // the month as a new bill presets it, so that a receipt's period reads 202606 either way
    if (column == u"yf" && !v.isNull() && v.toLongLong() >= 1 && v.toLongLong() <= 9)
        return QStringLiteral("%1").arg(v.toLongLong(), 2, 10, QLatin1Char('0'));
    // In number form a NULL reads as "0", so the dialog never shows an empty figure for these
    // columns.
    if (numberForm)
        return v.isNull() ? QStringLiteral("0") : NumberText::format(v.toDouble());
    // A date column whose value does not convert to a valid date falls through to the plain stored
    // text.
    if (f && f->type == ChargeEntryFieldMap::Type::DateTime && DateText::toDateTime(v).isValid())
        return DateText::fromDateTime(DateText::toDateTime(v));
    return valueText(v);
}

qint64 ChargeBill::integer(const QString& column) const
{
    if (m_fields)
        return ChargeEntryValues::integer(*m_fields, controlOf(column));
    return stored(column).toLongLong();
}

QVariant ChargeBill::dateTime(const QString& column) const
{
    if (m_fields)
        return ChargeEntryValues::dateTime(*m_fields, controlOf(column));
    return stored(column);
}

QString ChargeBill::amountText(const QString& column) const
{
    // the dialog's capitals are written from the text on the screen
    return m_fields ? text(column) : NumberText::format(amount(column));
}

// For a stored fee of -5, carriesPropertyFee is false but showsPropertyFeeGroup is true: the fee
// is not printed, yet the group still shows, so a later save keeps it.
bool ChargeBill::carriesPropertyFee() const { return m_fields ? m_propertyShown : amount("wyje") > 0; }

bool ChargeBill::showsPropertyFeeGroup() const { return m_fields ? m_propertyShown : amount("wyje") != 0; }

ChargeBill::Total ChargeBill::printedTotal(Receipt receipt) const
{
    // Each part goes through MoneySum, so the returned value and text come from the same sum.
    const auto sum = [this](std::initializer_list<const char*> columns) {
        MoneySum total;
        for (const char* c : columns)
            total.add(amount(c));
        return Total{total.value(), total.text()};
    };
    // A single column keeps its own text (from the dialog, the screen text) instead of being
    // re-summed.
    const auto one = [this](const char* column) { return Total{amount(column), amountText(column)}; };
    switch (receipt) {
    // The full receipt prints the stored total zje, not a sum of its parts.
    case Receipt::All: return one("zje");
    case Receipt::WaterElectricity: return sum({"sje", "dje"});
    case Receipt::Water: return one("sje");
    case Receipt::Electricity: return one("dje");
    case Receipt::Property: return sum({"xmje1", "xmje2", "xmje3", "xmje4", "wyje"});
    }
    // Reached only for a Receipt value outside the five enumerators.
    return {0, QStringLiteral("0")};
}

void ChargeBill::propertyBlock(const std::function<void(const QString&, const QString&)>& put) const
{
    // Worked once for all five figures. A stored fee of 0 sends ten empty texts, one for each
    // figure and one for each caption column such as "lwymj".
    const bool shown = carriesPropertyFee();
    for (const auto& [column, caption] : kPropertyBlock) {
        put(QString::fromLatin1(column), shown ? text(column) : QString());
        put(QStringLiteral("l") + QLatin1StringView(column), shown ? QString::fromUtf8(caption) : QString());
    }
}
