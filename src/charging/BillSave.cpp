#include "charging/BillSave.h"

#include "charging/ChargeBill.h"
#include "charging/ChargeComputation.h"

#include "charging/ChargeEntryFieldMap.h"
#include "charging/ChargeEntryValues.h"
#include "charging/Receipts.h"
#include "charging/TFormdyts.h"
#include "charging/TFormxzsf.h"
#include "common/AppError.h"
#include "data/BillStore.h"
#include "data/Numbering.h"
#include "settings/TGlobal.h"
#include "ui/Messages.h"

#include <QLineEdit>


namespace {

// Why the store wrote nothing of a change.
QString refusalText(BillStore::SaveResult result)
{
    switch (result) {
    case BillStore::SaveResult::RefusedAudited: return QStringLiteral("此记录已经审核了，不能再修改！");
    case BillStore::SaveResult::RefusedGone: return QStringLiteral("此记录已经不存在了！");
    default: return QStringLiteral("此单据已被其他收费台修改，请关闭后重新打开再修改！");
    }
}

namespace Map = ChargeEntryFieldMap;

using Map::controlOf;

// The remembered entries, in the order the save copies them: the first group before the property-fee
// fields are filled (the quantity is remembered as the clerk left it), the second after.
//
// the collector and the operator, the shown meters' prices, the property fee's quantity, then the
// prices the hidden meters remember
const QStringList& rememberedFirst()
{
    static const QStringList controls = [] {
        QStringList out = {controlOf(QStringLiteral("sfy")), controlOf(QStringLiteral("czy"))};
        for (const Map::MeterRow& row : Map::meterRows())
            if (row.shown)
                out << row.field(Map::Figure::Price);
        out << controlOf(QStringLiteral("wysl"));
        for (const Map::MeterRow& row : Map::meterRows()) {
            const Map::Field* price = Map::byControl(row.field(Map::Figure::Price));
            if (!row.shown && price->setting)
                out << row.field(Map::Figure::Price);
        }
        return out;
    }();
    return controls;
}

// the bill's note, every meter's loss, the further charges (hidden name, name, amount), then the
// notes of the meters, of the further charges and of the property fee
const QStringList& rememberedSecond()
{
    static const QStringList controls = [] {
        QStringList out = {controlOf(QStringLiteral("zbzsm"))};
        for (const Map::MeterRow& row : Map::meterRows())
            out << row.field(Map::Figure::Loss);
        for (int k = 1; k <= 4; ++k)
            for (const char* column : {"xmmc%1", "xmlb%1", "xmje%1"})
                out << controlOf(QString::fromLatin1(column).arg(k));
        for (const Map::MeterRow& row : Map::meterRows())
            if (row.note)
                out << QString::fromLatin1(row.note);
        for (int k = 1; k <= 4; ++k)
            out << controlOf(QStringLiteral("xmbzsm%1").arg(k));
        out << controlOf(QStringLiteral("wybz"));
        return out;
    }();
    return controls;
}

QString name(const char* control) { return QString::fromLatin1(control); }

// The save stores the figures the clerk saw: an empty field shows "0" now, and nothing is computed
// again from it (a loss would otherwise turn an unread meter into a charge). The filled fields are
// kept, to be emptied again when the save is refused: a "0" left behind would turn into such a
// charge at the clerk's next correction.
void fillEmpty(TFormxzsf& d, const QString& control, QStringList& filled)
{
    if (d.text(control).isEmpty()) {
        d.setTextKeepingFigures(control, QStringLiteral("0"));
        filled << control;
    }
}

// The remembered entries as they were before this save, to be put back when it is refused.
using Remembered = QList<std::pair<QString*, QString>>;

void remember(TFormxzsf& d, const QStringList& controls, Remembered& before)
{
    for (const QString& control : controls) {
        const Map::Field* f = Map::byControl(control);
        if (QString* setting = f ? Map::setting(*GlobalSettings, *f) : nullptr) {
            before.append({setting, *setting});
            *setting = d.text(control);
        }
    }
}

BillStore::FeeLine line(BillStore::FeeLine::Form form, const QString& name, double amount, const QString& note = {})
{
    BillStore::FeeLine l;
    l.form = form;
    l.name = name;
    l.amount = amount;
    l.note = note;
    return l;
}

// The bill as the dialog holds it: every number and date converted first, so that a text that does
// not convert stops the save before anything is written.
BillStore::Bill buildBill(TFormxzsf& d, bool propertyShown)
{
    using Form = BillStore::FeeLine::Form;
    const ChargeBill value = ChargeBill::fromDialog(d, propertyShown);
    // checked in this order, the first that does not convert named: year, month, serial, date, the
    // shown meters, the items, the hidden meters, the multipliers, then the property fee while its
    // group shows; then the amounts' places and the total
    for (const char* column : {"nf", "yf", "xh"})
        value.integer(name(column));
    value.dateTime(QStringLiteral("drq"));
    QStringList numbers;
    for (const Map::MeterRow* row : {&Map::water1(), &Map::power1()})
        for (int i = 0; i < Map::kFigures; ++i)
            numbers << row->field(Map::Figure(i));
    numbers << QStringLiteral("Edit23") << QStringLiteral("Edit24") << QStringLiteral("Edit25")
            << QStringLiteral("Edit26");
    for (const Map::MeterRow& row : Map::meterRows())
        if (!row.shown)
            for (int i = 0; i < Map::kFigures; ++i)
                numbers << row.field(Map::Figure(i));
    for (const Map::MeterRow& row : Map::meterRows())
        numbers << row.multiplierField();
    if (propertyShown)
        numbers << QStringLiteral("Edit28") << QStringLiteral("Edit29") << QStringLiteral("Edit30")
                << QStringLiteral("Edit31");
    for (const QString& c : numbers)
        ChargeEntryValues::number(d, c);
    // an amount typed with more decimals than the setting gives computed ones is refused; on a
    // stored bill, one read from it and not typed over is the bill's own
    const bool newBill = !d.proposedNumber().isEmpty();
    QStringList amounts = {Map::water1().amountField(), Map::power1().amountField()};
    for (int k = 1; k <= 4; ++k)
        amounts << controlOf(QStringLiteral("xmje%1").arg(k));
    if (propertyShown)
        amounts << controlOf(QStringLiteral("wyje"));
    for (const QString& c : amounts)
        if (newBill || d.findChild<QLineEdit*>(c)->isModified())
            ChargeEntryValues::withinDecimals(d, c, GlobalSettings->amountDecimals());
    // the total shown and stored is the sum of the amounts the bill stores, whatever 总金额 held; one
    // no receipt can write is refused as it stood
    const QString shownTotal = d.text(QStringLiteral("Edit27"));
    if (const auto total = ChargeComputation::total(d, propertyShown))
        d.setText(QStringLiteral("Edit27"), *total);
    try {
        ChargeEntryValues::number(d, QStringLiteral("Edit27"));
    } catch (const AppError&) {
        d.setText(QStringLiteral("Edit27"), shownTotal);
        throw;
    }

    // a hidden property-fee group is saved without a fee
    const auto amount = [&](const QString& column) {
        return !propertyShown && ChargeEntryFieldMap::isPropertyFee(column) ? 0.0 : value.amount(column);
    };
    const QString dyf = value.text(QStringLiteral("dyf"));
    BillStore::Bill bill;
    for (const QString& column : BillStore::billColumns()) {
        QVariant v;
        if (column == u"sfrq")
            v = dyf == u"否" ? QVariant(QMetaType(QMetaType::QString)) : value.dateTime(QStringLiteral("drq"));
        else if (Map::columnsWithoutControl().contains(column))
            v = QString();
        else if (column == u"wybz" && !propertyShown)
            v = QString();
        else {
            const Map::Field* f = Map::byColumn(column);
            if (!f)
                throw AppError(QStringLiteral("收费单没有列 %1 的控件").arg(column));
            switch (f->type) {
            case Map::Type::Text: v = value.text(column); break;
            case Map::Type::Integer: v = value.integer(column); break;
            case Map::Type::DateTime: v = value.dateTime(column); break;
            case Map::Type::Double: v = amount(column); break;
            }
        }
        bill.columns.append({column, v});
    }
    bill.yearText = value.text(QStringLiteral("nf"));
    bill.monthText = value.text(QStringLiteral("yf"));

    const QString building = value.text(QStringLiteral("dmc"));
    const QString unit = value.text(QStringLiteral("dymc"));
    if (propertyShown && amount(QStringLiteral("wyje")) != 0) {
        BillStore::FeeLine l = line(Form::Property, QStringLiteral("物业费"), amount(QStringLiteral("wyje")),
                                    value.text(QStringLiteral("wybz")));
        l.area = amount(QStringLiteral("wymj"));
        l.months = amount(QStringLiteral("wysl"));
        l.unitPrice = amount(QStringLiteral("wydj"));
        l.building = building;
        l.unit = unit;
        bill.lines << l;
    }
    // the shown meters with their note and place, the hidden ones short
    for (const Map::MeterRow& row : Map::meterRows()) {
        const ChargeBill::Meter meter = value.meter(row);
        if (!row.feeLine || meter.amount == 0)
            continue;
        if (!row.shown) {
            bill.lines << line(Form::Short, QString::fromUtf8(row.caption), meter.amount);
            continue;
        }
        BillStore::FeeLine l = line(row.water ? Form::MeterA : Form::MeterB, QString::fromUtf8(row.caption),
                                    meter.amount, meter.note);
        l.building = building;
        l.unit = unit;
        bill.lines << l;
    }
    for (int k = 1; k <= 4; ++k) {
        const ChargeBill::Item item = value.item(k);
        if (!item.name.isEmpty() && item.amount != 0)
            bill.lines << line(k < 4 ? Form::ItemA : Form::ItemB, item.name, item.amount, item.note);
    }
    return bill;
}

}

void saveChargeEntry(TFormxzsf& d)
{
    // required fields; blanks count as filled
    for (const auto& [control, message] : ChargeEntryValues::kRequired) {
        if (d.text(name(control)).isEmpty()) {
            Messages::plain(QString::fromUtf8(message));
            if (qstrcmp(control, "cbdy") == 0)
                d.focusField(QStringLiteral("cbdy"));
            return;
        }
    }
    // every query of charged money asks for "是": any other text would hide the bill from them
    const QString charged = d.text(QStringLiteral("cbdy"));
    if (charged != u"是" && charged != u"否") {
        Messages::plain(QStringLiteral("是否收费只能选择是或否！"));
        d.focusField(QStringLiteral("cbdy"));
        return;
    }

    Remembered before;
    QStringList filled;
    for (int i = 9; i <= 27; ++i)
        fillEmpty(d, QStringLiteral("Edit%1").arg(i), filled);
    fillEmpty(d, QStringLiteral("Edit31"), filled);
    remember(d, rememberedFirst(), before);
    for (int i = 28; i <= 31; ++i)
        fillEmpty(d, QStringLiteral("Edit%1").arg(i), filled);
    remember(d, rememberedSecond(), before);

    // every figure converted and in range before anything is written, the settings file included:
    // a refused save leaves the dialog and the settings as the clerk left them
    // a bill that is not stored leaves the dialog and the remembered entries as the clerk left them
    const auto undo = [&](bool settingsWritten) {
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            *it->first = it->second;
        for (const QString& control : filled)
            d.setTextKeepingFigures(control, QString());
        if (settingsWritten)
            GlobalSettings->saveSettings();
    };
    const bool propertyShown = d.propertyShown();
    BillStore::Bill bill;
    try {
        bill = buildBill(d, propertyShown);
    } catch (const AppError& e) {
        undo(false);
        Messages::error(e.text());
        return;
    }
    GlobalSettings->saveSettings();
    bill.numberProposed = !d.proposedNumber().isEmpty() && bill.billNumber() == d.proposedNumber();
    // a change of the bill the dialog was opened on goes only over that bill as it was read
    const QSqlRecord& kept = d.storedRow();
    if (!kept.isEmpty()
        && kept.value(QStringLiteral("djh")).toString().compare(bill.billNumber(), Qt::CaseInsensitive) == 0)
        bill.basis = kept;

    BillStore::SaveResult result;
    QString stored;
    QSqlRecord savedRow;
    try {
        BillStore::Writer writer;
        result = writer.save(bill);
        stored = writer.number();
        savedRow = writer.row();
    } catch (const BillNumbersUsedUp& e) {
        // the proposed number was taken meanwhile and none is left: nothing is saved, and the
        // number, now another counter's bill, leaves the dialog
        undo(true);
        d.forgetProposedNumber();
        d.setText(QStringLiteral("Edit3"), QString());
        Messages::plain(QStringLiteral("单号%1已被其他收费单使用，当天的自动单号已用完，本单没有保存！").arg(e.last()));
        return;
    } catch (const AppError& e) {
        undo(true);
        Messages::error(e.text());
        return;
    }
    if (result == BillStore::SaveResult::Renumbered) {
        // the receipts print the number the bill is stored under
        d.setText(QStringLiteral("Edit3"), stored);
        Messages::plain(QStringLiteral("单号%1已被其他收费单使用，本单已保存为新单号%2。").arg(bill.billNumber(), stored));
    }
    // no bill for a household the register does not hold, nor under another's name and serial
    if (result == BillStore::SaveResult::RefusedNoHousehold || result == BillStore::SaveResult::RefusedOtherHousehold) {
        undo(true);
        const QString hh = bill.value(QStringLiteral("hh")).toString();
        Messages::plain(result == BillStore::SaveResult::RefusedNoHousehold
                            ? QStringLiteral("户号%1不在住户资料中，本单没有保存！").arg(hh)
                            : QStringLiteral("户号%1的户名、序号与住户资料不符，请重新查找住户，本单没有保存！").arg(hh));
        return;
    }
    if (result == BillStore::SaveResult::RefusedAudited || result == BillStore::SaveResult::RefusedChanged
        || result == BillStore::SaveResult::RefusedGone) {
        undo(true);
        Messages::plain(refusalText(result));
        return;
    }
    // saved again after a print that stopped, the bill is changed, not stored a second time, and
    // only over the row as this save left it
    d.forgetProposedNumber();
    d.keepStoredRow(savedRow);

    if (GlobalSettings->askToPrintAfterSave()) {
        const int chosen = TFormdyts::choose(&d);
        if (chosen >= 1 && chosen <= 5) {
            bool shown = false;
            // a print that stops leaves the dialog as it stands: the bill is stored, nothing more runs
            if (!runReceiptPrint(d, receiptOfChoice(chosen), &shown))
                return;
            if (shown)
                TFormdyts::rememberPrinted(chosen);
        }
    }

    emit d.billSaved();

    if (result != BillStore::SaveResult::Updated) {
        try {
            d.BitBtn3Click();
        } catch (const BillNumbersUsedUp&) {
            // the reset has left the number empty: the next save cannot go over this bill
            Messages::plain(QStringLiteral("本单已保存，单号为%1。当天的自动单号已用完，今天无法再生成新单号！").arg(stored));
        }
        if (d.loadsNextAfterSave())
            d.BitBtn16Click();
    } else {
        Messages::plain(QStringLiteral("修改成功！"));
        d.accept();
    }
}
