/*
 * A fee-detail query with three rows of filters: household, a fill-in or collection date range
 * chosen by two exclusive check boxes, area, building, unit, year, month, operator, item, note and
 * charged state. Below them are a grid of the bill fields with a footer sum of the amounts and a
 * status figure with the total the store returns. firstShow clears the free-text filters, presets
 * the range, fills the choice lists from the household, operator and charge-item data and runs the
 * query at once. Export writes the grid in one of five formats chosen in a save dialog; printing
 * previews the listed rows.
 */
#include "bills/TFormsdcx.h"

#include "ui/QueryFilters.h"
#include "common/AppError.h"
#include "common/NumberText.h"
#include "data/ChargeItemStore.h"
#include "data/FeeQueryStore.h"
#include "data/HouseholdStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/Fonts.h"
#include "ui/GridExport.h"
#include "report/GridPrint.h"
#include "ui/Messages.h"
#include "ui/Shell.h"
#include "ui/WaitCursor.h"
#include "ui/XlsCells.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>

QPointer<TFormsdcx> Formsdcx;

namespace {

using QueryFilters::addLabelled;
using QueryFilters::choice;
using QueryFilters::edit;

// Label2's caption follows the box clicked last; ccbb3Click sets the first of these texts and
// ccbb4Click the second.
const QString kFillFrom = QStringLiteral("填单日期从");
const QString kCollectedFrom = QStringLiteral("收费日期从");

// The save dialog's filters in the order of the formats they choose.
const QStringList kExportFilters = {
    QStringLiteral("Excel 文档 (*.xls)"), QStringLiteral("Text files (*.txt)"),
    QStringLiteral("Comma separated values (*.csv)"), QStringLiteral("HTML file (*.htm)"),
    QStringLiteral("Word 文档 (*.rtf)"),
};
// This array is indexed by the position of the chosen filter in kExportFilters, so both lists must
// keep the same length and order; a new format goes into both.
const GridExport::Format kExportFormats[] = {GridExport::Format::Excel, GridExport::Format::Text,
                                             GridExport::Format::Csv, GridExport::Format::Html,
                                             GridExport::Format::Rtf};

// The grid's columns: field and title.
const std::pair<const char*, const char*> kColumns[] = {
    {"shf", "审核否"},     {"dyf", "是否收费"},   {"djh", "单据号"},   {"nf", "年份"},
    {"yf", "月份"},        {"xh", "序号"},        {"xqmc", "区域名称"}, {"dmc", "楼栋名称"},
    {"dymc", "所在单元"},  {"hh", "户号"},        {"hm", "户名"},       {"xmlb", "项目名称"},
    {"je", "金额"},        {"czy", "操作员"},     {"sfy", "收费员"},    {"sgdh", "手工单号"},
    {"wymj", "面积"},      {"wydj", "物业费单价"}, {"wysl", "数量(月)"}, {"drq", "填单日期"},
    {"sfrq", "收费日期"},  {"bzsm", "备注说明"},
};

}

TFormsdcx::TFormsdcx(QWidget* parent) : ListForm(parent, "Formsdcx", QStringLiteral("费用明细查询"))
{
    setFont(formFont(QStringLiteral("宋体"), 9));

    QGroupBox* filters = buildFilterBox();
    Edit1 = edit(filters, "Edit1", 120);
    ccbb3 = new QCheckBox(QStringLiteral("按填单日期查询"), filters);
    ccbb3->setObjectName(QStringLiteral("ccbb3"));
    // ccbb3 starts ticked, so the query that firstShow runs filters by fill-in date.
    ccbb3->setChecked(true);
    ccbb4 = new QCheckBox(QStringLiteral("按收费日期查询"), filters);
    ccbb4->setObjectName(QStringLiteral("ccbb4"));
    Label2 = new QLabel(kFillFrom, filters);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = edit(filters, "Edit2");
    Edit3 = edit(filters, "Edit3");
    ComboBox1 = choice(filters, "ComboBox1");
    ComboBox4 = choice(filters, "ComboBox4");
    ComboBox5 = choice(filters, "ComboBox5");
    Edit4 = edit(filters, "Edit4", 60);
    ComboBox2 = QueryFilters::monthChoice(filters);
    cbczy = choice(filters, "cbczy");
    ComboBox3 = choice(filters, "ComboBox3", 120);
    Edit5 = edit(filters, "Edit5", 120);

    auto* first = new QHBoxLayout;
    addLabelled(first, filters, QStringLiteral("户号或户名"), Edit1);
    first->addWidget(ccbb3);
    first->addWidget(ccbb4);
    first->addSpacing(8);
    QueryFilters::Period{Edit2, Edit3}.addTo(first, Label2, "BitBtn4", "BitBtn5");
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    addLabelled(second, filters, QStringLiteral("区域名称"), ComboBox1);
    addLabelled(second, filters, QStringLiteral("楼栋名称"), ComboBox4);
    addLabelled(second, filters, QStringLiteral("所在单元"), ComboBox5);
    addLabelled(second, filters, QStringLiteral("年份"), Edit4);
    addLabelled(second, filters, QStringLiteral("月份"), ComboBox2);
    second->addStretch(1);
    auto* third = new QHBoxLayout;
    addLabelled(third, filters, QStringLiteral("操作员"), cbczy);
    addLabelled(third, filters, QStringLiteral("款项类别"), ComboBox3);
    addLabelled(third, filters, QStringLiteral("备注说明"), Edit5);
    // The charged-state choice is built into the third row; its value() supplies the charged
    // filter each time the query runs.
    m_charged = std::make_unique<QueryFilters::ChargedChoice>(filters, third);
    third->addSpacing(12);
    QueryFilters::addCommands(this, filters, third,
                              {{"BitBtn1", QStringLiteral("查询"), [this] { BitBtn1Click(); }},
                               {"BitBtn2", QStringLiteral("导出Excel"), [this] { BitBtn2Click(); }},
                               {"BitBtn55", QStringLiteral("打印列表"), [this] { BitBtn55Click(); }},
                               {"BitBtn3", QStringLiteral("返回"), {}}});
    third->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(first);
    fl->addLayout(second);
    fl->addLayout(third);

    connect(ccbb3, &QCheckBox::clicked, this, [this] { ccbb3Click(); });
    connect(ccbb4, &QCheckBox::clicked, this, [this] { ccbb4Click(); });

    QList<GridColumn> gridColumns;
    // The titles are UTF-8 text and are decoded with fromUtf8, while the field names go through
    // fromLatin1.
    for (const auto& [field, title] : kColumns)
        gridColumns.append({QString::fromLatin1(field), QString::fromUtf8(title)});
    dbgrid3 = buildGrid(gridColumns);
    dbgrid3->setObjectName(QStringLiteral("dbgrid3"));
    dbgrid3->setFont(formFont(QStringLiteral("宋体"), 10.5));
    QueryFilters::fitBillColumns(dbgrid3);
    dbgrid3->setShowSerialNo(true);
    dbgrid3->setEnterMovesLikeTab(true);
    dbgrid3->setWheelMovesRow(true);

    const QList<QLabel*> panels =
        QueryFilters::addStatusPanels(this, body(), QStringLiteral("sb1"), {QStringLiteral("总金额："), QString()});
    m_sum = panels[1];
    addFigures({m_sum});
    // Hides the parent widget of the 总金额 caption label; m_sum still receives the total after each
    // query.
    panels[0]->parentWidget()->hide();

    installFieldKeys(this);
}

TFormsdcx::~TFormsdcx() = default;

void TFormsdcx::firstShow()
{
    Edit1->clear();
    Edit4->clear();
    {
        // The signals are blocked, so resetting the month to its first entry emits no change
        // signal while the form is being set up.
        const QSignalBlocker block(ComboBox2);
        ComboBox2->setCurrentIndex(0);
    }
    QueryFilters::Period{Edit2, Edit3}.preset(365, 365);
    QueryFilters::fill(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc")));
    QueryFilters::fill(ComboBox4, HouseholdStore::distinctValues(QStringLiteral("dmc")));
    QueryFilters::fill(ComboBox5, HouseholdStore::distinctValues(QStringLiteral("dymc")));
    QueryFilters::fillOperators(cbczy);
    QueryFilters::fill(ComboBox3, ChargeItemStore::names());
    // The list is queried as soon as the filters are filled, with the fill-in date ticked by
    // default.
    BitBtn1Click();
}

void TFormsdcx::closeEvent(QCloseEvent* event)
{
    // The footer is cleared on close, as it is before each query.
    dbgrid3->clearFooter();
    ListForm::closeEvent(event);
}

// At most one of the two is ticked; with neither the query refuses to run.
void TFormsdcx::ccbb3Click()
{
    // Ticking this box unticks the other one with its signals blocked. Unticking it leaves both
    // boxes clear, and BitBtn1Click then refuses to run.
    if (ccbb3->isChecked()) {
        const QSignalBlocker block(ccbb4);
        ccbb4->setChecked(false);
    }
    // The caption is set even when the click unticked the box, so with neither box ticked it names
    // the fill-in date.
    Label2->setText(kFillFrom);
}

void TFormsdcx::ccbb4Click()
{
    if (ccbb4->isChecked()) {
        const QSignalBlocker block(ccbb3);
        ccbb3->setChecked(false);
    }
    // Same as ccbb3Click: unticking this box still sets the caption to the collection date.
    Label2->setText(kCollectedFrom);
}

void TFormsdcx::BitBtn1Click()
{
    if (!ccbb3->isChecked() && !ccbb4->isChecked()) {
        Messages::plain(QStringLiteral("请钩选好是按填单日期还是收费日期查询"));
        return;
    }
    const Reading reading(this);
    dbgrid3->clearFooter();
    dbhouse->qsdcx.close();

    FeeQueryStore::FeeDetailFilter f;
    f.household = Edit1->text();
    // Only ccbb4 is read here, because the check above ensures that one of the two boxes is
    // ticked; false therefore means the fill-in date.
    f.byCollectionDate = ccbb4->isChecked();
    // Unlike the reconciliation query, there is no completeness check here; the two ends go to the
    // store as bounds() returns them.
    std::tie(f.from, f.to) = QueryFilters::Period{Edit2, Edit3}.bounds();
    f.area = QueryFilters::condition(ComboBox1);
    f.building = QueryFilters::condition(ComboBox4);
    f.unit = QueryFilters::condition(ComboBox5);
    f.year = QueryFilters::condition(Edit4);
    f.month = QueryFilters::condition(ComboBox2);
    f.operatorName = QueryFilters::condition(cbczy);
    f.item = QueryFilters::condition(ComboBox3);
    f.note = QueryFilters::condition(Edit5);
    f.charged = m_charged->value();
    double total = 0;
    // The footer and total are set only after the step succeeds. On failure the footer stays
    // cleared from above and m_sum keeps its old figure.
    if (!queryStep([&] {
            total = FeeQueryStore::prepareFeeDetail(dbhouse->qsdcx, f);
            openList(dbhouse->qsdcx);
        }))
        return;
    // The footer caption sits under the shf column and the footer sum of je is computed by the
    // grid over its rows, while m_sum shows the total the store returned.
    dbgrid3->setFooterText(QStringLiteral("shf"), QStringLiteral("合计："));
    dbgrid3->setFooterSum(QStringLiteral("je"));
    m_sum->setText(NumberText::format(total));
}

void TFormsdcx::BitBtn2Click()
{
    // Nothing is exported when the grid holds no rows.
    if (!hasRows())
        return;
    ExportGridEhToFile(dbgrid3);
}

void TFormsdcx::ExportGridEhToFile(DataGrid* grid)
{
    // as every list's export: the grid as it was read, unless the file was replaced since
    Tdbhouse::checkFileAtPath(Tdbhouse::sqliteHandle());
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // the question comes after the extension is settled, from the window
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(kExportFilters);
    // Any result but Accepted, such as a cancel, ends the export with nothing written.
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    // A selection with no file name, or a name of only spaces, also ends here without a message.
    if (files.isEmpty() || files.first().trimmed().isEmpty() || QFileInfo(files.first()).fileName().trimmed().isEmpty())
        return;
    // When the selected filter is not in the list, indexOf gives -1 and std::max lifts it to 0, so
    // Excel is used. For example, the filter "Comma separated values (*.csv)" gives 2 and
    // Format::Csv.
    const int chosen = std::max<qsizetype>(0, kExportFilters.indexOf(dialog.selectedNameFilter()));
    const GridExport::Format format = kExportFormats[chosen];
    // withExtension settles the final name for the format, so the overwrite question below is
    // asked about the file that is really written; that is why the dialog's own confirmation is
    // turned off.
    const QString fileName = GridExport::withExtension(files.first(), format);
    if (QFileInfo::exists(fileName) &&
        !Messages::okCancel(QStringLiteral("文件名已存在，是否覆盖   "), QStringLiteral("提示")))
        return;
    QString changed;
    try {
        WaitCursor wait;
        // The wait cursor lasts only for the write. Whatever write returns is turned into text by
        // changedCellsText, and a non-empty text is appended to the success message below.
        changed = XlsCells::changedCellsText(GridExport::write(GridExport::Sheet(grid), format, fileName));
    } catch (const AppError& e) {
        // An AppError from the write is shown and ends the export, so neither the success message
        // nor the folder follows.
        Messages::error(e.text(), QStringLiteral("错误"));
        return;
    }
    Messages::hint(changed.isEmpty() ? QStringLiteral("导出成功  ") : QStringLiteral("导出成功  \n") + changed);
    // The folder holding the written file is opened after the message has been shown.
    Shell::openFolder(QFileInfo(fileName).absolutePath());
}

void TFormsdcx::BitBtn55Click()
{
    if (!hasRows())
        return;
    // Previews the listed rows under the title 费用明细表, with PageHeaderLine::None.
    PrintGridEh(dbgrid3, this, QStringLiteral("费用明细表"), PageHeaderLine::None, QStringLiteral("h"));
}
