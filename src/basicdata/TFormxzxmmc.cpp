/*
 * Two charge-item dialogs, add and modify, share one builder. It makes a name field, a hidden
 * category combo, a hidden price field and 保存/取消 buttons, with 取消 rejecting the dialog. The add
 * dialog clears itself on each show, rejects empty and existing names, inserts with the parsed
 * price and stays open for the next name. The modify dialog shows the name read-only and renames
 * the item by its iid. Both dialogs run their save through Messages::guarded, and both signal
 * saved to the list behind.
 */
#include "basicdata/TFormxzxmmc.h"

#include "common/AppError.h"
#include "ui/KeyFilters.h"
#include "common/NumberText.h"
#include "ui/FieldKeys.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The item dialogs share their look: a name, the never-shown category and price, 保存 and 取消.
struct ItemFields {
    QLineEdit* name;
    QLineEdit* price;
    QComboBox* category;
    QPushButton* save;
};

ItemFields buildItemDialog(QDialog* d, const QString& caption)
{
    d->setWindowTitle(caption);
    // CustomizeWindowHint with only WindowTitleHint leaves the title bar without close, minimise
    // or maximise buttons.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* form = new QFormLayout(d);
    ItemFields f;
    f.name = new QLineEdit(d);
    f.name->setObjectName(QStringLiteral("Edit1"));
    f.name->setMinimumWidth(220);
    TextFields::forColumn(f.name, "d_sfxmb", "xmlb");
    form->addRow(QStringLiteral("项目名称"), f.name);
    f.category = new QComboBox(d);
    f.category->setObjectName(QStringLiteral("ComboBox1"));
    f.category->setEditable(true);
    TextFields::singleLine(f.category->lineEdit());
    f.category->hide();
    f.price = new QLineEdit(d);
    f.price->setObjectName(QStringLiteral("Edit2"));
    TextFields::singleLine(f.price);
    f.price->hide();
    ListWindow::Buttons buttons(d, nullptr);
    // Only the save button is returned; each dialog connects it to its own BitBtn1Click.
    f.save = buttons.add("BitBtn1", QStringLiteral("保存"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    form->addRow(buttons.row());
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return f;
}

void fillCategories(QComboBox* combo, const QStringList& names)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    // Index -1 and empty edit text leave no category preselected.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

// An empty field is written back as "0" before parsing. Text that does not parse, such as "1.2.3",
// throws AppError quoting it.
double priceOf(QLineEdit* price)
{
    if (price->text().isEmpty())
        price->setText(QStringLiteral("0"));
    const auto v = NumberText::parse(price->text());
    if (!v)
        throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(price->text()));
    return *v;
}

}

TFormxzxmmc::TFormxzxmmc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Formxzxmmc"));
    const ItemFields f = buildItemDialog(this, QStringLiteral("新增"));
    Edit1 = f.name;
    Edit2 = f.price;
    ComboBox1 = f.category;
    connect(f.save, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    installFieldKeys(this);
}

void TFormxzxmmc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs on every show, unlike the add-household dialog, so each opening starts with empty
    // fields and a fresh category list.
    Messages::guard([this] {
        Edit1->clear();
        Edit2->clear();
        fillCategories(ComboBox1, ChargeItemStore::names());
    });
}

void TFormxzxmmc::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Messages::plain(QStringLiteral("项目名称不能为空！"));
        return;
    }
    // The price is parsed before the duplicate check, so a bad price is reported even for a name
    // that already exists.
    const double price = priceOf(Edit2);

    if (ChargeItemStore::nameExists(Edit1->text())) {
        Messages::plain(QStringLiteral("项目名称相同，不能再保存！"));
        return;
    }
    // The category list is not refilled after the insert; a new name shows up in it only on the
    // next show.
    ChargeItemStore::insert(Edit1->text(), price);

    emit saved();
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

TFormxgxmmc::TFormxgxmmc(QWidget* owner, qint64 iid, const QString& name, const QString& price)
    : QDialog(owner), m_iid(iid)
{
    setObjectName(QStringLiteral("Formxgxmmc"));
    const ItemFields f = buildItemDialog(this, QStringLiteral("修改"));
    Edit1 = f.name;
    Edit2 = f.price;
    ComboBox1 = f.category;
    // Because the name cannot be edited, rename writes back the name the dialog was opened with.
    Edit1->setReadOnly(true);
    installKeyFilter(Edit2, KeyFilterSignedDecimalEsc);
    fillCategories(ComboBox1, ChargeItemStore::names());
    Edit1->setText(name);
    // The combo's edit text is set to the item's name.
    ComboBox1->setEditText(name);
    Edit2->setText(price);
    connect(f.save, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    installFieldKeys(this);
}

void TFormxgxmmc::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Messages::plain(QStringLiteral("项目名称不能为空！"));
        return;
    }
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("0"));
    // The price field is set to "0" when empty but is not passed. The written count tells whether
    // the iid still matched an item.
    const int written = ChargeItemStore::rename(m_iid, Edit1->text());
    // the list shows the item as it stands, also when it is gone
    emit saved();
    if (written != 1) {
        // deleted meanwhile: saying "修改成功！" would report a change that was not made
        Messages::error(QStringLiteral("这个收费项目已不在收费项目中，修改没有保存！"));
        return;
    }
    Messages::plain(QStringLiteral("修改成功！"));
    accept();
}
