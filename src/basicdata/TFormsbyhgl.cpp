/*
 * Household register list. The constructor builds three parts: a condition row with a text box,
 * area and building combos and two order radios; a command row under it; and a grid of household
 * columns. On first show the combos are filled with the distinct area and building names, then the
 * query runs. The query gathers the conditions into a HouseholdStore::ListFilter, prepares
 * dbhouse->qyhcx with it and opens that query. A row click stores the row's household number in
 * the session, and modify uses that number to put the cursor back afterwards. Add and modify
 * refresh the grid through the dialogs' saved signal; delete removes by rid.
 */
#include "basicdata/TFormsbyhgl.h"

#include "basicdata/HouseholdDialog.h"
#include "basicdata/TFormxgyh.h"
#include "basicdata/TFormxzyh.h"
#include "data/HouseholdStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/ListExport.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TFormsbyhgl> Formsbyhgl;

namespace {

// A combo showing this text adds no area or building condition to the query.
const QString kAll = QStringLiteral("所有");

// Puts kAll first and selects it, so a freshly filled combo means "no condition".
void fillFilter(QComboBox* combo, const QStringList& values)
{
    // The blocker is released at scope exit, so clear, addItems and setCurrentIndex emit no change
    // signals while the list is rebuilt.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(kAll);
    combo->addItems(values);
    combo->setCurrentIndex(0);
}

}

TFormsbyhgl::TFormsbyhgl(QWidget* parent) : ListForm(parent, "Formsbyhgl", QStringLiteral("住户信息管理"))
{
    // DBGrid1 is created by buildColumns, so the clicked connection below has to follow it.
    buildConditions(buildFilterBox());
    buildColumns();
    buildRecordCount();
    // Only the row is passed on; DBGrid1CellClick reads that row's hh cell.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { DBGrid1CellClick(index.row()); });
    installFieldKeys(this);
}

// The conditions on one line, the commands under them: both fit a small screen.
void TFormsbyhgl::buildConditions(QGroupBox* filters)
{
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(140);
    TextFields::filter(Edit1);
    ComboBox1 = new QComboBox(filters);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    ComboBox2 = new QComboBox(filters);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(120);
    rb1 = new QRadioButton(QStringLiteral("按序号排序"), filters);
    rb1->setObjectName(QStringLiteral("rb1"));
    // With rb1 checked, the first query after showing orders by serial.
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("按区域及楼栋排序"), filters);
    rb2->setObjectName(QStringLiteral("rb2"));
    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("户号或姓名"), filters));
    conditions->addWidget(Edit1);
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(QStringLiteral("小区名称"), filters));
    conditions->addWidget(ComboBox1);
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(QStringLiteral("楼栋名称"), filters));
    conditions->addWidget(ComboBox2);
    conditions->addSpacing(12);
    conditions->addWidget(rb1);
    conditions->addWidget(rb2);
    conditions->addStretch(1);
    auto* commands = new QHBoxLayout;
    // The lambdas are in the order query, add, modify, delete, export.
    buildRegisterCommands(filters, commands,
                          {[this] { BitBtn1Click(); }, [this] { spSkinButton1Click(); }, [this] { spSkinButton2Click(); },
                           [this] { spSkinButton3Click(); }, [this] { spSkinButton7Click(); }});
    commands->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(conditions);
    fl->addLayout(commands);
}

void TFormsbyhgl::buildColumns()
{
    // Each entry gives a field, its header and a width. rid is not among the columns, yet delete
    // reads it through currentValue.
    DBGrid1 = buildGrid({{QStringLiteral("xh"), QStringLiteral("序号"), 60},
                         {QStringLiteral("hh"), QStringLiteral("户号"), 90},
                         {QStringLiteral("hm"), QStringLiteral("户名"), 90},
                         {QStringLiteral("xqmc"), QStringLiteral("区域名称"), 100},
                         {QStringLiteral("dmc"), QStringLiteral("楼栋名称"), 90},
                         {QStringLiteral("dymc"), QStringLiteral("所在单元"), 80},
                         {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 110},
                         {QStringLiteral("mj"), QStringLiteral("面积"), 70},
                         {QStringLiteral("dj"), QStringLiteral("物业费单价"), 80},
                         {QStringLiteral("sfmj"), QStringLiteral("按面积算物业费"), 100},
                         {QStringLiteral("sdj"), QStringLiteral("水费单价"), 70},
                         {QStringLiteral("ddj"), QStringLiteral("单费单价"), 70}});
    DBGrid1->setWheelMovesRow(true);
}

void TFormsbyhgl::firstShow()
{
    // The combos are filled before the query runs because BitBtn1Click reads their text. An empty
    // combo's text does not equal kAll, so it would become an area or building condition.
    fillFilter(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc")));
    fillFilter(ComboBox2, HouseholdStore::distinctValues(QStringLiteral("dmc")));
    BitBtn1Click();
}

void TFormsbyhgl::BitBtn1Click()
{
    // Example: Edit1 "1-1", area 所有, building "A栋", rb2 checked: text "1-1", area left unset,
    // building "A栋", order ByAreaBuildingUnit.
    HouseholdStore::ListFilter filter;
    // typed % and _ stay wildcards, as the clerks know them
    filter.text = Edit1->text();
    if (ComboBox1->currentText() != kAll)
        filter.area = ComboBox1->currentText();
    if (ComboBox2->currentText() != kAll)
        filter.building = ComboBox2->currentText();
    filter.order = rb1->isChecked() ? HouseholdStore::ListOrder::BySerial : HouseholdStore::ListOrder::ByAreaBuildingUnit;
    queryStep([this, &filter] {
        HouseholdStore::prepareList(dbhouse->qyhcx, filter);
        openList(dbhouse->qyhcx);
    });
}

void TFormsbyhgl::refreshList() { DBGrid1->refresh(); }

void TFormsbyhgl::DBGrid1CellClick(int row)
{
    // An index outside the rows gives row -1, and the check skips it. CurrentRowKey is set only
    // here; returnToLastClicked reads it.
    if (hasRows() && row >= 0)
        session().CurrentRowKey = DBGrid1->text(row, QStringLiteral("hh"));
}

void TFormsbyhgl::spSkinButton1Click()
{
    // The dialog lives on the stack and is modal. Because the add dialog stays open for further
    // households, saved can refresh the grid several times in one run.
    TFormxzyh dialog(this);
    connect(&dialog, &HouseholdDialog::saved, this, [this] { refreshList(); });
    Messages::runModal(&dialog);
}

void TFormsbyhgl::spSkinButton2Click()
{
    if (!hasRows())
        return;
    {
        // The dialog sits in its own block, so it is destroyed before the grid is repositioned.
        TFormxgyh dialog(this);
        connect(&dialog, &HouseholdDialog::saved, this, [this] { refreshList(); });
        dialog.fillFrom(*DBGrid1);
        Messages::runModal(&dialog);
    }
    returnToLastClicked();
}

// The household whose number is the last clicked one; failing that, the first whose number begins
// with it (a shorter number is often the start of longer ones: 1-1 and 1-10).
void TFormsbyhgl::returnToLastClicked()
{
    const QString key = session().CurrentRowKey;
    // An exact case-insensitive match wins even when a prefix match comes earlier. Example: key
    // "1-1" with rows "1-10" then "1-1" stops on the second row.
    for (int r = 0; r < DBGrid1->recordCount(); ++r) {
        if (DBGrid1->text(r, QStringLiteral("hh")).compare(key, Qt::CaseInsensitive) == 0) {
            DBGrid1->setCurrentRow(r);
            return;
        }
    }
    DBGrid1->Locate(QStringLiteral("hh"), key);
}

void TFormsbyhgl::spSkinButton3Click()
{
    if (!hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The row index is kept before the refresh so the cursor can stay near the deleted row.
    const int row = DBGrid1->currentRow();
    // the row's identity: serials and household numbers may repeat; the household's bills stay
    HouseholdStore::remove(DBGrid1->currentValue(QStringLiteral("rid")).toLongLong());
    refreshList();
    // Clamped to the new last row. Example: five rows, delete row 4, leaving four rows: qMin(4, 3)
    // = 3.
    DBGrid1->setCurrentRow(qMin(row, DBGrid1->recordCount() - 1));
}

void TFormsbyhgl::spSkinButton7Click()
{
    if (!hasRows())
        return;
    // Exports the grid's rows as they stand after the last query.
    ExportDataSetToXls(DBGrid1);
}
