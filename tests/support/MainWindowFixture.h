#pragma once
#include "TestEnv.h"

#include "app/TFormmain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

// A named control of a window; the test stops when there is none.
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
inline void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }

// The enabled commands of the main menu by name, in menu order; a disabled top-level item shows as
// "TOP-DISABLED:" and its name.
inline QStringList enabledCommands(TFormmain& w)
{
    QStringList names;
    for (QAction* top : w.topLevelItems()) {
        if (!top->isEnabled())
            names << QStringLiteral("TOP-DISABLED:") + top->objectName();
        for (QAction* sub : top->menu()->actions())
            if (!sub->isSeparator() && sub->isEnabled())
                names << sub->objectName();
    }
    return names;
}

// The real main window over a TestEnv whose database it opens itself, as the program does at start.
struct MainWindowFixture {
    // A quick login skips the second the login timer waits, which matters to nothing but test time.
    explicit MainWindowFixture(TestEnv& env, bool quickLogin = true) : env(env)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        env.dialogsShown.clear();
        window = std::make_unique<TFormmain>();
        if (quickLogin)
            window->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(0);
        window->show();
    }

    // Waits for the login timer to run the login dialog with the scripts queued in env.dialogs.
    bool waitForLogin(int timeoutMs = 4000)
    {
        QElapsedTimer t;
        t.start();
        while (!env.dialogsShown.contains(QStringLiteral("loginfm")) && t.elapsed() < timeoutMs)
            QTest::qWait(20);
        return env.dialogsShown.contains(QStringLiteral("loginfm"));
    }

    // One attempt in the open login dialog: type the code and password and press "登录".
    static void attempt(QDialog* d, const QString& code, const QString& password)
    {
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(code);
        d->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(password);
        d->findChild<QPushButton*>(QStringLiteral("spSkinButton3"))->click();
    }

    // Queues a login script of several attempts; stops early once the dialog has closed.
    void queueLogin(const QList<std::pair<QString, QString>>& attempts)
    {
        env.dialogs.push_back([attempts](QDialog* d) {
            for (const auto& a : attempts) {
                if (!d->isVisible())
                    break;
                attempt(d, a.first, a.second);
            }
            return d->result();
        });
    }

    TestEnv& env;
    std::unique_ptr<TFormmain> window;
};

// A fresh program folder and a main window with the administrator logged in; messages of the start
// are cleared. For a test's init(): QVERIFY(startLoggedIn(env, main)).
inline bool startLoggedIn(std::unique_ptr<TestEnv>& env, std::unique_ptr<MainWindowFixture>& main)
{
    env = std::make_unique<TestEnv>(false);
    main = std::make_unique<MainWindowFixture>(*env);
    main->queueLogin({{"admin", "1234567"}});
    if (!main->waitForLogin())
        return false;
    env->clearMessages();
    env->dialogsShown.clear();
    return true;
}
