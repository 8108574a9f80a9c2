#include "basicdata/TFormxzxmmc.h"

#include "basicdata/TFormsfxmgl.h"
#include "common/AppError.h"
#include "common/KeyFilters.h"
#include "common/NumberText.h"
#include "data/Tdbhouse.h"
#include "ui/DataGrid.h"
#include "ui/FieldKeys.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The item dialogs share their look: a name, the never-shown category and price, 保存 and 取消.
struct ItemFields {
    QLineEdit* name;
    QLineEdit* price;
    QComboBox* category;
    QPushButton* save;
};

ItemFields buildItemDialog(QDialog* d, const QString& caption)
{
    d->setWindowTitle(caption);
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* form = new QFormLayout(d);
    ItemFields f;
    f.name = new QLineEdit(d);
    f.name->setObjectName(QStringLiteral("Edit1"));
    f.name->setMinimumWidth(220);
    TextFields::forColumn(f.name, "d_sfxmb", "xmlb");
    form->addRow(QStringLiteral("项目名称"), f.name);
    f.category = new QComboBox(d);
    f.category->setObjectName(QStringLiteral("ComboBox1"));
    f.category->setEditable(true);
    f.category->hide();
    f.price = new QLineEdit(d);
    f.price->setObjectName(QStringLiteral("Edit2"));
    f.price->hide();
    ListWindow::Buttons buttons(d, nullptr);
    f.save = buttons.add("BitBtn1", QStringLiteral("保存"));
    QPushButton* cancel = buttons.add("BitBtn2", QStringLiteral("取消"));
    form->addRow(buttons.row());
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return f;
}

void fillCategories(QComboBox* combo)
{
    TQuery& q = dbhouse->qcx;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select distinct xmlb from d_sfxmb order by xmlb "));
    q.open();
    const QSignalBlocker block(combo);
    combo->clear();
    for (q.first(); !q.eof(); q.next())
        combo->addItem(q.fieldText(QStringLiteral("xmlb")));
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    q.close();
}

double priceOf(QLineEdit* price)
{
    if (price->text().isEmpty())
        price->setText(QStringLiteral("0"));
    const auto v = NumberText::parse(price->text());
    if (!v)
        throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(price->text()));
    return *v;
}

// The list behind the dialog shows what was saved.
void refreshList(QWidget* owner)
{
    if (auto* list = qobject_cast<TFormsfxmgl*>(owner))
        list->grid()->refresh();
}

}

TFormxzxmmc::TFormxzxmmc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Formxzxmmc"));
    const ItemFields f = buildItemDialog(this, QStringLiteral("新增"));
    Edit1 = f.name;
    Edit2 = f.price;
    ComboBox1 = f.category;
    connect(f.save, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    installFieldKeys(this);
}

void TFormxzxmmc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Messages::guard([this] {
        Edit1->clear();
        Edit2->clear();
        fillCategories(ComboBox1);
    });
}

void TFormxzxmmc::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Messages::plain(QStringLiteral("项目名称不能为空！"));
        return;
    }
    const double price = priceOf(Edit2);

    TQuery& c = dbhouse->qcx;
    c.close();
    c.clearSql();
    c.addSql(QStringLiteral("select count(*) as expr1001 from d_sfxmb where xmlb= :xmlb "));
    c.setParam(QStringLiteral("xmlb"), Edit1->text());
    c.open();
    if (c.fieldInt(QStringLiteral("expr1001")) != 0) {
        c.close();
        Messages::plain(QStringLiteral("项目名称相同，不能再保存！"));
        return;
    }
    c.close();

    TQuery& q = dbhouse->qins;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("insert into d_sfxmb(xmmc,xmlb,dj)"));
    q.addSql(QStringLiteral(" values(:xmmc,:xmlb,:dj)"));
    q.setParam(QStringLiteral("xmmc"), Edit1->text());
    q.setParam(QStringLiteral("xmlb"), Edit1->text());
    q.setParam(QStringLiteral("dj"), price);
    q.execSql();

    refreshList(parentWidget());
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

TFormxgxmmc::TFormxgxmmc(QWidget* owner, qint64 iid, const QString& name, const QString& price)
    : QDialog(owner), m_iid(iid)
{
    setObjectName(QStringLiteral("Formxgxmmc"));
    const ItemFields f = buildItemDialog(this, QStringLiteral("修改"));
    Edit1 = f.name;
    Edit2 = f.price;
    ComboBox1 = f.category;
    Edit1->setReadOnly(true);
    installKeyFilter(Edit2, KeyFilterSignedDecimalEsc);
    fillCategories(ComboBox1);
    Edit1->setText(name);
    ComboBox1->setEditText(name);
    Edit2->setText(price);
    connect(f.save, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    installFieldKeys(this);
}

void TFormxgxmmc::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Messages::plain(QStringLiteral("项目名称不能为空！"));
        return;
    }
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("0"));
    TQuery& q = dbhouse->qup;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("update d_sfxmb set xmmc= :xmmc where iid= :iid "));
    q.setParam(QStringLiteral("xmmc"), Edit1->text());
    q.setParam(QStringLiteral("iid"), m_iid);
    const int written = q.execSql();
    refreshList(parentWidget());
    if (written != 1) {
        // deleted meanwhile: saying "修改成功！" would report a change that was not made
        Messages::error(QStringLiteral("这个收费项目已不在收费项目中，修改没有保存！"));
        return;
    }
    Messages::plain(QStringLiteral("修改成功！"));
    accept();
}
