#pragma once
#include <QString>
#include <QStringList>

class TQuery;

// The lists and searches of the charge entry.
namespace ChargeEntryQueries {

QStringList itemNames();     // every distinct xmmc of the charge items
QStringList itemKinds();     // every distinct xmlb
QStringList operatorNames(); // every distinct operator name

// Households whose number begins with the text or whose name contains it, by serial, in the
// household search qdcyh (the picker shows the same statement).
TQuery& searchHouseholds(const QString& text);
// The picker's search: the same, narrowed to an area and a building unless they read "所有".
TQuery& searchHouseholds(const QString& text, const QString& area, const QString& building);
// Households with the serial (as typed), in qdcyh.
TQuery& householdsBySerial(const QString& serial);

}
