/*
 * Asks for the administrator's password as masked text. Nothing here checks the text: 确定 accepts
 * whatever is typed, even an empty field, and the caller compares password() with the stored
 * password after an accepted exec.
 */
#include "admin/TFormmmts.h"

#include "ui/ListWindow.h"
#include "ui/TextFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormmmts::TFormmmts(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Formmmts"));
    setWindowTitle(QStringLiteral("输入密码"));
    auto* label = new QLabel(QStringLiteral("输入admin操作员密码"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TextFields::singleLine(Edit1);
    // The echo mode hides what is typed; the style sheet only picks the mask character.
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    ListWindow::Buttons buttons(this, nullptr);
    QPushButton* ok = buttons.add("BitBtn1", QStringLiteral("确定"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addLayout(buttons.row());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormmmts::password() const { return Edit1->text(); }
