#pragma once
#include "ui/ListForm.h"

#include <QPointer>
#include <memory>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
namespace QueryFilters {
class ChargedChoice;
}

// "收费汇总查询": the amounts of the fee lines summed by charge item for an area, year, month, operator
// and charged state, with the grand total in the status bar.
class TFormsfhzcx : public ListForm {
    Q_OBJECT
public:
    explicit TFormsfhzcx(QWidget* parent = nullptr);
    ~TFormsfhzcx() override;

    void BitBtn1Click();  // the summary
    void BitBtn2Click();  // export


protected:
    void firstShow() override;  // FormShow

private:

    QComboBox* ComboBox1;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* cbczy;
    std::unique_ptr<QueryFilters::ChargedChoice> m_charged;
    DataGrid* DBGrid1;
    QLabel* m_total;
};

extern QPointer<TFormsfhzcx> Formsfhzcx;
