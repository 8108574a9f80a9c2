#pragma once
#include "data/Tdbhouse.h"

#include <QApplication>
#include <QCursor>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

// Looks at the program while a statement of its connection runs, again and again from inside SQLite's
// work (its progress handler): what `state` describes, and whether the wait cursor shows. seen() lists
// each different look once, in order. With `fail` set, the running statement is interrupted at the
// first look, as a read that fails half-way. Removed when it goes.
class ReadWatch {
public:
    explicit ReadWatch(std::function<QString()> state, bool fail = false) : m_state(std::move(state)), m_fail(fail)
    {
        sqlite3_progress_handler(handle(), 1, &ReadWatch::step, this);
    }
    ~ReadWatch() { sqlite3_progress_handler(handle(), 0, nullptr, nullptr); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    int looks() const { return m_looks; }
    const QStringList& seen() const { return m_seen; }

private:
    static sqlite3* handle()
    {
        return *static_cast<sqlite3* const*>(
            QSqlDatabase::database(Tdbhouse::connectionName(), false).driver()->handle().data());
    }
    static int step(void* self)
    {
        auto* w = static_cast<ReadWatch*>(self);
        ++w->m_looks;
        const QCursor* cursor = QApplication::overrideCursor();
        const QString look = w->m_state() + (cursor && cursor->shape() == Qt::WaitCursor ? QStringLiteral(", waiting")
                                                                                          : QStringLiteral(", not waiting"));
        if (!w->m_seen.contains(look))
            w->m_seen << look;
        return w->m_fail ? 1 : 0;
    }
    std::function<QString()> m_state;
    bool m_fail;
    QStringList m_seen;
    int m_looks = 0;
};
