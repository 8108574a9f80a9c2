/*
 * Reads the four print buffers back and gives this connection its own temporary copies of them.
 * makeOwnBuffers copies each shared table's definition from main.sqlite_master into a CREATE TEMP
 * TABLE. read then takes a buffer's fixed statement from buffers() and returns every column of
 * every row by position.
 */
#include "data/PrintBufferStore.h"

#include "common/AppError.h"
#include "data/SqliteStatement.h"

#include <QHash>
#include <QSqlRecord>

namespace {

const QString kReadBills = QStringLiteral("select * from d_djbdy order by xh, rowid");
const QString kReadHeaders = QStringLiteral("select * from tb_khb2 order by rowid");
const QString kReadMeterLines = QStringLiteral("select * from tb_mxb2 order by djh, rowid");
const QString kReadMeterSheet = QStringLiteral("select * from x_cbmxb order by iid, rowid");

// Each buffer with the statement that reads it back.
const QHash<QString, QString>& buffers()
{
    static const QHash<QString, QString> statements = {
        {QStringLiteral("d_djbdy"), kReadBills},
        {QStringLiteral("tb_khb2"), kReadHeaders},
        {QStringLiteral("tb_mxb2"), kReadMeterLines},
        {QStringLiteral("x_cbmxb"), kReadMeterSheet},
    };
    return statements;
}

// SQLite keeps a table's definition as "CREATE TABLE name (...)", its first two words so spelt.
const QString kSharedDefinition =
    QStringLiteral("select sql from main.sqlite_master where type = 'table' and name = :name");
const QString kCreateShared = QStringLiteral("CREATE TABLE ");
const QString kCreateOwn = QStringLiteral("CREATE TEMP TABLE ");

}

namespace PrintBufferStore {

Table read(const QString& buffer)
{
    // The name is lower-cased before lookup, so D_DJBDY finds the same statement as d_djbdy.
    const auto sql = buffers().constFind(buffer.toLower());
    if (sql == buffers().cend())
        throw AppError(QStringLiteral("没有这个打印缓冲表：%1").arg(buffer));
    SqliteStatement q(*sql);
    Table t;
    const int n = q.columnCount();
    for (int i = 0; i < n; ++i)
        t.columns << q.columnName(i).toLower();
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = r.value(i);
        t.rows.append(std::move(row));
    }
    return t;
}

void makeOwnBuffers()
{
    for (const QString& buffer : buffers().keys()) {
        QString definition;
        {
            // Reading from main finds the shared table's definition, not that of a temporary table
            // of the same name.
            SqliteStatement shared(kSharedDefinition);
            shared.bind(QStringLiteral("name"), buffer);
            if (shared.next())
                definition = shared.value(0).toString();
        }
        // Only a definition spelt exactly with the prefix kCreateShared passes; a missing table
        // leaves definition empty and throws.
        if (!definition.startsWith(kCreateShared))
            throw AppError(QStringLiteral("数据库中没有打印缓冲表：%1").arg(buffer));
        // The prefix is swapped and the rest kept: CREATE TABLE x_cbmxb (iid ...) becomes CREATE
        // TEMP TABLE x_cbmxb (iid ...).
        SqliteStatement(kCreateOwn + definition.mid(kCreateShared.size())).exec();
    }
}

}
