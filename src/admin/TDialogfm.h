#pragma once
#include <QDialog>

class QLineEdit;

// "对话输入框": the password an operator's save stores. "确定" takes a password of 1 to 7 digits;
// "取消" and the close box take nothing, and the save then stores nothing.
class TDialogfm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogfm(QWidget* owner);

    QString password() const;

    void BitBtn1Click();  // 确定
    void BitBtn2Click();  // 取消

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Edit1;
};
