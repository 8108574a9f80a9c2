/*
 * Collects an old password and a new one typed twice. It keeps them as a Change only when all
 * three fields are filled, the two new ones match and the new one is 1 to 7 digits. Enter moves
 * from a filled field to the next, and on the last field runs the same checks as 确定. Escape is
 * swallowed, so the dialog ends only by passing the checks or through the close box.
 */
#include "admin/Tmmlr1_fm.h"

#include "admin/PasswordKeys.h"
#include "ui/KeyFilters.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("系统");

}

Tmmlr1_fm::Tmmlr1_fm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("mmlr1_fm"));
    setWindowTitle(QStringLiteral("密码录入框"));

    Edit1 = PasswordKeys::makeField(this, "Edit1", true);
    Edit2 = PasswordKeys::makeField(this, "Edit2", true);
    Edit3 = PasswordKeys::makeField(this, "Edit3", true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("请输入你的旧密码:"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("请确认你的新密码:"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("请确认你的新密码:"), this), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto* hint = new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));

    ListWindow::Buttons buttons(this, nullptr);
    connect(buttons.add("BitBtn1", QStringLiteral("确定")), &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // Edit1 and Edit3 use the shared key filter with their own Enter handlers, while Edit2 uses
    // the PasswordKeys filter. An empty Edit1 or Edit2 ignores Enter.
    installKeyFilter(Edit1, KeyFilterSignedDecimalEsc);
    installEnterHandler(Edit1, [this] {
        if (!Edit1->text().isEmpty())
            Edit2->setFocus();
    });
    PasswordKeys::installDigitsOnly(Edit2, [this] {
        if (!Edit2->text().isEmpty())
            Edit3->setFocus();
    });
    installKeyFilter(Edit3, KeyFilterSignedDecimalEsc);
    // Enter on Edit3 runs the checks at once, even when it is empty, so the first empty field gets
    // the focus.
    installEnterHandler(Edit3, [this] { BitBtn1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addLayout(buttons.row());
    Edit1->setFocus();
}

void Tmmlr1_fm::BitBtn1Click()
{
    const struct {
        QLineEdit* field;
        const char16_t* message;
    } required[] = {{Edit1, u"请重输新密码！"}, {Edit2, u"请输入新确认密码！"}, {Edit3, u"请重输确认密码！"}};
    // The fields are checked in order, so only the first empty one is named and focused. For
    // example, with Edit2 empty the check stops there before Edit3 is looked at.
    for (const auto& r : required) {
        if (r.field->text().isEmpty()) {
            Messages::hint(QString::fromUtf16(r.message), kCaption);
            r.field->setFocus();
            return;
        }
    }
    if (Edit2->text() != Edit3->text()) {
        Messages::hint(QStringLiteral("新密码与确认密码不相符,请重输！"), kCaption);
        Edit3->setFocus();
        return;
    }
    // a new password the login would refuse as no number locks the operator out
    if (!PasswordKeys::isPassword(Edit3->text())) {
        Messages::hint(PasswordKeys::kFormat, kCaption);
        Edit2->setFocus();
        return;
    }
    // Only the old and new texts are kept; Edit1's text is not checked against any stored password
    // here.
    m_change = Change{Edit1->text(), Edit3->text()};
    accept();
}

void Tmmlr1_fm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
