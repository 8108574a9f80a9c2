#pragma once
#include <QDialog>

class QLineEdit;

// "修改用户名": the new display name of an operator. "确定" accepts, "取消" rejects.
class TFormxgyhm : public QDialog {
    Q_OBJECT
public:
    explicit TFormxgyhm(QWidget* owner);

    QLineEdit* Edit1;
};
