#pragma once
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

// "其它参数": receipt and notice titles, the print question after a save, and the decimal places of
// amounts. Each group saves its own values to the ini file at once.
class TFormqtcs : public QWidget {
    Q_OBJECT
public:
    explicit TFormqtcs(QWidget* parent = nullptr);
    ~TFormqtcs() override;

    void BitBtn5Click(); // titles
    void BitBtn6Click(); // print question
    void BitBtn7Click(); // decimal places

    // Groups that are built but never shown.
    void BitBtn1Click();  // points rates
    void cbb2Click();     // text-message switch
    void BitBtn41Click(); // port
    void BitBtn44Click(); // message signature
    void BitBtn3Click();  // add a warehouse
    void BitBtn4Click();  // delete the selected warehouse
    void BitBtn37Click(); // dynamic domain name

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void loadWarehouses();

    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QComboBox* cbdy;
    QComboBox* ComboBox1;

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QCheckBox* cbb2;
    QLineEdit* Edit43;
    QLineEdit* Edit51;
    QLineEdit* Edit36;
    QLineEdit* warehouseName;
    QTableView* warehouseGrid;
    QStandardItemModel* warehouses;
    bool m_shown = false;
};

extern QPointer<TFormqtcs> Formqtcs;
