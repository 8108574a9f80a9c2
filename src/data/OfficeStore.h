#pragma once
#include "data/TQuery.h"

#include <QString>
#include <QVector>

// The office's own records that the other-settings window keeps: the company title `d_gsmcb` and the
// warehouses `jf_ckb`. All SQL on the two tables lives here, run through statement objects of the
// store's own; every call lets a database error (DbError) go to the caller.
class OfficeStore {
public:
    OfficeStore();

    // The title on every company row (there is one).
    void setCompanyName(const QString& name);

    struct Warehouse {
        qint64 iid = 0;
        QString name;  // ckmc
    };
    // Every warehouse by name.
    QVector<Warehouse> warehouses();
    void addWarehouse(const QString& name);
    void removeWarehouse(qint64 iid);

private:
    TQuery m_read;
    TQuery m_write;
};
