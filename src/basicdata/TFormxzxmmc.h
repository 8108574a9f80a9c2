#pragma once
#include "data/ChargeItemStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "新增": adds charge items one after another; the dialog stays open for the next name.
class TFormxzxmmc : public QDialog {
    Q_OBJECT
public:
    explicit TFormxzxmmc(QWidget* owner);
    void BitBtn1Click();

signals:
    // An item was written: the list behind the dialog shows it.
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* Edit1;
    QLineEdit* Edit2;     // price, never shown: items are stored with price 0
    QComboBox* ComboBox1; // category, never shown
};

// "修改": rewrites the internal name of the current item from its shown name.
class TFormxgxmmc : public QDialog {
    Q_OBJECT
public:
    TFormxgxmmc(QWidget* owner, qint64 iid, const QString& name, const QString& price);
    void BitBtn1Click();

signals:
    // The save ran (the item may have gone meanwhile): the list behind the dialog shows the items anew.
    void saved();

private:
    qint64 m_iid;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QComboBox* ComboBox1;
};
