#pragma once
#include <QString>

class QSqlError;

// What the error box says when the database refuses a statement: for the causes a clerk can act on
// (a read-only database, a full disk, a database locked by another program, a search text too long)
// a Chinese sentence first, then the database's own text; for anything else a plain Chinese sentence that the
// operation failed, then the database's text.
namespace DbErrorText {

// SQLite's primary result codes that the program tells apart; an extended code keeps one in its low byte.
enum SqliteCode {
    SqliteError = 1,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteNotADatabase = 26,
    // extended: the file the connection has open is no longer the one at its path
    SqliteReadOnlyMoved = SqliteReadOnly | (4 << 8),
};

QString describe(const QSqlError& error);
// The same for an error read from SQLite's own handle.
QString describe(int sqliteCode, const QString& databaseText);

// The Chinese sentence for an SQLite result code (extended codes included) and its message: the cause
// when it is one a clerk can act on, else that the operation failed.
QString cause(int sqliteCode, const QString& databaseText);

// The sentence the start-up shows for a database file that SQLite cannot open or read, by result code;
// the file's path follows it.
QString openFailure(int sqliteCode, const QString& databaseText);

// The database's own text of an error: the driver's message, or Qt's when the driver gave none.
QString databaseText(const QSqlError& error);

// SQLite's primary result code of an error; -1 when it carries none.
int sqliteCode(const QSqlError& error);

}
