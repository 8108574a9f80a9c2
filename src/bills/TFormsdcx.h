#pragma once
#include "ui/ListForm.h"

#include <QPointer>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace QueryFilters {
class ChargedChoice;
}

// "费用明细查询": the fee lines with a non-zero amount, filtered by household, a date range on the fill-in
// or the collection date, place, period, operator, item, note and charged state, with the sum of the
// amounts in the footer; exported to one of five file formats and printed as a list.
class TFormsdcx : public ListForm {
    Q_OBJECT
public:
    explicit TFormsdcx(QWidget* parent = nullptr);
    ~TFormsdcx() override;

    void BitBtn1Click();    // the query
    void BitBtn2Click();    // export
    void BitBtn55Click();   // print preview of the list


protected:
    void firstShow() override;  // FormShow
    void closeEvent(QCloseEvent* event) override;

private:
    void ccbb3Click();
    void ccbb4Click();
    void ExportGridEhToFile(DataGrid* grid);

    QLineEdit* Edit1;
    QCheckBox* ccbb3;
    QCheckBox* ccbb4;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QComboBox* ComboBox1;
    QComboBox* ComboBox4;
    QComboBox* ComboBox5;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* cbczy;
    QComboBox* ComboBox3;
    QLineEdit* Edit5;
    std::unique_ptr<QueryFilters::ChargedChoice> m_charged;
    DataGrid* dbgrid3;
    QLabel* m_sum;
};

extern QPointer<TFormsdcx> Formsdcx;
