#include "charging/TFormxzsf.h"

#include "ui/Fonts.h"
#include "ui/TBrDateForm.h"
#include "charging/BillSave.h"
#include "charging/ChargeBill.h"
#include "charging/ChargeEntryFieldMap.h"
#include "charging/Receipts.h"
#include "charging/TFormdcyh.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "ui/KeyFilters.h"
#include "common/NumberText.h"
#include "data/Numbering.h"
#include "data/BillStore.h"
#include "data/ChargeItemStore.h"
#include "data/HouseholdStore.h"
#include "data/OperatorStore.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "data/TQuery.h"
#include "settings/TGlobal.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlField>
#include <QVBoxLayout>

namespace {

namespace Map = ChargeEntryFieldMap;

QString name(const char* n) { return QString::fromLatin1(n); }

// A field of a row by name; empty when the row has no such field (a picker confirmed on no rows).
QVariant value(const QSqlRecord& row, const char* field)
{
    const int i = row.indexOf(name(field));
    return i < 0 ? QVariant() : row.value(i);
}
QString textOf(const QSqlRecord& row, const char* field) { return valueText(value(row, field)); }

// The household's fields of the bill and the register's columns they are filled from, in the order
// a lookup fills them.
struct HouseholdField {
    const char* control;
    const char* column;
};
constexpr HouseholdField kHouseholdFields[] = {
    {"Edit5", "xh"}, {"Edit4", "hh"}, {"Edit6", "hm"}, {"Edit7", "xqmc"}, {"Edit75", "dmc"}, {"Edit76", "dymc"},
};
// A number column as the dialog writes numbers; NULL as "0".
QString numberOf(const QSqlRecord& row, const char* field)
{
    const QVariant v = value(row, field);
    return v.isNull() ? QStringLiteral("0") : NumberText::format(v.toDouble());
}

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* redLabel(QWidget* parent, const QString& text, bool bold)
{
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

}

TFormxzsf::TFormxzsf(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Formxzsf"));
    setWindowTitle(QStringLiteral("收费单管理"));
    setFont(formFont(QStringLiteral("宋体"), 9));
    build();
    wire();
}

void TFormxzsf::build()
{
    // every control of the field map first, so that the layout below only places them
    for (const Map::Field& f : Map::fields()) {
        QWidget* w = nullptr;
        const QString n = name(f.control);
        if (n.startsWith(QLatin1StringView("ComboBox")) || n == QLatin1StringView("cbdy")) {
            auto* c = new QComboBox(this);
            c->setEditable(n != QLatin1StringView("ComboBox13"));
            c->setInsertPolicy(QComboBox::NoInsert);
            // what is typed here is remembered in the settings file, one line per key
            if (c->isEditable())
                TextFields::singleLine(c->lineEdit());
            w = c;
        } else {
            auto* e = new QLineEdit(this);
            TextFields::singleLine(e);
            if (f.keyFilter)
                installKeyFilter(e, KeyFilterSignedDecimal);
            // the number fields start at 0, so that the first reset's clearing recomputes them
            if (f.type == Map::Type::Double)
                e->setText(QStringLiteral("0"));
            w = e;
        }
        w->setObjectName(n);
        if (f.hidden)
            w->hide();
        m_fields.insert(n, w);
    }
    auto* month = static_cast<QComboBox*>(control("ComboBox1"));
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    month->setEditText(QString());
    ComboBox13 = static_cast<QComboBox*>(control("ComboBox13"));
    ComboBox13->addItems(Map::chargeTypeNames());
    ComboBox13->setCurrentIndex(-1);
    auto* cbdy = static_cast<QComboBox*>(control("cbdy"));
    cbdy->addItems({QStringLiteral("是"), QStringLiteral("否")});
    cbdy->setEditText(QStringLiteral("否"));
    TextFields::forColumn(lineEdit(QStringLiteral("Edit32")), "d_djb", "zbzsm");
    for (const char* shown : {"Edit5", "Edit6", "Edit7", "Edit75", "Edit76"})
        TextFields::shownOnly(lineEdit(QString::fromLatin1(shown)));

    auto* layout = new QVBoxLayout(this);

    // header of the bill and the household
    auto* head = new QGridLayout;
    const auto place = [this](QGridLayout* grid, int row, int column, const QString& text, const char* field) {
        grid->addWidget(caption(this, text), row, column);
        grid->addWidget(control(field), row, column + 1);
    };
    place(head, 0, 0, QStringLiteral("年份"), "Edit1");
    place(head, 0, 2, QStringLiteral("月份"), "ComboBox1");
    place(head, 0, 4, QStringLiteral("手工单号"), "Edit2");
    place(head, 0, 6, QStringLiteral("填单日期"), "Edit8");
    auto* dateButton = new QPushButton(QStringLiteral(">>>"), this);
    dateButton->setObjectName(QStringLiteral("BitBtn2"));
    head->addWidget(dateButton, 0, 8);
    place(head, 0, 9, QStringLiteral("自动单号"), "Edit3");
    // the whole bill number in view: a clerk reads it off the field
    control("Edit3")->setMinimumWidth(control("Edit3")->fontMetrics().horizontalAdvance(QStringLiteral("SD0000000000000")) + 12);
    place(head, 1, 0, QStringLiteral("序号"), "Edit5");
    place(head, 1, 2, QStringLiteral("户号"), "Edit4");
    auto* lookupButton = new QPushButton(QStringLiteral(">>>"), this);
    lookupButton->setObjectName(QStringLiteral("BitBtn1"));
    head->addWidget(lookupButton, 1, 4);
    place(head, 1, 5, QStringLiteral("户号名"), "Edit6");
    place(head, 1, 7, QStringLiteral("区域名称"), "Edit7");
    place(head, 2, 0, QStringLiteral("所在楼栋"), "Edit75");
    place(head, 2, 2, QStringLiteral("所在单元"), "Edit76");
    place(head, 2, 5, QStringLiteral("本次收费类型"), "ComboBox13");
    head->addWidget(redLabel(this, QStringLiteral("先选择好本次收费类型"), false), 2, 7, 1, 2);
    place(head, 3, 0, QStringLiteral("备注"), "Edit32");
    layout->addLayout(head);

    // the meter rows under their column captions; only water 1 and electricity 1 are shown
    auto* meters = new QGridLayout;
    const QStringList titles = {QStringLiteral("上次读数"), QStringLiteral("本次读数"), QStringLiteral("抄见数"),
                                QStringLiteral("损耗"), QStringLiteral("合计用量"), QStringLiteral("单价"),
                                QStringLiteral("金额"), QStringLiteral("倍率")};
    for (int i = 0; i < titles.size(); ++i)
        meters->addWidget(new QLabel(titles[i], this), 0, i + 1, Qt::AlignCenter);
    int at = 1;
    for (const Map::MeterRow& r : Map::meterRows()) {
        // the hidden rows take no room: they are kept out of the layout
        if (!r.shown) {
            (new QLabel(QString::fromUtf8(r.caption), this))->hide();
            continue;
        }
        meters->addWidget(redLabel(this, QString::fromUtf8(r.caption), true), at, 0);
        for (int i = 0; i < Map::kFigures; ++i)
            meters->addWidget(control(r.field(Map::Figure(i))), at, i + 1);
        meters->addWidget(control(r.multiplierField()), at, 8);
        if (r.note) {
            meters->addWidget(caption(this, QString::fromUtf8(r.noteCaption)), at, 9);
            meters->addWidget(control(r.note), at, 10);
        }
        ++at;
    }
    layout->addLayout(meters);

    // further charges; the item names stay hidden
    auto* items = new QGridLayout;
    (new QLabel(QStringLiteral("款项内容"), this))->hide();  // caption of the hidden item names
    items->addWidget(new QLabel(QStringLiteral("项目名称"), this), 0, 0, Qt::AlignCenter);
    items->addWidget(new QLabel(QStringLiteral("金额"), this), 0, 1, Qt::AlignCenter);
    items->addWidget(new QLabel(QStringLiteral("备注说明"), this), 0, 2, Qt::AlignCenter);
    for (int k = 1; k <= 4; ++k) {
        items->addWidget(control(QStringLiteral("ComboBox%1").arg(k + 5)), k, 0);
        items->addWidget(control(QStringLiteral("Edit%1").arg(k + 22)), k, 1);
        items->addWidget(control(QStringLiteral("exmbzsm%1").arg(k)), k, 2);
    }
    items->setColumnStretch(0, 2);
    items->setColumnStretch(1, 1);
    items->setColumnStretch(2, 3);

    // the property fee by floor area, shown by the lookup for a household charged so
    gb1 = new QGroupBox(QStringLiteral("按面积收取物业费"), this);
    gb1->setObjectName(QStringLiteral("gb1"));
    auto* fee = new QGridLayout(gb1);
    const auto placeIn = [this, fee](int row, int column, const QString& text, const char* field) {
        fee->addWidget(caption(gb1, text), row, column);
        control(field)->setParent(gb1);
        fee->addWidget(control(field), row, column + 1);
    };
    placeIn(0, 0, QStringLiteral("面积"), "Edit28");
    placeIn(0, 2, QStringLiteral("单价"), "Edit29");
    placeIn(1, 0, QStringLiteral("数量"), "Edit30");
    placeIn(1, 2, QStringLiteral("物业费"), "Edit31");
    placeIn(2, 0, QStringLiteral("备注"), "combobox12");
    gb1->hide();

    auto* middle = new QHBoxLayout;
    middle->addLayout(items, 3);
    middle->addWidget(gb1, 2);
    layout->addLayout(middle);

    // total, people, options
    auto* foot = new QGridLayout;
    place(foot, 0, 0, QStringLiteral("总金额"), "Edit27");
    place(foot, 0, 2, QStringLiteral("收费员"), "ComboBox10");
    place(foot, 0, 4, QStringLiteral("操作员"), "ComboBox11");
    place(foot, 0, 6, QStringLiteral("是否收费"), "cbdy");
    cbnext = new QCheckBox(QStringLiteral("保存后自动找下一住户"), this);
    cbnext->setObjectName(QStringLiteral("cbnext"));
    foot->addWidget(cbnext, 1, 0, 1, 4);
    auto* keep = new QGroupBox(QStringLiteral("启用点保存按钮款项内容仍在界面上"), this);
    keep->setObjectName(QStringLiteral("GroupBox2"));
    auto* keepLayout = new QHBoxLayout(keep);
    cbbc = new QCheckBox(QStringLiteral("点保存按钮后,款项内容仍留在界面上"), keep);
    cbbc->setObjectName(QStringLiteral("cbbc"));
    keepLayout->addWidget(cbbc);
    foot->addWidget(keep, 1, 4, 1, 4);
    layout->addLayout(foot);

    // commands
    auto* commandRow = new QHBoxLayout;
    ListWindow::Buttons buttons(this, commandRow);
    buttons.add("comje", QStringLiteral("计算总金额"));
    buttons.add("BitBtn3", QStringLiteral("重填"));
    BitBtn5 = buttons.add("BitBtn5", QStringLiteral("保存"));
    buttons.add("BitBtn6", QStringLiteral("返回"));
    buttons.add("BitBtn7", QStringLiteral("所有收费款项设计"));
    buttons.add("BitBtn8", QStringLiteral("水电费报表设计"));
    buttons.add("BitBtn10", QStringLiteral("水费报表设计"));
    buttons.add("BitBtn12", QStringLiteral("电费报表设计"));
    buttons.add("BitBtn14", QStringLiteral("物业费报表设计"));
    buttons.addHidden("comje2", QStringLiteral("comje2"));
    buttons.addHidden("comje3", QStringLiteral("comje3"));
    buttons.addHidden("BitBtn16", QStringLiteral("下一个"));
    buttons.addHidden("BitBtn4", QStringLiteral("打印预览所有"));
    buttons.addHidden("BitBtn9", QStringLiteral("打印预览水电"));
    buttons.addHidden("BitBtn11", QStringLiteral("只打印水费"));
    buttons.addHidden("BitBtn13", QStringLiteral("只打印电费"));
    buttons.addHidden("BitBtn15", QStringLiteral("只打印物业费"));
    for (QPushButton* b : {dateButton, lookupButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    commandRow->addStretch(1);
    layout->addLayout(commandRow);
    layout->addStretch(1);
    layout->addWidget(redLabel(this, QStringLiteral("提示:回车光标自动往后移动！"), true));

    resize(1031, 659);
    setFixedSize(size());
}

void TFormxzsf::wire()
{
    const auto button = [this](const char* n) { return findChild<QPushButton*>(name(n)); };
    const auto on = [this, &button](const char* n, std::function<void()> work) {
        connect(button(n), &QPushButton::clicked, this, Messages::guarded(std::move(work)));
    };
    on("BitBtn1", [this] { BitBtn1Click(); });
    on("BitBtn2", [this] { BitBtn2Click(); });
    on("BitBtn3", [this] { BitBtn3Click(); });
    on("BitBtn5", [this] { BitBtn5Click(); });
    on("BitBtn16", [this] { BitBtn16Click(); });
    on("comje", [this] { comjeClick(); });
    on("comje2", [this] { comje2Click(); });
    on("comje3", [this] { comje3Click(); });
    connect(button("BitBtn6"), &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<const char*, Receipt> prints[] = {{"BitBtn4", Receipt::All}, {"BitBtn9", Receipt::WaterElectricity},
                                                      {"BitBtn11", Receipt::Water}, {"BitBtn13", Receipt::Electricity},
                                                      {"BitBtn15", Receipt::Property}};
    for (const auto& [n, receipt] : prints)
        on(n, [this, receipt] { printReceipt(*this, receipt); });
    const std::pair<const char*, Receipt> designs[] = {{"BitBtn7", Receipt::All}, {"BitBtn8", Receipt::WaterElectricity},
                                                       {"BitBtn10", Receipt::Water}, {"BitBtn12", Receipt::Electricity},
                                                       {"BitBtn14", Receipt::Property}};
    for (const auto& [n, receipt] : designs)
        on(n, [receipt] { designReceipt(receipt); });

    // Every change of a figure, typed or set by code, recomputes what depends on it: the figures of a
    // shown meter, the items and the fee recompute the shown meters and the total; those of a hidden
    // meter and every multiplier recompute the hidden meters first. 总金额 and the amount of water
    // meter 2 have no handler.
    const auto recompute = [this](const QString& field, void (TFormxzsf::*routine)()) {
        connect(lineEdit(field), &QLineEdit::textChanged, this, [this, routine] {
            if (!m_keepFigures)
                (this->*routine)();
        });
    };
    for (const Map::MeterRow& row : Map::meterRows()) {
        for (int i = 0; i < Map::kFigures; ++i) {
            const Map::Figure figure = Map::Figure(i);
            if (row.shown)
                recompute(row.field(figure), &TFormxzsf::comjeClick);
            else if (!(row.water && figure == Map::Figure::Amount))
                recompute(row.field(figure), &TFormxzsf::comje3Click);
        }
        recompute(row.multiplierField(), &TFormxzsf::comje3Click);
    }
    for (const char* field : {"Edit23", "Edit24", "Edit25", "Edit26", "Edit31"})
        recompute(name(field), &TFormxzsf::comjeClick);
    for (const char* field : {"Edit28", "Edit29", "Edit30"})
        recompute(name(field), &TFormxzsf::comje2Click);

    connect(ComboBox13, &QComboBox::activated, this, Messages::guarded([this] { ComboBox13Change(); }));
    connect(cbnext, &QCheckBox::toggled, this, [](bool on) {
        Messages::guard([&] {
            GlobalSettings->setLoadNextAfterSave(on);
            GlobalSettings->saveSettings();
        });
    });
    connect(cbbc, &QCheckBox::toggled, this, [](bool on) {
        Messages::guard([&] {
            GlobalSettings->setKeepEntriesAfterSave(on);
            GlobalSettings->saveSettings();
        });
    });

    // the Enter-key chain, in pieces: Enter at the end of a piece does something of its own (the lookup
    // at 户号, 保存) or nothing. The meter line runs through the shown rows' figures in the table's
    // order, then the further charges.
    QStringList meterLine;
    for (const Map::MeterRow& row : Map::meterRows())
        if (row.shown)
            for (int f = 0; f < Map::kFigures; ++f)
                meterLine << row.field(Map::Figure(f));
    meterLine << QStringLiteral("ComboBox6") << QStringLiteral("Edit23") << QStringLiteral("ComboBox7")
              << QStringLiteral("Edit24") << QStringLiteral("ComboBox8") << QStringLiteral("Edit25")
              << QStringLiteral("ComboBox9") << QStringLiteral("Edit26") << QStringLiteral("Edit27")
              << QStringLiteral("BitBtn5");
    const QList<QWidgetList> pieces = {
        controls({"Edit1", "ComboBox1", "Edit2", "Edit8", "Edit5", "Edit4"}),
        controls({QStringLiteral("Edit6"), QStringLiteral("Edit7"), Map::water1().field(Map::Figure::Previous)}),
        controls(meterLine),
        controls({"Edit28", "Edit29", "Edit30", "Edit31", "combobox12"}),
    };
    for (const QWidgetList& piece : pieces)
        for (int i = 0; i + 1 < piece.size(); ++i)
            m_enterNext.insert(piece[i], piece[i + 1]);
    m_enterNext.insert(control("Edit4"), nullptr);
    // installed after the key filters, so that Enter is seen here first
    for (QObject* field : m_enterNext.keys())
        field->installEventFilter(this);
    setTabOrderAlong(pieces);
}

QWidgetList TFormxzsf::controls(const QStringList& names) const
{
    QWidgetList out;
    for (const QString& n : names)
        out << (n == QLatin1StringView("BitBtn5") ? BitBtn5 : control(n));
    return out;
}

void TFormxzsf::setTabOrderAlong(const QList<QWidgetList>& pieces)
{
    // Tab goes the way Enter does, past the fields that only show a value; every other control follows
    // in the order it had
    QWidgetList order;
    const auto take = [&order](QWidget* w) {
        if ((w->focusPolicy() & Qt::TabFocus) && !order.contains(w))
            order << w;
    };
    for (const QWidgetList& piece : pieces)
        for (QWidget* w : piece)
            take(w);
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w))
            take(w);
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TFormxzsf::prepareForNew()
{
    cbbc->setChecked(GlobalSettings->keepEntriesAfterSave());
    BitBtn3Click();
    setOperator();
    const QDate today = Clock::today();
    setText(QStringLiteral("Edit1"), today.toString(QStringLiteral("yyyy")));
    setText(QStringLiteral("ComboBox1"), today.toString(QStringLiteral("MM")));
    setText(QStringLiteral("Edit8"), today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormxzsf::prepareForChange(const QSqlRecord& bill)
{
    // a change needs no new number: the bill's own replaces it
    try {
        BitBtn3Click();
    } catch (const BillNumbersUsedUp&) {
    }
    findChild<QWidget*>(QStringLiteral("BitBtn3"))->hide();
    setOperator();
    fillFromBill(bill);
}

void TFormxzsf::setOperator()
{
    setText(QStringLiteral("ComboBox11"), session().CurrentOperatorName);
    control("ComboBox11")->setEnabled(GlobalSettings->operatorChoiceOpen());
}

bool TFormxzsf::propertyShown() const { return !gb1->isHidden(); }

bool TFormxzsf::loadsNextAfterSave() const { return cbnext->isChecked(); }

void TFormxzsf::focusField(const QString& objectName) { control(objectName)->setFocus(); }

QLineEdit* TFormxzsf::lineEdit(const QString& n) const { return qobject_cast<QLineEdit*>(m_fields.value(n)); }

QWidget* TFormxzsf::control(const QString& n) const
{
    QWidget* w = m_fields.value(n);
    Q_ASSERT(w);
    return w;
}

QString TFormxzsf::text(const QString& objectName) const
{
    QWidget* w = m_fields.value(objectName);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

void TFormxzsf::setText(const QString& objectName, const QString& value)
{
    QWidget* w = m_fields.value(objectName);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(value);
        else
            c->setCurrentIndex(value.isEmpty() ? -1 : c->findText(value));
    }
}

void TFormxzsf::refill(const QString& objectName, const QString& value)
{
    setText(objectName, value);
    // emptied with Backspace and refilled at once: the next key typed replaces the refill
    if (QLineEdit* e = lineEdit(objectName); e && e->hasFocus())
        e->selectAll();
}

void TFormxzsf::setTextKeepingFigures(const QString& objectName, const QString& value)
{
    const bool before = m_keepFigures;
    m_keepFigures = true;
    setText(objectName, value);
    m_keepFigures = before;
}

bool TFormxzsf::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_enterNext.contains(watched)) {
            if (watched == control("Edit4")) {
                Messages::guard([this] {
                    if (ComboBox13->currentText().isEmpty()) {
                        Messages::plain(QStringLiteral("本次收费类型不能为空！"));
                        return;
                    }
                    if (lookup())
                        control("Edit6")->setFocus();
                });
            } else {
                // as by Tab: the next field's text is selected, so a figure already there is typed over
                m_enterNext.value(watched)->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxzsf::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter presses the button that has the focus: the chain ends on 保存
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); enter && button) {
        event->accept();
        button->click();
        return;
    }
    // the dialog closes by 返回 only: Escape and Enter outside the chain do nothing
    if (event->key() == Qt::Key_Escape || enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- reset

void TFormxzsf::BitBtn3Click()
{
    TGlobal& s = *GlobalSettings;
    const auto clear = [this](const QString& n) { setText(n, QString()); };
    const auto clearRange = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            clear(QStringLiteral("Edit%1").arg(i));
    };
    // the figures of the shown or the hidden meter rows, row by row
    const auto meterFigures = [](bool shown) {
        QStringList fields;
        for (const Map::MeterRow& row : Map::meterRows())
            if (row.shown == shown)
                for (int i = 0; i < Map::kFigures; ++i)
                    fields << row.field(Map::Figure(i));
        return fields;
    };
    const auto fillList = [this](int first, int count, const QStringList& values) {
        for (int i = first; i < first + count; ++i) {
            auto* c = static_cast<QComboBox*>(control(QStringLiteral("ComboBox%1").arg(i)));
            c->clear();
            c->addItems(values);
            c->setEditText(QString());
        }
    };

    // 1, 2
    clear(QStringLiteral("Edit2"));
    m_storedRow = QSqlRecord();
    std::optional<BillNumbersUsedUp> usedUp;
    try {
        m_proposedNumber = NextBillNumber();
    } catch (const BillNumbersUsedUp& e) {
        m_proposedNumber.clear();
        usedUp = e;
    }
    setText(QStringLiteral("Edit3"), m_proposedNumber);
    // 3
    clear(QStringLiteral("Edit4"));
    clear(QStringLiteral("Edit7"));
    for (const Map::MeterRow& row : Map::meterRows())
        clear(row.multiplierField());
    for (const QString& field : meterFigures(true))
        clear(field);
    clearRange(23, 26);
    clearRange(28, 31);
    clear(QStringLiteral("combobox12"));
    for (const QString& field : meterFigures(false))
        clear(field);
    clear(QStringLiteral("Edit75"));
    clear(QStringLiteral("Edit76"));
    clear(QStringLiteral("Edit6"));
    // 4 to 6: the item names, the items and the operators
    const QStringList itemNames = ChargeItemStore::internalNames();
    clear(QStringLiteral("combobox12"));
    fillList(2, 4, itemNames);
    fillList(6, 4, ChargeItemStore::names());
    fillList(10, 2, OperatorStore::names());
    // 7 to 10
    setText(QStringLiteral("ComboBox10"), s.str_sfyr);
    setText(QStringLiteral("ComboBox11"), s.str_czyr);
    clear(QStringLiteral("Edit14"));
    clear(QStringLiteral("Edit21"));
    setText(QStringLiteral("Edit30"), s.strjysdj2);
    setText(QStringLiteral("Edit45"), s.strjyddj2);
    setText(QStringLiteral("Edit52"), s.strjyddj3);
    setText(QStringLiteral("Edit59"), s.strjyddj4);
    setText(QStringLiteral("Edit66"), s.strjyddj5);
    setText(QStringLiteral("Edit12"), s.strjsh1);
    setText(QStringLiteral("Edit36"), QStringLiteral("0"));
    setText(QStringLiteral("Edit19"), s.strjsh3);
    setText(QStringLiteral("Edit43"), s.strjsh4);
    setText(QStringLiteral("Edit50"), s.strjsh5);
    setText(QStringLiteral("Edit57"), s.strjsh6);
    setText(QStringLiteral("Edit64"), s.strjsh7);
    // 11: the serial moves on by one, so that the next household is the one after the last bill's
    if (text(QStringLiteral("Edit5")).isEmpty())
        setText(QStringLiteral("Edit5"), QStringLiteral("0"));
    const auto serial = NumberText::parseInteger(text(QStringLiteral("Edit5")));
    if (!serial)
        throw AppError(QStringLiteral("序号“%1”不是有效的整数！").arg(text(QStringLiteral("Edit5"))));
    setText(QStringLiteral("Edit5"), QString::number(*serial + 1));
    // 12 to 14
    setText(QStringLiteral("ComboBox13"), s.s_xzlx);
    setText(QStringLiteral("Edit32"), s.strjbz);
    gb1->hide();
    // 15
    for (const QString& field : meterFigures(true) + QStringList{"Edit23", "Edit24", "Edit25", "Edit26", "Edit27"})
        if (text(field) == QLatin1StringView("0"))
            clear(field);
    if (text(QStringLiteral("Edit31")) == QLatin1StringView("0"))
        clear(QStringLiteral("Edit31"));
    // 16, 17
    cbnext->setChecked(s.loadNextAfterSave());
    for (const Map::Field& f : Map::fields())
        if (f.reset == Map::Reset::RememberedWhenKept)
            setText(name(f.control), cbbc->isChecked() ? *Map::setting(s, f) : QString());
    // 18: the loss of electricity meter 1 always starts at 0
    setText(QStringLiteral("Edit19"), QStringLiteral("0"));
    if (usedUp)
        throw *usedUp;
}

// ---- household lookup and next household

bool TFormxzsf::lookup()
{
    if (ComboBox13->currentText().isEmpty()) {
        Messages::plain(QStringLiteral("本次收费类型不能为空！"));
        ComboBox13->setFocus();
        return false;
    }
    TQuery& found = dbhouse->qdcyh;
    HouseholdStore::openChargeSearch(found, text(QStringLiteral("Edit4")));
    if (found.isEmpty()) {
        control("Edit5")->setFocus();
        return false;
    }
    QSqlRecord household;
    if (found.recordCount() == 1) {
        household = found.rows().first();
    } else {
        TFormdcyh picker(this);
        // a cancelled choice chooses no household: 户号 holds what the clerk searched for, and
        // nothing of a household chosen before stays beside it
        if (!TFormdcyh::confirmed(Messages::runModal(&picker))) {
            for (const HouseholdField& f : kHouseholdFields)
                if (qstrcmp(f.column, "hh") != 0)
                    setText(name(f.control), QString());
            return false;
        }
        household = picker.currentHousehold();
    }
    copyHousehold(household);
    control("Edit9")->setFocus();
    setPropertyFeeGroup(household, "1");
    setPricesByChargeType(household);
    // a household without an earlier bill ends the lookup there: the focus stays on the first reading
    return copyPreviousReadings();
}

void TFormxzsf::BitBtn1Click() { lookup(); }

void TFormxzsf::BitBtn16Click()
{
    if (text(QStringLiteral("Edit5")).isEmpty())
        setText(QStringLiteral("Edit5"), QStringLiteral("0"));
    TQuery& found = dbhouse->qdcyh;
    HouseholdStore::openBySerial(found, text(QStringLiteral("Edit5")));
    if (found.isEmpty()) {
        control("Edit5")->setFocus();
        return;
    }
    const QSqlRecord household = found.rows().first();
    if (found.recordCount() == 1) {
        copyHousehold(household);
        control("Edit9")->setFocus();
    }
    setPricesByChargeType(household);
    setPropertyFeeGroup(household, "0");
    copyPreviousReadings();
}

void TFormxzsf::copyHousehold(const QSqlRecord& household)
{
    for (const HouseholdField& f : kHouseholdFields)
        setText(name(f.control), textOf(household, f.column));
}

void TFormxzsf::setPropertyFeeGroup(const QSqlRecord& household, const char* quantity)
{
    if (textOf(household, "sfmj") == QStringLiteral("是")) {
        gb1->show();
        setText(QStringLiteral("Edit28"), textOf(household, "mj"));
        setText(QStringLiteral("Edit29"), textOf(household, "dj"));
        setText(QStringLiteral("Edit30"), name(quantity));
        return;
    }
    // A hidden group is saved without a fee: the total must not hold one either.
    gb1->hide();
    for (int i = 28; i <= 31; ++i)
        setText(QStringLiteral("Edit%1").arg(i), QString());
}

void TFormxzsf::setPricesByChargeType(const QSqlRecord& household)
{
    const Map::ChargeType* type = Map::chargeType(ComboBox13->currentText());
    if (type && type->water)
        setText(QStringLiteral("Edit14"), textOf(household, "sdj"));
    if (type && type->electricity)
        setText(QStringLiteral("Edit21"), textOf(household, "ddj"));
}

bool TFormxzsf::copyPreviousReadings()
{
    const Map::ChargeType* type = Map::chargeType(ComboBox13->currentText());
    if (type && !type->readsMeters())
        return true;
    const QString yearText = text(QStringLiteral("Edit1"));
    const auto year = NumberText::parseInteger(yearText);
    if (yearText.isEmpty())
        throw AppError(QStringLiteral("年份不能为空！"));
    if (!year)
        throw AppError(QStringLiteral("年份“%1”不是有效的整数！").arg(yearText));
    // Meter by meter, the last bill that read the meter: a bill of another charge type, or one whose
    // reading was left empty, is passed over. Without one, readings of another household must not stay.
    const std::optional<QSqlRecord> last = BillStore::lastReadingsUpTo(text(QStringLiteral("Edit4")), *year);
    const QSqlRecord bill = last.value_or(QSqlRecord());
    const bool water = type && type->water;
    const bool electricity = type && type->electricity;
    // each row's last reading becomes its previous one; the hidden rows' in number form
    for (const Map::MeterRow& row : Map::meterRows()) {
        if (!(row.water ? water : electricity))
            continue;
        const QByteArray current = row.column(Map::Figure::Current).toLatin1();
        setText(row.field(Map::Figure::Previous),
                row.shown ? textOf(bill, current.constData()) : numberOf(bill, current.constData()));
    }
    return last.has_value();
}

// ---- date, save, figures

void TFormxzsf::BitBtn2Click()
{
    if (TBrDateForm::pickInto(lineEdit(QStringLiteral("Edit8"))))
        control("Edit32")->setFocus();
}

void TFormxzsf::BitBtn5Click() { saveChargeEntry(*this); }

void TFormxzsf::comjeClick() { ChargeComputation(*this, GlobalSettings->amountDecimals()).shownMeters(); }
void TFormxzsf::comje2Click() { ChargeComputation(*this, GlobalSettings->amountDecimals()).propertyFee(); }
void TFormxzsf::comje3Click() { ChargeComputation(*this, GlobalSettings->amountDecimals()).hiddenMeters(); }

// ---- remembered choices

void TFormxzsf::ComboBox13Change()
{
    const QString type = ComboBox13->currentText();
    if (type.isEmpty())
        return;
    GlobalSettings->s_xzlx = type;
    GlobalSettings->saveSettings();
}

// ---- a changed bill

void TFormxzsf::fillFromBill(const QSqlRecord& bill)
{
    m_proposedNumber.clear();
    m_storedRow = bill;
    // the stored figures as they stand: only a figure the clerk edits afterwards recomputes, so a
    // changed rounding setting alters nothing the clerk does not touch
    const bool before = std::exchange(m_keepFigures, true);
    const auto restore = qScopeGuard([this, before] { m_keepFigures = before; });
    const ChargeBill stored = ChargeBill::fromRow(bill);
    for (const Map::Field& f : Map::fields())
        if (!Map::isPropertyFee(name(f.column)) && qstrcmp(f.control, "ComboBox13") != 0)
            setText(name(f.control), stored.shownText(name(f.column)));
    // the property fee shows when the bill carries one, whatever the household says today
    if (stored.showsPropertyFeeGroup()) {
        gb1->show();
        for (const Map::Field& f : Map::fields())
            if (Map::isPropertyFee(name(f.column)))
                setText(name(f.control), stored.shownText(name(f.column)));
    } else {
        gb1->hide();
        for (int i = 28; i <= 31; ++i)
            setText(QStringLiteral("Edit%1").arg(i), QStringLiteral("0"));
        setText(QStringLiteral("combobox12"), QString());
    }
    setText(QStringLiteral("ComboBox13"), textOf(bill, "bclx"));
    // an empty hidden figure reads as 0, as the recomputation would have written it
    for (const Map::MeterRow& row : Map::meterRows())
        if (!row.shown)
            for (int i = 0; i < Map::kFigures; ++i)
                if (text(row.field(Map::Figure(i))).isEmpty())
                    setText(row.field(Map::Figure(i)), QStringLiteral("0"));
}
