#pragma once
#include "TestEnv.h"

#include "data/Tdbhouse.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

// Another counter that prints just as this program reads a print buffer back: when the program's
// connection begins a select from `buffer`, the test's own connection runs `statements` (the other
// counter's emptying and filling of the buffers it sees), once.
class OtherCounterAtTheRead {
public:
    OtherCounterAtTheRead(const TestEnv& env, const QString& buffer, QStringList statements)
        : m_env(env),
          m_read(QStringLiteral("^\\s*select\\b.*\\bfrom\\s+%1\\b").arg(QRegularExpression::escape(buffer)),
                 QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption),
          m_statements(std::move(statements))
    {
        sqlite3_trace_v2(Tdbhouse::sqliteHandle(), SQLITE_TRACE_STMT, &OtherCounterAtTheRead::began, this);
    }
    ~OtherCounterAtTheRead() { sqlite3_trace_v2(Tdbhouse::sqliteHandle(), 0, nullptr, nullptr); }
    OtherCounterAtTheRead(const OtherCounterAtTheRead&) = delete;
    OtherCounterAtTheRead& operator=(const OtherCounterAtTheRead&) = delete;
    bool printed() const { return m_printed; }

private:
    static int began(unsigned, void* self, void*, void* sql)
    {
        auto* me = static_cast<OtherCounterAtTheRead*>(self);
        if (!me->m_printed && me->m_read.match(QString::fromUtf8(static_cast<const char*>(sql))).hasMatch()) {
            me->m_printed = true;
            me->m_env.inOneTransaction([me] {
                for (const QString& s : me->m_statements)
                    me->m_env.exec(s);
            });
        }
        return 0;
    }
    const TestEnv& m_env;
    const QRegularExpression m_read;
    const QStringList m_statements;
    bool m_printed = false;
};
