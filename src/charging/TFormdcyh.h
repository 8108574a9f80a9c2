#pragma once
#include <QDialog>
#include <QSqlRecord>

class DataGrid;
class QComboBox;
class QLineEdit;

// The household picker "信息查询": opens on the households of the charge entry's search (the
// household search statement qdcyh), narrows or widens them by its own search text, area and
// building. "确定" accepts, "取消" rejects; the chosen household is the grid's current row.
class TFormdcyh : public QDialog {
    Q_OBJECT
public:
    explicit TFormdcyh(QWidget* owner = nullptr);

    void BitBtn3Click();    // 查询: the search again with the picker's own conditions
    void DBGrid1DblClick(); // confirms when there is a household to choose

    // Whether a modal result confirms the choice: 确定 accepts; the result 6 (Yes) counts as 确定 too.
    static bool confirmed(int result) { return result == QDialog::Accepted || result == 6; }

    // The current row; an empty record when the grid holds none.
    QSqlRecord currentHousehold() const;
    DataGrid* grid() const { return DBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();

    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Edit1;
    DataGrid* DBGrid1;
};
