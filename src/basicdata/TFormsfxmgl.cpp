/*
 * Charge-item list with a single name condition and a one-column grid. The query prepares
 * dbhouse->qmxcx with Edit1's text and opens it. Add and modify open modal dialogs whose saved
 * signal refreshes the grid. Delete removes by iid and runs the query again. Modify passes the
 * row's iid, name and formatted dj to the dialog.
 */
#include "basicdata/TFormsfxmgl.h"

#include "basicdata/TFormxzxmmc.h"
#include "common/NumberText.h"
#include "data/ChargeItemStore.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/ListExport.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QPointer<TFormsfxmgl> Formsfxmgl;

TFormsfxmgl::TFormsfxmgl(QWidget* parent) : ListForm(parent, "Formsfxmgl", QStringLiteral("收费项目设置管理"))
{
    buildConditions(buildFilterBox());
    DBGrid1 = buildGrid({{QStringLiteral("xmlb"), QStringLiteral("项目名称"), 240}});
    buildRecordCount();
}

void TFormsfxmgl::buildConditions(QGroupBox* filters)
{
    auto* fl = new QHBoxLayout(filters);
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TextFields::filter(Edit1);
    fl->addWidget(new QLabel(QStringLiteral("项目名称"), filters));
    fl->addWidget(Edit1, 1);
    buildRegisterCommands(filters, fl,
                          {[this] { BitBtn1Click(); }, [this] { spSkinButton1Click(); }, [this] { spSkinButton2Click(); },
                           [this] { spSkinButton3Click(); }, [this] { spSkinButton7Click(); }});
    fl->addStretch(1);
}

void TFormsfxmgl::BitBtn1Click()
{
    queryStep([this] {
        ChargeItemStore::prepareList(dbhouse->qmxcx, Edit1->text());
        openList(dbhouse->qmxcx);
    });
}

void TFormsfxmgl::spSkinButton1Click()
{
    TFormxzxmmc dialog(this);
    connect(&dialog, &TFormxzxmmc::saved, this, [this] { DBGrid1->refresh(); });
    Messages::runModal(&dialog);
}

void TFormsfxmgl::spSkinButton2Click()
{
    if (!hasRows())
        return;
    // iid and dj are read from the current row although the grid shows only xmlb. dj is turned
    // into text through NumberText::format.
    TFormxgxmmc dialog(this, DBGrid1->currentValue(QStringLiteral("iid")).toLongLong(),
                       DBGrid1->currentText(QStringLiteral("xmlb")),
                       NumberText::format(DBGrid1->currentValue(QStringLiteral("dj")).toDouble()));
    connect(&dialog, &TFormxgxmmc::saved, this, [this] { DBGrid1->refresh(); });
    Messages::runModal(&dialog);
}

void TFormsfxmgl::spSkinButton3Click()
{
    if (!hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    ChargeItemStore::remove(DBGrid1->currentValue(QStringLiteral("iid")).toLongLong());
    // The query is rerun rather than the grid refreshed, so the list is rebuilt with whatever text
    // Edit1 holds now.
    BitBtn1Click();
}

void TFormsfxmgl::spSkinButton7Click()
{
    if (!hasRows())
        return;
    ExportDataSetToXls(DBGrid1);
}
