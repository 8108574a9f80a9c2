#pragma once
#include <QDialog>

class QRadioButton;

// The print-choice dialog "打印提示信息": which of the five receipts to print.
class TFormdyts : public QDialog {
    Q_OBJECT
public:
    explicit TFormdyts(QWidget* owner = nullptr);

    // 1 to 5 for rb1 to rb5.
    int checkedNumber() const;
    void checkNumber(int number);

    // What every caller does: opens the dialog on the last printed choice (strdywz) and returns the
    // confirmed choice, 1 to 5; 0 when cancelled.
    static int choose(QWidget* owner);
    // After the chosen print ran: the choice is kept in strdywz (in memory; the settings file takes
    // it with its next save). A print that failed leaves strdywz as it was.
    static void rememberPrinted(int chosen);

private:
    QRadioButton* rb[5];
};
