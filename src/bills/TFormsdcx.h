#pragma once
#include <QPointer>
#include <QWidget>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "费用明细查询": the fee lines with a non-zero amount, filtered by household, a date range on the fill-in
// or the collection date, place, period, operator, item, note and charged state, with the sum of the
// amounts in the footer; exported to one of five file formats and printed as a list.
class TFormsdcx : public QWidget {
    Q_OBJECT
public:
    explicit TFormsdcx(QWidget* parent = nullptr);

    void BitBtn1Click();    // the query
    void BitBtn2Click();    // export
    void BitBtn55Click();   // print preview of the list

    DataGrid* grid() const { return dbgrid3; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void ccbb3Click();
    void ccbb4Click();
    void ExportGridEhToFile(DataGrid* grid);
    bool hasRows() const;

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
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rb3;
    DataGrid* dbgrid3;
    QLabel* m_sum;
    bool m_shown = false;
};

extern QPointer<TFormsdcx> Formsdcx;
