#pragma once
#include <QPointer>
#include <QWidget>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "住户信息管理": the household register with a text, area and building filter and two orders; adds,
// modifies, deletes and exports households.
class TFormsbyhgl : public QWidget {
    Q_OBJECT
public:
    explicit TFormsbyhgl(QWidget* parent = nullptr);

    void BitBtn1Click();        // the list query
    void spSkinButton1Click();  // add
    void spSkinButton2Click();  // modify
    void spSkinButton3Click();  // delete
    void spSkinButton7Click();  // export

    DataGrid* grid() const { return DBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void DBGrid1CellClick(int row);
    void refreshList();
    void returnToLastClicked();
    bool hasRows() const;

    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QRadioButton* rb1;
    QRadioButton* rb2;
    DataGrid* DBGrid1;
    bool m_shown = false;
};

extern QPointer<TFormsbyhgl> Formsbyhgl;
