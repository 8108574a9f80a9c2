/*
 * A consumption statistic with a consumption-date range, a card number or name filter and an
 * operator choice, over a grid of customer name, card, cost, consumption and profit, and three
 * status figures with the totals. 查询 does not run the query itself; it clicks the hidden ini
 * button, whose guarded handler checks the dates, has FeeQueryStore fill dbhouse->qxhtj and return
 * the three totals, and opens the grid on it. firstShow presets the range, lists the operators,
 * selects the current one and enables the choice only when the global settings allow it.
 */
#include "bills/TFormxhtj.h"

#include "ui/QueryFilters.h"
#include "common/NumberText.h"
#include "data/FeeQueryStore.h"
#include "data/OperatorStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/ListExport.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>

QPointer<TFormxhtj> Formxhtj;

namespace {
// The operator entry that would stand for every operator's records; the list never holds it.
const QString kEveryRecord = QStringLiteral("管理所有记录");
}

TFormxhtj::TFormxhtj(QWidget* parent) : ListForm(parent, "Formxhtj", QStringLiteral("消费统计"))
{
    QGroupBox* filters = buildFilterBox();
    Edit12 = QueryFilters::edit(filters, "Edit12");
    Edit13 = QueryFilters::edit(filters, "Edit13");
    Edit1 = QueryFilters::edit(filters, "Edit1", 120);
    // This combo is built directly rather than through QueryFilters::choice; a QComboBox is not
    // editable by default, so the operator is picked from the list.
    cbczy = new QComboBox(filters);
    cbczy->setObjectName(QStringLiteral("cbczy"));
    cbczy->setMinimumWidth(100);
    auto* row = new QHBoxLayout;
    QueryFilters::Period{Edit12, Edit13}.addTo(row, new QLabel(QStringLiteral("消费日期从"), filters), "BitBtn1", "BitBtn2",
                                               QStringLiteral("  到"));
    row->addSpacing(8);
    QueryFilters::addLabelled(row, filters, QStringLiteral("卡号或姓名"), Edit1);
    QueryFilters::addLabelled(row, filters, QStringLiteral("操作员"), cbczy);
    ListWindow::Buttons buttons(filters, row);
    QPushButton* query = buttons.add("spSkinButton4", QStringLiteral("查询"));
    connect(buttons.add("spSkinButton7", QStringLiteral("导出Excel")), &QPushButton::clicked, this,
            Messages::guarded([this] { spSkinButton7Click(); }));
    connect(buttons.add("spSkinButton6", QStringLiteral("返回")), &QPushButton::clicked, this,
            [this] { ListWindow::closeWithFrame(this); });
    QPushButton* ini = buttons.addHidden("ini", QStringLiteral("ini"));
    // 查询 forwards its click to the hidden ini button, so ini's guarded handler is the one path
    // into the query.
    connect(query, &QPushButton::clicked, ini, &QPushButton::click);
    connect(ini, &QPushButton::clicked, this, Messages::guarded([this] { iniClick(); }));
    row->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(row);

    DBGrid1 = buildGrid({{QStringLiteral("khxm"), QStringLiteral("客户姓名"), 120},
                         {QStringLiteral("khkh"), QStringLiteral("客户卡号"), 120},
                         {QStringLiteral("expr1001"), QStringLiteral("成本金额"), 100},
                         {QStringLiteral("expr1002"), QStringLiteral("消费金额"), 100},
                         {QStringLiteral("expr1003"), QStringLiteral("盈利金额"), 100}});

    // There are six panels, alternating caption and figure; the figures sit at indexes 1, 3 and 5
    // and receive cost, consumption and profit in iniClick.
    m_panels = QueryFilters::addStatusPanels(this, body(), QStringLiteral("sb1"),
                                             {QStringLiteral("总成本金额"), QString(), QStringLiteral("总消费金额"),
                                              QString(), QStringLiteral("总盈利金额"), QString()});
    addFigures({m_panels[1], m_panels[3], m_panels[5]});

    installFieldKeys(this);
}

void TFormxhtj::firstShow()
{
    QueryFilters::Period{Edit12, Edit13}.preset(30, 0);
    QueryFilters::fill(cbczy, OperatorStore::nameOfEach(), false);
    // MatchFixedString compares without case. If the current operator is not in the list, findText
    // returns -1, the combo shows no selection and the query passes an empty operator name.
    cbczy->setCurrentIndex(cbczy->findText(session().CurrentOperatorName, Qt::MatchFixedString));
    // While the choice is disabled, the query stays on the operator selected above.
    cbczy->setEnabled(GlobalSettings->operatorChoiceOpen());
}

void TFormxhtj::iniClick()
{
    const QueryFilters::Period period{Edit12, Edit13};
    if (period.incomplete()) {
        Messages::plain(QStringLiteral("消费日期不能为空！"));
        return;
    }
    const Reading reading(this);
    const auto [from, to] = period.required();
    std::optional<QString> operatorName;
    // Only the text kEveryRecord leaves the optional empty, meaning no operator condition; any
    // other text, empty included, is passed as the operator name.
    if (cbczy->currentText() != kEveryRecord)
        operatorName = cbczy->currentText();
    FeeQueryStore::ConsumptionTotals totals;
    if (!queryStep([&] {
            // Edit1's text goes in as typed, without condition(), as the card number or name.
            totals = FeeQueryStore::prepareConsumption(dbhouse->qxhtj, from, to, Edit1->text(), operatorName);
            openList(dbhouse->qxhtj);
        }))
        return;
    // The figures are written only after the step succeeded; on failure all three keep their
    // earlier values.
    m_panels[1]->setText(NumberText::format(totals.cost));
    m_panels[3]->setText(NumberText::format(totals.consumption));
    m_panels[5]->setText(NumberText::format(totals.profit));
}

void TFormxhtj::spSkinButton7Click()
{
    if (!hasRows())
        return;
    // Nothing is exported when the grid holds no rows.
    ExportGridToExcelOle(DBGrid1);
}
