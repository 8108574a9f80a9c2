#include "basicdata/TFormsfxmgl.h"

#include "basicdata/TFormxzxmmc.h"
#include "common/NumberText.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormsfxmgl> Formsfxmgl;

TFormsfxmgl::TFormsfxmgl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formsfxmgl"));
    setWindowTitle(QStringLiteral("收费项目设置管理"));

    auto* filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* fl = new QHBoxLayout(filters);
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    fl->addWidget(new QLabel(QStringLiteral("项目名称"), filters));
    fl->addWidget(Edit1, 1);
    ListWindow::Buttons buttons(filters, fl);
    auto* query = buttons.add("spSkinButton4", QStringLiteral("查询"));
    auto* add = buttons.add("spSkinButton1", QStringLiteral("新增"));
    auto* modify = buttons.add("spSkinButton2", QStringLiteral("修改"));
    auto* remove = buttons.add("spSkinButton3", QStringLiteral("删除"));
    auto* exportXls = buttons.add("spSkinButton7", QStringLiteral("导出Excel"));
    auto* back = buttons.add("spSkinButton6", QStringLiteral("返回"));
    auto* hiddenQuery = buttons.addHidden("BitBtn1", QStringLiteral("查询"));
    fl->addStretch(1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("xmlb"), QStringLiteral("项目名称"), 240}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid1, 1);
    ListWindow::addRecordCountBar(this, layout, DBGrid1);

    connect(query, &QPushButton::clicked, hiddenQuery, &QPushButton::click);
    connect(hiddenQuery, &QPushButton::clicked, this, [this] { Messages::guard([this] { BitBtn1Click(); }); });
    connect(add, &QPushButton::clicked, this, [this] { Messages::guard([this] { spSkinButton1Click(); }); });
    connect(modify, &QPushButton::clicked, this, [this] { Messages::guard([this] { spSkinButton2Click(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { Messages::guard([this] { spSkinButton3Click(); }); });
    connect(exportXls, &QPushButton::clicked, this, [this] { Messages::guard([this] { spSkinButton7Click(); }); });
    connect(back, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });
}

void TFormsfxmgl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { BitBtn1Click(); });
}

void TFormsfxmgl::closeEvent(QCloseEvent* event)
{
    DBGrid1->closeData();
    dbhouse->qmxcx.close();
    QWidget::closeEvent(event);
}

void TFormsfxmgl::BitBtn1Click()
{
    TQuery& q = dbhouse->qmxcx;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from d_sfxmb where xmlb like :xmlb "));
    q.setParam(QStringLiteral("xmlb"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%"));
    q.addSql(QStringLiteral(" order by xmlb "));
    q.open();
    DBGrid1->showQuery(q);
}

void TFormsfxmgl::spSkinButton1Click()
{
    TFormxzxmmc dialog(this);
    Messages::runModal(&dialog);
}

void TFormsfxmgl::spSkinButton2Click()
{
    if (!DBGrid1->isDataOpen() || DBGrid1->recordCount() == 0)
        return;
    TFormxgxmmc dialog(this, DBGrid1->currentValue(QStringLiteral("iid")).toLongLong(),
                       DBGrid1->currentText(QStringLiteral("xmlb")),
                       NumberText::format(DBGrid1->currentValue(QStringLiteral("dj")).toDouble()));
    Messages::runModal(&dialog);
}

void TFormsfxmgl::spSkinButton3Click()
{
    if (!DBGrid1->isDataOpen() || DBGrid1->recordCount() == 0)
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    TQuery& q = dbhouse->qup;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("delete from d_sfxmb where iid= :iid "));
    q.setParam(QStringLiteral("iid"), DBGrid1->currentValue(QStringLiteral("iid")).toLongLong());
    q.execSql();
    BitBtn1Click();
}

void TFormsfxmgl::spSkinButton7Click()
{
    if (!DBGrid1->isDataOpen() || DBGrid1->recordCount() == 0)
        return;
    ExportDataSetToXls(DBGrid1);
}
