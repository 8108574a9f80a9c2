#pragma once
#include <QString>
#include <QVariant>

// The bills `d_djb` with their fee lines `d_mxb`, and the print buffers filled from them. All SQL on
// these tables lives here; windows build values and call in. Work that must not be half done opens its
// transaction inside the store.
class BillStore {
public:
    // ---- previous readings (charge entry) ----

    // ---- save of a bill with its fee lines; receipt buffers ----

    // ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----
};
