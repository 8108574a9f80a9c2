#pragma once
#include <QPointer>
#include <QWidget>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "收费汇总查询": the amounts of the fee lines summed by charge item for an area, year, month, operator
// and charged state, with the grand total in the status bar.
class TFormsfhzcx : public QWidget {
    Q_OBJECT
public:
    explicit TFormsfhzcx(QWidget* parent = nullptr);

    void BitBtn1Click();  // the summary
    void BitBtn2Click();  // export

    DataGrid* grid() const { return DBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    QComboBox* ComboBox1;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* cbczy;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rb3;
    DataGrid* DBGrid1;
    QLabel* m_total;
    bool m_shown = false;
};

extern QPointer<TFormsfhzcx> Formsfhzcx;
