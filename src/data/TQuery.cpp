/*
 * Keeps a named query's text pieces and named values, and runs them on the named Qt connection.
 * open fetches every row into memory, execSql returns the count of changed rows, and cursor hands
 * the same text and values to a SqliteStatement instead. Reads walk m_rows by the position m_pos,
 * and field finds a column in m_columns, the record of the last open. close drops the rows but
 * keeps text and values, so a query can be opened again unchanged.
 */
#include "data/TQuery.h"

#include "data/SqliteStatement.h"

#include "common/AppError.h"
#include "common/DateText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {

// A QDate or QDateTime is bound as DateText::toDb's text; any other value is bound unchanged.
QVariant bindable(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return DateText::toDb(v.toDate());
    case QMetaType::QDateTime:
        return DateText::toDb(v.toDateTime());
    default:
        return v;
    }
}

}

TQuery::TQuery(QString name, QString connectionName)
    : m_name(std::move(name)), m_connection(std::move(connectionName))
{
}

void TQuery::close()
{
    // Only the results are forgotten; the text and parameters stay, so open can run the same query
    // again.
    m_rows.clear();
    m_columns = QSqlRecord();
    m_pos = 0;
    m_active = false;
}

void TQuery::clearSql()
{
    m_sql.clear();
    m_params.clear();
    m_split = {};
}

void TQuery::addSql(const QString& piece) { m_sql << piece; }

void TQuery::setParam(const QString& name, const QVariant& value)
{
    // Names are kept with their leading colon, so "id" and ":id" are one parameter; setting it
    // twice replaces its value instead of adding a second binding.
    const QString key = name.startsWith(':') ? name : ':' + name;
    for (auto& p : m_params) {
        if (p.first == key) {
            p.second = bindable(value);
            return;
        }
    }
    m_params.append({key, bindable(value)});
}

static QSqlQuery prepared(const QString& connection, const QString& sql,
                          const QVector<std::pair<QString, QVariant>>& params)
{
    // false: the existing connection is taken without opening it, so a closed connection is
    // reported here, not opened.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    QSqlQuery q(db);
    // Rows are read once, in order, into m_rows, so no backward scrolling is needed from the
    // driver.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError());
    for (const auto& p : params)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        throw DbError(q.lastError());
    return q;
}

void TQuery::open()
{
    // Closed first, so a run that throws leaves the query inactive with no rows of an earlier run.
    close();
    QSqlQuery q = prepared(m_connection, sqlText(), m_params);
    // The column record is taken before the first row, so an empty result still knows its field
    // names.
    m_columns = q.record();
    while (q.next())
        m_rows.append(q.record());
    m_active = true;
}

std::unique_ptr<SqliteStatement> TQuery::cursor() const
{
    auto statement = std::make_unique<SqliteStatement>(sqlText());
    for (const auto& [name, value] : m_params)
        statement->bind(name, value);
    return statement;
}

int TQuery::execSql()
{
    close();
    QSqlQuery q = prepared(m_connection, sqlText(), m_params);
    return q.numRowsAffected();
}

QVariant TQuery::field(const QString& fieldName) const
{
    // An unknown field throws even past the last row; a known field past the end reads as a null
    // QVariant, which the typed readers turn into empty text or 0.
    const int i = m_columns.indexOf(fieldName);
    if (i < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, fieldName));
    if (eof())
        return {};
    return m_rows[m_pos].value(i);
}

QString TQuery::fieldText(const QString& fieldName) const { return valueText(field(fieldName)); }
double TQuery::fieldDouble(const QString& fieldName) const { return field(fieldName).toDouble(); }
qint64 TQuery::fieldInt(const QString& fieldName) const { return field(fieldName).toLongLong(); }

QStringList TQuery::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_columns.count(); ++i)
        names << m_columns.fieldName(i);
    return names;
}
