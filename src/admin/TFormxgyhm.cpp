/*
 * Collects an operator's new display name in the public Edit1, which the caller reads after an
 * accepted exec. The field is limited by TextFields::forColumn to the loginuser column of userk.
 * 确定 accepts without checking the text, so an empty name passes here.
 */
#include "admin/TFormxgyhm.h"

#include "ui/ListWindow.h"

#include "ui/Named.h"
#include "ui/TextFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxgyhm::TFormxgyhm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Formxgyhm"));
    setWindowTitle(QStringLiteral("修改用户名"));

    auto* label = new QLabel(QStringLiteral("用户姓名"), this);
    // Only the field is shown; the caption is hidden.
    label->hide();
    Edit1 = named<QLineEdit>(this, "Edit1");
    // the name field of the operator list holds no more
    TextFields::forColumn(Edit1, "userk", "loginuser");

    ListWindow::Buttons buttons(this, nullptr);
    connect(buttons.add("BitBtn1", QStringLiteral("确定")), &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.add("BitBtn2", QStringLiteral("取消")), &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Edit1);
    layout->addLayout(buttons.row());
}
