#pragma once
#include <QMainWindow>
#include <QHash>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTimer;
class ExPanel;

// The main window: the frame every list, query and administration window opens in, with the menu,
// the navigation panel, the status bar and the login timer. At every close it backs the database up.
class TFormmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormmain(QWidget* parent = nullptr);
    ~TFormmain() override;

    // The menu item (or top-level menu) of that name; nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    QList<QAction*> topLevelItems() const;

    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString& text);

    QMdiArea* mdiArea() const { return m_mdi; }

    // Closes every child window, the target's own open copy included, before a command opens one.
    void CloseOtherChildForms();
    void CloseAllChildForms() { CloseOtherChildForms(); }

    // Runs the command of a menu item (or of a window without an item) by its name, as choosing it would;
    // nothing while its item is disabled.
    void runMenuCommand(const QString& item);

    // Until a login admits someone no command works: every menu command (and with it its shortcut)
    // and every navigation button is off. The login's permission gate starts from here too.
    void lockCommands();
    void setNavigationEnabled(bool enabled);
    // A navigation button: refuses with "您没有此操作权限" while its menu item is disabled.
    void runGuardedCommand(const QString& checkedItem, const std::function<void()>& command);

    // Child windows carry no border icons: they close by their own buttons or the next command.
    static constexpr Qt::WindowFlags kNoBorderIcons =
        Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Shows a window as a child of the frame in the frame given; maximised unless it keeps its own size.
    QMdiSubWindow* addChildWindow(QWidget* form, bool maximised, Qt::WindowFlags frame = kNoBorderIcons);

    // The command that opens a window, by menu item name (or window class for the hidden buttons); the
    // main window sets every command of MainCommands.
    void setOpener(const QString& item, std::function<void()> opener);

    // Creates a child window into its global reference unless that is set already.
    template <class W>
    void openChild(QPointer<W>& reference, bool maximised, Qt::WindowFlags frame = kNoBorderIcons)
    {
        if (!reference) {
            reference = new W;
            addChildWindow(reference, maximised, frame);
        }
    }

    // "软件操作帮助": the help folder.
    void N9Click();

    // Asked by the login's "退出" and by a database that cannot be opened.
    void requestTerminate();
    bool terminateRequested() const { return m_terminateRequested; }
    bool databaseOpened() const { return m_databaseOpened; }

    static TFormmain* instance();

signals:
    void terminate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildNavigation();
    void buildStatusBar();
    void FormShow();
    void Timer1Timer();
    void automaticBackup();

    QMdiArea* m_mdi = nullptr;
    ExPanel* m_panel = nullptr;
    QTimer* m_timer = nullptr;
    QList<QLabel*> m_panels;
    QHash<QString, QAction*> m_items;
    QHash<QString, std::function<void()>> m_openers;
    bool m_shown = false;
    bool m_databaseOpened = false;
    bool m_backupDone = false;
    bool m_terminateRequested = false;
};

// Sets the program's date and time display formats at start.
void SetSystemDateFormats();
