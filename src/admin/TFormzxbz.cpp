/*
 * Shows support text, the help folder and a progress display for 自动升级. Its context menu holds one
 * action that restores the administrator's grants of the operator menus. The repair runs only for
 * a session marked as administrator, and only after TFormmmts returns a password that
 * OperatorStore matches for the administrator's code; PermissionStore then adds the absent grants.
 * Each show moves the MDI frame to the session's child-window position.
 */
#include "admin/TFormzxbz.h"

#include "admin/TFormmmts.h"
#include "common/AppPaths.h"
#include "data/OperatorStore.h"
#include "data/PermissionStore.h"
#include "data/Session.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/TextFields.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

QPointer<TFormzxbz> Formzxbz;

TFormzxbz::TFormzxbz(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formzxbz"));
    setWindowTitle(QStringLiteral("在线技术支持"));

    // The outer layout's zero margins make Panel1 cover the whole window, which is what lets its
    // menu open anywhere.
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // a right-click anywhere in the window offers the repair
    auto* PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* N1 = PopupMenu1->addAction(QStringLiteral("解决全部没有权限功能"));
    N1->setObjectName(QStringLiteral("N1"));
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [Panel1, PopupMenu1](const QPoint& at) { PopupMenu1->popup(Panel1->mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, Messages::guarded([this] { N1Click(); }));

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call places a caption and its value on the next grid row; row keeps counting, so the
    // later full-width rows follow them.
    const auto line = [&](const QString& caption, QWidget* value) {
        grid->addWidget(new QLabel(caption, Panel1), row, 0);
        grid->addWidget(value, row++, 1);
    };
    line(QStringLiteral("技术支持："), new QLabel(QStringLiteral("请与为贵单位安装本系统的技术人员联系"), Panel1));
    auto* address = new QLineEdit(AppPaths::helpDir(), Panel1);
    address->setObjectName(QStringLiteral("Edit1"));
    TextFields::singleLine(address);
    TextFields::shownOnly(address);
    // the whole path in view
    address->setMinimumWidth(address->fontMetrics().horizontalAdvance(address->text()) + 16);
    line(QStringLiteral("帮助文件："), address);
    auto* custom = new QLabel(QStringLiteral("本系统可按贵单位的收费方式和票据格式定制功能。"), Panel1);
    custom->setWordWrap(true);
    grid->addWidget(custom, row++, 0, 1, 2);
    auto* Label17 = new QLabel(QStringLiteral("<a href=\"#\">在线技术支持</a>"), Panel1);
    Label17->setObjectName(QStringLiteral("Label17"));
    grid->addWidget(Label17, row++, 0, 1, 2);

    pg1 = new QProgressBar(Panel1);
    pg1->setObjectName(QStringLiteral("pg1"));
    // its room is kept while it is hidden, so that showing it moves nothing over the fields
    QSizePolicy keepRoom = pg1->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    pg1->setSizePolicy(keepRoom);
    pg1->hide();
    ListWindow::Buttons buttons(Panel1, nullptr);
    QPushButton* update = buttons.add("BitBtn6", QStringLiteral("自动升级"));
    QPushButton* back = buttons.add("BitBtn3", QStringLiteral("返回"));

    auto* inner = new QVBoxLayout(Panel1);
    inner->addLayout(grid);
    inner->addWidget(pg1);
    inner->addStretch(1);
    inner->addLayout(buttons.row());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    resize(480, 280);

    connect(update, &QPushButton::clicked, this, Messages::guarded([this] { BitBtn6Click(); }));
    connect(back, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });
}

void TFormzxbz::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame is moved on every show, whether it is maximised or not.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(session().ChildFormLeft, session().ChildFormTop);
}

void TFormzxbz::BitBtn6Click()
{
    // a display only: it changes no file, setting or record
    pg1->setRange(0, 100);
    pg1->setValue(0);
    pg1->show();
    QApplication::processEvents();
    const std::pair<int, int> steps[] = {{2000, 30}, {1000, 60}, {700, 100}};
    for (const auto& [wait, position] : steps) {
        QThread::msleep(wait);
        pg1->setValue(position);
        QApplication::processEvents();
    }
    QThread::msleep(500);
    pg1->hide();
    QApplication::processEvents();
    Messages::plain(QStringLiteral("已升级完成！"));
}

void TFormzxbz::N1Click()
{
    // The session flag is checked before the password is asked for.
    if (!session().CurrentOperatorIsAdmin) {
        Messages::plain(QStringLiteral("您不是admin操作员，没有些权限"));
        return;
    }
    TFormmmts dialog(this);
    // Cancelling or closing the password dialog ends the repair without a message.
    if (Messages::runModal(&dialog) != QDialog::Accepted)
        return;
    const QString& admin = OperatorStore::administratorCode();
    // The typed text is checked against the stored password of the administrator code, whoever the
    // current operator is.
    if (!OperatorStore::passwordMatches(admin, dialog.password())) {
        Messages::plain(QStringLiteral("密码不对！"));
        return;
    }
    // only what is missing is added: a second repair adds nothing
    PermissionStore::addMissingGrants(admin, {QStringLiteral("m_czygl"), QStringLiteral("s_czysqgl")});
    Messages::plain(QStringLiteral("设置成功，请退出软件，再进入！"));
}
