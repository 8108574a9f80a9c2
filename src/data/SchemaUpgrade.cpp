#include "data/SchemaUpgrade.h"

#include "data/DatabaseSetup.h"

#include <QHash>
#include <sqlite3.h>

#include <iterator>

namespace SchemaUpgrade {

namespace {

// What takes a database from version N to N + 1 before the indexes it lacks are made, at N. Version 0
// (no stamp: the setup of every build before the version) made the tables of version 1; it lacked at
// most indexes, which every upgrade makes from the shipped schema.
const QStringList kSteps[] = {
    {},
};

const char* const kObjects = "select type, name, sql from sqlite_master";
const char* const kVersion = "PRAGMA user_version";

// Tables SQLite makes itself: the counters of AUTOINCREMENT and the statistics of ANALYZE.
bool isSqlitesOwn(const QString& name)
{
    static const QStringList own{QStringLiteral("sqlite_sequence"), QStringLiteral("sqlite_stat1"),
                                 QStringLiteral("sqlite_stat4")};
    return own.contains(name.toLower());
}

struct Object {
    QString type;
    QString name;
    QString sql;
};

QList<Object> objects(sqlite3* db)
{
    QList<Object> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kObjects, -1, &st, nullptr) != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    int rc;
    const auto text = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << Object{text(0), text(1), sqlite3_column_type(st, 2) == SQLITE_NULL ? QString() : text(2)};
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}

int version(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    const bool read = sqlite3_prepare_v2(db, kVersion, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    const int v = read ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    if (!read)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    return v;
}

void exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw AppError(text);
    }
}

// A CREATE text without the letter case and spacing it happened to be typed in; quoted text kept as it is.
QString normalised(const QString& sql)
{
    const auto tight = [](QChar c) { return c == u'(' || c == u')' || c == u',' || c == u';'; };
    QString out;
    QChar closing;
    bool gap = false;
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            out += c;
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c.isSpace()) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty() && !tight(out.back()) && !tight(c))
            out += u' ';
        gap = false;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[')
            closing = c == u'[' ? QChar(u']') : c;
        out += c.unicode() < 128 ? c.toLower() : c;
    }
    return out;
}

struct Reference {
    int version = 0;
    QHash<QString, Object> objects; // by lower-case name
    QList<Object> indexes;          // in the schema's order
};

const Reference& shipped()
{
    static const Reference reference = [] {
        Reference r;
        sqlite3* db = nullptr;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
        try {
            for (const QString& statement : DatabaseSetup::statements(DatabaseSetup::schemaScript()))
                exec(db, statement);
            r.version = version(db);
            for (const Object& o : objects(db)) {
                if (o.type == QLatin1String("table") && isSqlitesOwn(o.name))
                    continue;
                r.objects.insert(o.name.toLower(), o);
                if (o.type == QLatin1String("index") && !o.sql.isEmpty())
                    r.indexes << o;
            }
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        sqlite3_close(db);
        if (r.version != int(std::size(kSteps)))
            throw AppError(QStringLiteral("schema.sql carries version %1, the upgrade knows %2")
                               .arg(r.version)
                               .arg(std::size(kSteps)));
        return r;
    }();
    return reference;
}

QString kindName(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("数据表");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    return type;
}

[[noreturn]] void unknown(const QString& why) { throw Refused(Refused::Kind::Unknown, why); }

}

int shippedVersion() { return shipped().version; }

QStringList pending(sqlite3* db)
{
    const Reference& ours = shipped();
    const int v = version(db);
    if (v > ours.version)
        throw Refused(Refused::Kind::Newer, QStringLiteral("数据库的版本为 %1，本程序只能使用版本 %2 及以前的数据库")
                                                 .arg(v)
                                                 .arg(ours.version));
    if (v < 0)
        unknown(QStringLiteral("数据库的版本 %1 不是本系统的版本").arg(v));
    // tables changed since the file's version: its steps come first, the comparison after them
    QStringList statements;
    for (int from = v; from < ours.version; ++from)
        statements << kSteps[from];
    if (!statements.isEmpty())
        return statements << QStringLiteral("PRAGMA user_version = %1").arg(ours.version);

    QHash<QString, Object> present;
    for (const Object& o : objects(db)) {
        // an automatic index follows from its table's text, which is compared
        if (o.type == QLatin1String("index") && o.sql.isEmpty() && o.name.startsWith(QLatin1String("sqlite_autoindex_")))
            continue;
        if (o.type == QLatin1String("table") && isSqlitesOwn(o.name))
            continue;
        const auto found = ours.objects.constFind(o.name.toLower());
        if (found == ours.objects.cend()) {
            const bool virtualTable = o.sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
            unknown(QStringLiteral("多出本系统没有的%1：%2").arg(virtualTable ? QStringLiteral("虚拟表") : kindName(o.type), o.name));
        }
        if (found->type != o.type || normalised(found->sql) != normalised(o.sql))
            unknown(QStringLiteral("%1 %2 的定义与本系统不同").arg(kindName(o.type), o.name));
        present.insert(o.name.toLower(), o);
    }
    for (const Object& o : ours.objects)
        if (o.type == QLatin1String("table") && !present.contains(o.name.toLower()))
            unknown(QStringLiteral("缺少数据表：%1").arg(o.name));

    for (const Object& index : ours.indexes)
        if (!present.contains(index.name.toLower()))
            statements << index.sql;
    if (v < ours.version)
        statements << QStringLiteral("PRAGMA user_version = %1").arg(ours.version);
    return statements;
}

void bringUpToDate(sqlite3* db)
{
    if (pending(db).isEmpty())
        return;
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // read again under the write lock, as another program may have upgraded it meanwhile; twice, for
        // the steps of an older version and then what the file still lacks beside the shipped schema
        for (int round = 0; round < 2; ++round)
            for (const QString& statement : pending(db))
                exec(db, statement);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}
