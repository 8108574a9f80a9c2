/*
 * Lets the operator choose one of five receipts, numbered 1 to 5 in radio-button order. choose
 * opens the dialog on the number kept in strdywz, runs it modally, and returns the checked number,
 * or 0 when the result is neither Accepted nor 6. rememberPrinted stores a chosen number back into
 * strdywz.
 */
#include "charging/TFormdyts.h"

#include "settings/TGlobal.h"
#include "ui/FieldKeys.h"
#include "ui/Fonts.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

TFormdyts::TFormdyts(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formdyts"));
    setWindowTitle(QStringLiteral("打印提示信息"));
    setFont(formFont(QStringLiteral("宋体"), 10.5));

    const char* captions[] = {"打印所有收费款项", "打印水电费", "打印水费", "打印电费", "打印物业费"};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        rb[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        rb[i]->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        layout->addWidget(rb[i]);
    }
    // rb1 is checked by default, so a strdywz outside "1" to "5" opens on the all-charges receipt.
    rb[0]->setChecked(true);
    ListWindow::Buttons buttons(this, nullptr);
    QPushButton* ok = buttons.add("BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    layout->addLayout(buttons.row());
    resize(633, 257);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // its buttons are never default buttons: Enter presses the one that has the focus
    installFieldKeys(this);
    // Escape is 取消 wherever the focus is: nothing printed, the last choice kept
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cancel, &QPushButton::click);
}

int TFormdyts::checkedNumber() const
{
    for (int i = 0; i < 5; ++i)
        if (rb[i]->isChecked())
            return i + 1;
    // Falls back to 1 when no button is checked.
    return 1;
}

void TFormdyts::checkNumber(int number)
{
    if (number >= 1 && number <= 5)
        rb[number - 1]->setChecked(true);
}

int TFormdyts::choose(QWidget* owner)
{
    TFormdyts dialog(owner);
    const QString last = GlobalSettings->strdywz;
    for (int n = 1; n <= 5; ++n)
        if (last == QString::number(n))
            dialog.checkNumber(n);
    // 确定 accepts; the result 6 (Yes) counts as 确定 too
    const int result = Messages::runModal(&dialog);
    if (result != QDialog::Accepted && result != 6)
        return 0;
    return dialog.checkedNumber();
}

void TFormdyts::rememberPrinted(int chosen)
{
    // A number outside 1 to 5, such as the 0 returned on cancel, leaves strdywz unchanged.
    if (chosen >= 1 && chosen <= 5)
        GlobalSettings->strdywz = QString::number(chosen);
}
