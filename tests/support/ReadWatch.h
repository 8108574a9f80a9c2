#pragma once
#include "data/Tdbhouse.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <functional>
#include <sqlite3.h>

// Looks at the program while a statement of its connection runs: `look` is called again and again
// from inside SQLite's work (its progress handler). With `fail` set, the running statement is
// interrupted at the first look, as a read that fails half-way. Removed when it goes.
class ReadWatch {
public:
    explicit ReadWatch(std::function<void()> look, bool fail = false) : m_look(std::move(look)), m_fail(fail)
    {
        sqlite3_progress_handler(handle(), 1, &ReadWatch::step, this);
    }
    ~ReadWatch() { sqlite3_progress_handler(handle(), 0, nullptr, nullptr); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    int looks() const { return m_looks; }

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
        w->m_look();
        return w->m_fail ? 1 : 0;
    }
    std::function<void()> m_look;
    bool m_fail;
    int m_looks = 0;
};
