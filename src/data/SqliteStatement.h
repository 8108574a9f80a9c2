#pragma once
#include <QByteArrayView>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbError;
struct sqlite3;
struct sqlite3_stmt;

// A statement run on SQLite's own handle of the program's connection: the same connection, so the
// same transaction as every statement object, without the driver's copy of every value of every row.
// Prepared once, bound by name, stepped row by row; reset() readies it for the next values.
class SqliteStatement {
public:
    // Throws DbError when the connection is not open or the statement is refused.
    explicit SqliteStatement(const QString& sql);
    // The same on another connection (a reading connection of its own, see SplitRead).
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds a named parameter (":name" or "name"); dates become date text, a null value NULL.
    // A name the statement does not hold throws AppError.
    SqliteStatement& bind(const QString& name, const QVariant& value);
    // The same by the parameter's position (from 0, in the order of first appearance), for statements
    // bound many thousand times; parameterName() tells which one a position holds.
    SqliteStatement& bindAt(int index, const QVariant& value);
    int parameterCount() const;
    QString parameterName(int index) const; // without its colon
    QStringList parameterNames() const;     // every one, by position
    // The next row of a query; false past the last. Throws DbError.
    bool next();
    // Runs a change (or a query to its end) and readies the statement for the next values; returns
    // the number of rows it changed.
    int exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The type of a column as the driver gives it in a record: from the declared type, or for an
    // expression from the value of the current row.
    QMetaType columnType(int column) const;
    // The current row as a record: every column by name, typed as value() gives it, a NULL as a null
    // value of the column's type.
    QSqlRecord record() const;

    // The current row's values one by one, as stored.
    enum StorageClass { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };
    StorageClass storageClass(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // Valid until the next step.
    QByteArrayView utf8(int column) const;
    // The same at once, the value looked up once (a reader of many rows): the member of its storage
    // class is set, the text valid until the next step.
    struct Stored {
        StorageClass storage = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView utf8;
    };
    Stored stored(int column) const;

    // The current row's value, typed as the driver gives it: INTEGER qlonglong, REAL double, TEXT
    // QString; NULL an invalid value (columnType() tells the column's type).
    QVariant value(int column) const;

    // The current row's value by column name (case-insensitive), a NULL as a null value of the column's
    // type; throws DbError for a name the statement does not give. The texts as the windows show
    // them (valueText) and the numbers with NULL as 0.
    QVariant field(const QString& name) const;
    QString fieldText(const QString& name) const;
    qint64 fieldInt(const QString& name) const;
    double fieldDouble(const QString& name) const;

private:
    DbError lastError() const;
    int columnOf(const QString& name) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    mutable QSqlRecord m_columns;  // the columns of record(), made at its first call
};

// Text of a stored value as the windows show it: NULL empty, numbers in shortest form.
QString valueText(const QVariant& value);
