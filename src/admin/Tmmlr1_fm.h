#pragma once
#include <QDialog>
#include <optional>

class QLineEdit;

// "密码录入框": the old password and the new one twice. Confirmed, it hands back the old password and
// the new one; closed by its close box, it hands back nothing.
class Tmmlr1_fm : public QDialog {
    Q_OBJECT
public:
    struct Change {
        QString oldPassword;
        QString newPassword;
    };

    explicit Tmmlr1_fm(QWidget* owner);

    // What 确定 took; none until it passed its checks.
    std::optional<Change> change() const { return m_change; }

    void BitBtn1Click();  // 确定

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Edit1;  // old password
    QLineEdit* Edit2;  // new password
    QLineEdit* Edit3;  // new password again
    std::optional<Change> m_change;
};
