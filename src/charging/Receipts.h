#pragma once

class TFormxzsf;

// The five receipts of the charge-entry dialog.
enum class Receipt { All, WaterElectricity, Water, Electricity, Property };

// Prints the receipt of the bill the dialog holds, through its preview.
void printReceipt(TFormxzsf& dialog, Receipt receipt);
// Opens the template designer on the receipt's template.
void designReceipt(Receipt receipt);
