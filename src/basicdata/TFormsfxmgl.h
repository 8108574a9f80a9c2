#pragma once
#include "ui/ListForm.h"

#include <QPointer>

class DataGrid;
class QLineEdit;

// "收费项目设置管理": the charge items a bill can carry besides water, electricity and the property fee.
class TFormsfxmgl : public ListForm {
    Q_OBJECT
public:
    explicit TFormsfxmgl(QWidget* parent = nullptr);

    void BitBtn1Click();        // the list query
    void spSkinButton1Click();  // add
    void spSkinButton2Click();  // modify
    void spSkinButton3Click();  // delete
    void spSkinButton7Click();  // export

protected:
    void firstShow() override { BitBtn1Click(); }

private:
    void buildConditions(QGroupBox* filters);

    QLineEdit* Edit1;
    DataGrid* DBGrid1;
};

extern QPointer<TFormsfxmgl> Formsfxmgl;
