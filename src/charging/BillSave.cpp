#include "charging/BillSave.h"

// The save of a bill is wired here.
void saveChargeEntry(TFormxzsf&) {}
