#include "bills/TFormdzcx.h"

#include "bills/QueryFilters.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "data/FeeQueryStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/DatePickButton.h"
#include "ui/FieldKeys.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormdzcx> Formdzcx;

TFormdzcx::TFormdzcx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formdzcx"));
    setWindowTitle(QStringLiteral("已收费对帐查询"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto* filters = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit56 = QueryFilters::edit(filters, "Edit56");
    Edit57 = QueryFilters::edit(filters, "Edit57");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("收费日期从"), filters));
    row->addWidget(Edit56);
    row->addWidget(addDatePickButton(Edit56, "BitBtn40", Edit57));
    row->addWidget(new QLabel(QStringLiteral("到"), filters));
    row->addWidget(Edit57);
    row->addWidget(addDatePickButton(Edit57, "BitBtn41"));
    row->addSpacing(12);
    ListWindow::Buttons buttons(filters, row);
    connect(buttons.add("BitBtn42", QStringLiteral("查询")), &QPushButton::clicked, this,
            Messages::guarded([this] { BitBtn42Click(); }));
    connect(buttons.add("BitBtn43", QStringLiteral("导出Excel")), &QPushButton::clicked, this,
            Messages::guarded([this] { BitBtn43Click(); }));
    row->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(row);
    fl->addWidget(new QLabel(QStringLiteral("提示：请先点击“查询”按钮！"), filters));

    DBGrid8 = new DataGrid(this);
    DBGrid8->setObjectName(QStringLiteral("DBGrid8"));
    DBGrid8->setColumns({{QStringLiteral("sfrq"), QStringLiteral("收费日期"), 120},
                         {QStringLiteral("xmlb"), QStringLiteral("费用名称"), 200},
                         {QStringLiteral("expr1001"), QStringLiteral("金额"), 120}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid8, 1);
    m_total = QueryFilters::addStatusPanels(this, layout, QStringLiteral("ssbb4"), {QStringLiteral("金额合计"), QString()})[1];

    installFieldKeys(this);
}

void TFormdzcx::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormdzcx::FormShow()
{
    const QDate today = Clock::today();
    Edit56->setText(today.addDays(-60).toString(QStringLiteral("yyyy-MM-dd")));
    Edit57->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormdzcx::closeEvent(QCloseEvent* event)
{
    DBGrid8->closeData();
    dbhouse->qdzcx.close();
    QWidget::closeEvent(event);
}

void TFormdzcx::BitBtn42Click()
{
    if (Edit56->text().isEmpty() || Edit57->text().isEmpty()) {
        Messages::plain(QStringLiteral("日期不能为空！"));
        return;
    }
    DBGrid8->closeData();
    const QDateTime from = QueryFilters::requiredDate(Edit56);
    const QDateTime to = QueryFilters::requiredDate(Edit57);
    const double total = FeeQueryStore::reconciliation(from, to);
    DBGrid8->showQuery(dbhouse->qdzcx);
    m_total->setText(NumberText::format(total));
}

void TFormdzcx::BitBtn43Click()
{
    if (!DBGrid8->isDataOpen() || DBGrid8->recordCount() == 0)
        return;
    ExportDataSetToXls(DBGrid8);
}
