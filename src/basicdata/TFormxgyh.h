#pragma once
#include "basicdata/HouseholdDialog.h"

class DataGrid;

// "修改住户": rewrites the household of the list's current row. The serial is shown, not changed.
class TFormxgyh : public HouseholdDialog {
    Q_OBJECT
public:
    explicit TFormxgyh(QWidget* owner);
    // Fills the fields from the grid's current row and remembers which household that is.
    void fillFrom(const DataGrid& grid);
    void BitBtn1Click() override;

private:
    qint64 m_rid = 0;
};
