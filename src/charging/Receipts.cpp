/*
 * Builds the print buffers of one of five receipts from a bill value read off the entry dialog,
 * then loads that receipt's template and previews it. runReceiptPrint puts "0" into empty
 * property-fee fields without recomputing, checks the required fields in order, and converts the
 * dialog into a ChargeBill. The Receipts struct writes meter lines and a header row through
 * BillStore::fillMeterReceipt, or a single bill row through fillBillReceipt for the property
 * receipt. An AppError thrown on the way is shown and ends the print before any template is
 * loaded. receiptTemplate picks the file for both the print and the designer.
 */
#include "charging/Receipts.h"

#include "charging/ChargeEntryFieldMap.h"
#include "charging/ChargeEntryValues.h"
#include "charging/TFormxzsf.h"
#include "common/AppError.h"
#include "common/Capitals.h"
#include "data/BillStore.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "settings/TGlobal.h"
#include "ui/Messages.h"


namespace {

using Columns = BillStore::Columns;

namespace Map = ChargeEntryFieldMap;
using Map::MeterRow;

// The meter buffer's columns of the seven figures of a row (last reading ... amount).
const char* const kFigureColumns[Map::kFigures] = {"ds1", "ds2", "cjdl", "sh", "hjsl", "dj", "je"};

// The rows of one kind, in the dialog's order.
QList<const MeterRow*> rowsOf(bool water)
{
    // Keeps the table's order, so the water or electricity rows appear on a receipt in the order
    // the dialog has them.
    QList<const MeterRow*> rows;
    for (const MeterRow& row : Map::meterRows())
        if (row.water == water)
            rows << &row;
    return rows;
}

QString name(const char* s) { return QString::fromUtf8(s); }

// A receipt's buffers, written from the bill value alone.
struct Receipts {
    // The only source of the buffers: nothing is read from the dialog once the struct is built.
    ChargeBill bill;

    // The row's line when its amount is not 0; a negative amount prints.
    void meterLine(QVector<BillStore::MeterLine>& lines, const MeterRow& row, bool multiplier, bool note) const
    {
        const ChargeBill::Meter meter = bill.meter(row);
        // Only equality with 0 is tested, so an unused meter prints nothing. With water 1 at 0 and
        // electricity 1 at 12.5, the all-charges receipt gets a single line.
        if (meter.amount == 0)
            return;
        BillStore::MeterLine line;
        // Each line starts with djh and xmmc, then the seven figures in kFigureColumns order, then
        // bl and bzsm when asked for.
        line.values = {{QStringLiteral("djh"), bill.text("djh")}, {QStringLiteral("xmmc"), name(row.lineName)}};
        for (int i = 0; i < Map::kFigures; ++i)
            line.values.append({name(kFigureColumns[i]), meter.figures[size_t(i)]});
        // Only the water receipt passes false here, so its lines have no bl column.
        if (multiplier)
            line.values.append({QStringLiteral("bl"), meter.multiplier});
        // The all-charges receipt asks for notes on both of its rows; the other receipts pass
        // row->shown, so a hidden row never carries bzsm.
        if (note && row.note)
            line.values.append({QStringLiteral("bzsm"), meter.note});
        lines << line;
    }

    // The all-charges receipt always has one line to print its frame.
    BillStore::MeterLine placeholder() const
    {
        // Has the same columns as a meter line with a multiplier but all of them empty, with xmmc
        // a single space; it has no bzsm column.
        BillStore::MeterLine line;
        line.values = {{QStringLiteral("djh"), bill.text("djh")}, {QStringLiteral("xmmc"), QStringLiteral(" ")}};
        for (const char* c : kFigureColumns)
            line.values.append({name(c), QString()});
        line.values.append({QStringLiteral("bl"), QString()});
        return line;
    }

    // The items and the property fee as both buffers hold them.
    void itemsAndProperty(Columns& row) const
    {
        // Texts first, then the four amounts, then the property block through the callback, so the
        // bill row and the header row list these columns in the same order.
        for (const char* column : {"xmmc1", "xmmc2", "xmmc3", "xmmc4", "xmlb1", "xmlb2", "xmlb3", "xmlb4"})
            row.append({name(column), bill.text(column)});
        for (const char* column : {"xmje1", "xmje2", "xmje3", "xmje4"})
            row.append({name(column), bill.amount(column)});
        bill.propertyBlock([&row](const QString& column, const QString& value) { row.append({column, value}); });
    }

    void itemNotes(Columns& row) const
    {
        for (const char* column : {"xmbzsm1", "xmbzsm2", "xmbzsm3", "xmbzsm4"})
            row.append({name(column), bill.text(column)});
    }

    Columns header(Receipt receipt, bool notes) const
    {
        // the total is converted first: a figure that does not convert is named before the header's
        const ChargeBill::Total total = bill.printedTotal(receipt);
        // nfyf is the year text and the month text joined directly, with no separator.
        Columns row = {{QStringLiteral("hh"), bill.text("hh")},
                       {QStringLiteral("hm"), bill.text("hm")},
                       {QStringLiteral("xh"), bill.integer("xh")},
                       {QStringLiteral("xqmc"), bill.text("xqmc")},
                       {QStringLiteral("drq"), bill.dateTime("drq")},
                       {QStringLiteral("nfyf"), bill.text("nf") + bill.text("yf")},
                       {QStringLiteral("gsmc"), GlobalSettings->strdybtr},
                       {QStringLiteral("zbzsm"), bill.text("zbzsm")},
                       {QStringLiteral("czy"), bill.text("czy")}};
        itemsAndProperty(row);
        // zje and zjedx both come from this receipt's single printedTotal: the value is stored,
        // and the text is turned into capitals.
        row.append({QStringLiteral("zje"), total.value});
        row.append({QStringLiteral("djh"), bill.text("djh")});
        row.append({QStringLiteral("zjedx"), AmountInCapitals(total.text)});
        row.append({QStringLiteral("dmc"), bill.text("dmc")});
        row.append({QStringLiteral("dymc"), bill.text("dymc")});
        // Only the all-charges and water-and-electricity receipts pass true, so only their headers
        // carry the item notes.
        if (notes)
            itemNotes(row);
        return row;
    }

    // Converts and writes the receipt's buffers. Throws AppError with the message to show.
    void fill(Receipt receipt) const
    {
        // Lines are collected for the chosen receipt and handed to fillMeterReceipt together with
        // the header in one call.
        QVector<BillStore::MeterLine> lines;
        switch (receipt) {
        case Receipt::All: {
            meterLine(lines, Map::water1(), true, true);
            meterLine(lines, Map::power1(), true, true);
            // When both amounts are 0, the placeholder keeps the template's frame printing.
            if (lines.isEmpty())
                lines << placeholder();
            BillStore::fillMeterReceipt(lines, header(receipt, true));
            return;
        }
        case Receipt::WaterElectricity: {
            // Water rows come before electricity rows, and hidden rows are included: any row with
            // a nonzero amount prints.
            for (bool water : {true, false})
                for (const MeterRow* row : rowsOf(water))
                    meterLine(lines, *row, true, row->shown);
            BillStore::fillMeterReceipt(lines, header(receipt, true));
            return;
        }
        case Receipt::Water:
            for (const MeterRow* row : rowsOf(true))
                meterLine(lines, *row, false, row->shown);
            BillStore::fillMeterReceipt(lines, header(receipt, false));
            return;
        case Receipt::Electricity:
            for (const MeterRow* row : rowsOf(false))
                meterLine(lines, *row, true, row->shown);
            BillStore::fillMeterReceipt(lines, header(receipt, false));
            return;
        case Receipt::Property:
            // Writes no meter lines; its one row carries the figures of water 1 and electricity 1
            // in their own columns.
            BillStore::fillBillReceipt(billRow());
            return;
        }
    }

    Columns billRow() const
    {
        Columns row = {{QStringLiteral("djh"), bill.text("djh")},
                       {QStringLiteral("nf"), bill.integer("nf")},
                       {QStringLiteral("yf"), bill.integer("yf")},
                       {QStringLiteral("sgdh"), bill.text("sgdh")},
                       {QStringLiteral("drq"), bill.dateTime("drq")},
                       {QStringLiteral("xh"), bill.integer("xh")},
                       {QStringLiteral("hh"), bill.text("hh")},
                       {QStringLiteral("hm"), bill.text("hm")},
                       {QStringLiteral("xqmc"), bill.text("xqmc")},
                       {QStringLiteral("lxdh"), QString()}};
        // the shown meters' figures under their bill columns
        for (const MeterRow* meter : {&Map::water1(), &Map::power1()})
            for (int i = 0; i < Map::kFigures; ++i) {
                // Each meter's column name for each figure, water 1 first and then electricity 1.
                const QString column = meter->column(Map::Figure(i));
                row.append({column, bill.amount(column)});
            }
        itemsAndProperty(row);
        // The total is taken as the property receipt's, the same one this row's zjedx spells out.
        const ChargeBill::Total total = bill.printedTotal(Receipt::Property);
        row.append({QStringLiteral("zje"), total.value});
        row.append({QStringLiteral("czy"), bill.text("czy")});
        row.append({QStringLiteral("sfy"), bill.text("sfy")});
        row.append({QStringLiteral("zjedx"), AmountInCapitals(total.text)});
        row.append({QStringLiteral("gsmc"), GlobalSettings->strdybtr});
        row.append({QStringLiteral("zbzsm"), bill.text("zbzsm")});
        row.append({QStringLiteral("dmc"), bill.text("dmc")});
        row.append({QStringLiteral("dymc"), bill.text("dymc")});
        itemNotes(row);
        return row;
    }
};

}

// After the switch, a value outside the five receipts falls back to the all-charges template.
const char* receiptTemplate(Receipt receipt)
{
    switch (receipt) {
    case Receipt::All: return "sdg.rmf";
    case Receipt::WaterElectricity: return "stsd.rmf";
    case Receipt::Water: return "sts.rmf";
    case Receipt::Electricity: return "std.rmf";
    case Receipt::Property: return "stwy.rmf";
    }
    return "sdg.rmf";
}

bool runReceiptPrint(TFormxzsf& d, Receipt receipt, bool* shown)
{
    // Cleared first, so every return before the preview leaves it false.
    if (shown)
        *shown = false;
    // the receipt prints the figures on the screen: filling "0" recomputes nothing
    for (const char* column : {"wymj", "wydj", "wysl", "wyje"}) {
        const QString control = Map::controlOf(name(column));
        // Only an empty field gets "0"; a typed value stays as it is.
        if (d.text(control).isEmpty())
            d.setTextKeepingFigures(control, QStringLiteral("0"));
    }
    // the charged flag is the save's business, not the print's
    for (const auto& [control, message] : ChargeEntryValues::kRequired) {
        // Depends on cbdy being the last entry of kRequired: break stops there, and the six
        // entries before it are checked in order. The first empty one shows its message and ends
        // the print.
        if (qstrcmp(control, "cbdy") == 0)
            break;
        if (d.text(name(control)).isEmpty()) {
            Messages::plain(name(message));
            return false;
        }
    }
    try {
        // propertyShown decides whether the fee group's fields belong to the bill. Any AppError
        // thrown while converting or filling lands in the catch below.
        Receipts{ChargeBill::fromDialog(d, d.propertyShown())}.fill(receipt);
    } catch (const AppError& e) {
        Messages::error(e.text());
        return false;
    }
    ReportEngine engine;
    // A failed load still returns true, with shown left false: the buffers were filled and the
    // print is not counted as stopped.
    if (!engine.load(name(receiptTemplate(receipt))))
        return true;
    // The preview is opened with the dialog as its parent.
    engine.preview(&d);
    if (shown)
        *shown = true;
    return true;
}

// The result is dropped; only the save uses it.
void printReceipt(TFormxzsf& dialog, Receipt receipt) { runReceiptPrint(dialog, receipt); }

void designReceipt(Receipt receipt)
{
    ReportEngine engine;
    // The load's result is not checked, and the designer opens either way.
    engine.load(name(receiptTemplate(receipt)));
    ReportDesigner::design(engine);
}
