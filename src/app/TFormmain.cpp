/*
 * Builds the main window from the MainCommands tables. Each menu action is kept by name in
 * m_items, and each non-separator command's handler is kept by the same name in m_openers.
 * Navigation buttons act only while a named menu item is enabled. The first show defers FormShow,
 * which opens the database and starts a one-shot timer whose timeout runs the login. A failed
 * login closes the window. Menu commands start disabled; runMenuCommand checks the item, closes
 * the other child windows unless the command keeps them, and runs the opener. Closing closes the
 * children and then backs the database up once.
 */
#include "app/TFormmain.h"

#include "app/MainCommands.h"
#include "app/Tloginfm.h"
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/AppTitle.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/Resources.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/ExPanel.h"
#include "ui/Messages.h"
#include "ui/Shell.h"
#include "ui/WaitCursor.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set by the constructor. The destructor clears it only while it still points at the window being
// destroyed, so a newer window keeps its own registration.
TFormmain* g_main = nullptr;

// The MDI area shows the background picture stretched over the client area.
class BackgroundMdiArea : public QMdiArea {
public:
    explicit BackgroundMdiArea(QWidget* parent) : QMdiArea(parent)
    {
        ensureEmbeddedResources();
        // If the picture does not load, m_picture stays null and resizeEvent never sets a
        // background.
        m_picture.load(QStringLiteral(":/pictures/background.jpg"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        // The picture is rescaled to the viewport at every resize, ignoring the aspect ratio. A
        // zero-sized viewport is skipped.
        if (!m_picture.isNull() && viewport()->width() > 0 && viewport()->height() > 0)
            setBackground(QBrush(m_picture.scaled(viewport()->size(), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation)));
    }

private:
    QPixmap m_picture;
};

}

void SetSystemDateFormats()
{
    // Linux has no user-locale date format to change; the program's own formats are fixed in DateText.
    DateText::setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

TFormmain* TFormmain::instance() { return g_main; }

TFormmain::TFormmain(QWidget* parent) : QMainWindow(parent)
{
    g_main = this;
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(appTitle());
    QFont f(QStringLiteral("宋体"), 9);
    setFont(f);

    // Any exception from the date format setup is swallowed so that construction goes on; FormShow
    // sets the same format again.
    try {
        SetSystemDateFormats();
    } catch (...) {
    }

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new ExPanel(QStringLiteral("导航向导"), 146, central);
    m_panel->setObjectName(QStringLiteral("ExPanel1"));
    layout->addWidget(m_panel);
    m_mdi = new BackgroundMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("Image1"));
    // Stretch factor 1 gives all extra width to the MDI area.
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    // lockCommands must come after buildMenu and buildNavigation, because it disables the actions
    // and the panel body that they create.
    buildMenu();
    buildNavigation();
    buildStatusBar();
    lockCommands();

    // Item-less windows get openers under their class names. Each lambda captures the handler
    // pointer by value.
    for (const auto* list : {&MainCommands::commands(), &MainCommands::windowsWithoutItem()})
        for (const MainCommands::Command& c : *list)
            if (!c.separator())
                setOpener(QString::fromLatin1(c.name), [this, run = c.run] { run(*this); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    // Single-shot, so the login appears once, one second after FormShow starts the timer.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TFormmain::~TFormmain()
{
    if (g_main == this)
        g_main = nullptr;
}

void TFormmain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MainCommands::Menu& g : MainCommands::menus()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(g.caption));
        // The QMenu takes the name plus "_menu" and its menu action takes the bare name, so the
        // top-level action, for example "m_xtwh", is what m_items maps that name to.
        menu->setObjectName(QString::fromLatin1(g.name) + QStringLiteral("_menu"));
        QAction* top = menu->menuAction();
        top->setObjectName(QString::fromLatin1(g.name));
        m_items.insert(top->objectName(), top);
        for (const MainCommands::Command& c : MainCommands::commands()) {
            if (qstrcmp(c.menu, g.name) != 0)
                continue;
            // Separators are named and stored in m_items too; the hidden flag leaves N3 in the
            // menu but invisible.
            QAction* a = c.separator() ? menu->addSeparator() : menu->addAction(QString::fromUtf8(c.caption));
            a->setObjectName(QString::fromLatin1(c.name));
            a->setVisible(!c.hidden);
            m_items.insert(a->objectName(), a);
            if (!c.separator()) {
                const QString name = a->objectName();
                // Captures the name, not the action, so runMenuCommand looks the item up again and
                // checks that it is enabled.
                connect(a, &QAction::triggered, this, [this, name] { runMenuCommand(name); });
            }
        }
    }
    // Relies on N9 being in the commands table. The application-wide context makes F1 work from
    // inside child windows as well.
    m_items.value(QStringLiteral("N9"))->setShortcut(QKeySequence(Qt::Key_F1));
    m_items.value(QStringLiteral("N9"))->setShortcutContext(Qt::ApplicationShortcut);
}

void TFormmain::buildNavigation()
{
    QWidget* body = m_panel->body();
    body->setObjectName(QStringLiteral("Pcssz"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(8, 12, 8, 8);
    v->setSpacing(10);

    QFont bold(QStringLiteral("宋体"), 12);
    bold.setBold(true);
    // checks names the menu item whose enabled state gates the button, and opens names what it
    // runs. spSkinButton5 is gated by s_sjtj but opens TFormxhtj, and spSkinButton4 is gated by N2
    // but opens TFormdyzl.
    struct Button {
        const char* name;
        const char* caption;
        const char* checks;
        const char* opens;
        bool visible;
    };
    const Button buttons[] = {
        {"spSkinButton8", "收费项目设置", "N18", "N18", true},
        {"spSkinButton13", "住户信息登记", "s_khzlgl", "s_khzlgl", true},
        {"spSkinButton1", "收费单管理", "N13", "N13", true},
        {"spSkinButton6", "费用明细查询", "s_sjtj", "s_sjtj", true},
        {"spSkinButton7", "已收费对帐查询", "N6", "N6", true},
        {"spSkinButton5", "住户费用汇总", "s_sjtj", "TFormxhtj", false},
        {"spSkinButton3", "客户生日查询", "N6", "N6", false},
        {"spSkinButton4", "导入客户资料", "N2", "TFormdyzl", false},
        {"spSkinButton2", "住户已收费查询", nullptr, nullptr, false},
        {"bitxtts", "", nullptr, nullptr, false},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), body);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(bold);
        button->setMinimumHeight(40);
        // A button with no checks gets no click handler.
        if (b.checks) {
            const QString checks = QString::fromLatin1(b.checks);
            const QString opens = QString::fromLatin1(b.opens);
            Q_ASSERT(MainCommands::find(checks) && MainCommands::find(opens));
            connect(button, &QPushButton::clicked, this,
                    [this, checks, opens] { runGuardedCommand(checks, [this, opens] { runMenuCommand(opens); }); });
        }
        v->addWidget(button);
        button->setVisible(b.visible);
    }
    // Created hidden and never added to the layout.
    auto* scroll = new QScrollBar(body);
    scroll->setObjectName(QStringLiteral("ScrollBar6"));
    scroll->setVisible(false);
    v->addStretch(1);
}

void TFormmain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sb1"));
    bar->setSizeGripEnabled(false);
    struct Panel {
        const char* text;
        int width;
        Qt::Alignment align;
    };
    // Five panels, reached by index through setStatusPanelText. Panels 0 and 2 carry captions; 1,
    // 3 and 4 start empty.
    const Panel panels[] = {{"当前操作员：", 160, Qt::AlignCenter},
                            {"", 160, Qt::AlignLeft | Qt::AlignVCenter},
                            {"日期：", 160, Qt::AlignCenter},
                            {"", 160, Qt::AlignLeft | Qt::AlignVCenter},
                            {"", 190, Qt::AlignLeft | Qt::AlignVCenter}};
    int i = 0;
    for (const Panel& p : panels) {
        auto* label = new QLabel(QString::fromUtf8(p.text), bar);
        label->setObjectName(QStringLiteral("sb1_panel%1").arg(i++));
        label->setFixedWidth(p.width);
        label->setAlignment(p.align);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        m_panels << label;
    }
}

QAction* TFormmain::menuItem(const QString& name) const { return m_items.value(name); }

QList<QAction*> TFormmain::topLevelItems() const { return menuBar()->actions(); }

// An out-of-range index yields nullptr from value(), so reading gives an empty string and
// setStatusPanelText does nothing.
QString TFormmain::statusPanelText(int panel) const { return m_panels.value(panel) ? m_panels[panel]->text() : QString(); }

void TFormmain::setStatusPanelText(int panel, const QString& text)
{
    if (QLabel* l = m_panels.value(panel))
        l->setText(text);
}

void TFormmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent runs again, for example after a restore from minimised; m_shown makes FormShow run
    // only once.
    if (m_shown)
        return;
    m_shown = true;
    // after the window is on screen, as the first show of a form does
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TFormmain::FormShow()
{
    Messages::guard([this] {
        DateText::setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        try {
            // Closing first lets open start from no open connection.
            dbhouse->close();
            dbhouse->open(AppPaths::databasePath());
            // This flag alone decides whether the login timer starts and whether closing makes a
            // backup.
            m_databaseOpened = true;
        } catch (const std::exception& e) {
            // the program's own first line, then what is wrong and where, in words a clerk can pass on
            Messages::plain(QStringLiteral("bddata error\n") + QString::fromUtf8(e.what()));
            // requestTerminate only sets a flag and emits terminate. The settings are still saved
            // here, but the timer never starts, so no login follows.
            requestTerminate();
        }
        // An empty automatic-backup folder becomes the backup folder before the settings are
        // saved.
        if (GlobalSettings->strautopath.isEmpty())
            GlobalSettings->strautopath = AppPaths::backupDir();
        try {
            GlobalSettings->saveSettings();
        } catch (const std::exception& e) {
            // an ini that cannot be written should not lock the clerk out: say so and go on
            Messages::error(QString::fromUtf8(e.what()));
        }
        if (m_databaseOpened)
            m_timer->start();
    });
}

void TFormmain::Timer1Timer()
{
    // Stopped explicitly even though the timer is single-shot.
    m_timer->stop();
    Messages::guard([this] {
        Tloginfm login(this);
        Messages::runModal(&login);
    });
    // Read after the guard, so a login that threw is handled like a failed one; close() then runs
    // closeEvent and with it the backup.
    if (!session().LoginSucceeded)
        close();
}

void TFormmain::requestTerminate()
{
    m_terminateRequested = true;
    emit terminate();
}

void TFormmain::setOpener(const QString& item, std::function<void()> opener)
{
    m_openers.insert(item, std::move(opener));
}

void TFormmain::lockCommands()
{
    for (QAction* top : topLevelItems())
        if (top->menu())
            for (QAction* sub : top->menu()->actions())
                sub->setEnabled(false);
    setNavigationEnabled(false);
}

void TFormmain::setNavigationEnabled(bool enabled) { m_panel->body()->setEnabled(enabled); }

void TFormmain::runMenuCommand(const QString& item)
{
    // A disabled item returns silently. A name with no item, such as TFormxhtj, passes because
    // menuItem gives nullptr.
    if (QAction* a = menuItem(item); a && !a->isEnabled())
        return;
    Messages::guard([&] {
        const MainCommands::Command* command = MainCommands::find(item);
        // An unknown name also closes the open windows.
        if (!command || !command->keepsWindows)
            CloseOtherChildForms();
        // a window whose part of the system is not installed opens nothing
        if (auto open = m_openers.value(item))
            open();
    });
}

void TFormmain::runGuardedCommand(const QString& checkedItem, const std::function<void()>& command)
{
    QAction* item = menuItem(checkedItem);
    // A name with no menu item is refused just like a disabled one.
    if (!item || !item->isEnabled()) {
        Messages::plain(QStringLiteral("您没有此操作权限"));
        return;
    }
    command();
}

QMdiSubWindow* TFormmain::addChildWindow(QWidget* form, bool maximised, Qt::WindowFlags frame)
{
    // Both the form and its subwindow delete on close.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(form, frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(form->windowTitle());
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    return sub;
}

void TFormmain::CloseOtherChildForms()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // A window that refuses to close keeps its global reference set, so the following
        // openChild does not create a second copy.
        if (!sub->close())
            continue;
        // free it now, so that its global reference is clear before the next window is created
        delete sub;
    }
}

void TFormmain::N9Click()
{
    Shell::openFolder(AppPaths::helpDir());
}

void TFormmain::closeEvent(QCloseEvent* event)
{
    // the child windows go first: they may still read the database as they close
    CloseOtherChildForms();
    // The flag keeps a repeated closeEvent from backing up twice.
    if (!m_backupDone && m_databaseOpened) {
        m_backupDone = true;
        automaticBackup();
    }
    QMainWindow::closeEvent(event);
}

namespace {

// A folder name with a control character (only a hand-edited settings file holds one), shown with the
// character's code in its place; empty when it has none.
QString controlCharactersShown(const QString& folder)
{
    // For example, "a" followed by a tab and "b" becomes "a\x09b": two hex digits, zero-padded.
    QString shown;
    bool found = false;
    for (const QChar c : folder) {
        if (c.category() == QChar::Other_Control) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            found = true;
        } else {
            shown += c;
        }
    }
    return found ? shown : QString();
}

}

void TFormmain::automaticBackup()
{
    // a relative folder lies in the program folder, as the manual backup takes it: never in whatever
    // folder the program happened to be started from
    QString folder = GlobalSettings->strautopath;
    // A refused name falls back to the backup folder. A relative name such as "bak" resolves to
    // the program folder's "bak", and cleanPath folds any ".." segments. An empty name makes no
    // backup.
    const QString refused = controlCharactersShown(folder);
    if (!refused.isEmpty())
        folder = AppPaths::backupDir();
    else if (!folder.isEmpty())
        folder = QDir::cleanPath(QDir(AppPaths::programDir()).absoluteFilePath(folder));
    // the wait cursor, and the window drawn again without the menu that chose 退出, while the copy runs
    WaitCursor wait;
    // Repaints the window but delivers no clicks or keys while the copy runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // Closed before the empty-folder check, so the database is closed at exit either way.
        dbhouse->close();
        if (folder.isEmpty())
            return;
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            throw AppError(QStringLiteral("备份位置是一个文件，不是文件夹。"));
        if (!info.exists()) {
            // one level only: a missing parent leaves the backup undone
            if (!QFileInfo(info.absolutePath()).isDir())
                throw AppError(QStringLiteral("备份文件夹的上一级文件夹不存在，无法创建备份文件夹。"));
            // Created with owner-only read, write and search permissions.
            if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                throw AppError(QStringLiteral("无法创建备份文件夹（没有写入权限或磁盘已满）。"));
        }
        if (!QFileInfo(folder).isWritable())
            throw AppError(QStringLiteral("没有写入备份文件夹的权限。"));
        // Keeps the first ten characters, from the year to the hour, so every backup made within
        // the same hour gets the same name.
        const QString hour = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")).left(10);
        const QString copy = QDir(folder).filePath(hour + QStringLiteral("vederuv.db"));
        writeDatabaseCopy(AppPaths::databasePath(), copy);
        if (!refused.isEmpty()) {
            // The cursor is restored before the message, so the message box is not shown under the
            // wait cursor.
            wait.restore();
            Messages::hint(QStringLiteral("自动备份目录含有控制字符，不能使用：%1\n本次自动备份保存在：%2")
                               .arg(refused, QDir::toNativeSeparators(copy)));
        }
    } catch (const std::exception& e) {
        // the program still ends as before; the clerk learns that there is no copy
        wait.restore();
        Messages::error(QStringLiteral("自动备份失败：%1\n%2")
                            .arg(QDir::toNativeSeparators(folder), QString::fromUtf8(e.what())));
    }
}
