#pragma once
#include <QString>
#include <QVector>

// The office's own records that the other-settings window keeps: the company title `d_gsmcb` and the
// warehouses `jf_ckb`. All SQL on the two tables lives here; every call lets a database error (DbError)
// go to the caller.
namespace OfficeStore {

// The title on every company row (there is one), committed when the call returns.
void setCompanyName(const QString& name);

struct Warehouse {
    qint64 iid = 0;
    QString name;  // ckmc
};
// Every warehouse by name.
QVector<Warehouse> warehouses();
void addWarehouse(const QString& name);
void removeWarehouse(qint64 iid);

}
