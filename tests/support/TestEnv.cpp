/*
 * Builds one test's program folder in a temporary directory and creates its database there. It
 * installs hooks that record every message and drive modal dialogs from the public queues, then
 * creates the global settings and database objects; the destructor undoes these. Harness queries
 * go through a separate connection named "testenv", opened lazily and reopened when the folder
 * changes. The counter* methods run on the program's own connection and stop the run if it is not
 * open. A failed prepare or exec ends the process with qFatal rather than returning an error.
 */
#include "TestEnv.h"

#include "common/AppPaths.h"
#include "data/DatabaseSetup.h"
#include "data/PasswordHash.h"
#include "data/Session.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

TestEnv::TestEnv(bool openDatabase, const QString& adminPassword)
{
    // Without a temporary folder every path below would point nowhere, so the run stops at once.
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    AppPaths::setProgramDir(m_dir.path());
    AppPaths::setProgramName(QStringLiteral("estatefee"));
    DatabaseSetup::create(AppPaths::databasePath(), adminPassword);
    resetSession();

    // Each message is recorded. Those shown while the override cursor is the wait cursor are also
    // noted in waitingMessages. Yes/No and OK/Cancel boxes take the front of the answers queue, or
    // true when it is empty; every other kind simply returns true.
    Messages::setMessageHook([this](const Messages::Request& r) {
        messages << r;
        if (const QCursor* cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor)
            waitingMessages << r.text;
        if (r.kind == Messages::Kind::Question || r.kind == Messages::Kind::OkCancel) {
            if (answers.empty())
                return true;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        }
        return true;
    });
    // The dialog is shown and events are processed so it exists on screen before the script drives
    // it; with no script left it is rejected. The script's result is passed to done() only if the
    // dialog is still visible, so a script that already closed it (for example by a button that
    // calls done()) is not closed a second time.
    Messages::setModalHook([this](QDialog* d) {
        dialogsShown << d->objectName();
        d->show();
        QCoreApplication::processEvents();
        if (dialogs.empty()) {
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        }
        DialogScript script = std::move(dialogs.front());
        dialogs.pop_front();
        const int result = script(d);
        if (d->isVisible())
            d->done(result);
        return result;
    });
    Shell::setOpenFolderHook([this](const QString& p) { openedFolders << p; });

    // The globals are made after the hooks, so any message or dialog raised while they are built
    // is already recorded; the database is opened only when the constructor was asked to.
    GlobalSettings = new TGlobal;
    dbhouse = new Tdbhouse;
    if (openDatabase)
        dbhouse->open(AppPaths::databasePath());
}

TestEnv::~TestEnv()
{
    // The harness connection is only closed, not removed: the name stays registered, and run()
    // reopens it on the next TestEnv's database because that path differs.
    if (QSqlDatabase::contains(QStringLiteral("testenv")))
        QSqlDatabase::database(QStringLiteral("testenv"), false).close();
    // Deleted and nulled in turn, so code running after the destructor finds null globals rather
    // than freed objects.
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
    Messages::setMessageHook({});
    Messages::setModalHook({});
    Shell::setOpenFolderHook({});
}

void TestEnv::answerFileDialog(const QString& fileName, std::function<void()> then)
{
    dialogs.push_back([fileName, then](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->hide(); // a shown dialog keeps what is typed in its name field
        dialog->selectFile(fileName);
        // `then` runs while the dialog is hidden, after the file is selected and before the
        // accepted result reaches the code that opened the dialog.
        if (then)
            then();
        return int(QDialog::Accepted);
    });
}

QString TestEnv::dir() const { return AppPaths::programDir(); }

QStringList TestEnv::messageTexts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

// Values are bound by position, so their order must match the '?' placeholders in sql.
static QSqlQuery runOn(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// The harness reads and writes through a connection of its own, open whether or not the program's is.
static QSqlQuery run(const QString& sql, const QVariantList& values)
{
    const QString name = QStringLiteral("testenv");
    // Looked up without opening; on first use the connection is added with the SQLite driver.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Waits up to five seconds for a lock held by the program's connection instead of failing
        // at once as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // Reopened when the program folder has changed since the last call, or when the connection was
    // closed (as the destructor does).
    if (db.databaseName() != AppPaths::databasePath() || !db.isOpen()) {
        db.close();
        db.setDatabaseName(AppPaths::databasePath());
        if (!db.open())
            qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
    }
    return runOn(db, sql, values);
}

// Collects every row of an executed query; a statement with no rows gives an empty list.
static QList<QSqlRecord> records(QSqlQuery q)
{
    QList<QSqlRecord> out;
    while (q.next())
        out << q.record();
    return out;
}

void TestEnv::exec(const QString& sql, const QVariantList& values) const { run(sql, values); }

// An exception from work rolls the transaction back and is rethrown, so a failed fixture leaves
// none of its rows; a qFatal inside exec ends the process instead.
void TestEnv::inOneTransaction(const std::function<void()>& work) const
{
    run(QStringLiteral("begin"), {});
    try {
        work();
    } catch (...) {
        run(QStringLiteral("rollback"), {});
        throw;
    }
    run(QStringLiteral("commit"), {});
}

QVariant TestEnv::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = run(sql, values);
    // Only the first column of the first row; a result with no row gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

QList<QSqlRecord> TestEnv::rows(const QString& sql, const QVariantList& values) const
{
    return records(run(sql, values));
}

static QSqlDatabase program()
{
    // Fetched without opening: the program's print buffers are temporary tables of this
    // connection, so a fresh connection would not see them.
    QSqlDatabase db = QSqlDatabase::database(Tdbhouse::connectionName(), false);
    if (!db.isOpen())
        qFatal("the program's connection is not open");
    return db;
}

void TestEnv::counterExec(const QString& sql, const QVariantList& values) const { runOn(program(), sql, values); }

QVariant TestEnv::counterScalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q = runOn(program(), sql, values);
    return q.next() ? q.value(0) : QVariant();
}

QList<QSqlRecord> TestEnv::counterRows(const QString& sql, const QVariantList& values) const
{
    return records(runOn(program(), sql, values));
}

void TestEnv::addOperator(const QString& code, const QString& name, const QString& password,
                          const QString& userId) const
{
    // The password is stored only in the form PasswordHash::make gives; grant1 and ckmc are empty
    // and yfjejx is 1.
    exec(QStringLiteral("insert into userk (dm, loginuser, pd, grant1, userid, yfjejx, ckmc) "
                        "values (?, ?, ?, '', ?, 1, '')"),
         {code, name, PasswordHash::make(password), userId});
}

QString TestEnv::iniText() const
{
    // A missing or unreadable settings file gives an empty text rather than a failure.
    QFile f(AppPaths::iniPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
