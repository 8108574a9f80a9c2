/*
 * Builds the 其它参数 window. Three visible groups save the report titles, the print-prompt choice and
 * the amount decimals into GlobalSettings and write the settings file at once. Hidden groups keep
 * the points ratios, text-message port and signature, warehouse list and domain settings in
 * working order. The form is filled from GlobalSettings and the warehouse table only the first
 * time it is shown, and each 保存 writes only its own group's values. Every handler except 返回 runs
 * inside Messages::guarded, and the warehouse grid is reloaded from the store after each add or
 * delete.
 */
#include "basicdata/TFormqtcs.h"

#include "ui/KeyFilters.h"
#include "data/Session.h"
#include "data/OfficeStore.h"
#include "settings/TGlobal.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// QPointer becomes null by itself when the window is destroyed.
QPointer<TFormqtcs> Formqtcs;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // every value here goes to the settings file, one line per key
    TextFields::singleLine(e);
    return e;
}

// The combo is not editable and starts with index -1, meaning no choice; saveChoice relies on that
// index to refuse an empty save.
QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// Selects the item equal to the text; none when there is no such item.
void selectItem(QComboBox* combo, const QString& text)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly));
}

void saveSettings()
{
    GlobalSettings->saveSettings();
}

}

TFormqtcs::TFormqtcs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formqtcs"));
    setWindowTitle(QStringLiteral("其它参数"));

    auto* titles = new QGroupBox(QStringLiteral("报表打印抬头设置"), this);
    Edit5 = edit(titles, "Edit5");
    Edit6 = edit(titles, "Edit6");
    auto* tl = new QFormLayout(titles);
    tl->addRow(QStringLiteral("抬头名称"), Edit5);
    tl->addRow(QStringLiteral("抬头通知单"), Edit6);
    // an office's full name and the receipt's own words in view; the buttons keep their size
    for (QLineEdit* e : {Edit5, Edit6})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(26, QChar(0x6C49))));  // 汉
    auto* b5 = button(titles, "BitBtn5", QStringLiteral("保存"));
    tl->addRow(QString(), b5);

    auto* print = new QGroupBox(QStringLiteral("交费点保存时是否提示打印"), this);
    cbdy = dropDown(print, "cbdy", {QStringLiteral("是"), QStringLiteral("否")});
    auto* pl = new QFormLayout(print);
    pl->addRow(QStringLiteral("是否提示打印"), cbdy);
    auto* b6 = button(print, "BitBtn6", QStringLiteral("保存"));
    pl->addRow(QString(), b6);

    auto* decimals = new QGroupBox(QStringLiteral("金额小数点位置设置"), this);
    // The choice is stored as the item's text, so s_xsd holds one of "0" to "3".
    ComboBox1 = dropDown(decimals, "ComboBox1", {"0", "1", "2", "3"});
    auto* dl = new QFormLayout(decimals);
    dl->addRow(QStringLiteral("金额小数点位数"), ComboBox1);
    auto* b7 = button(decimals, "BitBtn7", QStringLiteral("保存"));
    dl->addRow(QString(), b7);

    // Settings of features this office does not use: kept working, never shown.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("hiddenGroups"));
    hidden->hide();
    auto* hl = new QVBoxLayout(hidden);
    auto* points = new QGroupBox(QStringLiteral("积分比例"), hidden);
    auto* ptl = new QFormLayout(points);
    Edit1 = edit(points, "Edit1");
    Edit2 = edit(points, "Edit2");
    Edit3 = edit(points, "Edit3");
    // The three ratio fields accept decimal input through the key filter.
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        installKeyFilter(e, KeyFilterDecimal);
    ptl->addRow(QStringLiteral("比例一"), Edit1);
    ptl->addRow(QStringLiteral("比例二"), Edit2);
    ptl->addRow(QStringLiteral("比例三"), Edit3);
    auto* b1 = button(points, "BitBtn1", QStringLiteral("保存"));
    auto* b2 = button(points, "BitBtn2", QStringLiteral("返回"));
    ptl->addRow(b1, b2);
    hl->addWidget(points);

    auto* sms = new QGroupBox(QStringLiteral("短信发送"), hidden);
    auto* sl = new QFormLayout(sms);
    cbb2 = new QCheckBox(QStringLiteral("发短信"), sms);
    cbb2->setObjectName(QStringLiteral("cbb2"));
    Edit43 = edit(sms, "Edit43");
    Edit51 = edit(sms, "Edit51");
    auto* b41 = button(sms, "BitBtn41", QStringLiteral("保存"));
    auto* b44 = button(sms, "BitBtn44", QStringLiteral("保存"));
    sl->addRow(cbb2);
    sl->addRow(QStringLiteral("串口"), Edit43);
    sl->addRow(QString(), b41);
    sl->addRow(QStringLiteral("短信签名"), Edit51);
    sl->addRow(QString(), b44);
    hl->addWidget(sms);

    auto* store = new QGroupBox(QStringLiteral("仓库名称"), hidden);
    auto* wl = new QVBoxLayout(store);
    warehouseName = edit(store, "Edit4");
    // The model is owned by the window itself, not by the hidden group that shows it.
    warehouses = new QStandardItemModel(this);
    warehouseGrid = new QTableView(store);
    warehouseGrid->setObjectName(QStringLiteral("DBGrid1"));
    warehouseGrid->setModel(warehouses);
    warehouseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    warehouseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* b3 = button(store, "BitBtn3", QStringLiteral("保存"));
    auto* b4 = button(store, "BitBtn4", QStringLiteral("删除"));
    wl->addWidget(warehouseName);
    wl->addWidget(warehouseGrid);
    wl->addWidget(b3);
    wl->addWidget(b4);
    hl->addWidget(store);

    auto* domain = new QGroupBox(QStringLiteral("动态域名"), hidden);
    auto* dml = new QFormLayout(domain);
    Edit36 = edit(domain, "Edit36");
    auto* b37 = button(domain, "BitBtn37", QStringLiteral("保存"));
    dml->addRow(QStringLiteral("域名"), Edit36);
    dml->addRow(QString(), b37);
    hl->addWidget(domain);

    // Fields in the visible forms grow with the window.
    for (QFormLayout* form : {tl, pl, dl})
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titles);
    layout->addWidget(print);
    layout->addWidget(decimals);
    layout->addWidget(hidden);
    layout->addStretch(1);
    resize(420, 360);

    connect(b5, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn5Click(); }));
    connect(b6, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn6Click(); }));
    connect(b7, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn7Click(); }));
    connect(b1, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
    // 返回 closes through ListWindow::closeWithFrame, unguarded.
    connect(b2, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });
    // toggled fires on every change, including changes made in code; FormShow blocks cbb2's
    // signals while loading it, so loading saves nothing.
    connect(cbb2, &QCheckBox::toggled, this, Messages::guarded([this] { cbb2Click(); }));
    connect(b41, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn41Click(); }));
    connect(b44, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn44Click(); }));
    connect(b3, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn3Click(); }));
    connect(b4, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn4Click(); }));
    connect(b37, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn37Click(); }));
}

TFormqtcs::~TFormqtcs() = default;

void TFormqtcs::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_shown limits filling to the first showing, so later showings keep whatever is typed but
    // not yet saved.
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void TFormqtcs::FormShow()
{
    // top-left of the frame's client area, wherever it was last left
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(session().ChildFormLeft, session().ChildFormTop);

    {
        // The blocker keeps cbb2Click from saving while the stored state is loaded.
        const QSignalBlocker block(cbb2);
        cbb2->setChecked(GlobalSettings->textMessagesOn());
    }
    Edit1->setText(GlobalSettings->strjfz);
    Edit2->setText(GlobalSettings->strjfz2);
    Edit3->setText(GlobalSettings->strjfz3);
    Edit43->setText(GlobalSettings->icom);
    Edit51->setText(GlobalSettings->strdxgg);
    Edit36->setText(GlobalSettings->strfsk);
    loadWarehouses();

    Edit5->setText(GlobalSettings->strdybtr);
    Edit6->setText(GlobalSettings->strdtzd);
    // The stored choice is selected, or nothing when the stored text is not an item.
    selectItem(cbdy, GlobalSettings->s_dyts);
    selectItem(ComboBox1, GlobalSettings->s_xsd);
}

void TFormqtcs::BitBtn5Click()
{
    // The company title is required; the notice title may be saved empty.
    if (Edit5->text().isEmpty()) {
        Messages::plain(QStringLiteral("公司抬头不能为空！"));
        return;
    }
    // The row first, then the file: a save the database refuses leaves both, and the titles in use, as
    // they were. Once the row is committed the titles are in use; a file that cannot be written then
    // says so, and the next save of the settings writes them.
    OfficeStore::setCompanyName(Edit5->text());
    GlobalSettings->strdybtr = Edit5->text();
    GlobalSettings->strdtzd = Edit6->text();
    saveSettings();
    Messages::plain(QStringLiteral("保存成功！"));
}

// A drop-down group's "保存": a choice is required, then it is stored and written at once.
static void saveChoice(QComboBox* combo, QString& setting, const QString& emptyMessage)
{
    if (combo->currentIndex() < 0) {
        Messages::plain(emptyMessage);
        return;
    }
    setting = combo->currentText();
    saveSettings();
    Messages::plain(QStringLiteral("保存成功！"));
}

void TFormqtcs::BitBtn6Click()
{
    saveChoice(cbdy, GlobalSettings->s_dyts, QStringLiteral("是否打印不能为空！"));
}

void TFormqtcs::BitBtn7Click()
{
    saveChoice(ComboBox1, GlobalSettings->s_xsd, QStringLiteral("小数点位数不能为空！"));
}

void TFormqtcs::BitBtn1Click()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        if (e->text().isEmpty())
            Messages::plain(QStringLiteral("不能为空！"));
        else if (e->text() == QLatin1String("0"))
            Messages::plain(QStringLiteral("不能为0！"));
    }
    GlobalSettings->strjfz = Edit1->text();
    GlobalSettings->strjfz2 = Edit2->text();
    GlobalSettings->strjfz3 = Edit3->text();
    saveSettings();
    Messages::plain(QStringLiteral("设置成功"));
}

void TFormqtcs::cbb2Click()
{
    // Each toggle is written to the settings file at once, with no message.
    GlobalSettings->setTextMessagesOn(cbb2->isChecked());
    saveSettings();
}

void TFormqtcs::BitBtn41Click()
{
    // The port is required; the signature and domain below may be saved empty.
    if (Edit43->text().isEmpty()) {
        Messages::plain(QStringLiteral("串口不能为空！"));
        return;
    }
    GlobalSettings->icom = Edit43->text();
    saveSettings();
    Messages::plain(QStringLiteral("设置成功！"));
}

void TFormqtcs::BitBtn44Click()
{
    GlobalSettings->strdxgg = Edit51->text();
    saveSettings();
    Messages::plain(QStringLiteral("设置成功！"));
}

void TFormqtcs::BitBtn37Click()
{
    GlobalSettings->strfsk = Edit36->text();
    saveSettings();
    Messages::plain(QStringLiteral("保存成功！"));
}

// The rows are read before the model is cleared, so a failing query leaves the grid as it was.
// Each row carries its warehouse id in Qt::UserRole for deletion.
void TFormqtcs::loadWarehouses()
{
    const QVector<OfficeStore::Warehouse> rows = OfficeStore::warehouses();
    warehouses->clear();
    warehouses->setHorizontalHeaderLabels({QStringLiteral("仓库名称")});
    for (const OfficeStore::Warehouse& w : rows) {
        auto* item = new QStandardItem(w.name);
        item->setData(w.iid, Qt::UserRole);
        warehouses->appendRow(item);
    }
}

void TFormqtcs::BitBtn3Click()
{
    if (warehouseName->text().isEmpty()) {
        Messages::plain(QStringLiteral("仓库名称不能为空！"));
        return;
    }
    // The name field is cleared only after the store accepts the new warehouse; if it throws, the
    // typed name and the grid are left unchanged.
    OfficeStore::addWarehouse(warehouseName->text());
    warehouseName->clear();
    loadWarehouses();
}

void TFormqtcs::BitBtn4Click()
{
    // The current row, not a multiple selection, chooses what is deleted; with no current row
    // nothing happens.
    const QModelIndex current = warehouseGrid->currentIndex();
    if (!current.isValid())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除选择的这条记录吗？")))
        return;
    // The stored id is used rather than the name, so warehouses with the same name are told apart.
    OfficeStore::removeWarehouse(warehouses->item(current.row())->data(Qt::UserRole).toLongLong());
    loadWarehouses();
}
