#pragma once
#include "charging/ChargeBill.h"

class TFormxzsf;

// Prints the receipt of the bill the dialog holds, through its preview.
void printReceipt(TFormxzsf& dialog, Receipt receipt);
// Opens the template designer on the receipt's template.
void designReceipt(Receipt receipt);

// The print as the save runs it: false when it stopped on the way (an empty required field, a value
// that does not convert, a statement the database refused), after its message. The buffers keep what
// they held before such a stop. A missing template is reported and is no stop; `shown` tells whether
// the receipt reached the preview.
bool runReceiptPrint(TFormxzsf& dialog, Receipt receipt, bool* shown = nullptr);

// The template file of a receipt in the report folder ("sdg.rmf", ...).
const char* receiptTemplate(Receipt receipt);
