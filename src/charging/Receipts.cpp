#include "charging/Receipts.h"

// The receipt prints and their template designers are wired here.
void printReceipt(TFormxzsf&, Receipt) {}
void designReceipt(Receipt) {}
