/*
 * Builds the form shared by the household add and modify dialogs: twelve fields in two columns,
 * with 保存 and 取消 below. It also supplies helpers that refill the editable area, building and unit
 * lists from the register, check the required fields, and read the fields back into a Household.
 * Subclasses provide BitBtn1Click, which the 保存 button calls inside Messages::guarded; 取消 rejects
 * the dialog.
 */
#include "basicdata/HouseholdDialog.h"

#include "common/NumberText.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    TextFields::singleLine(e);
    return e;
}

// Free text with a list to choose from. Enter must not add the text to the list.
QComboBox* choice(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    TextFields::singleLine(c->lineEdit());
    return c;
}

// Signals are blocked so clearing fires no change handlers. Index -1 together with empty edit text
// leaves the combo blank rather than showing its first item.
void clearChoice(QComboBox* combo)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

// addItems on an empty combo selects the first item, so clearChoice runs afterwards to start the
// list with no text.
void fillList(QComboBox* combo, const QStringList& values)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(values);
    clearChoice(combo);
}

}

HouseholdDialog::HouseholdDialog(QWidget* owner, const QString& caption, const QString& priceCaption)
    : QDialog(owner)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Edit1 = edit(this, "Edit1");
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    ComboBox1 = choice(this, "ComboBox1");
    ComboBox3 = choice(this, "ComboBox3");
    ComboBox4 = choice(this, "ComboBox4");
    Edit4 = edit(this, "Edit4");
    Edit5 = edit(this, "Edit5");
    Edit6 = edit(this, "Edit6");
    ComboBox2 = choice(this, "ComboBox2");
    // 是 and 否 are offered, but the combo starts blank, so requiredFieldMissing catches an
    // untouched choice. Because the combo is editable, other text can still be typed.
    ComboBox2->addItems({QStringLiteral("是"), QStringLiteral("否")});
    clearChoice(ComboBox2);
    esdj = edit(this, "esdj");
    eddj = edit(this, "eddj");
    TextFields::forColumn(Edit2, "d_khmcb", "hh");
    TextFields::forColumn(Edit3, "d_khmcb", "hm");
    TextFields::forColumn(ComboBox1->lineEdit(), "d_khmcb", "xqmc");
    TextFields::forColumn(ComboBox3->lineEdit(), "d_khmcb", "dmc");
    TextFields::forColumn(ComboBox4->lineEdit(), "d_khmcb", "dymc");
    TextFields::forColumn(Edit4, "d_khmcb", "lxdh");

    // the household on the left, what it is charged on the right; the focus runs down each column
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    // A lambda that places label, field and optional unit for field column c in grid columns 3c,
    // 3c+1 and 3c+2. Example: column 1 uses grid columns 3, 4 and 5.
    const auto row = [&](int column, int at, const QString& caption, QWidget* field, const QString& unit = {}) {
        fields->addWidget(new QLabel(caption, this), at, column * 3, Qt::AlignRight);
        fields->addWidget(field, at, column * 3 + 1);
        if (!unit.isEmpty())
            fields->addWidget(new QLabel(unit, this), at, column * 3 + 2);
    };
    row(0, 0, QStringLiteral("排序序号"), Edit1);
    row(0, 1, QStringLiteral("户号"), Edit2);
    row(0, 2, QStringLiteral("户名"), Edit3);
    row(0, 3, QStringLiteral("区域名称"), ComboBox1);
    row(0, 4, QStringLiteral("楼栋名称"), ComboBox3);
    row(0, 5, QStringLiteral("所在单元"), ComboBox4);
    row(0, 6, QStringLiteral("联系电话"), Edit4);
    row(1, 0, QStringLiteral("面积"), Edit5, QStringLiteral("(平方米)"));
    row(1, 1, priceCaption, Edit6, QStringLiteral("(每平方物业费)"));
    row(1, 2, QStringLiteral("物业费按面积收费否"), ComboBox2);
    row(1, 3, QStringLiteral("水费单价"), esdj);
    row(1, 4, QStringLiteral("电费单价"), eddj);
    // Grid column 2 is the left half's unit slot, which no row fills; its minimum width keeps a
    // gap between the two halves.
    fields->setColumnMinimumWidth(2, 16);
    // The first field of each half sets that half's field width, because the grid sizes a whole
    // column by its widest member.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit5)})
        w->setMinimumWidth(160);

    ListWindow::Buttons buttons(this, nullptr);
    QPushButton* save = buttons.add("BitBtn1", QStringLiteral("保存"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    buttons.row()->addStretch(1);

    auto* hint = new QLabel(QStringLiteral("提示：排序序号用于把表用户按这个序号从小到大排好，方便抄表录入！"), this);
    hint->setObjectName(QStringLiteral("hint"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons.row());
    layout->addWidget(hint);
    // SetFixedSize makes the dialog take exactly the size of its contents, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only 保存 is guarded; 取消 just rejects the dialog, so an open dialog can always be left.
    connect(save, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each list is filled from the distinct values of its register column: xqmc for area, dmc for
// building and dymc for unit.
void HouseholdDialog::fillChoiceLists()
{
    fillAreaList();
    fillList(ComboBox3, HouseholdStore::distinctValues(QStringLiteral("dmc")));
    fillList(ComboBox4, HouseholdStore::distinctValues(QStringLiteral("dymc")));
}

void HouseholdDialog::fillAreaList() { fillList(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc"))); }

// Fields are checked in the order serial, household number, area, charged-by-area, and only the
// first empty one is reported. Example: with a serial but no household number, the message is
// 户号不能为空 and Edit2 gets the focus; the area is not checked. For a combo the typed text counts.
// Returns true when the save must stop.
bool HouseholdDialog::requiredFieldMissing()
{
    const std::pair<QWidget*, QString> required[] = {
        {Edit1, QStringLiteral("序号不能为空！")},
        {Edit2, QStringLiteral("户号不能为空！")},
        {ComboBox1, QStringLiteral("区域名称不能为空！")},
        {ComboBox2, QStringLiteral("物业费是否按面积收费不能为空！")},
    };
    for (const auto& [field, message] : required) {
        const auto* combo = qobject_cast<QComboBox*>(field);
        const QString text = combo ? combo->currentText() : static_cast<QLineEdit*>(field)->text();
        if (text.isEmpty()) {
            Messages::plain(message);
            field->setFocus();
            return true;
        }
    }
    return false;
}

Household HouseholdDialog::fields() const
{
    Household h;
    // The four number fields are converted first, so a text that is not a number throws before any
    // text field is read.
    h.floorArea = NumberText::toDouble(Edit5->text());
    h.feePrice = NumberText::toDouble(Edit6->text());
    h.waterPrice = NumberText::toDouble(esdj->text());
    h.powerPrice = NumberText::toDouble(eddj->text());
    h.number = Edit2->text();
    h.name = Edit3->text();
    h.area = ComboBox1->currentText();
    h.phone = Edit4->text();
    h.chargedByArea = ComboBox2->currentText();
    h.building = ComboBox3->currentText();
    h.unit = ComboBox4->currentText();
    return h;
}
