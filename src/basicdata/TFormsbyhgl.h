#pragma once
#include "ui/ListForm.h"

#include <QPointer>

class DataGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// "住户信息管理": the household register with a text, area and building filter and two orders; adds,
// modifies, deletes and exports households.
class TFormsbyhgl : public ListForm {
    Q_OBJECT
public:
    explicit TFormsbyhgl(QWidget* parent = nullptr);

    void BitBtn1Click();        // the list query
    void spSkinButton1Click();  // add
    void spSkinButton2Click();  // modify
    void spSkinButton3Click();  // delete
    void spSkinButton7Click();  // export

protected:
    void firstShow() override;

private:
    void buildConditions(QGroupBox* filters);
    void buildColumns();
    void DBGrid1CellClick(int row);
    void refreshList();
    void returnToLastClicked();

    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QRadioButton* rb1;
    QRadioButton* rb2;
    DataGrid* DBGrid1;
};

extern QPointer<TFormsbyhgl> Formsbyhgl;
