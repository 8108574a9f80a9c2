/*
 * Builds the buffer rows for the batch receipt and notice prints of bills. Each layout maps to a
 * report template name and to an ordered column list that columns() puts together from fixed
 * groups. Every layout starts with the head and item columns and ends with the tail columns; the
 * layout decides which of the property, place and multiplier groups sit between them. row() walks
 * columns(layout), so its pairs keep that order. It derives zje and zjedx from the bill's printed
 * total and takes the property values from the bill's property block.
 */
#include "bills/BatchPrint.h"

#include "charging/ChargeBill.h"
#include "common/Capitals.h"
#include "common/DateText.h"
#include "data/SqliteStatement.h"

namespace BatchPrint {

namespace {

const QStringList kHead = {"djh", "nf", "yf", "sgdh", "drq", "xh", "hh", "hm", "xqmc", "lxdh",
                           "sds1", "sds2", "sdl", "ssh", "shjsl", "sdj", "sje",
                           "dds1", "dds2", "ddl", "dsh", "dhjsl", "ddj", "dje"};
const QStringList kItems = {"xmmc1", "xmlb1", "xmje1", "xmmc2", "xmlb2", "xmje2", "xmmc3", "xmlb3", "xmje3",
                            "xmmc4", "xmlb4", "xmje4", "zje", "czy", "sfy", "zjedx", "gsmc"};
// Only AllCharges and PropertyFee write these columns, and row() takes their values from the
// bill's property block rather than from the record.
const QStringList kProperty = {"wymj", "lwymj", "wydj", "lwydj", "wysl", "lwysl", "wyje", "lwyje", "wybz", "lwybz"};
const QStringList kTail = {"sbzsm", "dbzsm", "xmbzsm1", "xmbzsm2", "xmbzsm3", "xmbzsm4"};
const QStringList kPlace = {"zbzsm", "dmc", "dymc"};
// Written by AllCharges, WaterElectricity and Electricity; Water and PropertyFee leave them out.
const QStringList kMultipliers = {"bl1", "bl3"};

// Converted with toLongLong, so a NULL or non-numeric value becomes 0.
const QStringList kIntegers = {"nf", "yf", "xh"};
const QStringList kNumbers = {"sds1", "sds2", "sdl", "ssh", "shjsl", "sdj", "sje", "dds1", "dds2", "ddl",
                              "dsh",  "dhjsl", "ddj", "dje", "xmje1", "xmje2", "xmje3", "xmje4"};

}

QString templateName(Layout layout)
{
    // Each of the five enumerators returns a name; the empty result below is reached only by a
    // value outside the enum, such as Layout(0).
    switch (layout) {
    case Layout::AllCharges: return QStringLiteral("st");
    case Layout::WaterElectricity: return QStringLiteral("stsdp");
    case Layout::Water: return QStringLiteral("stsp");
    case Layout::Electricity: return QStringLiteral("stdp");
    case Layout::PropertyFee: return QStringLiteral("stwy");
    }
    return {};
}

QStringList columns(Layout layout)
{
    // Example: Water gives head, items, place, tail; PropertyFee gives head, items, property,
    // place, tail.
    QStringList c = kHead + kItems;
    switch (layout) {
    case Layout::AllCharges:
        c += kProperty + kPlace + kMultipliers;
        break;
    case Layout::WaterElectricity:
    case Layout::Electricity:
        c += kPlace + kMultipliers;
        break;
    case Layout::Water:
        c += kPlace;
        break;
    case Layout::PropertyFee:
        c += kProperty + kPlace;
        break;
    }
    return c + kTail;
}

QVector<std::pair<QString, QVariant>> row(const QSqlRecord& bill, Layout layout, const QString& title,
                                          const QDate& printDate)
{
    const ChargeBill stored = ChargeBill::fromRow(bill);
    // receiptOfChoice gets the layout's number, 1 to 5, so the printed total is the one for that
    // receipt choice.
    const ChargeBill::Total total = stored.printedTotal(receiptOfChoice(int(layout)));
    QHash<QString, QString> property;
    // The property block is collected once into a map by column; a property column it does not
    // report comes out as a null string and is turned into empty text below.
    stored.propertyBlock([&property](const QString& column, const QString& value) { property.insert(column, value); });
    const auto text = [&bill](const QString& column) { return valueText(bill.value(column)); };

    QVector<std::pair<QString, QVariant>> values;
    // Branches are tried in order, so drq, lxdh, zje, zjedx and gsmc win over the group lists.
    // Example: for WaterElectricity, xmmc1 carries the bill's bl1 text and xmmc3 its bl3 text; for
    // Water both keep their own column's text.
    for (const QString& column : columns(layout)) {
        QVariant v;
        // drq is the print date passed in, not the stored value, and lxdh is always written empty.
        if (column == QLatin1String("drq"))
            v = DateText::fromDate(printDate);
        else if (column == QLatin1String("lxdh"))
            v = QString();
        else if (column == QLatin1String("zje"))
            v = total.value;
        else if (column == QLatin1String("zjedx"))
            v = AmountInCapitals(total.text);
        else if (column == QLatin1String("gsmc"))
            v = title;
        else if (kIntegers.contains(column))
            v = bill.value(column).toLongLong();
        else if (kNumbers.contains(column))
            v = bill.value(column).toDouble();
        else if (column == QLatin1String("xmmc1") && layout == Layout::WaterElectricity)
            v = text(QStringLiteral("bl1"));
        else if (column == QLatin1String("xmmc3")
                 && (layout == Layout::WaterElectricity || layout == Layout::Electricity))
            v = text(QStringLiteral("bl3"));
        else if (kProperty.contains(column))
            v = property.value(column);
        else
            v = text(column);
        // empty text, never NULL: the templates print it as it stands
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
        // Appending in the loop keeps the pairs in the order of columns(layout).
        values.append({column, v});
    }
    return values;
}

}
