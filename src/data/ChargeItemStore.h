#pragma once

#include <QString>
#include <QStringList>

class TQuery;

// The charge items `d_sfxmb`: the items a bill can carry besides water, electricity and the property
// fee. All SQL on the table lives here, as named constants at the top of ChargeItemStore.cpp. Every
// call lets a database error (DbError) go to the caller.
namespace ChargeItemStore {

// ---- the items' list ----

// Gives the list's own statement object the list's query (items whose name holds the text, by
// name), not yet run: the list runs its last query again after every change.
void prepareList(TQuery& list, const QString& nameText);
// The different item names (xmlb), in order.
QStringList names();
// The different internal names (xmmc), in order.
QStringList internalNames();

// ---- add, rename, delete ----

bool nameExists(const QString& name);
// A new item: its shown name (xmlb) and internal name (xmmc) are both the name.
void insert(const QString& name, double price);
// Rewrites the internal name of the item; returns the number of rows written (0 when the item
// was deleted meanwhile).
int rename(qint64 iid, const QString& internalName);
void remove(qint64 iid);

}
