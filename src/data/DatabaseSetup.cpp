/*
 * Builds a new SQLite database file from the embedded schema and seed scripts, then stores the
 * administrator's password hash in the 'admin' row of userk. create checks that the path is free
 * and not too long, makes a missing folder owner-only, then opens a named connection and runs
 * every statement of both scripts and the password update in one transaction. Any failure removes
 * the file and throws AppError. statements cuts a script into the pieces that run executes one at
 * a time.
 */
#include "data/DatabaseSetup.h"

#include "common/AppError.h"
#include "common/Resources.h"
#include "data/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace DatabaseSetup {

namespace {

QString resourceText(const QString& path)
{
    ensureEmbeddedResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取程序内置的文件：%1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // The error carries both the driver's text and the statement itself, so create's catch can
    // report which statement failed.
    if (!q.exec(sql))
        throw AppError(QStringLiteral("建立数据表时出错：%1\n%2").arg(q.lastError().text(), sql));
}

// Why the system refused to make a file or folder, in words an office can act on, then its own text.
QString systemCause(int error)
{
    QString sentence;
    switch (error) {
    case EACCES:
    case EPERM:
        sentence = QStringLiteral("没有在这里写入的权限。");
        break;
    case ENOSPC:
    case EDQUOT:
        sentence = QStringLiteral("磁盘已满。");
        break;
    case EROFS:
        sentence = QStringLiteral("磁盘是只读的。");
        break;
    case ENAMETOOLONG:
        sentence = QStringLiteral("路径太长，超过了系统允许的长度。");
        break;
    case ENOTDIR:
    // std::filesystem::create_directories reports EEXIST when a level of the path already exists
    // as a file, so it gets the same sentence as ENOTDIR.
    case EEXIST:
        sentence = QStringLiteral("路径中有一级不是文件夹。");
        break;
    default:
        sentence = QStringLiteral("系统拒绝了这个操作。");
        break;
    }
    return sentence + '\n' + QString::fromLocal8Bit(std::strerror(error));
}

// A path the system cannot take at all: over its length limit, or with a name over the limit of one level.
QString tooLong(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // PATH_MAX counts the terminating NUL, hence >= and the limit shown as PATH_MAX - 1: with
    // PATH_MAX 4096, a 4096-byte path is refused and 4095 is the most allowed.
    if (bytes.size() >= PATH_MAX)
        return QStringLiteral("程序文件夹的路径太长（%1 字节），超过了系统允许的 %2 字节：%3")
            .arg(bytes.size())
            .arg(PATH_MAX - 1)
            .arg(path);
    // Lengths are counted in bytes of the local file-name encoding, not in characters, so a name
    // of multi-byte characters reaches NAME_MAX sooner than its character count suggests.
    for (const QByteArray& name : bytes.split('/'))
        if (name.size() > NAME_MAX)
            return QStringLiteral("路径中有一级名称太长（%1 字节），超过了系统允许的 %2 字节：%3")
                .arg(name.size())
                .arg(NAME_MAX)
                .arg(path);
    return {};
}

}

QString schemaScript() { return resourceText(QStringLiteral(":/db/schema.sql")); }

QStringList statements(const QString& script)
{
    QStringList out;
    QString current;
    for (const QString& line : script.split('\n')) {
        // Only whole lines that begin with "--" are dropped; a comment after code on the same line
        // stays in the statement.
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        current += line + '\n';
        // A statement ends only where a line ends with ';', so "a; b;" written on one line stays a
        // single piece.
        if (line.trimmed().endsWith(';')) {
            out << current.trimmed();
            current.clear();
        }
    }
    // Text after the last semicolon is kept as a final statement instead of being lost.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void create(const QString& path, const QString& adminPassword)
{
    const QFileInfo info(path);
    // Refusing an existing file means the removal on failure further down only ever deletes a file
    // this call made.
    if (info.exists())
        throw AppError(QStringLiteral("数据库文件已存在，没有做任何改动：%1").arg(info.absoluteFilePath()));
    if (const QString problem = tooLong(info.absoluteFilePath()); !problem.isEmpty())
        throw AppError(problem);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        std::error_code error;
        // The error_code overload gives an errno value instead of an exception, which systemCause
        // turns into a sentence.
        std::filesystem::create_directories(QFile::encodeName(dir.absolutePath()).toStdString(), error);
        if (error)
            throw AppError(QStringLiteral("无法建立数据库文件夹：%1\n%2").arg(dir.absolutePath(), systemCause(error.value())));
        // Only the deepest folder gets owner-only permissions, and only when this call made it.
        QFile::setPermissions(dir.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const QString connection = QStringLiteral("database_setup");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(info.absoluteFilePath());
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                // The schema, the seed and the password commit together, so an error leaves
                // nothing half-written in the database.
                db.transaction();
                for (const QString& s : statements(schemaScript()))
                    run(db, s);
                for (const QString& s : statements(resourceText(QStringLiteral(":/db/seed.sql"))))
                    run(db, s);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("update userk set pd=:pd where dm='admin'"));
                q.bindValue(QStringLiteral(":pd"), PasswordHash::make(adminPassword));
                if (!q.exec())
                    throw AppError(q.lastError().text());
                if (!db.commit())
                    throw AppError(db.lastError().text());
            } catch (const AppError& e) {
                failure = e.text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        // The half-built file is removed so that a retry is not refused by the existence check.
        QFile::remove(info.absoluteFilePath());
        throw AppError(QStringLiteral("无法建立数据库文件：%1\n%2").arg(info.absoluteFilePath(), failure));
    }
    QFile::setPermissions(info.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}
