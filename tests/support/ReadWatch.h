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
// With `opened` set, every connection opened while it lives is watched as well (a backup reads the file
// through a connection of its own); such a connection must end before the watch does.
class ReadWatch {
public:
    explicit ReadWatch(std::function<QString()> state, bool fail = false, bool opened = false)
        : m_state(std::move(state)), m_fail(fail), m_opened(opened)
    {
        sqlite3_progress_handler(handle(), 1, &ReadWatch::step, this);
        if (m_opened) {
            current() = this;
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ReadWatch::open));
        }
    }
    ~ReadWatch()
    {
        if (m_opened) {
            sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ReadWatch::open));
            current() = nullptr;
        }
        sqlite3_progress_handler(handle(), 0, nullptr, nullptr);
    }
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
    static ReadWatch*& current()
    {
        static ReadWatch* watch = nullptr;
        return watch;
    }
    static int open(sqlite3* db, const char**, const struct sqlite3_api_routines*)
    {
        if (current())
            sqlite3_progress_handler(db, 1, &ReadWatch::step, current());
        return SQLITE_OK;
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
    bool m_opened;
    QStringList m_seen;
    int m_looks = 0;
};
