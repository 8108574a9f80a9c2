// The backups and the restore of the scale database (240,000 bills, 720,000 fee lines), beside a plain
// `cp` of the same file followed by a sync of the copy, which any consistent copy must at least do. The
// backup at exit (the connection closed, as the main window leaves it, into a new hourly file) must stay
// within 1.5 times cp + sync. The manual backup (the connection open) replaces its older copy, and the
// file system's freeing of that copy's blocks varies with the machine's load: it is bounded at 3 s, as is
// the restore, which first runs SQLite's quick check over every page of its source.
// Every copy is counted. Works on a copy of the scale database in a folder of its own; the shared one
// is only read. Exits non-zero on a miss.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "common/AppPaths.h"
#include "data/DatabaseBackup.h"
#include "data/Tdbhouse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRuns = 9;

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void plainCopy(const QString& from, const QString& to)
{
    if (QProcess::execute(QStringLiteral("cp"), {from, to}) != 0)
        qFatal("cp %s failed", qPrintable(from));
}

// Removes a file and lets the disk settle, so that freeing its blocks is not charged to the next figure.
void removeSettled(const QString& file)
{
    QFile::remove(file);
    ::sync();
}

// The bills in a database file, read through a connection of its own.
qint64 billsIn(const QString& file)
{
    qint64 bills = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from d_djb")) && q.next())
                bills = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return bills;
}

// A figure against its bound: a ratio to cp + sync when `ratio` is set, else milliseconds; and the count.
bool verdict(const char* what, double ms, double baseMs, double ratio, double limitMs, const QString& copy)
{
    const qint64 bills = billsIn(copy);
    const bool fast = ratio > 0 ? ms <= ratio * baseMs : ms < limitMs;
    const bool ok = fast && bills == ScaleDatabase::kBills;
    const QString limit = ratio > 0 ? QStringLiteral("%1 x cp+sync").arg(ratio, 0, 'f', 2) : QStringLiteral("%1 ms").arg(limitMs);
    std::printf("%-14s %8.1f ms  = %.2f x cp+sync  (limit %s)  %lld bills  %s\n", what, ms, ms / baseMs,
                qPrintable(limit), bills, ok ? "ok" : bills == ScaleDatabase::kBills ? "TOO SLOW" : "WRONG COUNT");
    return ok;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scale = ScaleDatabase::ensure() + QStringLiteral("dat/vederuv.db");

    QTemporaryDir work;
    const QString program = work.path() + '/';
    for (const char* folder : {"dat", "stick", "auto"})
        QDir().mkpath(program + QLatin1String(folder));
    AppPaths::setProgramDir(program);
    plainCopy(scale, AppPaths::databasePath());
    const double mb = double(QFileInfo(scale).size()) / (1024.0 * 1024.0);

    dbhouse = new Tdbhouse;
    dbhouse->open(AppPaths::databasePath());
    std::printf("database: %.1f MB, %lld bills; median of %d runs each\n", mb,
                BenchTools::number(QStringLiteral("select count(*) from d_djb")), kRuns);

    // taken in turns, so that a change of the machine's load meets every figure alike
    const QString cpTarget = program + QStringLiteral("cp.db");
    const QString atExit = program + QStringLiteral("auto/2026030410vederuv.db");
    QString copy;
    std::vector<double> cpMs, cpSyncMs, exitMs, backupMs;
    for (int run = 0; run < kRuns; ++run) {
        removeSettled(cpTarget);
        cpMs.push_back(BenchTools::elapsedMs([&] { plainCopy(AppPaths::databasePath(), cpTarget); }));
        removeSettled(cpTarget);
        cpSyncMs.push_back(BenchTools::elapsedMs([&] {
            plainCopy(AppPaths::databasePath(), cpTarget);
            QProcess::execute(QStringLiteral("sync"), {cpTarget});
        }));
        // the exit: the main window closes the connection, then copies into the automatic backup folder;
        // the first exit of an hour makes a new file
        dbhouse->close();
        removeSettled(atExit);
        exitMs.push_back(BenchTools::elapsedMs([&] { writeDatabaseCopy(AppPaths::databasePath(), atExit); }));
        dbhouse->open(AppPaths::databasePath());
        // the manual backup replaces its older copy
        ::sync();
        backupMs.push_back(BenchTools::elapsedMs([&] { copy = DatabaseBackup::backupTo(program + QStringLiteral("stick")); }));
    }
    QFile::remove(cpTarget);
    const double base = median(cpSyncMs);
    std::printf("%-14s %8.1f ms  (for comparison only)\n%-14s %8.1f ms\n", "cp", median(cpMs), "cp+sync", base);
    const double restoreMs = BenchTools::timeRuns(kRuns, [&](int) {
        const QString before = DatabaseBackup::restore(copy, program + QStringLiteral("backup"));
        QFile::remove(before);
    }).first;

    const bool exitOk = verdict("exit backup", median(exitMs), base, 1.5, 0, atExit);
    const bool backupOk = verdict("backup", median(backupMs), base, 0, 3000, copy);
    const bool restoreOk = verdict("restore", restoreMs, base, 0, 3000, AppPaths::databasePath());
    delete dbhouse;
    dbhouse = nullptr;
    return exitOk && backupOk && restoreOk ? 0 : 1;
}
