#pragma once

class TFormxzsf;

// The save of the bill the charge-entry dialog holds ("保存").
void saveChargeEntry(TFormxzsf& dialog);
