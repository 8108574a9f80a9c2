#pragma once
#include <QString>
#include <QVector>

#include <functional>

// The office's own records that the other-settings window keeps: the company title `d_gsmcb` and the
// warehouses `jf_ckb`. All SQL on the two tables lives here; every call lets a database error (DbError)
// go to the caller.
namespace OfficeStore {

// The title on every company row (there is one), in one transaction that also runs `alongside` (the
// settings file's part of the same change) after the row is written: a throw from it, or a commit the
// database refuses, leaves the row as it was. The caller undoes what `alongside` did when the commit fails.
void setCompanyName(const QString& name, const std::function<void()>& alongside);

struct Warehouse {
    qint64 iid = 0;
    QString name;  // ckmc
};
// Every warehouse by name.
QVector<Warehouse> warehouses();
void addWarehouse(const QString& name);
void removeWarehouse(qint64 iid);

}
