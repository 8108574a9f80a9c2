#pragma once
#include "basicdata/HouseholdDialog.h"

// "新增住户": adds households one after another; the dialog stays open for the next one, with the
// next serial proposed and the building, unit and "是"/"否" choice kept.
class TFormxzyh : public HouseholdDialog {
    Q_OBJECT
public:
    explicit TFormxzyh(QWidget* owner);
    void BitBtn1Click() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Empties the fields for the next household and proposes its serial.
    void startNext();
    bool m_shown = false;
};
