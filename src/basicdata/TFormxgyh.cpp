/*
 * Modify-household dialog. The constructor makes the serial field display-only and fills the
 * choice lists. fillFrom copies the grid's current row into the fields and keeps its rid, so it
 * has to run before the dialog is shown, as the list form does. Saving checks the required fields,
 * updates the household by rid, and throws AppError unless exactly one row was written.
 */
#include "basicdata/TFormxgyh.h"

#include "common/AppError.h"
#include "common/NumberText.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QLineEdit>

TFormxgyh::TFormxgyh(QWidget* owner) : HouseholdDialog(owner, QStringLiteral("修改住户"), QStringLiteral("单价"))
{
    setObjectName(QStringLiteral("Formxgyh"));
    TextFields::shownOnly(Edit1);
    installFieldKeys(this);
    fillChoiceLists();
}

void TFormxgyh::fillFrom(const DataGrid& grid)
{
    // rid is the row's identity used by the update in BitBtn1Click.
    m_rid = grid.currentValue(QStringLiteral("rid")).toLongLong();
    const auto text = [&grid](const char* field) { return grid.currentText(QString::fromLatin1(field)); };
    const auto number = [&grid](const char* field) {
        return NumberText::format(grid.currentValue(QString::fromLatin1(field)).toDouble());
    };
    // The serial goes through toLongLong, so a value read as 12.0 is shown as "12".
    Edit1->setText(QString::number(grid.currentValue(QStringLiteral("xh")).toLongLong()));
    Edit2->setText(text("hh"));
    Edit3->setText(text("hm"));
    Edit4->setText(text("lxdh"));
    for (auto [combo, field] : {std::pair{ComboBox1, "xqmc"}, {ComboBox2, "sfmj"}, {ComboBox3, "dmc"}, {ComboBox4, "dymc"}}) {
        // Blocked so that setting the edit text fires no change signal while the fields are being
        // filled.
        const QSignalBlocker block(combo);
        combo->setEditText(text(field));
    }
    Edit5->setText(number("mj"));
    Edit6->setText(number("dj"));
    esdj->setText(number("sdj"));
    eddj->setText(number("ddj"));
    Edit2->setFocus();
}

void TFormxgyh::BitBtn1Click()
{
    if (requiredFieldMissing())
        return;
    // By the row's identity: serials repeat (an import writes 0 for every bad one), household numbers may.
    if (HouseholdStore::update(m_rid, fields()) != 1)
        throw AppError(QStringLiteral("这户住户已不在住户资料中，修改没有保存！"));

    // saved is emitted before the message, so the list behind is refreshed before the box appears.
    emit saved();
    Messages::plain(QStringLiteral("修改成功！"));
    accept();
}
