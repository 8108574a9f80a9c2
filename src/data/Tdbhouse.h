#pragma once
#include "data/TQuery.h"

#include <QString>
#include <memory>

struct sqlite3;

// The database module: the one connection and every named statement object of the program.
class Tdbhouse {
public:
    Tdbhouse();
    ~Tdbhouse();
    Tdbhouse(const Tdbhouse&) = delete;
    Tdbhouse& operator=(const Tdbhouse&) = delete;

    static QString connectionName() { return QStringLiteral("adoacccon"); }
    // How long a statement waits for another program's lock before it reports the database as locked:
    // a save at another counter takes a few seconds at worst.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens the database file read-write; never creates it. Throws DbError when the file is missing,
    // unreadable or not a database of this program.
    void open(const QString& path);
    // Why the file at path cannot be a database before SQLite is asked (missing, a folder, unreadable,
    // empty): the start-up's sentence with the full path; empty when there is no such reason.
    static QString unusableFile(const QString& path);
    void close();
    bool isConnected() const;
    const QString& path() const { return m_path; }
    // SQLite's own handle of the open connection, for what the Qt driver cannot do. Throws DbError.
    static sqlite3* sqliteHandle();
    // Throws DbError with the text of a replaced file (its path follows) when the file a connection has
    // open is no longer the file at its path: another counter's restore renamed a new one over it, or it
    // was deleted. SQLite makes the same check before a write; a read has to ask.
    static void checkFileAtPath(sqlite3* db);

    // The totals paired with a window's query (the fee detail's and the summary's sums).
    TQuery qsum{QStringLiteral("qsum"), connectionName()};

    // Window queries behind grids and lists.
    TQuery qyhcx{QStringLiteral("qyhcx"), connectionName()};  // household list
    TQuery qmxcx{QStringLiteral("qmxcx"), connectionName()};  // charge-item list
    TQuery qdjcx{QStringLiteral("qdjcx"), connectionName()};  // bill list
    TQuery qdcyh{QStringLiteral("qdcyh"), connectionName()};  // household picker
    TQuery qsdcx{QStringLiteral("qsdcx"), connectionName()};  // fee detail
    TQuery qhzcx{QStringLiteral("qhzcx"), connectionName()};  // fee summary
    TQuery qdzcx{QStringLiteral("qdzcx"), connectionName()};  // reconciliation
    TQuery qck{QStringLiteral("qck"), connectionName()};      // warehouse list
    TQuery qxhtj{QStringLiteral("qxhtj"), connectionName()};  // statistics

    // Work that must not be half done: begin, then commit(); a transaction left uncommitted rolls back.
    // Errors keep SQLite's code, so that a full disk or a lock met at the commit is named as such.
    class Transaction {
    public:
        // Immediate takes the write lock at the start, waiting the busy timeout for another writer, so
        // that what the transaction reads before it writes cannot change under it. A deferred
        // transaction that has read is refused the write lock at once, without waiting.
        enum class Mode { Deferred, Immediate };
        explicit Transaction(Mode mode = Mode::Immediate);
        ~Transaction();
        void commit();
        // A savepoint inside the transaction: one unit that is undone alone on failure.
        void savepoint(const QString& name);
        void release(const QString& name);
        void rollbackTo(const QString& name);

    private:
        bool m_done = false;
    };

private:
    QString m_path;
};

extern Tdbhouse* dbhouse;

// Writes a consistent copy of the database file at sourcePath to targetPath: a temporary copy first,
// then renamed over the target. The source file is never changed. Throws AppError.
void writeDatabaseCopy(const QString& sourcePath, const QString& targetPath);
