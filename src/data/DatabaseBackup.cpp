#include "data/DatabaseBackup.h"

#include "common/Clock.h"
#include "data/DbErrorText.h"
#include "data/SchemaUpgrade.h"
#include "data/Tdbhouse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <vector>

namespace DatabaseBackup {

namespace {

const QString kNotOurs = QStringLiteral("所选文件不是本系统的备份数据，不能恢复！");
const QString kRestoreFailed = QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");

const char* const kQuickCheck = "PRAGMA quick_check";
const char* const kJournalMode = "PRAGMA journal_mode";
const char* const kDatabaseBytes = "select page_count * page_size from pragma_page_count, pragma_page_size";
const char* const kRollbackJournal = "PRAGMA journal_mode=DELETE";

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

    // Every row of a statement as text; an empty result with `failed` set on an error.
    QList<QStringList> rows(const char* sql, bool* failed = nullptr)
    {
        QList<QStringList> out;
        sqlite3_stmt* st = nullptr;
        bool bad = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK;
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

// Checks an open source inside its read transaction, before any of it is copied; throws NotABackup.
void check(Connection& db)
{
    // the schema first: it reads a few pages, the quick check reads them all
    try {
        SchemaUpgrade::pending(db.handle());
    } catch (const AppError&) {
        throw NotABackup(kNotOurs);
    }
    bool failed = false;
    const QList<QStringList> verdict = db.rows(kQuickCheck, &failed);
    if (failed || verdict.size() != 1 || verdict.first().value(0) != QLatin1String("ok"))
        throw NotABackup(kNotOurs);
}

// The text of a failed write of a copy: a full disk in the words every save uses.
QString writeFailure(const QString& target, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return DbErrorText::describe(SQLITE_FULL, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)));
    return QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(error)));
}

// One step of a byte copy from `in` at `at` to the end of `out`: in the kernel where the file systems
// allow, else through a buffer. Returns the bytes copied, 0 at an early end, -1 with errno set.
ssize_t copyStep(int in, off_t& at, int out, off_t size, bool& inKernel, std::vector<char>& buffer)
{
    if (inKernel) {
        const ssize_t n = ::copy_file_range(in, &at, out, nullptr, std::size_t(size - at), 0);
        if (n >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return n;
        inKernel = false;
        buffer.resize(std::size_t(4) << 20);
    }
    const ssize_t n = ::pread(in, buffer.data(), std::min(buffer.size(), std::size_t(size - at)), at);
    if (n <= 0)
        return n;
    for (ssize_t written = 0; written < n;) {
        const ssize_t w = ::write(out, buffer.data() + written, std::size_t(n - written));
        if (w < 0 && errno != EINTR)
            return -1;
        written += std::max<ssize_t>(w, 0);
    }
    at += n;
    return n;
}

// The database's own `size` bytes of the file `db` has open (SQLite ignores whatever follows them),
// copied into `target` while `db` holds its shared lock, then synced. Our own descriptor of the file is
// closed at the end, which (POSIX) drops every lock this process holds on it: by then the copy is whole,
// and the program's connection holds none between statements, since every read is fetched to its end.
QString copyBytesInto(sqlite3* db, off_t size, const QString& target)
{
    const int in = ::open(sqlite3_db_filename(db, "main"), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0) {
        const int error = errno;
        if (in >= 0)
            ::close(in);
        return QString::fromLocal8Bit(std::strerror(error));
    }
    QString failure;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failure = QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(target), out.errorString());
    } else {
        bool inKernel = true;
        std::vector<char> buffer;
        size = std::min<off_t>(size, info.st_size);
        for (off_t at = 0; at < size && failure.isEmpty();) {
            const ssize_t n = copyStep(in, at, out.handle(), size, inKernel, buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failure = writeFailure(target, n < 0 ? errno : EIO);
        }
        if (failure.isEmpty() && ::fsync(out.handle()) != 0)
            failure = writeFailure(target, errno);
    }
    ::close(in);
    return failure;
}

// Copies the database that `src` has open into `target`, an empty file the caller made (its mode is
// kept), while `src` holds its read transaction: what is copied is one committed state. A file in WAL
// mode keeps part of that state in its log, so it goes page by page through SQLite's backup interface;
// any other is copied as it lies on the disk, which is several times faster.
QString copyOpenInto(Connection& src, const QString& target)
{
    if (src.rows(kJournalMode).value(0).value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        const off_t size = off_t(src.rows(kDatabaseBytes).value(0).value(0).toLongLong());
        return size > 0 ? copyBytesInto(src.handle(), size, target) : src.lastError();
    }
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
        return writeFailure(target, errno);
    return {};
}

// Opens `path` read-only and takes its shared lock: from here until the connection ends no other
// program can change what it reads.
bool openUnderSharedLock(Connection& db)
{
    return db.ok() && db.exec("BEGIN") && db.exec("select count(*) from sqlite_master");
}

void removeSidecars(const QString& database)
{
    // a journal left beside the file belongs to the old database and must never be applied to the new one
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

// Makes an empty owner-only file for the database a restore replaces, named by the time; a name taken
// already (another restore in the same second) gets a number, so that no earlier copy is replaced.
QString reserveName(const QString& folder, const QString& fileName)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("恢复前");
    const QFileInfo name(fileName);
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(
            stamp + (n == 1 ? fileName : QStringLiteral("%1-%2.%3").arg(name.completeBaseName()).arg(n).arg(name.suffix())));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return path;
        if (!file.exists())
            throw AppError(QStringLiteral("%1\n%2").arg(path, file.errorString()));
    }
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

QString copyInto(const QString& source, const QString& target)
{
    Connection src(source, SQLITE_OPEN_READONLY);
    if (!openUnderSharedLock(src))
        return src.ok() ? src.lastError() : src.error();
    return copyOpenInto(src, target);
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

    // 1. The source is checked, then copied beside the live file in the same read transaction: its shared
    //    lock keeps any writer out from the check to the end of the copy, so what lands beside the live
    //    file is what was checked. Nothing is copied from a source that fails.
    if (!QFileInfo(source).isFile())
        throw NotABackup(kNotOurs);
    {
        Connection src(source, SQLITE_OPEN_READONLY);
        if (!openUnderSharedLock(src))
            throw NotABackup(kNotOurs);
        check(src);
        QFile::remove(incoming);
        QFile created(incoming);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw RestoreFailed(kRestoreFailed);
        created.close();
        if (!copyOpenInto(src, incoming).isEmpty()) {
            QFile::remove(incoming);
            throw RestoreFailed(kRestoreFailed);
        }
    }
    // 2. The copy gets the rollback journal the program works with and is brought up to our version.
    {
        bool ready = false;
        {
            Connection copy(incoming, SQLITE_OPEN_READWRITE);
            ready = copy.ok()
                && copy.rows(kRollbackJournal).value(0).value(0).compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
            try {
                if (ready)
                    SchemaUpgrade::bringUpToDate(copy.handle());
            } catch (const AppError&) {
                ready = false;
            }
        }
        if (!ready) {
            removeSidecars(incoming);
            QFile::remove(incoming);
            throw RestoreFailed(kRestoreFailed);
        }
    }

    // 3. The live file is kept under a name of its own, then replaced in one rename; any failure puts it back.
    dbhouse->close();
    QString preRestore;
    bool replaced = false;
    try {
        if (!QDir(preRestoreFolder).exists()) {
            if (!QDir().mkpath(preRestoreFolder))
                throw AppError(preRestoreFolder);
            QFile::setPermissions(preRestoreFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        preRestore = reserveName(preRestoreFolder, QFileInfo(live).fileName());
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
    } else if (!preRestore.isEmpty()) {
        QFile::remove(preRestore);
    }
    dbhouse->open(live);
    throw RestoreFailed(kRestoreFailed);
}

}
