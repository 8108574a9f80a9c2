#pragma once
#include <QPointer>
#include <QWidget>

class DataGrid;
class QLabel;
class QLineEdit;

// "已收费对帐查询": the collected amounts summed by collection date and charge item over a date range,
// with the grand total in the status bar. Nothing is queried before "查询".
class TFormdzcx : public QWidget {
    Q_OBJECT
public:
    explicit TFormdzcx(QWidget* parent = nullptr);

    void BitBtn42Click();  // the reconciliation
    void BitBtn43Click();  // export

    DataGrid* grid() const { return DBGrid8; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    QLineEdit* Edit56;
    QLineEdit* Edit57;
    DataGrid* DBGrid8;
    QLabel* m_total;
    bool m_shown = false;
};

extern QPointer<TFormdzcx> Formdzcx;
