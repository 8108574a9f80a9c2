#pragma once
#include "ui/ListForm.h"

#include <QPointer>

class DataGrid;
class QLabel;
class QLineEdit;

// "已收费对帐查询": the collected amounts summed by collection date and charge item over a date range,
// with the grand total in the status bar. Nothing is queried before "查询".
class TFormdzcx : public ListForm {
    Q_OBJECT
public:
    explicit TFormdzcx(QWidget* parent = nullptr);

    void BitBtn42Click();  // the reconciliation
    void BitBtn43Click();  // export


protected:
    void firstShow() override;  // FormShow

private:

    QLineEdit* Edit56;
    QLineEdit* Edit57;
    DataGrid* DBGrid8;
    QLabel* m_total;
};

extern QPointer<TFormdzcx> Formdzcx;
