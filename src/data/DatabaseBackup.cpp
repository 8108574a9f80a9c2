#include "data/DatabaseBackup.h"

#include "common/Clock.h"
#include "data/DbErrorText.h"
#include "data/SchemaUpgrade.h"
#include "data/Tdbhouse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
const QString kLiveInUse = QStringLiteral("数据库正被其他程序使用，请先关闭其他收费台的程序再恢复");
const QString kNoAdministrator =
    QStringLiteral("所选文件中没有超级用户admin的登录记录，恢复后将没有人能登录本系统，不能恢复！");

const char* const kQuickCheck = "PRAGMA quick_check";
const char* const kJournalMode = "PRAGMA journal_mode";
const char* const kDatabaseBytes = "select page_count * page_size from pragma_page_count, pragma_page_size";
const char* const kRollbackJournal = "PRAGMA journal_mode=DELETE";
// the code compares as the login compares it: the column ignores the letter case
const char* const kAdministratorRows = "select count(*) from userk where dm = 'admin'";

QString nativePath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// A source that is not a backup of ours: the refusal, then what the start-up would say of the same file.
NotABackup notOurs(const QString& sentence, const QString& path, const QString& detail)
{
    return NotABackup(kNotOurs + '\n' + sentence + nativePath(path) + (detail.isEmpty() ? QString() : '\n' + detail));
}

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
    int lastCode() const { return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN; }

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

// Checks the source at `path`, open inside its read transaction, before any of it is copied; throws
// NotABackup with the cause.
void check(Connection& db, const QString& path)
{
    // the schema first: it reads a few pages, the quick check reads them all
    try {
        SchemaUpgrade::pending(db.handle());
    } catch (const SchemaUpgrade::Refused& e) {
        throw notOurs(e.sentence(), path, e.text());
    } catch (const AppError& e) {
        throw notOurs(DbErrorText::openFailure(db.lastCode(), e.text()), path, e.text());
    }
    bool failed = false;
    const QList<QStringList> verdict = db.rows(kQuickCheck, &failed);
    if (failed || verdict.size() != 1 || verdict.first().value(0) != QLatin1String("ok"))
        throw notOurs(DbErrorText::openFailure(DbErrorText::SqliteCorrupt, {}), path,
                      failed ? db.lastError() : verdict.value(0).value(0));
    // a copy nobody can log in to leaves the office without a way in
    if (db.rows(kAdministratorRows).value(0).value(0).toInt() < 1)
        throw NotABackup(kNoAdministrator + '\n' + nativePath(path));
}

// The cause of a failed write of a copy: a full disk in the words every save uses.
QString writeFailure(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return DbErrorText::describe(SQLITE_FULL, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)));
    return QString::fromLocal8Bit(std::strerror(error));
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
        failure = out.errorString();
    } else {
        bool inKernel = true;
        std::vector<char> buffer;
        size = std::min<off_t>(size, info.st_size);
        for (off_t at = 0; at < size && failure.isEmpty();) {
            const ssize_t n = copyStep(in, at, out.handle(), size, inKernel, buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failure = writeFailure(n < 0 ? errno : EIO);
        }
        if (failure.isEmpty() && ::fsync(out.handle()) != 0)
            failure = writeFailure(errno);
    }
    ::close(in);
    return failure;
}

// Copies the database that `src` has open into `target`, an empty file the caller made (its mode is
// kept), page by page through SQLite's backup interface, inside `src`'s transaction. Returns the cause
// of a failure, empty when the copy is complete.
QString copyPagesInto(Connection& src, const QString& target)
{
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
        return writeFailure(errno);
    return {};
}

// Copies the database that `src` has open into `target`, an empty file the caller made (its mode is
// kept), while `src` holds its read transaction: what is copied is one committed state. A file in WAL
// mode keeps part of that state in its log, so it goes page by page; any other is copied as it lies on
// the disk, which is several times faster.
QString copyOpenInto(Connection& src, const QString& target)
{
    if (src.rows(kJournalMode).value(0).value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        const off_t size = off_t(src.rows(kDatabaseBytes).value(0).value(0).toLongLong());
        return size > 0 ? copyBytesInto(src.handle(), size, target) : src.lastError();
    }
    return copyPagesInto(src, target);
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

// Makes an empty owner-only file for a kept database, named by the time and what it was kept before; a
// name taken already (another one in the same second) gets a number, so that no earlier copy is replaced.
QString reserveName(const QString& folder, const QString& fileName, const QString& before)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + before;
    const QFileInfo name(fileName);
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(
            stamp + (n == 1 ? fileName : QStringLiteral("%1-%2.%3").arg(name.completeBaseName()).arg(n).arg(name.suffix())));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return path;
        if (!file.exists())
            throw AppError(QStringLiteral("%1\n%2").arg(file.errorString(), nativePath(path)));
    }
}

// The owner-only folder that kept databases go to, made when missing.
void makeKeepFolder(const QString& folder)
{
    if (QDir(folder).exists())
        return;
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法建立文件夹：") + nativePath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A hard link of `from` at `to`, made whole in one rename; false where the file system allows none.
bool linkInto(const QString& from, const QString& to)
{
    const QString link = to + QStringLiteral(".link");
    QFile::remove(link);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(link).constData()) != 0)
        return false;
    if (std::rename(QFile::encodeName(link).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile::remove(link);
    return false;
}

// The bytes of the database file that `db` has open, read through SQLite's own handle of it (a
// descriptor of our own would drop the process's locks on the file when it closes), written to
// `target` and synced. Returns the cause of a failure, empty when the copy is complete.
QString copyThroughHandle(sqlite3* db, const QString& target)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return DbErrorText::describe(SQLITE_IOERR, QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return out.errorString();
    std::vector<char> buffer(std::size_t(4) << 20);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - at));
        if (const int rc = file->pMethods->xRead(file, buffer.data(), n, at); rc != SQLITE_OK)
            return DbErrorText::describe(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        for (int written = 0; written < n;) {
            const ssize_t w = ::write(out.handle(), buffer.data() + written, std::size_t(n - written));
            if (w < 0 && errno != EINTR)
                return writeFailure(errno);
            written += int(std::max<ssize_t>(w, 0));
        }
        at += n;
    }
    return ::fsync(out.handle()) == 0 ? QString() : writeFailure(errno);
}

// Puts a copy of the database that `locked` has open under its exclusive lock at `to`, an empty file
// made for it: a hard link where the file system allows, else its bytes read through the lock's own
// handle (any other connection would wait for that lock).
void keepLockedCopy(Connection& locked, const QString& to)
{
    if (linkInto(QString::fromUtf8(sqlite3_db_filename(locked.handle(), "main")), to))
        return;
    writeWhole(to, [&locked](const QString& temp) { return copyThroughHandle(locked.handle(), temp); });
}

// Puts a copy of `from` at `to`: a hard link where the file system allows (the file is closed and no
// longer changes), else a consistent copy. Either way `to` appears whole in one rename.
void placeCopy(const QString& from, const QString& to)
{
    if (!linkInto(from, to))
        writeDatabaseCopy(from, to);
}

}

void writeWhole(const QString& target, const std::function<QString(const QString& temp)>& copy)
{
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        // owner-only from its first byte: the copy fills the empty file and keeps its mode
        QFile placeholder(temp);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw AppError(QStringLiteral("无法创建备份文件：%1\n%2").arg(nativePath(temp), placeholder.errorString()));
    }
    if (const QString failure = copy(temp); !failure.isEmpty()) {
        QFile::remove(temp);
        throw AppError(failure + '\n' + nativePath(target));
    }
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename(2) replaces the target in one step: an older copy there stays whole until this one is
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("无法写入备份文件：%1").arg(nativePath(target)));
    }
}

void removeLeftovers(const QString& folder)
{
    static const QRegularExpression ours(QStringLiteral("vederuv(-[0-9]+)?\\.db\\.(tmp|link)$"));
    // a copy in progress writes all the time; one untouched this long was abandoned
    const QDateTime abandoned = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(file.fileName()).hasMatch() || file.lastModified().toUTC() >= abandoned)
            continue;
        QFile::remove(file.absoluteFilePath());
        // the empty file that reserved a kept copy's name for it (see reserveName)
        const QFileInfo reserved(file.absolutePath() + u'/' + file.completeBaseName());
        if (reserved.isFile() && reserved.size() == 0)
            QFile::remove(reserved.absoluteFilePath());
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

QString keepCopy(const QString& folder, const QString& before)
{
    makeKeepFolder(folder);
    const QString live = dbhouse->path();
    const QString kept = reserveName(folder, QFileInfo(live).fileName(), before);
    try {
        sqlite3* db = Tdbhouse::sqliteHandle();
        bool failed = false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kJournalMode, -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
            failed = true;
        const bool wal = !failed
            && QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                       .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        sqlite3_finalize(st);
        if (failed)
            throw AppError(QString::fromUtf8(sqlite3_errmsg(db)) + '\n' + nativePath(kept));
        // readers are never kept out of a file in WAL mode, and the log holds part of it
        writeWhole(kept, [&](const QString& temp) { return wal ? copyInto(live, temp) : copyThroughHandle(db, temp); });
    } catch (...) {
        QFile::remove(kept);
        throw;
    }
    return kept;
}

QString restore(const QString& source, const QString& preRestoreFolder)
{
    const QString live = dbhouse->path();
    const QString incoming = live + QStringLiteral(".restore");
    const auto failed = [](const QString& cause) { return RestoreFailed(kRestoreFailed + '\n' + cause); };
    const auto dropIncoming = [&incoming] {
        removeSidecars(incoming);
        QFile::remove(incoming);
    };

    // 1. The source is checked, then copied beside the live file in the same read transaction: its shared
    //    lock keeps any writer out from the check to the end of the copy, so what lands beside the live
    //    file is what was checked. Nothing is copied from a source that fails.
    if (const QString problem = Tdbhouse::unusableFile(source); !problem.isEmpty())
        throw NotABackup(kNotOurs + '\n' + problem);
    {
        Connection src(source, SQLITE_OPEN_READONLY);
        if (!openUnderSharedLock(src)) {
            const QString text = src.ok() ? src.lastError() : src.error();
            throw notOurs(DbErrorText::openFailure(src.lastCode(), text), source, text);
        }
        check(src, source);
        QFile::remove(incoming);
        QFile created(incoming);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw failed(created.errorString() + '\n' + nativePath(incoming));
        created.close();
        if (const QString failure = copyOpenInto(src, incoming); !failure.isEmpty()) {
            QFile::remove(incoming);
            throw failed(failure + '\n' + nativePath(incoming));
        }
    }
    // 2. The copy gets the rollback journal the program works with and is brought up to our version.
    {
        QString failure;
        {
            Connection copy(incoming, SQLITE_OPEN_READWRITE);
            if (!copy.ok())
                failure = copy.error();
            else if (copy.rows(kRollbackJournal).value(0).value(0).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                failure = copy.lastError();
            try {
                if (failure.isEmpty())
                    SchemaUpgrade::bringUpToDate(copy.handle());
            } catch (const AppError& e) {
                failure = e.text();
            }
        }
        if (!failure.isEmpty()) {
            dropIncoming();
            throw failed(failure + '\n' + nativePath(incoming));
        }
    }

    // 3. Under the live file's exclusive lock, which no other counter holds any lock beside, the live file
    //    is kept under a name of its own and replaced in one rename: no other program reads or writes it
    //    meanwhile, and a journal beside it belongs to nobody. A program that had it open finds its file
    //    replaced at its next write and says so.
    dbhouse->close();
    QString preRestore;
    QString cause;
    bool replaced = false;
    {
        Connection lock(live, SQLITE_OPEN_READWRITE);
        if (!lock.ok() || !lock.exec("BEGIN EXCLUSIVE")) {
            const int code = lock.lastCode() & 0xFF;
            const QString text = lock.ok() ? lock.lastError() : lock.error();
            dropIncoming();
            dbhouse->open(live);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                throw LiveInUse(kLiveInUse);
            throw failed(DbErrorText::openFailure(code, text) + nativePath(live) + '\n' + text);
        }
        try {
            makeKeepFolder(preRestoreFolder);
            preRestore = reserveName(preRestoreFolder, QFileInfo(live).fileName(), QStringLiteral("恢复前"));
            removeSidecars(live);
            keepLockedCopy(lock, preRestore);
            if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(live).constData()) != 0)
                throw AppError(QString::fromLocal8Bit(std::strerror(errno)) + '\n' + nativePath(live));
            replaced = true;
        } catch (const std::exception& e) {
            cause = QString::fromUtf8(e.what());
        }
    }
    if (replaced) {
        try {
            dbhouse->open(live);
            return preRestore;
        } catch (const std::exception& e) {
            cause = QString::fromUtf8(e.what());
        }
        // the checked copy does not open: the database it replaced goes back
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
    dropIncoming();
    dbhouse->open(live);
    throw failed(cause);
}

}
