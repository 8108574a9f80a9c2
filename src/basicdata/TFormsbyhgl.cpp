#include "basicdata/TFormsbyhgl.h"

#include "basicdata/HouseholdDialog.h"
#include "basicdata/TFormxgyh.h"
#include "basicdata/TFormxzyh.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TFormsbyhgl> Formsbyhgl;

namespace {

const QString kAll = QStringLiteral("所有");

void fillFilter(QComboBox* combo, const QString& column)
{
    const QStringList values = householdValues(column);
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(kAll);
    combo->addItems(values);
    combo->setCurrentIndex(0);
}

}

TFormsbyhgl::TFormsbyhgl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formsbyhgl"));
    setWindowTitle(QStringLiteral("住户信息管理"));

    auto* filters = new QGroupBox(QStringLiteral("查询条件"), this);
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
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("按区域及楼栋排序"), filters);
    rb2->setObjectName(QStringLiteral("rb2"));
    // the conditions on one line, the commands under them: both fit a small screen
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
    ListWindow::addRegisterCommands(this, filters, commands,
                                    {[this] { BitBtn1Click(); }, [this] { spSkinButton1Click(); },
                                     [this] { spSkinButton2Click(); }, [this] { spSkinButton3Click(); },
                                     [this] { spSkinButton7Click(); }});
    commands->addStretch(1);
    auto* fl = new QVBoxLayout(filters);
    fl->addLayout(conditions);
    fl->addLayout(commands);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("xh"), QStringLiteral("序号"), 60},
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid1, 1);
    ListWindow::addRecordCountBar(this, layout, DBGrid1);

    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { DBGrid1CellClick(index.row()); });
    installFieldKeys(this);
}

void TFormsbyhgl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormsbyhgl::FormShow()
{
    fillFilter(ComboBox1, QStringLiteral("xqmc"));
    fillFilter(ComboBox2, QStringLiteral("dmc"));
    BitBtn1Click();
}

void TFormsbyhgl::closeEvent(QCloseEvent* event)
{
    DBGrid1->closeData();
    dbhouse->qyhcx.close();
    QWidget::closeEvent(event);
}

bool TFormsbyhgl::hasRows() const { return DBGrid1->isDataOpen() && DBGrid1->recordCount() > 0; }

void TFormsbyhgl::BitBtn1Click()
{
    TQuery& q = dbhouse->qyhcx;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from d_khmcb where (hh like :hh or hm like :hm ) "));
    // typed % and _ stay wildcards, as the clerks know them
    const QString pattern = QStringLiteral("%") + Edit1->text() + QStringLiteral("%");
    q.setParam(QStringLiteral("hh"), pattern);
    q.setParam(QStringLiteral("hm"), pattern);
    if (ComboBox1->currentText() != kAll) {
        q.addSql(QStringLiteral(" and xqmc= :xqmc "));
        q.setParam(QStringLiteral("xqmc"), ComboBox1->currentText());
    }
    if (ComboBox2->currentText() != kAll) {
        q.addSql(QStringLiteral(" and dmc= :dmc "));
        q.setParam(QStringLiteral("dmc"), ComboBox2->currentText());
    }
    if (rb1->isChecked())
        q.addSql(QStringLiteral(" order by xh "));
    else if (rb2->isChecked())
        q.addSql(QStringLiteral(" order by xqmc,dmc,dymc "));
    try {
        q.open();
    } catch (...) {
        DBGrid1->closeData();
        throw;
    }
    DBGrid1->showQuery(q);
}

void TFormsbyhgl::refreshList() { DBGrid1->refresh(); }

void TFormsbyhgl::DBGrid1CellClick(int row)
{
    if (hasRows() && row >= 0)
        session().CurrentRowKey = DBGrid1->text(row, QStringLiteral("hh"));
}

void TFormsbyhgl::spSkinButton1Click()
{
    TFormxzyh dialog(this);
    connect(&dialog, &HouseholdDialog::saved, this, [this] { refreshList(); });
    Messages::runModal(&dialog);
}

void TFormsbyhgl::spSkinButton2Click()
{
    if (!hasRows())
        return;
    {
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
    const int row = DBGrid1->currentRow();
    // the row's identity: serials and household numbers may repeat; the household's bills stay
    TQuery& q = dbhouse->qup;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("delete from d_khmcb where rid= :rid "));
    q.setParam(QStringLiteral("rid"), DBGrid1->currentValue(QStringLiteral("rid")).toLongLong());
    q.execSql();
    refreshList();
    DBGrid1->setCurrentRow(qMin(row, DBGrid1->recordCount() - 1));
}

void TFormsbyhgl::spSkinButton7Click()
{
    if (!hasRows())
        return;
    ExportDataSetToXls(DBGrid1);
}
