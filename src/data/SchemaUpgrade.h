#pragma once
#include "common/AppError.h"

#include <QStringList>

struct sqlite3;

// The version of our schema and the way a database of an older version is brought up to it. The
// tables are written in one place, resources/schema.sql, which also carries the version number; a
// database is compared with a fresh one built from it, never with rules listed here.
namespace SchemaUpgrade {

// A database the program cannot work with; text() says why, for a clerk to pass on.
class Refused : public AppError {
public:
    enum class Kind { Newer, Unknown };
    Refused(Kind kind, const QString& text) : AppError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // What the start-up says of such a file; its path follows.
    QString sentence() const
    {
        return m_kind == Kind::Newer ? QStringLiteral("数据库文件属于更新版本的程序，本程序不能使用：")
                                     : QStringLiteral("数据库文件的结构与本系统不符，不能使用：");
    }

private:
    Kind m_kind;
};

// The version the shipped schema carries (PRAGMA user_version).
int shippedVersion();

// Reads the schema of an open database (inside the caller's read transaction when it holds one) and
// returns the statements that bring it up to the shipped version, empty when it is current. Throws
// Refused for a newer version, or for anything our schema does not make: another table, column, type
// or constraint, or an index, trigger, view or virtual table of its own; a database of ours lacks at
// most indexes. A version whose tables have changed since gets the steps of its upgrade, and is
// compared once they have run. Runs none of the file's own code.
QStringList pending(sqlite3* db);

// Brings an open database up to date in one transaction; nothing is written when it is current.
// Throws Refused, or AppError with the database's text when a statement fails (nothing changed).
void bringUpToDate(sqlite3* db);

}
