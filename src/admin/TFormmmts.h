#pragma once
#include <QDialog>

class QLineEdit;

// "输入密码": asks for the administrator's password before the permission repair. "确定" accepts,
// "取消" rejects; the caller reads the typed text.
class TFormmmts : public QDialog {
    Q_OBJECT
public:
    explicit TFormmmts(QWidget* owner);
    QString password() const;

private:
    QLineEdit* Edit1;
};
