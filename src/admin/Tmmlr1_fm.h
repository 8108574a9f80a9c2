#pragma once
#include <QDialog>

class QLineEdit;

// "密码录入框": the old password and the new one twice. Confirmed, it leaves them in the session's
// OldPasswordInput and NewPasswordInput; closed by its close box, it leaves nothing.
class Tmmlr1_fm : public QDialog {
    Q_OBJECT
public:
    explicit Tmmlr1_fm(QWidget* owner);

    void BitBtn1Click();  // 确定

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Edit1;  // old password
    QLineEdit* Edit2;  // new password
    QLineEdit* Edit3;  // new password again
};
