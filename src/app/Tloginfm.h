#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFormmain;

// The login: admits an operator by code and password, fills the session, and applies the
// operator's grants to the main menu.
class Tloginfm : public QDialog {
    Q_OBJECT
public:
    explicit Tloginfm(TFormmain* mainWindow);
    ~Tloginfm() override;

    // Failed attempts of this dialog (code not found or wrong password).
    int loginFailureCount() const { return m_failures; }

    void BitBtn1Click(); // the login attempt
    void BitBtn2Click(); // leave: close and end the program

    // Enables and disables the main menu's items from the grants of CurrentOperatorCode.
    static void PermissionGate(TFormmain* mainWindow);

    void done(int result) override;
    void reject() override {} // only "退出" leaves the dialog

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    QString noteText() const;

    TFormmain* m_main;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLabel* lts;
    QTimer* Timer1;
    int m_failures = 0;
};
