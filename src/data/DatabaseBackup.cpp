#include "data/DatabaseBackup.h"

#include "common/Clock.h"
#include "data/DbErrorText.h"
#include "data/SchemaUpgrade.h"
#include "data/Tdbhouse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <utility>
#include <vector>

namespace DatabaseBackup {

namespace {

const QString kNotOurs = QStringLiteral("所选文件不是本系统的备份数据，不能恢复！");
const QString kRestoreFailed = QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");
const QString kLiveInUse = QStringLiteral("数据库正被其他程序使用，请先关闭其他收费台的程序再恢复");
const QString kNoAdministrator =
    QStringLiteral("所选文件中没有超级用户admin的登录记录，恢复后将没有人能登录本系统，不能恢复！");

// the full check: the quick one compares no index with its table and tests no UNIQUE index; the first
// problem is enough to refuse
const char* const kIntegrityCheck = "PRAGMA integrity_check(1)";
const char* const kJournalMode = "PRAGMA journal_mode";
const char* const kDatabaseBytes = "select page_count * page_size from pragma_page_count, pragma_page_size";
const char* const kRollbackJournal = "PRAGMA journal_mode=DELETE";
// the code compares as the login compares it: the column ignores the letter case
const char* const kAdministratorRows = "select count(*) from userk where dm = 'admin'";

QString nativePath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// A file of ours that another program must leave alone while we write it: created exclusively under a
// name no other program uses and held with a shared flock(2) from then until it is closed. The removal
// of leftovers takes that lock (exclusive, without waiting) before it removes anything, so it removes
// only what a writer that is gone left behind. flock, not the fcntl locks SQLite uses: those go when any
// descriptor of the file in this process closes, and SQLite opens and closes the same files meanwhile.
// On destruction the file is removed when its name still holds it (a copy renamed over its target has
// left that name; a reservation a copy was renamed over is no longer at it).
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(HeldFile&& other) noexcept : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}
    HeldFile& operator=(HeldFile&& other) noexcept
    {
        std::swap(m_path, other.m_path);
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { discard(); }

    // An empty owner-only file beside `target`: "<target>.<pid>.<random>.<suffix>". Throws AppError with
    // the system's cause.
    static HeldFile beside(const QString& target, const char* suffix)
    {
        for (;;) {
            HeldFile held(uniqueName(target, suffix));
            const int fd = createNew(held.m_path);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                throw AppError(QString::fromLocal8Bit(std::strerror(errno)));
            if (held.hold(fd))
                return held;
        }
    }

    // The empty owner-only file at `path` when no file has that name yet; an empty HeldFile when one has.
    static HeldFile reserve(const QString& path)
    {
        for (;;) {
            const int fd = createNew(path);
            if (fd < 0 && errno == EEXIST)
                return {};
            if (fd < 0)
                throw AppError(QStringLiteral("%1\n%2").arg(QString::fromLocal8Bit(std::strerror(errno)), nativePath(path)));
            HeldFile held(path);
            if (held.hold(fd))
                return held;
        }
    }

    // A hard link of `from` beside `target` under a name of its own; an empty HeldFile where the file
    // system allows none. Holding it keeps a descriptor of `from`, whose closing drops the fcntl locks
    // this process holds on that file: never for a file SQLite has open here.
    static HeldFile linkBeside(const QString& from, const QString& target)
    {
        for (;;) {
            HeldFile held(uniqueName(target, "link"));
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(held.m_path).constData()) != 0) {
                if (errno == EEXIST)
                    continue;
                return {};
            }
            const int fd = ::open(QFile::encodeName(held.m_path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                QFile::remove(held.m_path);
                return {};
            }
            if (held.hold(fd))
                return held;
        }
    }

    bool isNull() const { return m_fd < 0; }
    const QString& path() const { return m_path; }

    // Puts the file in `target`'s place in one rename(2), then lets go of it. False, with errno set, when
    // the rename fails.
    bool placeAt(const QString& target)
    {
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        release();
        return true;
    }

    // Removes the file with the journal SQLite may have left beside it, if its name still holds it.
    void discard()
    {
        if (m_fd >= 0 && stillNamed()) {
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::remove(m_path + QLatin1String(suffix));
            QFile::remove(m_path);
        }
        release();
    }

    // Lets go of the file and leaves it where it is.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    explicit HeldFile(QString path) : m_path(std::move(path)) {}

    // A new empty owner-only file at `path`, open; -1 with errno set (EEXIST when the name is taken).
    static int createNew(const QString& path)
    {
        return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }

    static QString uniqueName(const QString& target, const char* suffix)
    {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(target)
            .arg(::getpid())
            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
            .arg(QLatin1String(suffix));
    }

    // Takes the lock and makes sure the name still holds the file: a removal of leftovers that took the
    // lock first, between the creation and this, may have removed it, and then the caller tries again.
    bool hold(int fd)
    {
        while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
        }
        m_fd = fd;
        if (stillNamed())
            return true;
        release();
        return false;
    }

    bool stillNamed() const
    {
        struct stat named {};
        struct stat held {};
        return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && ::fstat(m_fd, &held) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    }

    QString m_path;
    int m_fd = -1;
};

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
    // the schema first: it reads a few pages, the integrity check reads them all
    try {
        SchemaUpgrade::pending(db.handle());
    } catch (const SchemaUpgrade::Refused& e) {
        throw notOurs(e.sentence(), path, e.text());
    } catch (const AppError& e) {
        throw notOurs(DbErrorText::openFailure(db.lastCode(), e.text()), path, e.text());
    }
    bool failed = false;
    const QList<QStringList> verdict = db.rows(kIntegrityCheck, &failed);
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

// The name of the `n`th database kept in `folder` at this time before `before` (what it is kept before):
// the time, `before` and the file's name, with "-n" from the second on.
QString keptName(const QString& folder, const QString& fileName, const QString& before, int n)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + before;
    const QFileInfo name(fileName);
    return QDir(folder).filePath(
        stamp + (n == 1 ? fileName : QStringLiteral("%1-%2.%3").arg(name.completeBaseName()).arg(n).arg(name.suffix())));
}

// Reserves a name for a kept database with an empty owner-only file held until the copy is renamed over
// it; a name taken already (another one in the same second) gets a number, so that no earlier copy is
// replaced.
HeldFile reserveName(const QString& folder, const QString& fileName, const QString& before)
{
    for (int n = 1;; ++n)
        if (HeldFile reserved = HeldFile::reserve(keptName(folder, fileName, before, n)); !reserved.isNull())
            return reserved;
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

// Keeps the database that `locked` has open under its exclusive lock in `folder` under a name no other
// copy has (see keptName), and returns that name: a hard link made straight under the name where the file
// system allows (link(2) fails on a name taken and never leaves half a file), else its bytes read through
// the lock's own handle (any other connection would wait for that lock, and a descriptor of our own
// would drop the lock when it closes).
QString keepLockedCopy(Connection& locked, const QString& folder, const QString& fileName, const QString& before)
{
    const QByteArray live = sqlite3_db_filename(locked.handle(), "main");
    for (int n = 1;; ++n) {
        const QString name = keptName(folder, fileName, before, n);
        if (::link(live.constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    const HeldFile kept = reserveName(folder, fileName, before);
    writeWhole(kept.path(), [&locked](const QString& temp) { return copyThroughHandle(locked.handle(), temp); });
    return kept.path();
}

// Puts a copy of `from` at `to`: a hard link where the file system allows (the file is closed and no
// longer changes), else a consistent copy. Either way `to` appears whole in one rename.
void placeCopy(const QString& from, const QString& to)
{
    HeldFile link = HeldFile::linkBeside(from, to);
    if (link.isNull() || !link.placeAt(to))
        writeDatabaseCopy(from, to);
}

}

void writeWhole(const QString& target, const std::function<QString(const QString& temp)>& copy)
{
    HeldFile temp;
    try {
        temp = HeldFile::beside(target, "tmp");
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("无法创建备份文件：%1\n%2").arg(nativePath(target), e.text()));
    }
    // owner-only from its first byte: the copy fills the empty file and keeps its mode
    if (const QString failure = copy(temp.path()); !failure.isEmpty())
        throw AppError(failure + '\n' + nativePath(target));
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename(2) replaces the target in one step: an older copy there stays whole until this one is
    if (!temp.placeAt(target))
        throw AppError(QStringLiteral("无法写入备份文件：%1").arg(nativePath(target)));
}

namespace {

// Removes `path` with the journal SQLite may have left beside it when no writer holds it any more (see
// HeldFile); `onlyEmpty` spares a file that has bytes. The name must still hold the file that was
// locked: a copy may have been renamed over it meanwhile.
void removeIfAbandoned(const QString& path, bool onlyEmpty)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat locked {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && (!onlyEmpty || locked.st_size == 0)
        && ::stat(QFile::encodeName(path).constData(), &named) == 0 && named.st_dev == locked.st_dev
        && named.st_ino == locked.st_ino) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        QFile::remove(path);
    }
    ::close(fd);
}

}

void removeLeftovers(const QString& folder)
{
    // the copies, links and restore copies beside a database's name, and a journal SQLite left beside one
    static const QRegularExpression temporary(
        QStringLiteral("vederuv(-[0-9]+)?\\.db(\\.[0-9]+\\.[0-9a-f]+)?\\.(tmp|link|restore)(-journal|-wal|-shm)?$"));
    // the empty file that reserves a kept copy's name ("<time><before>vederuv.db", see reserveName)
    static const QRegularExpression reservation(QStringLiteral("^[0-9]{14}[^0-9].*vederuv(-[0-9]+)?\\.db$"));
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = file.absoluteFilePath();
        if (const QRegularExpressionMatch m = temporary.match(file.fileName()); m.hasMatch()) {
            // a journal goes with its file; alone, it belongs to nothing
            if (!m.captured(4).isEmpty()) {
                if (!QFileInfo::exists(path.chopped(m.capturedLength(4))))
                    QFile::remove(path);
                continue;
            }
            removeIfAbandoned(path, false);
        } else if (reservation.match(file.fileName()).hasMatch() && file.size() == 0) {
            removeIfAbandoned(path, true);
        }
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
    // removed when the copy fails; left where it is when the copy has been renamed over it
    const HeldFile kept = reserveName(folder, QFileInfo(live).fileName(), before);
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
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)) + '\n' + nativePath(kept.path()));
    // readers are never kept out of a file in WAL mode, and the log holds part of it
    writeWhole(kept.path(), [&](const QString& temp) { return wal ? copyInto(live, temp) : copyThroughHandle(db, temp); });
    return kept.path();
}

QString restore(const QString& source, const QString& preRestoreFolder)
{
    const QString live = dbhouse->path();
    const auto failed = [](const QString& cause) { return RestoreFailed(kRestoreFailed + '\n' + cause); };
    // the checked copy beside the live file, under a name of its own until it takes the live file's place
    HeldFile incoming;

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
        try {
            incoming = HeldFile::beside(live, "restore");
        } catch (const AppError& e) {
            throw failed(e.text() + '\n' + nativePath(QFileInfo(live).absolutePath()));
        }
        if (const QString failure = copyOpenInto(src, incoming.path()); !failure.isEmpty())
            throw failed(failure + '\n' + nativePath(incoming.path()));
    }
    // 2. The copy gets the rollback journal the program works with and is brought up to our version.
    {
        QString failure;
        {
            Connection copy(incoming.path(), SQLITE_OPEN_READWRITE);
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
        if (!failure.isEmpty())
            throw failed(failure + '\n' + nativePath(incoming.path()));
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
            incoming.discard();
            dbhouse->open(live);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                throw LiveInUse(kLiveInUse);
            throw failed(DbErrorText::openFailure(code, text) + nativePath(live) + '\n' + text);
        }
        try {
            makeKeepFolder(preRestoreFolder);
            removeSidecars(live);
            preRestore = keepLockedCopy(lock, preRestoreFolder, QFileInfo(live).fileName(), QStringLiteral("恢复前"));
            if (!incoming.placeAt(live))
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
    incoming.discard();
    dbhouse->open(live);
    throw failed(cause);
}

}
