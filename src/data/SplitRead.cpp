#include "data/SplitRead.h"

#include "data/SqlMoneySum.h"
#include "data/SqliteStatement.h"
#include "data/TQuery.h"
#include "data/Tdbhouse.h"

#include <QVariant>
#include <algorithm>
#include <sqlite3.h>
#include <thread>

namespace {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

QString journalMode(sqlite3* db)
{
    SqliteStatement mode(db, QStringLiteral("pragma journal_mode"));
    return mode.next() ? mode.value(0).toString().toLower() : QString();
}

}

int SplitRead::partsForThisMachine()
{
    const int processors = int(std::thread::hardware_concurrency());
    return processors < 3 ? 1 : std::min(4, processors / 2);
}

SplitRead::SplitRead(const TQuery& query, int parts) : m_db(Tdbhouse::sqliteHandle())
{
    try {
        const char* file = lock();
        if (!file || !split(query, parts, file)) {
            closeReaders();
            m_statements.push_back(query.cursor());
        }
        // No row of a replaced file is shown, nor rows of two files side by side. Checked after every
        // reader opened the path: a file once replaced never gets its name back, so the program's file
        // still at the path was there all along, and each reader holds that very file.
        Tdbhouse::checkFileAtPath(m_db);
    } catch (...) {
        end();
        throw;
    }
    for (const auto& s : m_statements)
        m_parts.push_back(s.get());
}

SplitRead::~SplitRead() { end(); }

const char* SplitRead::lock()
{
    if (!sqlite3_get_autocommit(m_db))
        return nullptr;
    const char* file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file || journalMode(m_db) == u"wal" || !exec(m_db, "BEGIN"))
        return nullptr;
    m_reading = true;
    // the lock that keeps the file as it is until end(); refused, it throws before any row is read
    SqliteStatement(m_db, QStringLiteral("select count(*) from sqlite_master")).next();
    return file;
}

bool SplitRead::split(const TQuery& query, int parts, const char* file)
{
    const TQuery::Split& how = query.split();
    if (parts < 2 || how.rangedSql.isEmpty() || how.boundariesSql.isEmpty())
        return false;

    QVector<QVariant> values;
    {
        SqliteStatement boundaries(m_db, how.boundariesSql);
        while (boundaries.next())
            if (boundaries.storageClass(0) != SqliteStatement::Blob)  // a blob would be bound as text
                values.append(boundaries.value(0));
    }
    const qsizetype count = values.size();
    parts = int(std::min<qsizetype>(parts, count));
    if (parts < 2)
        return false;

    for (int i = 1; i < parts; ++i) {
        sqlite3* reader = nullptr;
        const int rc = sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (reader)
            m_readers.push_back(reader);
        // no wait for a lock here: a writer waiting for ours would wait for this one in turn
        if (rc != SQLITE_OK || installMoneySum(reader) != SQLITE_OK ||
            !exec(reader, "BEGIN; select count(*) from sqlite_master"))
            return false;
    }

    // part i keeps the values from the i-th boundary up to the next one
    const auto boundary = [&](int i) { return i <= 0 || i >= parts ? QVariant() : values[count * i / parts]; };
    for (int i = 0; i < parts; ++i) {
        auto statement = std::make_unique<SqliteStatement>(i == 0 ? m_db : m_readers[size_t(i - 1)], how.rangedSql);
        for (const auto& [name, value] : query.params())
            statement->bind(name, value);
        statement->bind(QStringLiteral("lo"), boundary(i)).bind(QStringLiteral("hi"), boundary(i + 1));
        m_statements.push_back(std::move(statement));
    }
    return true;
}

void SplitRead::closeReaders()
{
    m_parts.clear();
    m_statements.clear();
    for (sqlite3* reader : m_readers) {
        exec(reader, "COMMIT");
        sqlite3_close_v2(reader);
    }
    m_readers.clear();
}

void SplitRead::end()
{
    closeReaders();
    // an error may have ended the transaction already
    if (m_reading && !sqlite3_get_autocommit(m_db))
        exec(m_db, "COMMIT");
    m_reading = false;
}
