#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "打印状态更改": the charged flag and the collection date for the bill list's status change.
// "确定" accepts, "返回" rejects; the caller reads the two fields afterwards.
class TFormdyzt : public QDialog {
    Q_OBJECT
public:
    explicit TFormdyzt(QWidget* owner = nullptr);

    void setCharged(const QString& dyf);
    QString charged() const;
    QString collectionDate() const;

    void BitBtn3Click();  // date picker

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
};
