#pragma once
#include <QPointer>
#include <QWidget>

class DataGrid;
class QLabel;
class QLineEdit;

// "收费项目设置管理": the charge items a bill can carry besides water, electricity and the property fee.
class TFormsfxmgl : public QWidget {
    Q_OBJECT
public:
    explicit TFormsfxmgl(QWidget* parent = nullptr);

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
    QLineEdit* Edit1;
    DataGrid* DBGrid1;
    bool m_shown = false;
};

extern QPointer<TFormsfxmgl> Formsfxmgl;
