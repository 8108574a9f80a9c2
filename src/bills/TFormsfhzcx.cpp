/*
 * A fee summary: one row of filters for area, year, month, operator and charged state with 统计,
 * 导出Excel and 返回, a grid of charge item and amount, and a status figure with the grand total.
 * firstShow clears the year, resets the month, fills the area list and leaves it blank, fills the
 * operators and runs the summary at once. The summary hands a FeeSummaryFilter to FeeQueryStore,
 * which fills dbhouse->qhzcx and returns the total before the grid is opened on it.
 */
#include "bills/TFormsfhzcx.h"

#include "ui/QueryFilters.h"
#include "common/NumberText.h"
#include "data/FeeQueryStore.h"
#include "data/HouseholdStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/Fonts.h"
#include "ui/ListExport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QPointer<TFormsfhzcx> Formsfhzcx;

using QueryFilters::addLabelled;

TFormsfhzcx::TFormsfhzcx(QWidget* parent) : ListForm(parent, "Formsfhzcx", QStringLiteral("收费汇总查询"))
{
    setFont(formFont(QStringLiteral("宋体"), 9));

    QGroupBox* filters = buildFilterBox();
    ComboBox1 = QueryFilters::choice(filters, "ComboBox1", 120);
    Edit4 = QueryFilters::edit(filters, "Edit4", 60);
    ComboBox2 = QueryFilters::monthChoice(filters);
    cbczy = QueryFilters::choice(filters, "cbczy");

    // The row layout is installed directly on the group box, so this form has a single filter row.
    auto* row = new QHBoxLayout(filters);
    addLabelled(row, filters, QStringLiteral("区域名称"), ComboBox1);
    addLabelled(row, filters, QStringLiteral("年份"), Edit4);
    addLabelled(row, filters, QStringLiteral("月份"), ComboBox2);
    addLabelled(row, filters, QStringLiteral("操作员"), cbczy);
    m_charged = std::make_unique<QueryFilters::ChargedChoice>(filters, row);
    row->addSpacing(12);
    QueryFilters::addCommands(this, filters, row,
                              {{"BitBtn1", QStringLiteral("统计"), [this] { BitBtn1Click(); }},
                               {"BitBtn2", QStringLiteral("导出Excel"), [this] { BitBtn2Click(); }},
                               {"BitBtn3", QStringLiteral("返回"), {}}});
    row->addStretch(1);

    DBGrid1 = buildGrid({{QStringLiteral("xmlb"), QStringLiteral("项目类型"), 200},
                         {QStringLiteral("expr1001"), QStringLiteral("金额"), 120}});

    m_total = QueryFilters::addStatusPanels(this, body(), QStringLiteral("sb1"), {QStringLiteral("总金额："), QString()})[1];
    addFigures({m_total});

    installFieldKeys(this);
}

TFormsfhzcx::~TFormsfhzcx() = default;

void TFormsfhzcx::firstShow()
{
    Edit4->clear();
    {
        const QSignalBlocker block(ComboBox2);
        ComboBox2->setCurrentIndex(0);
    }
    QueryFilters::fill(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc")), false);
    {
        // With no item chosen and an empty edit text, the area filter starts blank; the blocker
        // keeps the reset from emitting change signals.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    }
    QueryFilters::fillOperators(cbczy);
    // The summary runs straight away with the reset filters.
    BitBtn1Click();
}

void TFormsfhzcx::BitBtn1Click()
{
    const Reading reading(this);
    FeeQueryStore::FeeSummaryFilter f;
    // Unlike the other filters, the area goes in as the combo's raw text rather than through
    // condition(); firstShow leaves it blank.
    f.area = ComboBox1->currentText();
    f.year = QueryFilters::condition(Edit4);
    f.month = QueryFilters::condition(ComboBox2);
    f.operatorName = QueryFilters::condition(cbczy);
    f.charged = m_charged->value();
    double total = 0;
    // On failure the total panel keeps its earlier figure.
    if (!queryStep([&] {
            total = FeeQueryStore::prepareFeeSummary(dbhouse->qhzcx, f);
            openList(dbhouse->qhzcx);
        }))
        return;
    m_total->setText(NumberText::format(total));
}

void TFormsfhzcx::BitBtn2Click()
{
    // Nothing is exported when the grid holds no rows.
    if (!hasRows())
        return;
    ExportDataSetToXls(DBGrid1);
}
