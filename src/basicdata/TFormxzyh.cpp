/*
 * Add-household dialog. Key filters limit the serial to digits and area and price to decimals. The
 * first show fills the choice lists and prepares the first household. Saving checks the required
 * fields and turns empty numeric fields into "0". It then refuses a duplicate serial, then a
 * duplicate household number, inserts, refreshes the area list and prepares the next entry.
 */
#include "basicdata/TFormxzyh.h"

#include "ui/KeyFilters.h"
#include "common/NumberText.h"
#include "ui/FieldKeys.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>

TFormxzyh::TFormxzyh(QWidget* owner) : HouseholdDialog(owner, QStringLiteral("新增住户"), QStringLiteral("物业费单价"))
{
    setObjectName(QStringLiteral("Formxzyh"));
    installKeyFilter(Edit1, KeyFilterDigits);
    installKeyFilter(Edit5, KeyFilterDecimal);
    installKeyFilter(Edit6, KeyFilterDecimal);
    installFieldKeys(this);
}

void TFormxzyh::showEvent(QShowEvent* event)
{
    HouseholdDialog::showEvent(event);
    // m_shown keeps the choice lists from reloading when the dialog is shown again.
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormxzyh::FormShow()
{
    fillChoiceLists();
    startNext();
}

void TFormxzyh::startNext()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        e->clear();
    // Water and electricity prices start at "0" rather than empty.
    esdj->setText(QStringLiteral("0"));
    eddj->setText(QStringLiteral("0"));
    // The proposed serial is selected, so typing replaces it.
    Edit1->setText(QString::number(HouseholdStore::nextSerial()));
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFormxzyh::BitBtn1Click()
{
    if (requiredFieldMissing())
        return;
    // Runs before fields(), so empty number fields reach the household as 0.
    for (QLineEdit* e : {Edit5, Edit6, esdj, eddj})
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));

    // The serial is parsed once here and reused, so the duplicate check and the insert use the
    // same value.
    const qint64 serial = NumberText::toInteger(Edit1->text());
    if (HouseholdStore::serialExists(serial)) {
        Messages::plain(QStringLiteral("存在相同序号,不能保存！"));
        return;
    }
    if (HouseholdStore::numberExists(Edit2->text())) {
        Messages::plain(QStringLiteral("存在相同户号,不能保存！"));
        return;
    }
    Household household = fields();
    // The inserted serial is the one checked above.
    household.serial = serial;
    HouseholdStore::insert(household);

    emit saved();
    // the new area joins the list; building, unit and the 是/否 choice stay for the next household
    fillAreaList();
    startNext();
}
