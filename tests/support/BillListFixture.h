#pragma once
#include "MainWindowFixture.h"

#include "bills/TFormdjgl.h"
#include "common/Clock.h"

#include <QAction>

// The bill list's tests run on 2026-06-15 at 10:00 in a main window with the administrator logged in.
// For a test's init(): QVERIFY(startBillListDay(env, main)); for its cleanup(): endBillListDay(env, main).
inline bool startBillListDay(std::unique_ptr<TestEnv>& env, std::unique_ptr<MainWindowFixture>& main)
{
    Clock::setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    return startLoggedIn(env, main);
}

inline void endBillListDay(std::unique_ptr<TestEnv>& env, std::unique_ptr<MainWindowFixture>& main)
{
    main.reset();
    env.reset();
    Clock::setNow({});
}

// The bill list as the menu opens it ("收费单管理", N13).
inline TFormdjgl* openBillList(MainWindowFixture& main)
{
    main.window->menuItem(QStringLiteral("N13"))->trigger();
    return Formdjgl;
}

// A command of the bill list's menus, by its item name.
inline void runItem(QWidget* w, const char* item) { child<QAction>(w, item)->trigger(); }
