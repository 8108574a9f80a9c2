#pragma once
#include "charging/ChargeComputation.h"

#include <QString>
#include <QVariant>

// The dialog's texts converted for storing or printing. A text that does not convert throws AppError
// whose message names the field as the clerk sees it (its row and caption) and the text, so the clerk
// knows what to correct; nothing has been written then.
namespace ChargeEntryValues {

// The fields a bill cannot do without, in the order they are checked, with their messages. The save
// checks all seven; a receipt the first six (not the charged flag).
struct Required {
    const char* control;
    const char* message;
};
inline constexpr Required kRequired[] = {
    {"Edit1", "年份不能为空！"},   {"ComboBox1", "月份不能为空！"}, {"Edit8", "日期不能为空！"},
    {"Edit3", "自动单号不能为空！"}, {"Edit5", "序号不能为空！"},   {"Edit4", "户号不能为空！"},
    {"cbdy", "是否收费不能为空！"}};

// "年份", "水费 金额", "电费3 单价", "项目2 金额", "物业费 面积" ...
QString caption(const QString& control);

qint64 integer(const ChargeFields& fields, const QString& control);
// Refused as well: a number with more than nine digits before the point (NumberText::withinReceiptRange).
double number(const ChargeFields& fields, const QString& control);
// The date (and time, when one is typed) as the database holds it.
QVariant dateTime(const ChargeFields& fields, const QString& control);
// Refuses an amount with more decimals than amounts have (`decimals`, 0 for whole yuan): a typed
// amount keeps to the places a computed one is rounded to.
void withinDecimals(const ChargeFields& fields, const QString& control, int decimals);

}
