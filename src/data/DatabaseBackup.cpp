#include "data/DatabaseBackup.h"

#include "common/Clock.h"
#include "data/DatabaseSetup.h"
#include "data/DbErrorText.h"
#include "data/Tdbhouse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace DatabaseBackup {

namespace {

const QString kNotOurs = QStringLiteral("所选文件不是本系统的备份数据，不能恢复！");
const QString kRestoreFailed = QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");

const char* const kQuickCheck = "PRAGMA quick_check";
const char* const kSchemaObjects = "select type, name, sql from sqlite_master where type in ('table', 'trigger', 'view')";
const char* const kColumns = "select name from pragma_table_info(?1)";

// One connection of the C interface: the backup API and a check that must not run the file's own code
// are out of reach of the Qt driver.
class Connection {
public:
    Connection(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        else
            sqlite3_busy_timeout(m_db, Tdbhouse::kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    sqlite3* handle() const { return m_db; }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Every row of a statement as text; nullopt-like empty result with `failed` set on an error.
    QList<QStringList> rows(const char* sql, const QString& parameter = QString(), bool* failed = nullptr)
    {
        QList<QStringList> out;
        sqlite3_stmt* st = nullptr;
        bool bad = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK;
        if (!bad && !parameter.isNull()) {
            const QByteArray p = parameter.toUtf8();
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        }
        int rc = SQLITE_DONE;
        while (!bad && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out << row;
        }
        bad = bad || rc != SQLITE_DONE;
        sqlite3_finalize(st);
        if (failed)
            *failed = bad;
        return out;
    }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};

// What our schema makes: every table with its columns, and the text of every trigger and view.
struct Schema {
    QHash<QString, QSet<QString>> tables; // lower-case names
    QHash<QString, QString> code;         // trigger or view name (lower case) -> its SQL
};

const Schema& ourSchema()
{
    static const Schema schema = [] {
        Schema s;
        Connection db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
        for (const QString& statement : DatabaseSetup::statements(DatabaseSetup::schemaScript()))
            if (!db.exec(statement.toUtf8().constData()))
                throw AppError(db.lastError());
        for (const QStringList& o : db.rows(kSchemaObjects)) {
            if (o[0] == QLatin1String("table")) {
                QSet<QString>& columns = s.tables[o[1].toLower()];
                for (const QStringList& c : db.rows(kColumns, o[1]))
                    columns.insert(c[0].toLower());
            } else {
                s.code.insert(o[1].toLower(), o[2]);
            }
        }
        return s;
    }();
    return schema;
}

// Checks an open source inside its read transaction; throws NotABackup with the reason.
void check(Connection& db)
{
    bool failed = false;
    const QList<QStringList> verdict = db.rows(kQuickCheck, QString(), &failed);
    if (failed || verdict.size() != 1 || verdict.first().value(0) != QLatin1String("ok"))
        throw NotABackup(kNotOurs);
    const QList<QStringList> objects = db.rows(kSchemaObjects, QString(), &failed);
    if (failed)
        throw NotABackup(kNotOurs);
    const Schema& ours = ourSchema();
    QHash<QString, QString> tables;
    for (const QStringList& o : objects) {
        if (o[0] == QLatin1String("table")) {
            tables.insert(o[1].toLower(), o[1]);
        } else if (ours.code.value(o[1].toLower()) != o[2]) {
            // a restored file must not bring code into the program
            throw NotABackup(kNotOurs);
        }
    }
    for (auto t = ours.tables.cbegin(); t != ours.tables.cend(); ++t) {
        if (!tables.contains(t.key()))
            throw NotABackup(kNotOurs);
        QSet<QString> columns;
        for (const QStringList& c : db.rows(kColumns, tables.value(t.key())))
            columns.insert(c[0].toLower());
        if (!columns.contains(t.value()))
            throw NotABackup(kNotOurs);
    }
}

void removeSidecars(const QString& database)
{
    // a journal left beside the file belongs to the old database and must never be applied to the new one
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

// Puts a copy of `from` at `to`: a hard link where the file system allows (the file is closed and no
// longer changes), else a consistent copy. Either way `to` appears whole in one rename.
void placeCopy(const QString& from, const QString& to)
{
    const QString link = to + QStringLiteral(".link");
    QFile::remove(link);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(link).constData()) == 0) {
        if (std::rename(QFile::encodeName(link).constData(), QFile::encodeName(to).constData()) == 0)
            return;
        QFile::remove(link);
    }
    writeDatabaseCopy(from, to);
}

}

QString copyPagesInto(const QString& source, const QString& target)
{
    Connection src(source, SQLITE_OPEN_READONLY);
    if (!src.ok())
        return src.error();
    Connection dest(target, SQLITE_OPEN_READWRITE);
    if (!dest.ok())
        return dest.error();
    // a new file that nothing reads before it is complete: no journal, one sync at the end
    if (!dest.exec("PRAGMA journal_mode=OFF") || !dest.exec("PRAGMA synchronous=OFF"))
        return dest.lastError();
    sqlite3_backup* copy = sqlite3_backup_init(dest.handle(), "main", src.handle(), "main");
    if (!copy)
        return dest.lastError();
    const int rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        return DbErrorText::describe(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    QFile file(target);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        return QStringLiteral("fsync %1").arg(target);
    return {};
}

bool samePath(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString backupTo(const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(dbhouse->path()).fileName());
    writeDatabaseCopy(dbhouse->path(), target);
    return target;
}

QString restore(const QString& source, const QString& preRestoreFolder)
{
    const QString live = dbhouse->path();
    const QString incoming = live + QStringLiteral(".restore");

    // 1. The source is copied beside the live file while it is checked. The check's read transaction
    //    holds the source's shared lock from before the copy starts until after it ends, so no writer can
    //    change the file in between: what lands beside the live file is what was checked.
    if (!QFileInfo(source).isFile())
        throw NotABackup(kNotOurs);
    {
        Connection src(source, SQLITE_OPEN_READONLY);
        if (!src.ok() || !src.exec("BEGIN") || !src.exec("select count(*) from sqlite_master"))
            throw NotABackup(kNotOurs);
        QFile::remove(incoming);
        QFile created(incoming);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw RestoreFailed(kRestoreFailed);
        created.close();
        QString copyFailure;
        std::thread copier([&] { copyFailure = copyPagesInto(source, incoming); });
        try {
            check(src);
        } catch (...) {
            copier.join();
            QFile::remove(incoming);
            throw;
        }
        copier.join();
        if (!copyFailure.isEmpty()) {
            QFile::remove(incoming);
            throw RestoreFailed(kRestoreFailed);
        }
    }

    // 2. The live file is kept, then replaced in one rename; any failure puts it back.
    const QString preRestore = QDir(preRestoreFolder).filePath(
        Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("恢复前") + QFileInfo(live).fileName());
    dbhouse->close();
    bool replaced = false;
    try {
        if (!QDir(preRestoreFolder).exists()) {
            if (!QDir().mkpath(preRestoreFolder))
                throw AppError(preRestoreFolder);
            QFile::setPermissions(preRestoreFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        removeSidecars(live);
        placeCopy(live, preRestore);
        if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(live).constData()) != 0)
            throw AppError(live);
        replaced = true;
        dbhouse->open(live);
        return preRestore;
    } catch (const std::exception&) {
    }
    QFile::remove(incoming);
    if (replaced) {
        dbhouse->close();
        removeSidecars(live);
        try {
            placeCopy(preRestore, live);
        } catch (const std::exception&) {
            // the checked copy stays live; the one it replaced is still in the pre-restore folder
        }
    }
    dbhouse->open(live);
    throw RestoreFailed(kRestoreFailed);
}

}
