#pragma once
#include "charging/ChargeComputation.h"

#include <QDialog>
#include <QHash>
#include <QSqlRecord>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The charge-entry dialog "收费单管理": one bill of one household. Every value is held as the text
// of a control of ChargeEntryFieldMap; the figures follow every change (ChargeComputation).
//
// Its creator (the bill list) prepares it with prepareForNew or prepareForChange, runs it through
// Messages::runModal and frees it.
class TFormxzsf : public QDialog, public ChargeFields {
    Q_OBJECT
public:
    explicit TFormxzsf(QWidget* owner = nullptr);

    // A new bill: the keep-entries tick from the settings, the reset, the operator, and today's year,
    // month and date.
    void prepareForNew();
    // A change of a stored bill: the reset, 重填 hidden, the operator, then the bill's row (fillFromBill).
    void prepareForChange(const QSqlRecord& bill);

    // The property-fee group shows: its figures are saved and printed, else 0 and empty.
    bool propertyShown() const;
    // 保存后自动找下一住户 is ticked.
    bool loadsNextAfterSave() const;
    // Puts the focus on a control of the field map.
    void focusField(const QString& objectName);

    // 重填: the reset for a new bill. When the day's numbers are used up the reset still runs to its
    // end with the number field empty (no bill can be saved over the last one), then throws
    // BillNumbersUsedUp.
    void BitBtn3Click();
    void BitBtn1Click();  // ">>>" beside 户号: the household lookup
    void BitBtn16Click(); // the next household by serial (run by the save)
    void BitBtn2Click();  // ">>>" beside 填单日期: the date picker
    void BitBtn5Click();  // 保存
    void comjeClick();    // the shown meters and the total
    void comje2Click();   // the property fee
    void comje3Click();   // the hidden meters, then the shown ones and the total

    // The text of any control of the field map (line edit or combo box) by objectName; empty for
    // a name the map does not hold. setText on a drop-down list without typing selects the equal
    // item, or none.
    QString text(const QString& objectName) const override;
    void setText(const QString& objectName, const QString& value) override;
    void refill(const QString& objectName, const QString& value) override;
    // Sets a figure without recomputing what depends on it: the save's "0" in an empty field must
    // not change a figure the clerk saw.
    void setTextKeepingFigures(const QString& objectName, const QString& value);

    // Fills every control of the field map from a row of d_djb, as the bill list's change command
    // does: texts as stored, the meter figures, total and multipliers in shortest number form
    // (NULL as "0"), dates as "yyyy-mm-dd" (with the time when there is one); then the property-fee
    // group, shown with its figures when the bill carries a fee, else hidden with "0"; then the
    // charge type.
    void fillFromBill(const QSqlRecord& bill);

    // The number the last reset proposed for a new bill; empty for a changed bill, and once a bill
    // has been stored from the dialog: from then on the number names that bill.
    const QString& proposedNumber() const { return m_proposedNumber; }
    void forgetProposedNumber() { m_proposedNumber.clear(); }

    // The stored bill the dialog changes, its whole row as read (empty for a new bill): a save under
    // its number is written only over that row. A save keeps the row it stored.
    const QSqlRecord& storedRow() const { return m_storedRow; }
    void keepStoredRow(const QSqlRecord& row) { m_storedRow = row; }

signals:
    // A bill was written: the bill list runs its query again.
    void billSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void wire();
    QWidgetList controls(const QStringList& names) const;
    void setTabOrderAlong(const QList<QWidgetList>& pieces);
    QLineEdit* lineEdit(const QString& name) const;
    QWidget* control(const QString& name) const;

    // The household lookup; true when it ran to its end: a household chosen, its figures and its
    // previous readings copied.
    bool lookup();
    void copyHousehold(const QSqlRecord& household);
    void setPropertyFeeGroup(const QSqlRecord& household, const char* quantity);
    void setPricesByChargeType(const QSqlRecord& household);
    // False when the household has no bill up to the bill's year (its readings are cleared then).
    bool copyPreviousReadings();
    void ComboBox13Change();
    // The operator of the session, changeable only where the operator choice is open.
    void setOperator();

    QHash<QString, QWidget*> m_fields;  // the controls of the field map by objectName
    bool m_keepFigures = false;
    QString m_proposedNumber;
    QSqlRecord m_storedRow;
    QHash<QObject*, QWidget*> m_enterNext;
    QGroupBox* gb1 = nullptr;
    QComboBox* ComboBox13 = nullptr;
    QCheckBox* cbnext = nullptr;
    QCheckBox* cbbc = nullptr;
    QPushButton* BitBtn5 = nullptr;
};
