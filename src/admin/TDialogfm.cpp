/*
 * Asks an operator for a new password of 1 to 7 digits and hands it back through password() once
 * the dialog is accepted. Keys are filtered by PasswordKeys as they are typed, and 确定 checks the
 * whole text again, so a pasted value is caught too. Enter with text runs the same check, and
 * Escape is swallowed.
 */
#include "admin/TDialogfm.h"

#include "admin/PasswordKeys.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include "ui/Named.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The flags leave only a title and a close box, with no minimise or maximise buttons.
TDialogfm::TDialogfm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Dialogfm"));
    setWindowTitle(QStringLiteral("对话输入框"));

    auto* l1 = named<QLabel>(this, "l1", QStringLiteral("请输入密码"));
    Edit1 = PasswordKeys::makeField(this, "Edit1", false);
    auto* label1 = named<QLabel>(this, "Label1", QStringLiteral("提示：密码为数字,且最长不超过7位！"));
    label1->setStyleSheet(QStringLiteral("color: red;"));

    ListWindow::Buttons buttons(this, nullptr);
    QPushButton* ok = buttons.add("BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // An empty field ignores Enter, so no format message appears before anything is typed.
    PasswordKeys::installDigitsOnly(Edit1, [this] {
        if (!Edit1->text().isEmpty())
            BitBtn1Click();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(l1);
    layout->addWidget(Edit1);
    layout->addWidget(label1);
    layout->addLayout(buttons.row());
    Edit1->setFocus();
}

QString TDialogfm::password() const { return Edit1->text(); }

void TDialogfm::BitBtn1Click()
{
    // an empty or pasted non-numeric password could never log in
    if (!PasswordKeys::isPassword(Edit1->text())) {
        // The dialog stays open with the focus back in the field, so the user can correct the text
        // without reopening it.
        Messages::plain(PasswordKeys::kFormat);
        Edit1->setFocus();
        return;
    }
    accept();
}

void TDialogfm::BitBtn2Click() { reject(); }

void TDialogfm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close it: only its buttons and the close box do
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
