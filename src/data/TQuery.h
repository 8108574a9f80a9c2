#pragma once
#include "data/SqliteStatement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <utility>

// A named statement object of the database module. A user runs it always in the same order:
// close(); clearSql(); addSql(...); setParam(...); then open() for a query or execSql() for a change.
// The statement text and its bound values stay together, so a window can run its last query again.
class TQuery {
public:
    TQuery(QString name, QString connectionName);

    const QString& name() const { return m_name; }

    void close();
    void clearSql();
    void addSql(const QString& piece);
    void setSql(const QString& text) { clearSql(); addSql(text); }
    // The first steps of every use at once: closed, emptied and given its text; parameters follow.
    TQuery& prepare(const QString& text)
    {
        close();
        setSql(text);
        return *this;
    }
    // Binds a named parameter (written ":name" in the text). A QDate/QDateTime is stored as date text.
    void setParam(const QString& name, const QVariant& value);

    // Runs the query and fetches every row; throws DbError with the driver's text.
    void open();
    // The query prepared and bound on SQLite's own handle, before its first row, for a reader that
    // keeps the rows its own way (a grid): no copy of every value by the driver. This object stays
    // closed. Throws DbError.
    std::unique_ptr<SqliteStatement> cursor() const;
    // How a long read of this query may be split into ranges of its leading sort field, read at once
    // on several connections (SplitRead): the same statement with a condition that keeps the rows of
    // the field from :lo (included) to :hi (excluded), a NULL bound meaning an open end, and the open
    // lower end including the rows where the field is NULL; and a query of the field's distinct values
    // other than NULL, in the statement's order of the field. Empty: the query is read whole.
    // clearSql() forgets it.
    struct Split {
        QString rangedSql;
        QString boundariesSql;
    };
    void setSplit(Split split) { m_split = std::move(split); }
    const Split& split() const { return m_split; }
    // Runs an insert, update or delete; returns the number of rows it changed. Throws DbError.
    int execSql();

    bool isActive() const { return m_active; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_pos >= m_rows.size(); }
    void first() { m_pos = 0; }
    void next() { ++m_pos; }
    int position() const { return m_pos; }
    void seek(int row) { m_pos = row; }

    // Field of the current row by name (case-insensitive); throws DbError for an unknown field.
    QVariant field(const QString& fieldName) const;
    QString fieldText(const QString& fieldName) const;   // NULL reads as empty; numbers in shortest form
    double fieldDouble(const QString& fieldName) const;  // NULL reads as 0
    qint64 fieldInt(const QString& fieldName) const;     // NULL reads as 0
    bool fieldIsNull(const QString& fieldName) const { return field(fieldName).isNull(); }

    QStringList fieldNames() const;
    const QVector<QSqlRecord>& rows() const { return m_rows; }

    QString sqlText() const { return m_sql.join('\n'); }
    const QVector<std::pair<QString, QVariant>>& params() const { return m_params; }

private:
    QString m_name;
    QString m_connection;
    QStringList m_sql;
    QVector<std::pair<QString, QVariant>> m_params;
    Split m_split;
    QSqlRecord m_columns;
    QVector<QSqlRecord> m_rows;
    int m_pos = 0;
    bool m_active = false;
};
