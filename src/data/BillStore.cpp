#include "data/BillStore.h"

#include "data/Tdbhouse.h"

namespace {

// ---- previous readings (charge entry) ----

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

}

// ---- previous readings (charge entry) ----

// ---- save of a bill with its fee lines; receipt buffers ----

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----
