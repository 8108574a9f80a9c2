/*
 * Warns that initialisation empties the data. On 初始化 and a confirmation, it has
 * InitialisationStore clear the business data after keeping a copy in the backup folder, then
 * reports that copy's path and closes. 返回 closes without changing anything. Each show places a
 * normal MDI frame at the session's child-window position.
 */
#include "admin/TFormxtcsh.h"

#include "common/AppPaths.h"
#include "data/InitialisationStore.h"
#include "data/Session.h"
#include "ui/ListWindow.h"
#include "ui/Messages.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QPointer<TFormxtcsh> Formxtcsh;

TFormxtcsh::TFormxtcsh(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formxtcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
    QFont big = font();
    big.setPointSize(14);
    auto* text = new QVBoxLayout;
    for (const QString& line : {QStringLiteral("注意："), QStringLiteral("系统如果被初始化，则原有的"),
                                QStringLiteral("数据将被清空，且不可恢复！")}) {
        auto* label = new QLabel(line, this);
        label->setFont(big);
        text->addWidget(label);
    }

    auto* note = new QHBoxLayout;
    note->addStretch(1);
    note->addWidget(picture);
    note->addLayout(text);
    note->addStretch(1);
    ListWindow::Buttons buttons(this, nullptr);
    QPushButton* start = buttons.add("spSkinButton1", QStringLiteral("初始化"));
    QPushButton* back = buttons.add("spSkinButton2", QStringLiteral("返回"));
    buttons.row()->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(note);
    layout->addLayout(buttons.row());
    layout->addStretch(2);

    // If the clearing throws, spSkinButton1Click leaves before the success message and the close,
    // and the exception goes to Messages::guarded.
    connect(start, &QPushButton::clicked, this, Messages::guarded([this] { spSkinButton1Click(); }));
    connect(back, &QPushButton::clicked, this, [this] { ListWindow::closeWithFrame(this); });
}

void TFormxtcsh::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A maximised frame is left where it is; the session's left and top apply only to a normal
    // frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized())
        sub->move(session().ChildFormLeft, session().ChildFormTop);
}

void TFormxtcsh::spSkinButton1Click()
{
    if (!Messages::ask(QStringLiteral("您确定要初始化吗？")))
        return;
    // the hour's automatic backup at exit would be the emptied database: the data as they were stay here
    QString kept;
    {
        // a copy of the whole file first
        const WaitCursor wait;
        // clearBusinessData returns the path of the copy it kept, and that path is shown below.
        kept = InitialisationStore::clearBusinessData(AppPaths::backupDir());
    }
    // The wait cursor has already ended, because its scope closed before this box.
    Messages::plain(QStringLiteral("数据清除成功！\n初始化前的数据库保存在：") + QDir::toNativeSeparators(kept));
    // The window closes only after a successful clear.
    ListWindow::closeWithFrame(this);
}
