#include "bills/BatchPrint.h"

#include "common/Capitals.h"
#include "common/DateText.h"
#include "common/MoneySum.h"
#include "common/NumberText.h"
#include "data/TQuery.h"

namespace BatchPrint {

namespace {

const QStringList kHead = {"djh", "nf", "yf", "sgdh", "drq", "xh", "hh", "hm", "xqmc", "lxdh",
                           "sds1", "sds2", "sdl", "ssh", "shjsl", "sdj", "sje",
                           "dds1", "dds2", "ddl", "dsh", "dhjsl", "ddj", "dje"};
const QStringList kItems = {"xmmc1", "xmlb1", "xmje1", "xmmc2", "xmlb2", "xmje2", "xmmc3", "xmlb3", "xmje3",
                            "xmmc4", "xmlb4", "xmje4", "zje", "czy", "sfy", "zjedx", "gsmc"};
const QStringList kProperty = {"wymj", "lwymj", "wydj", "lwydj", "wysl", "lwysl", "wyje", "lwyje", "wybz", "lwybz"};
const QStringList kTail = {"sbzsm", "dbzsm", "xmbzsm1", "xmbzsm2", "xmbzsm3", "xmbzsm4"};
const QStringList kPlace = {"zbzsm", "dmc", "dymc"};
const QStringList kMultipliers = {"bl1", "bl3"};

// Property columns and the captions written before them while the bill carries a fee.
const std::pair<const char*, const char*> kPropertyBlock[] = {
    {"wymj", "面积:"}, {"wydj", "单价:"}, {"wysl", "数量:"}, {"wyje", "物业费:"}, {"wybz", "备注:"}};

const QStringList kIntegers = {"nf", "yf", "xh"};
const QStringList kNumbers = {"sds1", "sds2", "sdl", "ssh", "shjsl", "sdj", "sje", "dds1", "dds2", "ddl",
                              "dsh",  "dhjsl", "ddj", "dje", "xmje1", "xmje2", "xmje3", "xmje4"};

double number(const QSqlRecord& bill, const char* column) { return bill.value(QLatin1String(column)).toDouble(); }

}

QString templateName(Layout layout)
{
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

// Summed by the rule of every money total.
double printedTotal(const QSqlRecord& bill, Layout layout)
{
    const auto sum = [&bill](std::initializer_list<const char*> columns) {
        MoneySum total;
        for (const char* c : columns)
            total.add(number(bill, c));
        return total.value();
    };
    switch (layout) {
    case Layout::AllCharges: return number(bill, "zje");
    case Layout::WaterElectricity: return sum({"sje", "dje"});
    case Layout::Water: return number(bill, "sje");
    case Layout::Electricity: return number(bill, "dje");
    case Layout::PropertyFee: return sum({"xmje1", "xmje2", "xmje3", "xmje4", "wyje"});
    }
    return 0;
}

QVector<std::pair<QString, QVariant>> row(const QSqlRecord& bill, Layout layout, const QString& title,
                                          const QDate& printDate)
{
    const double total = printedTotal(bill, layout);
    const bool hasPropertyFee = number(bill, "wyje") > 0;
    const auto text = [&bill](const QString& column) { return valueText(bill.value(column)); };

    QVector<std::pair<QString, QVariant>> values;
    for (const QString& column : columns(layout)) {
        QVariant v;
        if (column == QLatin1String("drq"))
            v = DateText::fromDate(printDate);
        else if (column == QLatin1String("lxdh"))
            v = QString();
        else if (column == QLatin1String("zje"))
            v = total;
        else if (column == QLatin1String("zjedx"))
            v = AmountInCapitals(NumberText::format(total));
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
        else if (kProperty.contains(column)) {
            v = QString();
            for (const auto& [field, caption] : kPropertyBlock) {
                if (!hasPropertyFee)
                    break;
                if (column == QLatin1String(field))
                    v = text(column);
                else if (column == QLatin1Char('l') + QLatin1String(field))
                    v = QString::fromUtf8(caption);
            }
        } else
            v = text(column);
        // empty text, never NULL: the templates print it as it stands
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
        values.append({column, v});
    }
    return values;
}

}
