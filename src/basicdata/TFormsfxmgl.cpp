#include "basicdata/TFormsfxmgl.h"

#include "basicdata/TFormxzxmmc.h"
#include "common/NumberText.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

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
    TextFields::filter(Edit1);
    fl->addWidget(new QLabel(QStringLiteral("项目名称"), filters));
    fl->addWidget(Edit1, 1);
    ListWindow::addRegisterCommands(this, filters, fl,
                                    {[this] { BitBtn1Click(); }, [this] { spSkinButton1Click(); },
                                     [this] { spSkinButton2Click(); }, [this] { spSkinButton3Click(); },
                                     [this] { spSkinButton7Click(); }});
    fl->addStretch(1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("xmlb"), QStringLiteral("项目名称"), 240}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(DBGrid1, 1);
    ListWindow::addRecordCountBar(this, layout, DBGrid1);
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
