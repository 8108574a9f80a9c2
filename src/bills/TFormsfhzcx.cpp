#include "bills/TFormsfhzcx.h"

#include "data/HouseholdStore.h"
#include "bills/QueryFilters.h"
#include "common/NumberText.h"
#include "data/FeeQueryStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TFormsfhzcx> Formsfhzcx;

using QueryFilters::addLabelled;

TFormsfhzcx::TFormsfhzcx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formsfhzcx"));
    setWindowTitle(QStringLiteral("收费汇总查询"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto* filters = new QGroupBox(QStringLiteral("查询条件"), this);
    ComboBox1 = QueryFilters::choice(filters, "ComboBox1", 120);
    Edit4 = QueryFilters::edit(filters, "Edit4", 60);
    ComboBox2 = QueryFilters::choice(filters, "ComboBox2", 60);
    ComboBox2->addItem(QueryFilters::kAll);
    for (int m = 1; m <= 12; ++m)
        ComboBox2->addItem(QString::number(m));
    cbczy = QueryFilters::choice(filters, "cbczy");
    rb1 = new QRadioButton(QStringLiteral("所有"), filters);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("已收费"), filters);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb3 = new QRadioButton(QStringLiteral("未收费"), filters);
    rb3->setObjectName(QStringLiteral("rb3"));

    auto* row = new QHBoxLayout(filters);
    addLabelled(row, filters, QStringLiteral("区域名称"), ComboBox1);
    addLabelled(row, filters, QStringLiteral("年份"), Edit4);
    addLabelled(row, filters, QStringLiteral("月份"), ComboBox2);
    addLabelled(row, filters, QStringLiteral("操作员"), cbczy);
    row->addWidget(rb1);
    row->addWidget(rb2);
    row->addWidget(rb3);
    row->addSpacing(12);
    ListWindow::Buttons buttons(filters, row);
    connect(buttons.add("BitBtn1", QStringLiteral("统计")), &QPushButton::clicked, this,
            Messages::guarded([this] { BitBtn1Click(); }));
    connect(buttons.add("BitBtn2", QStringLiteral("导出Excel")), &QPushButton::clicked, this,
            Messages::guarded([this] { BitBtn2Click(); }));
    connect(buttons.add("BitBtn3", QStringLiteral("返回")), &QPushButton::clicked, this,
            [this] { ListWindow::closeWithFrame(this); });
    row->addStretch(1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("xmlb"), QStringLiteral("项目类型"), 200},
                         {QStringLiteral("expr1001"), QStringLiteral("金额"), 120}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid1, 1);
    m_total = QueryFilters::addStatusPanels(this, layout, QStringLiteral("sb1"), {QStringLiteral("总金额："), QString()})[1];

    installFieldKeys(this);
}

void TFormsfhzcx::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormsfhzcx::FormShow()
{
    Edit4->clear();
    {
        const QSignalBlocker block(ComboBox2);
        ComboBox2->setCurrentIndex(0);
    }
    QueryFilters::fill(ComboBox1, HouseholdStore().distinctValues(QStringLiteral("xqmc")), false);
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    }
    QueryFilters::fillOperators(cbczy);
    BitBtn1Click();
}

void TFormsfhzcx::closeEvent(QCloseEvent* event)
{
    DBGrid1->closeData();
    dbhouse->qhzcx.close();
    QWidget::closeEvent(event);
}

void TFormsfhzcx::BitBtn1Click()
{
    DBGrid1->closeData();
    FeeQueryStore::FeeSummaryFilter f;
    f.area = ComboBox1->currentText();
    f.year = QueryFilters::condition(Edit4);
    f.month = QueryFilters::condition(ComboBox2);
    f.operatorName = QueryFilters::condition(cbczy);
    f.charged = rb2->isChecked()   ? FeeQueryStore::Charged::Yes
                : rb3->isChecked() ? FeeQueryStore::Charged::No
                                   : FeeQueryStore::Charged::All;
    const double total = FeeQueryStore::feeSummary(f);
    DBGrid1->showQuery(dbhouse->qhzcx);
    m_total->setText(NumberText::format(total));
}

void TFormsfhzcx::BitBtn2Click()
{
    if (!DBGrid1->isDataOpen() || DBGrid1->recordCount() == 0)
        return;
    ExportDataSetToXls(DBGrid1);
}
