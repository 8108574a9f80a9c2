/*
 * A list window for stored charge bills, with filters and commands that act on one bill, on all
 * listed bills or on the ticked ones. firstShow fills the filter choices and runs the first query.
 * BitBtn1Click checks the filter, clears this window's ticks in the period, then opens the list
 * and its total. m_queried gates reopenList. Every command turns its scope into bill keys through
 * walk. A ticked command checks the period first and clears the ticks in that period after it
 * runs. Clicked rows store their djh in the session, so returnToLastClicked can find the bill
 * again after a reread. m_lastBatch keeps the last batch mode for the hidden print buttons.
 */
#include "bills/TFormdjgl.h"

#include "bills/BatchPrint.h"
#include "ui/QueryFilters.h"
#include "bills/TFormdyzt.h"
#include "charging/ChargeEntryFieldMap.h"
#include "charging/TFormdyts.h"
#include "charging/TFormxzsf.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "data/HouseholdStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/DataGrid.h"
#include "ui/DatePickButton.h"
#include "ui/FieldKeys.h"
#include "ui/Fonts.h"
#include "ui/ListExport.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"
#include "ui/WaitCursor.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A QPointer, so it reads as null once the window is destroyed.
QPointer<TFormdjgl> Formdjgl;

namespace {

// The stored flag values of shf and dyf; audit and chargeStatus compare against them and write
// them.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Shared by the meter-sheet print and its design command, so both use one template.
const QString kMeterSheetTemplate = QStringLiteral("sttzd2");

// Field, caption and width for each grid column; sfxz is the tick column set up in the
// constructor.
const QList<GridColumn> kColumns = {
    {QStringLiteral("sfxz"), QStringLiteral("选择"), 40},
    {QStringLiteral("shf"), QStringLiteral("审核否"), 50},
    {QStringLiteral("dyf"), QStringLiteral("是否收费"), 60},
    {QStringLiteral("djh"), QStringLiteral("单据号"), 110},
    {QStringLiteral("nf"), QStringLiteral("年份"), 45},
    {QStringLiteral("yf"), QStringLiteral("月份"), 40},
    {QStringLiteral("xqmc"), QStringLiteral("区域名称"), 80},
    {QStringLiteral("dmc"), QStringLiteral("楼栋名称"), 70},
    {QStringLiteral("dymc"), QStringLiteral("所在单元"), 70},
    {QStringLiteral("xh"), QStringLiteral("序号"), 45},
    {QStringLiteral("hh"), QStringLiteral("户号"), 70},
    {QStringLiteral("hm"), QStringLiteral("户名"), 80},
    {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 90},
    {QStringLiteral("sds1"), QStringLiteral("水表起码"), 65},
    {QStringLiteral("sds2"), QStringLiteral("水表止码"), 65},
    {QStringLiteral("sdl"), QStringLiteral("水表抄见数"), 75},
    {QStringLiteral("ssh"), QStringLiteral("水损耗"), 55},
    {QStringLiteral("shjsl"), QStringLiteral("水合计用量"), 75},
    {QStringLiteral("sdj"), QStringLiteral("水单价"), 55},
    {QStringLiteral("sje"), QStringLiteral("水金额"), 60},
    {QStringLiteral("sbzsm"), QStringLiteral("水费备注"), 90},
    {QStringLiteral("dds1"), QStringLiteral("电表起码"), 65},
    {QStringLiteral("dds2"), QStringLiteral("电表止码"), 65},
    {QStringLiteral("ddl"), QStringLiteral("抄见电量"), 65},
    {QStringLiteral("dsh"), QStringLiteral("电损耗"), 55},
    {QStringLiteral("dhjsl"), QStringLiteral("用电合计"), 65},
    {QStringLiteral("ddj"), QStringLiteral("电单价"), 55},
    {QStringLiteral("dje"), QStringLiteral("电金额"), 60},
    {QStringLiteral("dbzsm"), QStringLiteral("电费备注"), 90},
    {QStringLiteral("xmlb1"), QStringLiteral("费用类别1"), 75},
    {QStringLiteral("xmje1"), QStringLiteral("费用金额1"), 75},
    {QStringLiteral("xmbzsm1"), QStringLiteral("项目名称备注1"), 95},
    {QStringLiteral("xmlb2"), QStringLiteral("费用类别2"), 75},
    {QStringLiteral("xmje2"), QStringLiteral("费用金额2"), 75},
    {QStringLiteral("xmbzsm2"), QStringLiteral("项目名称备注2"), 95},
    {QStringLiteral("xmlb3"), QStringLiteral("费用类别3"), 75},
    {QStringLiteral("xmje3"), QStringLiteral("费用金额3"), 75},
    {QStringLiteral("xmbzsm3"), QStringLiteral("项目名称备注3"), 95},
    {QStringLiteral("xmlb4"), QStringLiteral("费用类别4"), 75},
    {QStringLiteral("xmje4"), QStringLiteral("费用金额4"), 75},
    {QStringLiteral("xmbzsm4"), QStringLiteral("项目名称备注4"), 95},
    {QStringLiteral("wymj"), QStringLiteral("房屋面积"), 65},
    {QStringLiteral("wydj"), QStringLiteral("物业费单价"), 75},
    {QStringLiteral("wysl"), QStringLiteral("数量(月)"), 65},
    {QStringLiteral("wyje"), QStringLiteral("物业金额"), 65},
    {QStringLiteral("wybz"), QStringLiteral("物业备注"), 90},
    {QStringLiteral("zje"), QStringLiteral("合计金额"), 70},
    {QStringLiteral("czy"), QStringLiteral("操作员"), 60},
    {QStringLiteral("zbzsm"), QStringLiteral("备注说明"), 100},
    {QStringLiteral("bclx"), QStringLiteral("本次收费类型"), 90},
    {QStringLiteral("drq"), QStringLiteral("填单日期"), 80},
    {QStringLiteral("sfrq"), QStringLiteral("收费日期"), 80},
};

// A typed date as the statements bind it; a text that is no date stops the command before it changes anything.
QString checkedDate(const QString& text, const QString& caption)
{
    // A failure comes out as an AppError, which chargeStatus catches to refuse its change.
    return DateText::fromDateTime(QueryFilters::requiredDate(text, caption));
}

QLabel* redLabel(QWidget* parent, const QString& text, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(bold ? QStringLiteral("color: red; font-weight: bold;") : QStringLiteral("color: red;"));
    return l;
}

}

const QList<GridColumn>& TFormdjgl::columns() { return kColumns; }

TFormdjgl::TFormdjgl(QWidget* parent) : ListForm(parent, "Formdjgl", QStringLiteral("收费单据管理"))
{
    setFont(formFont(QStringLiteral("宋体"), 9));
    buildFilters(buildFilterBox());

    dbgrid3 = buildGrid(kColumns);
    dbgrid3->setObjectName(QStringLiteral("dbgrid3"));
    dbgrid3->setShowSerialNo(true);
    dbgrid3->setEnterMovesLikeTab(true);
    dbgrid3->setToolTip(QStringLiteral("审核后的记录不能修改和打印了！"));
    QFont cells(QStringLiteral("宋体"));
    cells.setPixelSize(14);
    dbgrid3->setFont(cells);
    QFont titles(QStringLiteral("宋体"));
    titles.setPixelSize(12);
    dbgrid3->horizontalHeader()->setFont(titles);
    QueryFilters::fitBillColumns(dbgrid3);
    // charged bills, and bills whose flag is anything but "否", stand out in red
    dbgrid3->setRowTextColor([this](int row) {
        return dbgrid3->text(row, QStringLiteral("dyf")) == kNo ? QColor() : QColor(Qt::red);
    });
    // the ticks are this window's own, by bill: what another counter ticks or clears neither shows
    // here nor counts for the commands on ticked bills
    dbgrid3->setCheckField(QStringLiteral("sfxz"), QStringLiteral("iid"));
    // A click stores the row's djh in the session; returnToLastClicked and the change command use
    // it to find the bill again after a reread.
    connect(dbgrid3, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (hasRows() && index.isValid())
            session().CurrentRowKey = dbgrid3->text(index.row(), QStringLiteral("djh"));
    });
    // The total panel must exist before firstShow runs the first query, since showTotal writes
    // into it.
    buildTotal();
    installFieldKeys(this);
}

TFormdjgl::~TFormdjgl() = default;

// The status bar `sb1`: "总金额" and the total of the listed bills.
void TFormdjgl::buildTotal()
{
    // Element 1 is the second, empty panel, which holds the figure; the first panel carries the
    // caption.
    total = QueryFilters::addStatusPanels(this, body(), QStringLiteral("sb1"), {QStringLiteral("总金额"), QString()})[1];
    addFigures({total});
}

void TFormdjgl::buildFilters(QGroupBox* box)
{
    Edit1 = QueryFilters::edit(box, "Edit1", 120);
    ccbb1 = new QCheckBox(QStringLiteral("按填单日期查询"), box);
    ccbb1->setObjectName(QStringLiteral("ccbb1"));
    // Entry date is the default; ccbbClick keeps at most one of the two boxes ticked.
    ccbb1->setChecked(true);
    ccbb2 = new QCheckBox(QStringLiteral("按收费日期查询"), box);
    ccbb2->setObjectName(QStringLiteral("ccbb2"));
    connect(ccbb1, &QCheckBox::clicked, this, [this] { ccbbClick(ccbb1); });
    connect(ccbb2, &QCheckBox::clicked, this, [this] { ccbbClick(ccbb2); });
    Label1 = new QLabel(QStringLiteral("填单日期从"), box);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit2 = QueryFilters::edit(box, "Edit2", 90);
    Edit3 = QueryFilters::edit(box, "Edit3", 90);
    ComboBox1 = QueryFilters::choice(box, "ComboBox1", 100);
    BitBtn2 = addDatePickButton(Edit2, "BitBtn2", Edit3);
    BitBtn3 = addDatePickButton(Edit3, "BitBtn3", ComboBox1);

    ComboBox3 = QueryFilters::choice(box, "ComboBox3", 90);
    ComboBox4 = QueryFilters::choice(box, "ComboBox4", 80);
    // the charge types are a fixed list, the one the charge entry offers
    ComboBox13 = new QComboBox(box);
    ComboBox13->setObjectName(QStringLiteral("ComboBox13"));
    ComboBox13->setMinimumWidth(100);
    // The first entry is QueryFilters::kAll, which firstShow selects with index 0.
    ComboBox13->addItem(QueryFilters::kAll);
    ComboBox13->addItems(ChargeEntryFieldMap::chargeTypeNames());
    Edit4 = QueryFilters::edit(box, "Edit4", 60);
    ComboBox2 = QueryFilters::monthChoice(box);
    cbczy = QueryFilters::choice(box, "cbczy", 90);

    // Makes one exclusive group of radio buttons. Each click reruns the query through
    // Messages::guarded, and the first button starts checked.
    const auto radios = [this, box](std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* group = new QButtonGroup(box);
        QList<QRadioButton*> made;
        for (const auto& [name, caption] : items) {
            auto* r = new QRadioButton(QString::fromUtf8(caption), box);
            r->setObjectName(QString::fromLatin1(name));
            group->addButton(r);
            connect(r, &QRadioButton::clicked, this, Messages::guarded([this] { BitBtn1Click(); }));
            made << r;
        }
        // first() needs a non-empty list; the one call passes three items.
        made.first()->setChecked(true);
        return made;
    };
    m_charged = std::make_unique<QueryFilters::ChargedChoice>(box, nullptr);
    // A change of the charged choice reruns the query, as the audit radios do.
    m_charged->onClick(this, [this] { BitBtn1Click(); });
    const auto audited = radios({{"rbb4", "所有"}, {"rbb5", "已审核"}, {"rbb6", "未审核"}});
    rbb4 = audited[0];
    rbb5 = audited[1];
    rbb6 = audited[2];

    const auto label = [box](const char* text) { return new QLabel(QString::fromUtf8(text), box); };
    auto* row1 = new QHBoxLayout;
    row1->addWidget(label("户号或户名"));
    row1->addWidget(Edit1);
    row1->addSpacing(8);
    row1->addWidget(ccbb1);
    row1->addWidget(ccbb2);
    row1->addSpacing(8);
    row1->addWidget(Label1);
    row1->addWidget(Edit2);
    row1->addWidget(BitBtn2);
    row1->addWidget(label("到"));
    row1->addWidget(Edit3);
    row1->addWidget(BitBtn3);
    row1->addSpacing(8);
    m_charged->addTo(row1);
    row1->addStretch(1);

    auto* row2 = new QHBoxLayout;
    // Caption and filter widget pairs, in display order along row 2.
    const std::pair<const char*, QWidget*> fields[] = {
        {"区域名称", ComboBox1}, {"楼栋名称", ComboBox3}, {"所在单元", ComboBox4}, {"收费类型", ComboBox13},
        {"年份", Edit4},         {"月份", ComboBox2},     {"操作员", cbczy}};
    for (const auto& [caption, w] : fields) {
        row2->addWidget(label(caption));
        row2->addWidget(w);
        row2->addSpacing(6);
    }
    row2->addStretch(1);

    auto* row3 = new QHBoxLayout;
    // The query, new, change, delete and export handlers, passed in this order.
    ListWindow::addRegisterCommands(this, box, row3,
                                    {[this] { BitBtn1Click(); }, [this] { spSkinButton1Click(); },
                                     [this] { spSkinButton2Click(); }, [this] { spSkinButton3Click(); },
                                     [this] { spSkinButton7Click(); }});
    ListWindow::Buttons commands(box, row3);
    // the prints go on the hint row: on one row with the rest the commands and filters pass the
    // right edge of a 1280-wide screen
    auto* row4 = new QHBoxLayout;
    ListWindow::Buttons printCommands(box, row4);
    // Turns a member handler into a callable for a menu entry.
    const auto run = [this](void (TFormdjgl::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // A button pops its menu at the cursor; an entry with no handler becomes a separator, named
    // only when a name is given, as MenuItem13 and MenuItem11.
    addMenu(commands.add("spSkinButton9", QStringLiteral("审核")), "pop1",
            {{"N1", QStringLiteral("单个审核"), run(&TFormdjgl::N1Click)},
             {nullptr, {}, {}},
             {"N3", QStringLiteral("查询出来的记录全部审核"), run(&TFormdjgl::N3Click)},
             {nullptr, {}, {}},
             {"N8", QStringLiteral("钩选的记录审核"), run(&TFormdjgl::N8Click)}});
    addMenu(commands.add("spSkinButton10", QStringLiteral("取消审核")), "pop2",
            {{"MenuItem1", QStringLiteral("单个审核取消"), run(&TFormdjgl::MenuItem1Click)},
             {nullptr, {}, {}},
             {"MenuItem3", QStringLiteral("查询出来的记录全部审核取消"), run(&TFormdjgl::MenuItem3Click)},
             {nullptr, {}, {}},
             {"N10", QStringLiteral("钩选的记录审核取消"), run(&TFormdjgl::N10Click)}});
    addMenu(commands.add("spSkinButton8", QStringLiteral("收费状态更改")), "popzt",
            {{"MenuItem7", QStringLiteral("单个更改状态"), run(&TFormdjgl::MenuItem7Click)},
             {nullptr, {}, {}},
             {"MenuItem9", QStringLiteral("查询出来的记录更改状态"), run(&TFormdjgl::MenuItem9Click)},
             {nullptr, {}, {}},
             {"N6", QStringLiteral("钩选的记录更改状态"), run(&TFormdjgl::N6Click)}});
    row3->addSpacing(8);
    for (QRadioButton* r : {rbb4, rbb5, rbb6})
        row3->addWidget(r);
    addMenu(printCommands.add("spSkinButton5", QStringLiteral("批量打印")), "poppl",
            {{"MenuItem12", QStringLiteral("查询出来的记录全部打印"), run(&TFormdjgl::MenuItem12Click)},
             {"MenuItem13", {}, {}},
             {"MenuItem14", QStringLiteral("钩选的记录打印"), run(&TFormdjgl::MenuItem14Click)}});
    addMenu(printCommands.add("spSkinButton12", QStringLiteral("批量通知单打印")), "poptzd",
            {{"MenuItem10", QStringLiteral("查询出来的记录全部打印(通知单)"), run(&TFormdjgl::MenuItem10Click)},
             {"MenuItem11", {}, {}},
             {"MenuItem15", QStringLiteral("钩选的记录打印(通知单)"), run(&TFormdjgl::MenuItem15Click)}});
    addMenu(printCommands.add("spSkinButton11", QStringLiteral("批量打印设计")), "pop9",
            {{"A42", QStringLiteral("电费打印设计"), run(&TFormdjgl::A42Click)},
             {"MenuItem4", QStringLiteral("所有费用打印设计"), run(&TFormdjgl::MenuItem4Click)},
             {"MenuItem5", QStringLiteral("水电费打印设计"), run(&TFormdjgl::MenuItem5Click)},
             {"MenuItem6", QStringLiteral("水费打印设计"), run(&TFormdjgl::MenuItem6Click)},
             {"N4", QStringLiteral("物业费打印设计"), run(&TFormdjgl::N4Click)}});
    addMenu(printCommands.add("spSkinButton13", QStringLiteral("打印抄表单")), "popcb",
            {{"MenuItem16", QStringLiteral("打印水电抄表单(打印出来的单据方便抄表员抄表)"), run(&TFormdjgl::MenuItem16Click)},
             {nullptr, {}, {}},
             {"MenuItem18", QStringLiteral("仅打印水抄表单"), run(&TFormdjgl::MenuItem18Click)},
             {"N11", QStringLiteral("仅打印电抄表单"), run(&TFormdjgl::N11Click)},
             {nullptr, {}, {}},
             {"N13", QStringLiteral("抄表单设计"), run(&TFormdjgl::N13Click)}});
    // the five prints, run by the print menus through their handlers
    const std::pair<const char*, const char*> prints[] = {
        {"BitBtn4", "所有打印"}, {"BitBtn5", "打印水电"}, {"BitBtn6", "打印水"}, {"BitBtn7", "打印电"}, {"BitBtn8", "物业打印"}};
    // Layout(i + 1) maps BitBtn4 to BitBtn8 onto layouts 1 to 5. Each hidden button prints with
    // the mode in m_lastBatch, the mode of the last batch menu command used.
    for (int i = 0; i < 5; ++i) {
        const auto layout = BatchPrint::Layout(i + 1);
        connect(commands.addHidden(prints[i].first, QString::fromUtf8(prints[i].second)), &QPushButton::clicked, this,
                Messages::guarded([this, layout] { printBatch(layout, m_lastBatch); }));
    }
    row3->addStretch(1);

    row4->addSpacing(8);
    row4->addWidget(
        redLabel(box, QStringLiteral("提示：审核过的记录不能修改、删除和打印了(只有admin操作员具有审核权限)！"), false));
    row4->addWidget(redLabel(box, QStringLiteral("先\"新增\"按钮！"), false));
    row4->addWidget(redLabel(box, QStringLiteral("先点击\"新增\"按钮！"), true));
    row4->addStretch(1);

    // The four rows stack in the filter box.
    auto* v = new QVBoxLayout(box);
    v->addLayout(row1);
    v->addLayout(row2);
    v->addLayout(row3);
    v->addLayout(row4);
}

// Each entry with a handler becomes an action that runs it through Messages::guarded; an entry
// without one becomes a separator. A name, when given, becomes the object name either way.
QMenu* TFormdjgl::addMenu(QPushButton* button, const char* name, const QList<MenuEntry>& entries)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const MenuEntry& e : entries) {
        QAction* a = e.run ? menu->addAction(e.caption) : menu->addSeparator();
        if (e.name)
            a->setObjectName(QString::fromLatin1(e.name));
        if (e.run)
            connect(a, &QAction::triggered, this, Messages::guarded(e.run));
    }
    // The menu pops up at the cursor position.
    connect(button, &QPushButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    return menu;
}

// The default period runs from a year before today to a year after, so the first query covers
// bills dated on either side. The filter lists come from distinct household values, and the list
// is then queried once.
void TFormdjgl::firstShow()
{
    const QDate today = Clock::today();
    Edit2->setText(today.addDays(-365).toString(DateText::displayFormat()));
    Edit3->setText(today.addDays(365).toString(DateText::displayFormat()));
    QueryFilters::fill(ComboBox1, HouseholdStore::distinctValues(QStringLiteral("xqmc")));
    QueryFilters::fill(ComboBox3, HouseholdStore::distinctValues(QStringLiteral("dmc")));
    QueryFilters::fill(ComboBox4, HouseholdStore::distinctValues(QStringLiteral("dymc")));
    // only with strall may an operator see the bills of the others
    QueryFilters::fillOperators(cbczy);
    ComboBox2->setCurrentText(QueryFilters::kAll);
    ComboBox13->setCurrentIndex(0);
    BitBtn1Click();
}

void TFormdjgl::ccbbClick(QCheckBox* box)
{
    // The label follows the box that was clicked, even when the click unticked it.
    QCheckBox* other = box == ccbb1 ? ccbb2 : ccbb1;
    Label1->setText(box == ccbb1 ? QStringLiteral("填单日期从") : QStringLiteral("收费日期从"));
    // Ticking one box unticks the other with its signals blocked. Unticking leaves both boxes
    // unticked, which BitBtn1Click refuses.
    if (box->isChecked()) {
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
}

QString TFormdjgl::totalText() const { return total->text(); }

// The sum of zje over exactly the listed bills, by the money rule that every total follows.
void TFormdjgl::showTotal() { total->setText(NumberText::format(dbgrid3->gridModel()->sum(QStringLiteral("zje")))); }

// Both dates are validated before a ticked command asks anything or changes anything; a bad text
// stops it through checkedDate.
std::pair<QString, QString> TFormdjgl::checkedPeriod() const
{
    return {checkedDate(Edit2->text(), QueryFilters::kFromCaption), checkedDate(Edit3->text(), QueryFilters::kToCaption)};
}

void TFormdjgl::clearPeriodTicks(const std::pair<QString, QString>& period)
{
    // this window's ticks of bills whose date as stored lies in the period, whatever the other filters show
    GridModel* ticks = dbgrid3->gridModel();
    // The second argument picks the collection date over the entry date, as readFilter's
    // byCollectionDate does for the ticked box.
    if (ccbb1->isChecked())
        ticks->uncheck(BillStore::inPeriod(ticks->checkedKeys().values(), false, period.first, period.second));
    if (ccbb2->isChecked())
        ticks->uncheck(BillStore::inPeriod(ticks->checkedKeys().values(), true, period.first, period.second));
}

BillStore::ListFilter TFormdjgl::readFilter() const
{
    BillStore::ListFilter f;
    f.search = Edit1->text();
    f.byCollectionDate = ccbb2->isChecked();
    f.from = checkedDate(Edit2->text(), QueryFilters::kFromCaption);
    f.to = checkedDate(Edit3->text(), QueryFilters::kToCaption);
    const auto chosen = [](const QComboBox* c) { return QueryFilters::condition(c).value_or(QString()); };
    f.area = chosen(ComboBox1);
    f.building = chosen(ComboBox3);
    f.unit = chosen(ComboBox4);
    // An empty year leaves f.year unset, and a month of kAll leaves f.month unset.
    if (!Edit4->text().isEmpty())
        f.year = QueryFilters::wholeNumber(Edit4->text(), QStringLiteral("年份"));
    if (ComboBox2->currentText() != QueryFilters::kAll)
        f.month = QueryFilters::wholeNumber(ComboBox2->currentText(), QStringLiteral("月份"));
    f.operatorName = chosen(cbczy);
    f.chargeType = chosen(ComboBox13);
    f.charged = FeeQueryStore::chargedFlag(m_charged->value());
    // rbb5 and rbb6 give the audited or unaudited flag; rbb4 gives empty text, meaning no
    // condition.
    f.audited = rbb5->isChecked() ? kYes : rbb6->isChecked() ? kNo : QString();
    return f;
}

void TFormdjgl::BitBtn1Click()
{
    // ccbbClick can leave both boxes unticked; the query needs one of them.
    if (!ccbb1->isChecked() && !ccbb2->isChecked()) {
        Messages::plain(QStringLiteral("请钩选好是按填单日期还是收费日期查询"));
        return;
    }
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        Messages::plain(QStringLiteral("日期不能为空！"));
        return;
    }
    // every value is checked before the ticks are cleared or the list is closed
    const BillStore::ListFilter filter = readFilter();
    const Reading reading(this);
    // another counter holds the database: the list stays as it was, at either step
    if (!queryStep([&] { clearPeriodTicks({filter.from, filter.to}); }))
        return;
    // Set before the list is opened, so a later reopenList rereads even if the open step below
    // failed.
    m_queried = true;
    BillStore::prepareList(dbhouse->qdjcx, filter);
    if (!queryStep([this] { openList(dbhouse->qdjcx); }))
        return;
    // The total is recomputed only after a successful open.
    showTotal();
}

void TFormdjgl::reopenList()
{
    // Before the first query there is nothing to reread.
    if (!m_queried)
        return;
    const Reading reading(this);
    // the total stays the total of what is listed
    queryStep([this] {
        dbgrid3->refresh();
        showTotal();
    });
}

void TFormdjgl::returnToLastClicked()
{
    reopenList();
    // Locate gets the stored key even when reopenList skipped the reread.
    dbgrid3->Locate(QStringLiteral("djh"), session().CurrentRowKey);
}

BillStore::BillKey TFormdjgl::currentBill() const
{
    // iid is the key the store acts on; djh travels with it.
    return {dbgrid3->currentValue(QStringLiteral("iid")).toLongLong(), dbgrid3->currentText(QStringLiteral("djh"))};
}

QVector<BillStore::BillKey> TFormdjgl::walk(Scope scope) const
{
    // Current gives only the grid's current row, Listed every listed row, and Ticked only the rows
    // ticked in the grid model. Example: five rows with rows 1 and 3 ticked give two keys for
    // Ticked and five for Listed.
    if (scope == Scope::Current)
        return {currentBill()};
    QVector<BillStore::BillKey> bills;
    for (int r = 0; r < dbgrid3->recordCount(); ++r) {
        if (scope == Scope::Ticked && !dbgrid3->gridModel()->isChecked(r))
            continue;
        bills.append({dbgrid3->value(r, QStringLiteral("iid")).toLongLong(), dbgrid3->text(r, QStringLiteral("djh"))});
    }
    return bills;
}

// ---- new, change, delete, export

void TFormdjgl::spSkinButton1Click()
{
    // the list is queried again however the dialog ends, an error inside it included
    Messages::guard([this] {
        TFormxzsf dialog(this);
        // Each save inside the dialog rereads the list while the dialog is still open.
        connect(&dialog, &TFormxzsf::billSaved, this, Messages::guarded([this] { reopenList(); }));
        dialog.prepareForNew();
        Messages::runModal(&dialog);
    });
    BitBtn1Click();
}

void TFormdjgl::spSkinButton2Click()
{
    if (!hasRows())
        return;
    // The shown flag gives a quick refusal; the store read below covers a bill that has gone since
    // the list was read.
    if (dbgrid3->currentText(QStringLiteral("shf")) == kYes) {
        Messages::plain(QStringLiteral("此记录已经审核了，不能再修改！"));
        return;
    }
    Messages::guard([this] {
        // the list holds only what it shows: the whole bill is read as it stands now
        const QSqlRecord bill = BillStore::bill(currentBill().iid);
        if (bill.isEmpty()) {
            Messages::plain(QStringLiteral("此记录已经不存在了！"));
            return;
        }
        TFormxzsf dialog(this);
        connect(&dialog, &TFormxzsf::billSaved, this, Messages::guarded([this] { reopenList(); }));
        dialog.prepareForChange(bill);
        Messages::runModal(&dialog);
    });
    BitBtn1Click();
    // After the full query the cursor returns to the bill clicked last.
    dbgrid3->Locate(QStringLiteral("djh"), session().CurrentRowKey);
}

void TFormdjgl::spSkinButton3Click()
{
    if (!hasRows())
        return;
    if (dbgrid3->currentText(QStringLiteral("shf")) == kYes) {
        Messages::plain(QStringLiteral("此记录已经审核了，不能删除！"));
        return;
    }
    if (!Messages::ask(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The row index is kept so the cursor stays near the deleted bill; qMin clamps it to the new
    // last row, and an empty list gives -1.
    const int row = dbgrid3->currentRow();
    // The store reports the bill's state as stored, so a bill audited or removed elsewhere since
    // the list was read gets a message.
    switch (BillStore::deleteBill(currentBill())) {
    case BillStore::DeleteResult::RefusedAudited:
        Messages::plain(QStringLiteral("此记录已经审核了，不能删除！"));
        break;
    case BillStore::DeleteResult::Gone:
        Messages::plain(QStringLiteral("此记录已经不存在了！"));
        break;
    case BillStore::DeleteResult::Deleted:
        break;
    }
    reopenList();
    dbgrid3->setCurrentRow(qMin(row, dbgrid3->recordCount() - 1));
}

void TFormdjgl::spSkinButton7Click()
{
    if (!hasRows())
        return;
    ExportDataSetToXlsEh(dbgrid3);
}

// ---- audit

void TFormdjgl::audit(Scope scope, bool on)
{
    // Texts by direction and scope: the first index is 0 for cancelling and 1 for auditing, and
    // int(scope) picks the entry. Only the single-bill entries have an already text.
    struct Texts {
        const char* refusal;
        const char* already;
        const char* question;
    };
    static const Texts kTexts[2][3] = {
        {{"您不是admin操作员，没有此权限", "此条记录没有审核过，不用取消", "您确定要取消审核这条记录吗？"},
         {"您不是admin操作员，没有此权限", nullptr, "您确定要取消审核查询出来的全部记录吗？"},
         {"您不是admin操作员，没有此权限", nullptr, "您确定要取消审核钩选好的的记录吗？"}},
        {{"您不是admin操作员，没有些权限", "此条记录已经审核过，不用再审核", "您确定要审核这条记录吗？"},
         {"您不是admin操作员，没有此权限", nullptr, "您确定要审核查询出来的全部记录吗？"},
         {"您不是admin操作员，没有此权限", nullptr, "您确定要审核钩选好的记录吗？"}},
    };
    const Texts& texts = kTexts[on ? 1 : 0][int(scope)];
    // Example: auditing writes 是 to bills still 否, and cancelling writes 否 to bills still 是.
    const QString target = on ? kYes : kNo;
    const QString from = on ? kNo : kYes;

    // The admin check comes before the empty-list check, so a non-admin is refused even with
    // nothing listed.
    if (!session().CurrentOperatorIsAdmin) {
        Messages::plain(QString::fromUtf8(texts.refusal));
        return;
    }
    if (!hasRows())
        return;
    // The single bill already shows the target flag, so there is nothing to change.
    if (scope == Scope::Current && dbgrid3->currentText(QStringLiteral("shf")) == target) {
        Messages::plain(QString::fromUtf8(texts.already));
        return;
    }
    // a bill deleted elsewhere since the list was read must not be reported as audited
    if (scope == Scope::Current && BillStore::bill(currentBill().iid).isEmpty()) {
        Messages::plain(QStringLiteral("此记录已经不存在了！"));
        returnToLastClicked();
        return;
    }
    std::pair<QString, QString> period;
    // The period is validated before the question, so a bad date stops the command before anything
    // is asked or written.
    if (scope == Scope::Ticked)
        period = checkedPeriod();
    if (!Messages::ask(QString::fromUtf8(texts.question)))
        return;
    // each bill by its flag as stored when it is changed: the single one unless it is already so,
    // the walks those still in the other state
    const BillStore::FlagResult result =
        BillStore::setAudited(walk(scope), target,
                              scope == Scope::Current ? BillStore::AuditedIs{target, false} : BillStore::AuditedIs{from});
    // Ticks in the period are cleared only after the change, and only for a ticked command.
    if (scope == Scope::Ticked)
        clearPeriodTicks(period);
    returnToLastClicked();
    // For the single bill, a refusal or a missing bill replaces the success message; walks always
    // report success.
    if (scope == Scope::Current && result.refused > 0)
        Messages::plain(QString::fromUtf8(texts.already));
    else if (scope == Scope::Current && result.gone > 0)
        Messages::plain(QStringLiteral("此记录已经不存在了！"));
    else
        Messages::plain(on ? QStringLiteral("审核成功！") : QStringLiteral("取消成功！"));
}

// Each menu handler fixes one scope and one direction.
void TFormdjgl::N1Click() { audit(Scope::Current, true); }
void TFormdjgl::N3Click() { audit(Scope::Listed, true); }
void TFormdjgl::N8Click() { audit(Scope::Ticked, true); }
void TFormdjgl::MenuItem1Click() { audit(Scope::Current, false); }
void TFormdjgl::MenuItem3Click() { audit(Scope::Listed, false); }
void TFormdjgl::N10Click() { audit(Scope::Ticked, false); }

// ---- charge status

void TFormdjgl::chargeStatus(Scope scope)
{
    if (!hasRows())
        return;
    // Only the single bill is refused up front; the walks leave it to the store to pass over
    // audited bills.
    if (scope == Scope::Current && dbgrid3->currentText(QStringLiteral("shf")) == kYes) {
        Messages::plain(QStringLiteral("此记录已经审核了，不能再修改！"));
        return;
    }
    std::pair<QString, QString> period;
    if (scope == Scope::Ticked)
        period = checkedPeriod();

    // These carry the outcome out of the dialog's scope. A cancelled dialog leaves all three false
    // or empty, so a ticked walk still clears its period's ticks but no message is shown.
    bool changed = false;
    bool refused = false;
    BillStore::FlagResult charged;
    {
        TFormdyzt dialog(this);
        // The dialog starts from the current row's flag, whatever the scope.
        dialog.setCharged(dbgrid3->currentText(QStringLiteral("dyf")));
        if (Messages::runModal(&dialog) == QDialog::Accepted) {
            const QString dyf = dialog.charged();
            if (dyf != kYes && dyf != kNo) {
                Messages::plain(QStringLiteral("收费状态只能选择是或否！"));
                refused = true;
            } else {
                // sfrq starts as a null string variant, so setting 否 passes no collection date;
                // only 是 reads and validates one.
                QVariant sfrq(QMetaType::fromType<QString>());
                if (dyf == kYes) {
                    try {
                        sfrq = checkedDate(dialog.collectionDate(), QStringLiteral("收费日期"));
                    } catch (const AppError& e) {
                        Messages::error(e.text());
                        refused = true;
                    }
                }
                if (!refused) {
                    // a failed change leaves every bill as it was; the list is read again all the same
                    Messages::guard([&] {
                        // the single bill unless audited, the walks those not audited, each by
                        // its flag as stored when it is changed
                        charged = BillStore::setCharged(walk(scope), dyf, sfrq,
                                                        scope == Scope::Current ? BillStore::AuditedIs{kYes, false}
                                                                                : BillStore::AuditedIs{kNo});
                        // Set only once setCharged has returned; an error inside the guard leaves
                        // it false, so no success message follows.
                        changed = true;
                    });
                }
            }
        }
    }
    // a refused input changes nothing at all, the ticks included
    if (scope == Scope::Ticked && !refused)
        clearPeriodTicks(period);
    // The list is reread however the dialog ended, a cancel included.
    returnToLastClicked();
    // audited or deleted at another counter since the list was read: the single bill is refused, the
    // walks pass such bills over as they pass over the audited bills they list
    if (changed && scope == Scope::Current && charged.refused > 0)
        Messages::plain(QStringLiteral("此记录已经审核了，不能再修改！"));
    else if (changed && scope == Scope::Current && charged.gone > 0)
        Messages::plain(QStringLiteral("此记录已经不存在了！"));
    else if (changed && scope != Scope::Current)
        Messages::plain(QStringLiteral("操作成功！"));
}

void TFormdjgl::MenuItem7Click() { chargeStatus(Scope::Current); }
void TFormdjgl::MenuItem9Click() { chargeStatus(Scope::Listed); }
void TFormdjgl::N6Click() { chargeStatus(Scope::Ticked); }

// ---- batch prints of receipts and notices

void TFormdjgl::batchPrint(BatchMode mode)
{
    if (!hasRows())
        return;
    // the period of the tick clearing is checked before anything is printed or cleared
    std::pair<QString, QString> period;
    if (mode.tickedOnly)
        period = checkedPeriod();
    // Stored before the layout choice, so the hidden print buttons reuse this mode even when the
    // choice is cancelled.
    m_lastBatch = mode;
    Messages::guard([&] {
        const int choice = TFormdyts::choose(this);
        // 0 means nothing was chosen; any other number is cast straight to a Layout.
        if (choice == 0)
            return;
        // the choice is kept only for a print that was shown
        if (printBatch(BatchPrint::Layout(choice), mode))
            TFormdyts::rememberPrinted(choice);
    });
    // After a ticked batch the period's ticks are cleared and the list reread, whether or not a
    // print was shown.
    if (mode.tickedOnly) {
        clearPeriodTicks(period);
        reopenList();
    }
}

bool TFormdjgl::printBatch(BatchPrint::Layout layout, BatchMode mode)
{
    if (!hasRows())
        return false;
    // an audited bill is never printed: the store passes over it by its flag as stored now
    QVector<qint64> bills;
    // The store gets only the iids of the walked rows.
    for (const BillStore::BillKey& bill : walk(mode.tickedOnly ? Scope::Ticked : Scope::Listed))
        bills.append(bill.iid);
    // Notices take strdtzd as the title and receipts take strdybtr; row() writes the title into
    // gsmc.
    const QString title = mode.notice ? GlobalSettings->strdtzd : GlobalSettings->strdybtr;
    // One date is read before the buffer is filled, so every row of the batch shares the same drq.
    const QDate printDate = Clock::today();
    {
        // every listed bill read and written into the buffer: seconds for a year's bills
        const WaitCursor wait;
        // Each row is built by BatchPrint::row from the record the store passes in.
        BillStore::fillBatchBuffer(bills, [&](const QSqlRecord& bill) {
            return BatchPrint::row(bill, layout, title, printDate);
        });
    }
    // the walk over the list ends on its last bill
    dbgrid3->setCurrentRow(dbgrid3->recordCount() - 1);
    ReportEngine report;
    // A template that fails to load or prepare returns false, so batchPrint does not remember the
    // choice.
    if (!report.load(BatchPrint::templateName(layout)) || !report.prepare())
        return false;
    report.preview(this);
    return true;
}

void TFormdjgl::MenuItem12Click() { batchPrint({.notice = false, .tickedOnly = false}); }
void TFormdjgl::MenuItem10Click() { batchPrint({.notice = true, .tickedOnly = false}); }
void TFormdjgl::MenuItem14Click() { batchPrint({.notice = false, .tickedOnly = true}); }
void TFormdjgl::MenuItem15Click() { batchPrint({.notice = true, .tickedOnly = true}); }

void TFormdjgl::design(const QString& name)
{
    ReportEngine report;
    report.load(name);
    ReportDesigner::design(report, this);
}

// These names match BatchPrint::templateName, so each design entry edits the template that its
// layout prints.
void TFormdjgl::MenuItem4Click() { design(QStringLiteral("st")); }
void TFormdjgl::MenuItem5Click() { design(QStringLiteral("stsdp")); }
void TFormdjgl::MenuItem6Click() { design(QStringLiteral("stsp")); }
void TFormdjgl::A42Click() { design(QStringLiteral("stdp")); }
void TFormdjgl::N4Click() { design(QStringLiteral("stwy")); }

// ---- meter-reading sheets

void TFormdjgl::meterSheet(BillStore::MeterSheet sheet)
{
    if (!Messages::ask(QStringLiteral("您确定要打印抄表单吗？")))
        return;
    {
        // every household's previous readings looked up
        const WaitCursor wait;
        // The sheet is filled for the current calendar year.
        BillStore::fillMeterSheet(sheet, Clock::today().year());
    }
    ReportEngine report;
    // The preview is shown only when the template loads and prepares.
    if (report.load(kMeterSheetTemplate) && report.prepare())
        report.preview(this);
}

void TFormdjgl::MenuItem16Click() { meterSheet(BillStore::MeterSheet::WaterAndElectricity); }
void TFormdjgl::MenuItem18Click() { meterSheet(BillStore::MeterSheet::Water); }
void TFormdjgl::N11Click() { meterSheet(BillStore::MeterSheet::Electricity); }
// Designs the same template that the meter sheets print.
void TFormdjgl::N13Click() { design(kMeterSheetTemplate); }
