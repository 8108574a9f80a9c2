#pragma once
#include "TestEnv.h"

#include "data/Tdbhouse.h"

#include <QString>
#include <sqlite3.h>

// Another counter that takes the database (an exclusive lock on the test's own connection) just as
// the program's connection begins the read transaction of a list, after whatever the query did
// before it; the program's wait for the lock is cut to a moment meanwhile. The lock is the test's
// to end (rollback).
class LockAtTheRead {
public:
    explicit LockAtTheRead(const TestEnv& env) : m_env(env)
    {
        sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), 100);
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), SQLITE_TRACE_STMT, &LockAtTheRead::began, this);
    }
    ~LockAtTheRead()
    {
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), 0, nullptr, nullptr);
        sqlite3_busy_timeout(Tdbhouse::sqliteHandle(), Tdbhouse::kBusyTimeoutMs);
    }
    LockAtTheRead(const LockAtTheRead&) = delete;
    LockAtTheRead& operator=(const LockAtTheRead&) = delete;
    bool taken() const { return m_taken; }

private:
    // a deferred transaction holds no lock until its first read
    static int began(unsigned, void* self, void*, void* sql)
    {
        auto* me = static_cast<LockAtTheRead*>(self);
        if (!me->m_taken && QString::fromUtf8(static_cast<const char*>(sql)).trimmed().compare(
                                QLatin1String("begin"), Qt::CaseInsensitive) == 0) {
            me->m_env.exec(QStringLiteral("begin exclusive"));
            me->m_taken = true;
        }
        return 0;
    }
    const TestEnv& m_env;
    bool m_taken = false;
};
