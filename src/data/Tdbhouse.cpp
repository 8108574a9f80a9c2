#include "data/Tdbhouse.h"

#include "common/AppError.h"
#include "data/DatabaseBackup.h"
#include "data/DbErrorText.h"
#include "data/PrintBufferStore.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlMoneySum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

Tdbhouse* dbhouse = nullptr;

namespace {

void execOrThrow(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName(), false));
    if (!q.exec(sql))
        throw DbError(q.lastError());
}

QString sqliteUri(const QString& path, const char* mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

// A database that cannot be used: the cause, the full path, and the database's own text when it has one.
[[noreturn]] void refuse(const QString& sentence, const QString& path, const QString& detail = {})
{
    QString text = sentence + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!detail.isEmpty())
        text += '\n' + detail;
    throw DbError(text);
}

QString openFailure(const QSqlError& error)
{
    return DbErrorText::openFailure(DbErrorText::sqliteCode(error), error.databaseText());
}
}

QString Tdbhouse::unusableFile(const QString& path)
{
    const QFileInfo file(path);
    const auto where = [](const QString& sentence, const QString& at) {
        return sentence + QDir::toNativeSeparators(QFileInfo(at).absoluteFilePath());
    };
    if (!file.exists()) {
        if (!file.absoluteDir().exists())
            return where(QStringLiteral("数据库文件夹不存在："), file.absolutePath());
        return where(QStringLiteral("数据库文件不存在："), path);
    }
    if (file.isDir())
        return where(QStringLiteral("这是一个文件夹，不是数据库文件："), path);
    // asked with the effective rights, as the open will be: an administrator account that gave up its
    // override reads no more than a clerk
    if (::faccessat(AT_FDCWD, QFile::encodeName(file.absoluteFilePath()).constData(), R_OK, AT_EACCESS) != 0
        && errno == EACCES)
        return where(QStringLiteral("没有读取数据库文件的权限："), path);
    // SQLite would take an empty file for a new, empty database
    if (file.size() == 0)
        return where(QStringLiteral("数据库文件是空的（0 字节），不是有效的数据库文件："), path);
    return {};
}

Tdbhouse::Tdbhouse()
{
    if (!QSqlDatabase::contains(connectionName()))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
}

Tdbhouse::~Tdbhouse()
{
    close();
    QSqlDatabase::removeDatabase(connectionName());
}

void Tdbhouse::open(const QString& path)
{
    close();
    m_path = path;
    const QFileInfo file(path);
    if (const QString problem = unusableFile(path); !problem.isEmpty())
        throw DbError(problem);

    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    // mode=rw: a missing file is an error, never a new empty database
    db.setDatabaseName(sqliteUri(path, "rw"));
    // the timeout applies to the handle itself: the statements run on it directly wait as well
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        refuse(openFailure(db.lastError()), path, DbErrorText::databaseText(db.lastError()));
    const auto fail = [&db](const QString& sentence, const QString& where, const QString& detail) {
        db.close();
        refuse(sentence, where, detail);
    };
    // errors keep SQLite's extended code: a file replaced under the program is not a read-only one
    sqlite3_extended_result_codes(sqliteHandle(), 1);
    // every sum of money on this connection by the one rule; a connection without it would add doubles
    if (const int rc = installMoneySum(sqliteHandle()); rc != SQLITE_OK)
        fail(QStringLiteral("数据库连接无法设置金额合计："), path, QString::fromUtf8(sqlite3_errstr(rc)));
    // SQLite opens any file lazily; reading the schema tells a database of ours from anything else.
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from userk")) || !probe.next()) {
            const QSqlError error = probe.lastError();
            probe.finish();
            fail(openFailure(error), path, DbErrorText::databaseText(error));
        }
    }
    // A file SQLite could open only for reading would fail at the first save: say so now.
    const QString readOnly = QStringLiteral("数据库文件是只读的，不能保存数据：");
    if (!file.isWritable())
        fail(readOnly, path, {});
    // the journal of every save is written beside the file
    if (!QFileInfo(file.absolutePath()).isWritable())
        fail(QStringLiteral("数据库文件夹是只读的，不能保存数据："), file.absolutePath(), {});
    {
        // SQLite opens a file it may not write read-only, whatever the reason (mode, mount, attribute)
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            const QSqlError error = begin.lastError();
            begin.finish();
            fail(DbErrorText::sqliteCode(error) == DbErrorText::SqliteReadOnly ? readOnly : openFailure(error), path,
                 DbErrorText::databaseText(error));
        }
        begin.exec(QStringLiteral("ROLLBACK"));
    }
    // a database of an older version of our schema is brought up to date; a newer or foreign one is refused
    try {
        SchemaUpgrade::bringUpToDate(sqliteHandle());
    } catch (const SchemaUpgrade::Refused& e) {
        fail(e.sentence(), path, e.text());
    } catch (const AppError& e) {
        fail(QStringLiteral("数据库文件无法升级到本程序的版本，没有做任何改动："), path, e.text());
    }
    // a print reads back what this counter filled, whatever another counter prints meanwhile
    try {
        PrintBufferStore::makeOwnBuffers();
    } catch (const AppError& e) {
        fail(QStringLiteral("无法建立本收费台的打印缓冲表："), path, e.text());
    }
}

void Tdbhouse::close()
{
    for (TQuery* q : {&qsum, &qyhcx, &qmxcx, &qdjcx, &qdcyh, &qsdcx, &qhzcx, &qdzcx, &qck, &qxhtj})
        q->close();
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (db.isOpen())
        db.close();
}

sqlite3* Tdbhouse::sqliteHandle()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(h.data()))
        throw DbError(QStringLiteral("数据库连接不是 SQLite"));
    return *static_cast<sqlite3* const*>(h.data());
}

void Tdbhouse::checkFileAtPath(sqlite3* db)
{
    int moved = 0;
    // the inode the connection opened against the one now at its path; a file SQLite cannot tell
    // about (no such check in its file system layer) counts as unmoved
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        throw DbError(DbErrorText::SqliteReadOnlyMoved,
                      QDir::toNativeSeparators(QString::fromUtf8(sqlite3_db_filename(db, "main"))));
}

bool Tdbhouse::isConnected() const
{
    return QSqlDatabase::database(connectionName(), false).isOpen();
}

// The driver's own transaction calls report a failure without SQLite's code: run as statements.
Tdbhouse::Transaction::Transaction(Mode mode)
{
    execOrThrow(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

Tdbhouse::Transaction::~Transaction()
{
    if (!m_done)
        QSqlQuery(QSqlDatabase::database(connectionName(), false)).exec(QStringLiteral("ROLLBACK"));
}

void Tdbhouse::Transaction::commit()
{
    execOrThrow(QStringLiteral("COMMIT"));
    m_done = true;
}

void Tdbhouse::Transaction::savepoint(const QString& name) { execOrThrow(QStringLiteral("SAVEPOINT ") + name); }
void Tdbhouse::Transaction::release(const QString& name) { execOrThrow(QStringLiteral("RELEASE ") + name); }
void Tdbhouse::Transaction::rollbackTo(const QString& name)
{
    execOrThrow(QStringLiteral("ROLLBACK TO ") + name);
}

void writeDatabaseCopy(const QString& sourcePath, const QString& targetPath)
{
    if (!QFileInfo::exists(sourcePath))
        throw AppError(QStringLiteral("数据库文件不存在：%1").arg(sourcePath));
    // what a copy killed half-way left here would stay for good
    DatabaseBackup::removeLeftovers(QFileInfo(targetPath).absolutePath());
    // under the source's shared lock: a consistent copy, whether or not the live connection is open
    DatabaseBackup::writeWhole(targetPath, [&sourcePath](const QString& temp) { return DatabaseBackup::copyInto(sourcePath, temp); });
}
