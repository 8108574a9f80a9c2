/*
 * Grants and revokes commands for one operator. ComboBox1 picks the operator's code, Look1 lists
 * the main functions, look3 the sub-functions of the current main one, and Look2 the grants the
 * operator holds. Focus on a list marks it in m_marked and turns on either the grant buttons or
 * the revoke buttons; SB1 then grants from the marked list. Each change passes refusesChange, goes
 * to PermissionStore and reloads Look2 through openGrants, which also sets m_grantsOpen. The hint
 * colour and pause set on construction hold for the whole application until the destructor puts
 * them back.
 */
#include "admin/Tyhsqglfm.h"

#include "data/OperatorStore.h"
#include "data/PermissionStore.h"
#include "data/Session.h"
#include "ui/Hints.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/Named.h"
#include "ui/TextFields.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer, so it reads null once the window is destroyed.
QPointer<Tyhsqglfm> yhsqglfm;

namespace {

const QString kNoCode = QStringLiteral("代号不能为空！");
const QString kSuperUser = QStringLiteral("超级用户不能修改!");
// The item data role that holds each item's key: a main function's name in Look1, a sub-function's
// name in look3 and a grant's id in Look2.
constexpr int kIdRole = Qt::UserRole;

QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = named<QListWidget>(parent, name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The list's current row, or its first when none is chosen: a data set always stands on a record.
QListWidgetItem* currentItem(QListWidget* list)
{
    // Lists filled with their signals blocked may have no current item, and they then act on row
    // 0.
    if (QListWidgetItem* item = list->currentItem())
        return item;
    return list->count() > 0 ? list->item(0) : nullptr;
}

}

Tyhsqglfm::Tyhsqglfm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("yhsqglfm"));
    setWindowTitle(QStringLiteral("用户授权管理"));
    setAutoFillBackground(true);
    QPalette silver = palette();
    // setAutoFillBackground is needed for the Window colour of the palette to be painted.
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);

    auto* title = named<QLabel>(this, "Label6", QStringLiteral("用户授权管理"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto* note = named<QLabel>(this, "Label7", QStringLiteral("注：权限设置好后，请重新登录系统！"));
    note->setStyleSheet(QStringLiteral("color: red;"));

    ComboBox1 = named<QComboBox>(this, "ComboBox1");
    ComboBox1->setMinimumWidth(100);
    Edit1 = named<QLineEdit>(this, "Edit1");
    // The name field is sized by the userk loginuser column and only displays the operator's name.
    TextFields::forColumn(Edit1, "userk", "loginuser");
    Edit1->setReadOnly(true);
    auto* who = new QHBoxLayout;
    who->addWidget(named<QLabel>(this, "Label4", QStringLiteral("代号")));
    who->addWidget(ComboBox1);
    who->addSpacing(16);
    who->addWidget(named<QLabel>(this, "Label3", QStringLiteral("姓名")));
    who->addWidget(Edit1);
    who->addStretch(1);

    Look1 = makeList(this, "Look1");
    look3 = makeList(this, "look3");
    Look2 = makeList(this, "Look2");
    Label1 = named<QLabel>(this, "Label1", QStringLiteral("主要功能"));
    Label5 = named<QLabel>(this, "Label5", QStringLiteral("相关子功能"));
    Label2 = named<QLabel>(this, "Label2", QStringLiteral("当前使用功能"));

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    ListWindow::Buttons commands(this, buttonColumn);
    SB1 = commands.add("SB1", QStringLiteral("&S  授 权 "));
    sb2 = commands.add("sb2", QStringLiteral("&A 全部授权"));
    SB3 = commands.add("SB3", QStringLiteral(" 撤 消   &Q"));
    SB4 = commands.add("SB4", QStringLiteral("全部撤消 &N"));
    QPushButton* close = commands.add("BitBtn1", QStringLiteral("关闭[&C]"));
    // The grant and revoke buttons stay disabled until a list gets focus.
    for (QPushButton* b : {SB1, sb2, SB3, SB4})
        b->setEnabled(false);
    connect(SB1, &QPushButton::clicked, this, Messages::guarded([this] { SB1Click(); }));
    connect(sb2, &QPushButton::clicked, this, Messages::guarded([this] { sb2Click(); }));
    connect(SB3, &QPushButton::clicked, this, Messages::guarded([this] { SB3Click(); }));
    connect(SB4, &QPushButton::clicked, this, Messages::guarded([this] { SB4Click(); }));
    connect(close, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });

    auto* lists = new QGridLayout;
    lists->addWidget(Label1, 0, 0);
    lists->addWidget(Label5, 0, 1);
    lists->addWidget(Label2, 0, 3);
    lists->addWidget(Look1, 1, 0);
    lists->addWidget(look3, 1, 1);
    // Together with the stretch added first, this centres the buttons vertically between the
    // lists.
    buttonColumn->addStretch(1);
    lists->addLayout(buttonColumn, 1, 2);
    lists->addWidget(Look2, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(who);
    layout->addLayout(lists, 1);
    layout->addWidget(note);

    // activated fires only on a choice by the user, so the clearing and index -1 set in FormShow
    // don't run ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, [this] { Messages::guard([this] { ComboBox1Change(); }); });
    // Moving in the main list refills its sub-functions.
    connect(Look1, &QListWidget::currentRowChanged, this, [this] { Messages::guard([this] { showSubItems(); }); });
    connect(Look1, &QListWidget::itemDoubleClicked, this, [this] { Messages::guard([this] { Look1DblClick(); }); });
    connect(look3, &QListWidget::itemDoubleClicked, this, [this] { Messages::guard([this] { look3DblClick(); }); });
    connect(Look2, &QListWidget::itemDoubleClicked, this, [this] { Messages::guard([this] { revoke(); }); });
    // The filter turns focus changes into the Enter and Exit handlers in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Look1), static_cast<QWidget*>(look3),
                       static_cast<QWidget*>(Look2)})
        w->installEventFilter(this);

    // FormCreate: hints across the application stand out while the window is open
    Hints::setColor(QColor(221, 26, 99));
    // The destructor restores a white colour and a pause of 1000.
    Hints::setHidePause(4000);
}

Tyhsqglfm::~Tyhsqglfm()
{
    Hints::setColor(Qt::white);
    Hints::setHidePause(1000);
}

void Tyhsqglfm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs on the first show only; later shows leave the lists as they are.
    if (m_shown)
        return;
    m_shown = true;
    Messages::guard([this] { FormShow(); });
}

void Tyhsqglfm::FormShow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized())
        sub->move(session().ChildFormLeft, session().ChildFormTop);
    ComboBox1->setFocus();
    OperatorStore::trimFirstCode();

    {
        // Blocked so that filling the list doesn't refill look3 for each item; showSubItems runs
        // once afterwards.
        const QSignalBlocker block(Look1);
        Look1->clear();
        for (const PermissionStore::TopItem& top : PermissionStore::topItems()) {
            auto* item = new QListWidgetItem(top.ownercname, Look1);
            item->setData(kIdRole, top.ownerename);
        }
        Look1->setCurrentRow(Look1->count() > 0 ? 0 : -1);
    }
    showSubItems();

    // Index -1 leaves no code chosen, so refusesChange refuses every change until an operator is
    // picked.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(OperatorStore::codes());
    ComboBox1->setCurrentIndex(-1);
}

void Tyhsqglfm::closeEvent(QCloseEvent* event)
{
    // Grant buttons are no longer turned on by focus on Look1 until grants are opened again.
    m_grantsOpen = false;
    QWidget::closeEvent(event);
}

bool Tyhsqglfm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a list picks the buttons and the marked list. Leaving the code box opens the grants
    // of the code it holds.
    if (event->type() == QEvent::FocusIn) {
        Messages::guard([&] {
            if (watched == Look1)
                Look1Enter();
            else if (watched == look3)
                look3Enter();
            else if (watched == Look2)
                Look2Enter();
        });
    } else if (event->type() == QEvent::FocusOut && watched == ComboBox1) {
        Messages::guard([this] { ComboBox1Exit(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Empty while no code is chosen.
QString Tyhsqglfm::code() const { return ComboBox1->currentText(); }

void Tyhsqglfm::showSubItems()
{
    look3->clear();
    // Falls back to row 0 when Look1 has no current row.
    QListWidgetItem* top = currentItem(Look1);
    if (!top)
        return;
    for (const PermissionStore::SubItem& sub : PermissionStore::subItems(top->data(kIdRole).toString())) {
        auto* item = new QListWidgetItem(sub.funccname, look3);
        item->setData(kIdRole, sub.funcename);
    }
    look3->setCurrentRow(look3->count() > 0 ? 0 : -1);
}

void Tyhsqglfm::openGrants(const QString& code)
{
    Look2->clear();
    for (const PermissionStore::Grant& g : PermissionStore::grants(code)) {
        auto* item = new QListWidgetItem(g.funccname, Look2);
        // The grant id stored here is what revoke passes to PermissionStore::revoke.
        item->setData(kIdRole, g.id);
    }
    Look2->setCurrentRow(Look2->count() > 0 ? 0 : -1);
    // Only after this may focus on Look1 turn on the grant buttons.
    m_grantsOpen = true;
}

void Tyhsqglfm::ComboBox1Change()
{
    const QString chosen = code();
    if (chosen.isEmpty())
        return;
    openGrants(chosen);
    // the operator with exactly this code, not one whose code begins with it
    Edit1->setText(OperatorStore::nameOf(chosen));
    // The pointing cursor marks the two source lists as usable once an operator is chosen.
    Look1->setCursor(Qt::PointingHandCursor);
    look3->setCursor(Qt::PointingHandCursor);
}

void Tyhsqglfm::ComboBox1Exit()
{
    // Leaving the combo box also reloads the grants, so Look2 matches the code it holds.
    if (!code().isEmpty())
        openGrants(code());
}

void Tyhsqglfm::mark(Marked list)
{
    m_marked = list;
    // The red label shows which list SB1 and the Enter handlers last marked.
    Label1->setStyleSheet(list == Marked::Main ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    Label5->setStyleSheet(list == Marked::Sub ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    Label2->setStyleSheet(list == Marked::Current ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

void Tyhsqglfm::Look1Enter()
{
    // The grant buttons need an open grant list and a chosen code. Without them the buttons keep
    // their state and only the mark moves.
    if (m_grantsOpen && !code().isEmpty()) {
        SB1->setEnabled(true);
        sb2->setEnabled(true);
        SB3->setEnabled(false);
        SB4->setEnabled(false);
        Look1->setCursor(Qt::PointingHandCursor);
    }
    mark(Marked::Main);
}

void Tyhsqglfm::look3Enter()
{
    // Unlike Look1Enter, this does not require the grant list to be open.
    if (!code().isEmpty()) {
        SB1->setEnabled(true);
        sb2->setEnabled(true);
        SB3->setEnabled(false);
        SB4->setEnabled(false);
        look3->setCursor(Qt::PointingHandCursor);
    }
    mark(Marked::Sub);
}

void Tyhsqglfm::Look2Enter()
{
    // The revoke buttons turn on even with no code chosen; refusesChange then refuses with a
    // message.
    SB1->setEnabled(false);
    sb2->setEnabled(false);
    SB3->setEnabled(true);
    SB4->setEnabled(true);
    mark(Marked::Current);
}

void Tyhsqglfm::grant(Marked list, bool fromList)
{
    // The code and the administrator checks come before anything else, so an empty code gives its
    // message even on a double click.
    if (refusesChange())
        return;
    QListWidgetItem* top = currentItem(Look1);
    // A disabled SB1, for example after focus on Look2, ends the grant. Only a double click
    // reports it.
    if (!top || !SB1->isEnabled()) {
        if (fromList)
            Messages::error(QStringLiteral("没有选择权限等级，操作无效!"), QStringLiteral("提示"));
        return;
    }
    // A main function is granted by its own key; a sub-function by its main function's key and its
    // own.
    if (list == Marked::Main) {
        PermissionStore::grantTop(code(), top->data(kIdRole).toString());
    } else if (list == Marked::Sub) {
        QListWidgetItem* sub = currentItem(look3);
        if (!sub)
            return;
        PermissionStore::grantSub(code(), top->data(kIdRole).toString(), sub->data(kIdRole).toString());
    } else {
        // With Look2 marked there is nothing to grant.
        return;
    }
    // Reloading Look2 shows the new grant.
    openGrants(code());
}

// Grants from whichever list was entered last.
void Tyhsqglfm::SB1Click() { grant(m_marked, false); }
void Tyhsqglfm::Look1DblClick() { grant(Marked::Main, true); }
void Tyhsqglfm::look3DblClick() { grant(Marked::Sub, true); }

bool Tyhsqglfm::refusesChange() const
{
    if (code().isEmpty()) {
        Messages::plain(kNoCode);
        return true;
    }
    // a clerk who may grant must not lock the administrator out of his own commands
    if (!PermissionStore::mayChangeGrantsOf(code())) {
        // The same message covers every code PermissionStore refuses.
        Messages::plain(kSuperUser);
        return true;
    }
    return false;
}

void Tyhsqglfm::revoke()
{
    if (refusesChange())
        return;
    QListWidgetItem* item = currentItem(Look2);
    // Nothing is revoked until grants are open and Look2 has a row.
    if (!m_grantsOpen || !item)
        return;
    PermissionStore::revoke(item->data(kIdRole).toLongLong());
    openGrants(code());
}

void Tyhsqglfm::SB3Click() { revoke(); }

void Tyhsqglfm::SB4Click()
{
    if (refusesChange())
        return;
    // Removes every grant of the code as chosen, then shows the now empty list.
    PermissionStore::revokeAll(code());
    Messages::plain(QStringLiteral("用户权限删除成功！"));
    openGrants(code());
}

void Tyhsqglfm::sb2Click()
{
    if (refusesChange())
        return;
    // Grants everything to the code with its blanks removed, and opens the grants of that trimmed
    // code.
    const QString trimmed = code().trimmed();
    PermissionStore::grantAll(trimmed);
    openGrants(trimmed);
}
