#pragma once
#include "TestEnv.h"

#include "data/Tdbhouse.h"

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <sqlite3.h>

// Another counter acts (`act`, on the test's own connection) just as the program's connection begins
// a statement: by default the read transaction of a list, after whatever the command did before it;
// otherwise the first statement `statement` matches. Once; removed when it goes.
class AtTheRead {
public:
    explicit AtTheRead(std::function<void()> act)
        : AtTheRead(QRegularExpression(QStringLiteral("^\\s*begin\\s*$"), QRegularExpression::CaseInsensitiveOption),
                    std::move(act))
    {
    }
    AtTheRead(QRegularExpression statement, std::function<void()> act)
        : m_statement(std::move(statement)), m_act(std::move(act))
    {
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), SQLITE_TRACE_STMT, &AtTheRead::began, this);
    }
    ~AtTheRead() { sqlite3_trace_v2(Tdbhouse::sqliteHandle(), 0, nullptr, nullptr); }
    AtTheRead(const AtTheRead&) = delete;
    AtTheRead& operator=(const AtTheRead&) = delete;
    bool done() const { return m_done; }

private:
    // a deferred transaction holds no lock until its first read
    static int began(unsigned, void* self, void*, void* sql)
    {
        auto* me = static_cast<AtTheRead*>(self);
        if (!me->m_done && me->m_statement.match(QString::fromUtf8(static_cast<const char*>(sql))).hasMatch()) {
            me->m_done = true;
            me->m_act();
        }
        return 0;
    }
    const QRegularExpression m_statement;
    std::function<void()> m_act;
    bool m_done = false;
};

// Another counter that takes the database (an exclusive lock on the test's own connection) just as
// the program's connection begins the read transaction of a list; the program's wait for the lock is
// cut to a moment meanwhile. The lock is the test's to end (rollback).
class LockAtTheRead {
public:
    explicit LockAtTheRead(const TestEnv& env) : m_read([&env] { env.exec(QStringLiteral("begin exclusive")); })
    {
        sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), 100);
    }
    ~LockAtTheRead() { sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), Tdbhouse::kBusyTimeoutMs); }
    LockAtTheRead(const LockAtTheRead&) = delete;
    LockAtTheRead& operator=(const LockAtTheRead&) = delete;
    bool taken() const { return m_read.done(); }

private:
    AtTheRead m_read;
};
