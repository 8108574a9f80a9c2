#pragma once
#include "bills/BatchPrint.h"
#include "data/BillStore.h"
#include "ui/ListForm.h"

#include <QPointer>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
namespace QueryFilters {
class ChargedChoice;
}

// "收费单据管理": the bill list with its filters and total; new and changed bills through the
// charge-entry dialog; audit, charge status and delete of the listed bills.
class TFormdjgl : public ListForm {
    Q_OBJECT
public:
    explicit TFormdjgl(QWidget* parent = nullptr);
    ~TFormdjgl() override;

    // The grid's columns, in order; the list's statement reads each of them.
    static const QList<GridColumn>& columns();

    void BitBtn1Click();        // the query
    void spSkinButton1Click();  // 新增
    void spSkinButton2Click();  // 修改
    void spSkinButton3Click();  // 删除
    void spSkinButton7Click();  // 导出Excel

    // Audit and un-audit: current bill, all listed, ticked.
    void N1Click();
    void N3Click();
    void N8Click();
    void MenuItem1Click();
    void MenuItem3Click();
    void N10Click();
    // Charge status: current bill, all listed, ticked.
    void MenuItem7Click();
    void MenuItem9Click();
    void N6Click();
    // Batch prints: all listed or ticked bills, as receipts or notices.
    void MenuItem12Click();
    void MenuItem14Click();
    void MenuItem10Click();
    void MenuItem15Click();
    // The designers of the five layouts.
    void MenuItem4Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void A42Click();
    void N4Click();
    // Meter-reading sheets: water and electricity, water, electricity; the designer.
    void MenuItem16Click();
    void MenuItem18Click();
    void N11Click();
    void N13Click();

    QString totalText() const;

protected:
    void firstShow() override;

private:
    enum class Scope { Current, Listed, Ticked };
    void buildFilters(QGroupBox* box);
    void buildTotal();
    struct MenuEntry {
        const char* name;
        QString caption;
        std::function<void()> run;  // none: a separator
    };
    QMenu* addMenu(QPushButton* button, const char* name, const QList<MenuEntry>& entries);
    void ccbbClick(QCheckBox* box);

    // The filters as the store takes them; throws AppError for a period, year or month that is no
    // date or number, before anything has changed.
    BillStore::ListFilter readFilter() const;
    // The period of the tick clearing, checked; throws AppError.
    std::pair<QString, QString> checkedPeriod() const;
    void clearPeriodTicks(const std::pair<QString, QString>& period);
    void showTotal();

    // The last query run again unchanged, with its total.
    void reopenList();
    // Reopens the list and moves to the bill last clicked (its number's beginning), else the first row.
    void returnToLastClicked();
    // The current bill, every listed bill or the ticked ones, in the list's order. The store decides
    // on each by its flags as they stand when it acts.
    QVector<BillStore::BillKey> walk(Scope scope) const;
    BillStore::BillKey currentBill() const;

    void audit(Scope scope, bool on);
    void chargeStatus(Scope scope);
    // What a batch print prints: notices in place of receipts, the ticked bills in place of the listed.
    struct BatchMode {
        bool notice = false;
        bool tickedOnly = false;
    };
    void batchPrint(BatchMode mode);
    // Fills the print buffer from the bills of the mode and shows the layout's preview; false when
    // nothing was shown.
    bool printBatch(BatchPrint::Layout layout, BatchMode mode);
    // The five hidden print buttons print by the mode of the last batch print.
    BatchMode m_lastBatch;
    void design(const QString& name);
    void meterSheet(BillStore::MeterSheet sheet);

    QLineEdit* Edit1;
    QCheckBox* ccbb1;
    QCheckBox* ccbb2;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QComboBox* ComboBox1;
    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QComboBox* ComboBox13;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* cbczy;
    std::unique_ptr<QueryFilters::ChargedChoice> m_charged;
    QRadioButton* rbb4;
    QRadioButton* rbb5;
    QRadioButton* rbb6;
    DataGrid* dbgrid3;
    QLabel* total;
    bool m_queried = false;  // the list holds a query to run again
};

extern QPointer<TFormdjgl> Formdjgl;
