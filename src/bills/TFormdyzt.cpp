/*
 * A fixed-size modal dialog that asks for the charged flag and a collection date: a 是/否 combo and
 * a date field with a picker button, with 确定 tied to accept and 返回 to reject. The caller presets
 * the flag through setCharged, runs the dialog and, once it returns, reads charged() and
 * collectionDate(). The date field is reset to today on every show, so a date typed during an
 * earlier showing does not carry over.
 */
#include "bills/TFormdyzt.h"

#include "ui/Fonts.h"
#include "ui/TBrDateForm.h"
#include "common/DateText.h"
#include "ui/ListWindow.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormdyzt::TFormdyzt(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formdyzt"));
    setWindowTitle(QStringLiteral("打印状态更改"));
    setFont(formFont(QStringLiteral("宋体"), 9));
    setFixedSize(455, 200);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The combo is editable, so charged() returns whatever text stands in it, which need not be
    // one of the two items.
    ComboBox1->setEditable(true);
    TextFields::singleLine(ComboBox1->lineEdit());
    ComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TextFields::singleLine(Edit1);
    Edit1->setText(DateText::today());

    auto* BitBtn3 = new QPushButton(QStringLiteral(">>>"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Without auto-default this button does not become the default when it has focus, so Enter
    // does not open the picker.
    BitBtn3->setAutoDefault(false);
    BitBtn3->setFixedWidth(36);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("是否收费"), this), 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("收费日期"), this), 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->addWidget(BitBtn3, 1, 2);

    ListWindow::Buttons buttons(this, nullptr);
    connect(buttons.add("BitBtn1", QStringLiteral("确定")), &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.add("BitBtn2", QStringLiteral("返回")), &QPushButton::clicked, this, &QDialog::reject);
    buttons.row()->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons.row());
}

void TFormdyzt::showEvent(QShowEvent* event)
{
    // This runs on every show, before the base handler, so a reused dialog starts from today's
    // date each time; setCharged before exec keeps its value because only the date is reset.
    Edit1->setText(DateText::today());
    QDialog::showEvent(event);
}

// On an editable combo setCurrentText sets the edit text, so a value other than 是 or 否 is shown as
// given.
void TFormdyzt::setCharged(const QString& dyf) { ComboBox1->setCurrentText(dyf); }
QString TFormdyzt::charged() const { return ComboBox1->currentText(); }
QString TFormdyzt::collectionDate() const { return Edit1->text(); }

void TFormdyzt::BitBtn3Click() { TBrDateForm::pickInto(Edit1); }
