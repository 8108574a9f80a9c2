/*
 * A reconciliation query over collected fees: a collection-date range with picker buttons, 查询 and
 * 导出Excel, a grid of collection date, charge item and amount, and a status panel with the grand
 * total. firstShow only presets the range. 查询 checks both dates, has FeeQueryStore fill
 * dbhouse->qdzcx and return the total, opens that query in the grid and only then writes the
 * total. Export works on whatever the grid currently holds.
 */
#include "bills/TFormdzcx.h"

#include "ui/QueryFilters.h"
#include "common/NumberText.h"
#include "data/FeeQueryStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/Fonts.h"
#include "ui/ListExport.h"
#include "ui/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>

QPointer<TFormdzcx> Formdzcx;

TFormdzcx::TFormdzcx(QWidget* parent) : ListForm(parent, "Formdzcx", QStringLiteral("已收费对帐查询"))
{
    setFont(formFont(QStringLiteral("宋体"), 9));

    QGroupBox* filters = buildFilterBox();
    Edit56 = QueryFilters::edit(filters, "Edit56");
    Edit57 = QueryFilters::edit(filters, "Edit57");
    auto* row = new QHBoxLayout;
    QueryFilters::Period{Edit56, Edit57}.addTo(row, new QLabel(QStringLiteral("收费日期从"), filters), "BitBtn40",
                                               "BitBtn41");
    row->addSpacing(12);
    QueryFilters::addCommands(this, filters, row,
                              {{"BitBtn42", QStringLiteral("查询"), [this] { BitBtn42Click(); }},
                               {"BitBtn43", QStringLiteral("导出Excel"), [this] { BitBtn43Click(); }}});
    row->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(row);
    fl->addWidget(new QLabel(QStringLiteral("提示：请先点击“查询”按钮！"), filters));

    DBGrid8 = buildGrid({{QStringLiteral("sfrq"), QStringLiteral("收费日期"), 120},
                         {QStringLiteral("xmlb"), QStringLiteral("费用名称"), 200},
                         {QStringLiteral("expr1001"), QStringLiteral("金额"), 120}});
    DBGrid8->setObjectName(QStringLiteral("DBGrid8"));

    // addStatusPanels returns the panel labels in the order of the captions, so index 1 is the
    // empty panel after 金额合计, which shows the figure.
    m_total = QueryFilters::addStatusPanels(this, body(), QStringLiteral("ssbb4"), {QStringLiteral("金额合计"), QString()})[1];
    addFigures({m_total});

    installFieldKeys(this);
}

void TFormdzcx::firstShow()
{
    // Only the range is preset; no query runs until 查询, as the hint under the filters says.
    QueryFilters::Period{Edit56, Edit57}.preset(60, 0);
}

void TFormdzcx::BitBtn42Click()
{
    const QueryFilters::Period period{Edit56, Edit57};
    if (period.incomplete()) {
        Messages::plain(QStringLiteral("日期不能为空！"));
        return;
    }
    const Reading reading(this);
    const auto [from, to] = period.required();
    double total = 0;
    // When the step fails, queryStep returns false and the total panel keeps its previous figure.
    if (!queryStep([&] {
            total = FeeQueryStore::prepareReconciliation(dbhouse->qdzcx, from, to);
            openList(dbhouse->qdzcx);
        }))
        return;
    m_total->setText(NumberText::format(total));
}

void TFormdzcx::BitBtn43Click()
{
    // Nothing is exported when the grid holds no rows, for example before the first query.
    if (!hasRows())
        return;
    ExportDataSetToXls(DBGrid8);
}
