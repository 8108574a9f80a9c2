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

namespace DatabaseSetup {

namespace {

QString resourceText(const QString& path)
{
    ensureEmbeddedResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw AppError(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
}

}

QString schemaScript() { return resourceText(QStringLiteral(":/db/schema.sql")); }

QStringList statements(const QString& script)
{
    QStringList out;
    QString current;
    for (const QString& line : script.split('\n')) {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        current += line + '\n';
        if (line.trimmed().endsWith(';')) {
            out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void create(const QString& path, const QString& adminPassword)
{
    const QFileInfo info(path);
    if (info.exists())
        throw AppError(QStringLiteral("%1 already exists; it is left as it is.").arg(path));
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            throw AppError(QStringLiteral("Cannot create the folder %1").arg(dir.absolutePath()));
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
        QFile::remove(info.absoluteFilePath());
        throw AppError(failure);
    }
    QFile::setPermissions(info.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}
