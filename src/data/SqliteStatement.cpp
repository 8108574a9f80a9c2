/*
 * Wraps one prepared SQLite statement on a raw connection handle. Construction prepares the UTF-16
 * text, bind() and bindAt() fill parameters, next() steps rows, and the readers turn the current
 * row into QVariants, records or raw byte views. Each failure becomes a DbError carrying the
 * connection's extended code and message, read right after the failing call. Column readers
 * describe the row of the last next() that returned true, and exec() and reset() bring the
 * statement back to its start with every parameter unbound.
 */
#include "data/SqliteStatement.h"

#include "common/AppError.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "data/DbErrorText.h"
#include "data/Tdbhouse.h"

#include <QSqlField>
#include <sqlite3.h>

SqliteStatement::SqliteStatement(const QString& sql) : SqliteStatement(Tdbhouse::sqliteHandle(), sql) {}

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    // The length is in bytes, so a text of 10 UTF-16 units passes 20.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), &m_stmt, nullptr) != SQLITE_OK) {
        // The error is taken from the connection before cleanup; a failed prepare leaves m_stmt
        // null, which sqlite3_finalize accepts, and the destructor never runs for a throwing
        // constructor.
        const DbError error = lastError();
        sqlite3_finalize(m_stmt);
        throw error;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

DbError SqliteStatement::lastError() const
{
    return DbError(sqlite3_extended_errcode(m_db),
                   QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db))));
}

SqliteStatement& SqliteStatement::bind(const QString& name, const QVariant& value)
{
    // SQLite keeps the prefix as part of the name, so "code" is looked up as ":code"; a parameter
    // written with @ or $ is not found this way.
    const QString key = name.startsWith(u':') ? name : u':' + name;
    const int at = sqlite3_bind_parameter_index(m_stmt, key.toUtf8().constData());
    // SQLite numbers parameters from 1 and answers 0 for an unknown name, while bindAt() counts
    // from 0.
    if (at == 0)
        throw AppError(QStringLiteral("语句没有参数 %1").arg(name));
    return bindAt(at - 1, value);
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

QString SqliteStatement::parameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(m_stmt, index + 1);
    // Skipping the first character drops the prefix; a nameless "?" parameter gives a null string.
    return name ? QString::fromUtf8(name + 1) : QString();
}

QStringList SqliteStatement::parameterNames() const
{
    QStringList names;
    for (int i = 0; i < parameterCount(); ++i)
        names << parameterName(i);
    return names;
}

SqliteStatement& SqliteStatement::bindAt(int index, const QVariant& value)
{
    const int at = index + 1;
    int rc = SQLITE_OK;
    // The case is chosen by the variant's type, not its content: a null int binds NULL rather than
    // 0.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, at);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        rc = value.isNull() ? sqlite3_bind_null(m_stmt, at) : sqlite3_bind_int64(m_stmt, at, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = value.isNull() ? sqlite3_bind_null(m_stmt, at) : sqlite3_bind_double(m_stmt, at, value.toDouble());
        break;
    case QMetaType::QDate:
        // A date recurses as its stored text and so binds through the text case.
        return bindAt(index, DateText::toDb(value.toDate()));
    case QMetaType::QDateTime:
        return bindAt(index, DateText::toDb(value.toDateTime()));
    // Every other type binds as its toString() text; SQLITE_TRANSIENT makes SQLite copy it, as the
    // QString is gone at the end of this block. A null string binds NULL, an empty one ''.
    default: {
        const QString text = value.toString();
        rc = text.isNull() ? sqlite3_bind_null(m_stmt, at)
                           : sqlite3_bind_text16(m_stmt, at, text.utf16(), int(text.size() * sizeof(char16_t)),
                                                 SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        throw lastError();
    return *this;
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset, which readies the statement to run again from its
    // start.
    const DbError error = lastError();
    sqlite3_reset(m_stmt);
    throw error;
}

int SqliteStatement::exec()
{
    // Stepping to the end also runs a statement that returns rows; the count is that of the
    // connection's last completed change.
    while (next()) {
    }
    reset();
    return sqlite3_changes(m_db);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Clearing the bindings sets every parameter back to NULL, so values of one run never carry
    // into the next.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(m_stmt, column)));
}

QMetaType SqliteStatement::columnType(int column) const
{
    const QString declared =
        QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_decltype16(m_stmt, column))).toLower();
    // An expression has no declared type, so the current row's value decides and may differ from
    // row to row; a NULL gives an invalid type.
    if (declared.isEmpty()) {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER: return QMetaType::fromType<int>();
        case SQLITE_FLOAT: return QMetaType::fromType<double>();
        case SQLITE_BLOB: return QMetaType::fromType<QByteArray>();
        case SQLITE_TEXT: return QMetaType::fromType<QString>();
        default: return QMetaType();
        }
    }
    // Declared types match whole names only: "bigint" or "varchar(20)" become QString, while
    // "numeric(10,2)" becomes double.
    if (declared == u"integer" || declared == u"int")
        return QMetaType::fromType<int>();
    if (declared == u"double" || declared == u"float" || declared == u"real" || declared.startsWith(u"numeric"))
        return QMetaType::fromType<double>();
    if (declared == u"blob")
        return QMetaType::fromType<QByteArray>();
    if (declared == u"boolean" || declared == u"bool")
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT: {
        // the file holds UTF-8: read it as it stands rather than have SQLite convert every text
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return {};
    }
}

SqliteStatement::StorageClass SqliteStatement::storageClass(int column) const
{
    // The enum's values equal SQLite's codes from SQLITE_INTEGER (1) to SQLITE_NULL (5), so the
    // code is cast directly.
    return StorageClass(sqlite3_column_type(m_stmt, column));
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QByteArrayView SqliteStatement::utf8(int column) const
{
    // The text is fetched before the byte count, so the count is that of the UTF-8 form; the view
    // points into SQLite's memory.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

SqliteStatement::Stored SqliteStatement::stored(int column) const
{
    // one call that takes the connection's lock; the value's own functions take none (the connection
    // is used by this thread alone, so the unprotected value is safe to read until the next step)
    sqlite3_value* v = sqlite3_column_value(m_stmt, column);
    Stored s;
    s.storage = StorageClass(sqlite3_value_type(v));
    // Blob and Null leave every member at its default.
    switch (s.storage) {
    case Integer:
        s.integer = sqlite3_value_int64(v);
        break;
    case Real:
        s.real = sqlite3_value_double(v);
        break;
    case Text:
        s.utf8 = QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        break;
    default:
        break;
    }
    return s;
}

QSqlRecord SqliteStatement::record() const
{
    // the names and types of the columns once, the values of every row into a copy
    if (m_columns.isEmpty())
        for (int c = 0; c < columnCount(); ++c)
            m_columns.append(QSqlField(columnName(c), columnType(c)));
    // Copying the cached fields gives each call a record of its own, so a caller may keep it
    // across steps.
    QSqlRecord r = m_columns;
    for (int c = 0; c < r.count(); ++c) {
        const QVariant v = value(c);
        // A NULL becomes a null value of the column's type, such as a null int for an INTEGER
        // column, so the field keeps its type.
        r.setValue(c, v.isValid() ? v : QVariant(r.field(c).metaType()));
    }
    return r;
}

int SqliteStatement::columnOf(const QString& name) const
{
    // The names are searched case-insensitively on every call; when two columns share a name, the
    // first wins.
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

QVariant SqliteStatement::field(const QString& name) const
{
    const int c = columnOf(name);
    const QVariant v = value(c);
    return v.isValid() ? v : QVariant(columnType(c));
}

QString SqliteStatement::fieldText(const QString& name) const { return valueText(field(name)); }
qint64 SqliteStatement::fieldInt(const QString& name) const { return field(name).toLongLong(); }
double SqliteStatement::fieldDouble(const QString& name) const { return field(name).toDouble(); }

QString valueText(const QVariant& value)
{
    // A null of any type, such as a NULL from field(), shows as empty text; doubles go through
    // NumberText for their shortest form.
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::format(value.toDouble());
    default:
        return value.toString();
    }
}
