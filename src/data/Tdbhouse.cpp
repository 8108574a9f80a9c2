#include "data/Tdbhouse.h"

#include "common/AppError.h"
#include "data/DatabaseBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cstdio>

Tdbhouse* dbhouse = nullptr;

namespace {

void execOrThrow(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(Tdbhouse::connectionName(), false));
    if (!q.exec(sql))
        throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
}

QString sqliteUri(const QString& path, const char* mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + QLatin1String(mode);
}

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
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    // mode=rw: a missing file is an error, never a new empty database
    db.setDatabaseName(sqliteUri(path, "rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        throw DbError(db.lastError().text());
    // SQLite opens any file lazily; reading the schema tells a database of ours from anything else.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from userk")) || !probe.next()) {
        const QString text = probe.lastError().text();
        probe.finish();
        db.close();
        throw DbError(text);
    }
}

void Tdbhouse::close()
{
    for (TQuery* q : {&qcx, &qins, &qup, &qsum, &cx, &pub, &userk, &qy, &qed, &funk, &yhgrant, &qdel, &qsq,
                      &qinsbd, &qupbd, &qyhcx, &qmxcx, &qdjcx, &qdcyh, &qsdcx, &qhzcx, &qdzcx, &qck, &qxhtj})
        q->close();
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (db.isOpen())
        db.close();
}

bool Tdbhouse::isConnected() const
{
    return QSqlDatabase::database(connectionName(), false).isOpen();
}

const QVector<Tdbhouse::ReportSource>& Tdbhouse::reportSources()
{
    static const QVector<ReportSource> sources = {
        {QStringLiteral("qkdst_s"), QStringLiteral("d_djbdy"), QStringLiteral("xh"), {}, {}},
        {QStringLiteral("qkhdb_s"), QStringLiteral("tb_khb2"), {}, {}, {}},
        {QStringLiteral("qdddb_s"), QStringLiteral("tb_mxb2"), QStringLiteral("djh"), QStringLiteral("qkhdb_s"),
         QStringLiteral("djh")},
        {QStringLiteral("qkdcb_s"), QStringLiteral("x_cbmxb"), QStringLiteral("iid"), {}, {}},
    };
    return sources;
}

const Tdbhouse::ReportSource* Tdbhouse::reportSource(const QString& name)
{
    for (const ReportSource& s : reportSources())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

Tdbhouse::Transaction::Transaction()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.transaction())
        throw DbError(db.lastError().text());
}

Tdbhouse::Transaction::~Transaction()
{
    if (!m_done)
        QSqlDatabase::database(connectionName(), false).rollback();
}

void Tdbhouse::Transaction::commit()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.commit())
        throw DbError(db.lastError().text());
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
    const QString temp = targetPath + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        // owner-only from its first byte: the backup interface fills the empty file and keeps its mode
        QFile placeholder(temp);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw AppError(QStringLiteral("无法创建备份文件：%1").arg(temp));
    }
    // page by page through SQLite's backup interface: a consistent copy while the live connection stays open
    const QString failure = DatabaseBackup::copyPagesInto(sourcePath, temp);
    if (!failure.isEmpty()) {
        QFile::remove(temp);
        throw AppError(failure);
    }
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename(2) replaces the target in one step: the old copy stays whole until the new one is complete
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        QFile::remove(temp);
        throw AppError(QStringLiteral("无法写入备份文件：%1").arg(targetPath));
    }
}
