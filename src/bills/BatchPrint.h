#pragma once
#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

// The rows of the batch receipt and notice prints: which columns of the print buffer d_djbdy each
// of the five layouts writes, and their values for one bill. No window and no SQL.
namespace BatchPrint {

// The choices of the print-choice dialog, numbered as the setting strdywz keeps them: the five
// receipts of the charge dialog, in their order.
enum class Layout { AllCharges = 1, WaterElectricity, Water, Electricity, PropertyFee };

// The layout's template: st, stsdp, stsp, stdp, stwy.
QString templateName(Layout layout);

// The buffer columns the layout writes, in the order of its insert.
QStringList columns(Layout layout);

// The values of one buffer row for the bill, by column name, in the order of columns(layout).
QVector<std::pair<QString, QVariant>> row(const QSqlRecord& bill, Layout layout, const QString& title,
                                          const QDate& printDate);

}
