#pragma once
#include <QDialog>

#include "data/HouseholdStore.h"

class QComboBox;
class QLineEdit;

// The fields of one household as the add and the modify dialog show them, with 保存 and 取消.
// The dialogs differ in their caption, the caption of the property-fee price, key filters and save.
class HouseholdDialog : public QDialog {
    Q_OBJECT
public:
    virtual void BitBtn1Click() = 0;  // 保存

signals:
    // A household was written: the list behind the dialog shows it.
    void saved();

protected:
    HouseholdDialog(QWidget* owner, const QString& caption, const QString& priceCaption);

    // Refills the area, building and unit lists from the register; each starts with no text.
    void fillChoiceLists();
    void fillAreaList();
    // Shows the message of the first required field left empty and gives it the focus.
    bool requiredFieldMissing();
    // The household the fields show, all but the serial. Throws AppError naming the text of a number
    // field that is no number.
    Household fields() const;

    QLineEdit* Edit1;     // serial
    QLineEdit* Edit2;     // household number
    QLineEdit* Edit3;     // name
    QComboBox* ComboBox1; // area
    QComboBox* ComboBox3; // building
    QComboBox* ComboBox4; // unit
    QLineEdit* Edit4;     // phone
    QLineEdit* Edit5;     // floor area
    QLineEdit* Edit6;     // property fee per square metre
    QComboBox* ComboBox2; // charged by floor area: 是 / 否
    QLineEdit* esdj;      // water price
    QLineEdit* eddj;      // electricity price
};
