#pragma once
#include "ui/ListForm.h"

#include <QPointer>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;

// "消费统计": cost, consumption and profit of the member consumption records summed per customer over a
// date range. Reached only through a navigation button that is never shown.
class TFormxhtj : public ListForm {
    Q_OBJECT
public:
    explicit TFormxhtj(QWidget* parent = nullptr);

    void iniClick();            // the query, behind the hidden button `ini`
    void spSkinButton7Click();  // export


protected:
    void firstShow() override;  // FormShow

private:

    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit1;
    QComboBox* cbczy;
    DataGrid* DBGrid1;
    QList<QLabel*> m_panels;
};

extern QPointer<TFormxhtj> Formxhtj;
