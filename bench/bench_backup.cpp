// The backups and the restore of the scale database (240,000 bills, 720,000 fee lines), each beside a
// bare reference doing the same work with the system's tools, run in turns with it so that a change of the
// machine's load meets both alike:
//   exit backup    (the connection closed, a new hourly file)   beside cp + sync
//   manual backup  (the connection open, replacing its older copy)   beside cp + sync + rename over the
//                  older copy (whose blocks are freed in both)
//   restore        beside SQLite's integrity check of the source, a hard link of the live file for the kept
//                  copy, cp of the source beside the live file, its sync and the rename over the live file
// Each must stay within its ratio to its reference. The integrity check the restore runs is also timed
// alone beside the quick check, for what it costs. Every copy is counted. Works on copies of the scale
// database in folders of its own; the shared one is only read. Exits non-zero on a miss.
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

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 7;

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

void syncFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        qFatal("cannot sync %s", qPrintable(file));
    ::close(fd);
}

void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        qFatal("cannot rename %s", qPrintable(from));
}

// Removes a file and lets the disk settle, so that freeing its blocks is not charged to the next figure.
void removeSettled(const QString& file)
{
    QFile::remove(file);
    ::sync();
}

// The first row's first column of a statement over the file, read-only, on a connection of its own.
QString firstValue(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return value;
}

qint64 billsIn(const QString& file) { return firstValue(file, "select count(*) from d_djb").toLongLong(); }

// A figure against its reference's and the bound on their ratio, and the bills of the copy it made.
bool verdict(const char* what, double ms, const char* reference, double baseMs, double ratio, const QString& copy)
{
    const qint64 bills = billsIn(copy);
    const bool fast = ms <= ratio * baseMs;
    const bool ok = fast && bills == ScaleDatabase::kBills;
    std::printf("%-14s %8.1f ms  %-34s %8.1f ms  ratio %.2f (limit %.2f)  %lld bills  %s\n", what, ms, reference, baseMs,
                ms / baseMs, ratio, bills, ok ? "ok" : bills == ScaleDatabase::kBills ? "TOO SLOW" : "WRONG COUNT");
    return ok;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scale = ScaleDatabase::ensure() + QStringLiteral("dat/vederuv.db");

    QTemporaryDir work;
    const QString program = work.path() + '/';
    // the restore's reference works in a program folder of its own, beside the program's
    const QString ref = program + QStringLiteral("ref/");
    for (const char* folder : {"dat", "stick", "auto", "backup", "ref/dat", "ref/backup", "ref/stick"})
        QDir().mkpath(program + QLatin1String(folder));
    AppPaths::setProgramDir(program);
    plainCopy(scale, AppPaths::databasePath());
    const QString refLive = ref + QStringLiteral("dat/vederuv.db");
    plainCopy(scale, refLive);
    const double mb = double(QFileInfo(scale).size()) / (1024.0 * 1024.0);

    dbhouse = new Tdbhouse;
    dbhouse->open(AppPaths::databasePath());
    std::printf("database: %.1f MB, %lld bills; median of %d runs each, each figure in turns with its reference\n", mb,
                BenchTools::number(QStringLiteral("select count(*) from d_djb")), kRuns);

    // ---- backups ----
    const QString cpTarget = program + QStringLiteral("cp.db");
    const QString atExit = program + QStringLiteral("auto/2026030410vederuv.db");
    const QString refCopy = ref + QStringLiteral("stick/vederuv.db");
    const QString refTemp = refCopy + QStringLiteral(".new");
    QString copy = DatabaseBackup::backupTo(program + QStringLiteral("stick"));
    plainCopy(AppPaths::databasePath(), refCopy);
    std::vector<double> cpSyncMs, exitMs, refBackupMs, backupMs;
    for (int run = 0; run < kRuns; ++run) {
        removeSettled(cpTarget);
        cpSyncMs.push_back(BenchTools::elapsedMs([&] {
            plainCopy(AppPaths::databasePath(), cpTarget);
            syncFile(cpTarget);
        }));
        // the exit: the main window closes the connection, then copies into the automatic backup folder;
        // the first exit of an hour makes a new file
        dbhouse->close();
        removeSettled(atExit);
        exitMs.push_back(BenchTools::elapsedMs([&] { writeDatabaseCopy(AppPaths::databasePath(), atExit); }));
        dbhouse->open(AppPaths::databasePath());
        // the manual backup and its reference each replace their older copy
        ::sync();
        refBackupMs.push_back(BenchTools::elapsedMs([&] {
            plainCopy(AppPaths::databasePath(), refTemp);
            syncFile(refTemp);
            renameOver(refTemp, refCopy);
        }));
        ::sync();
        backupMs.push_back(BenchTools::elapsedMs([&] { copy = DatabaseBackup::backupTo(program + QStringLiteral("stick")); }));
    }
    QFile::remove(cpTarget);
    ::sync();

    // ---- the source's check alone ----
    std::vector<double> quickMs, integrityMs;
    QString quickVerdict, integrityVerdict;
    for (int run = 0; run < 3; ++run) {
        quickMs.push_back(BenchTools::elapsedMs([&] { quickVerdict = firstValue(copy, "PRAGMA quick_check"); }));
        integrityMs.push_back(BenchTools::elapsedMs([&] { integrityVerdict = firstValue(copy, "PRAGMA integrity_check(1)"); }));
    }

    // ---- restore ----
    std::vector<double> refRestoreMs, restoreMs;
    const QString refIncoming = refLive + QStringLiteral(".restore");
    const QString refKept = ref + QStringLiteral("backup/kept.db");
    for (int run = 0; run < kRuns; ++run) {
        ::sync();
        refRestoreMs.push_back(BenchTools::elapsedMs([&] {
            if (firstValue(copy, "PRAGMA integrity_check(1)") != QLatin1String("ok"))
                qFatal("the reference's source is damaged");
            if (::link(QFile::encodeName(refLive).constData(), QFile::encodeName(refKept).constData()) != 0)
                qFatal("cannot link %s", qPrintable(refLive));
            plainCopy(copy, refIncoming);
            syncFile(refIncoming);
            renameOver(refIncoming, refLive);
        }));
        QFile::remove(refKept);
        ::sync();
        QString before;
        restoreMs.push_back(
            BenchTools::elapsedMs([&] { before = DatabaseBackup::restore(copy, program + QStringLiteral("backup")); }));
        QFile::remove(before);
    }

    const double cpSync = median(cpSyncMs);
    std::printf("%-14s %8.1f ms  %s   %-14s %8.1f ms  %s\n", "quick_check", median(quickMs), qPrintable(quickVerdict),
                "integrity_check", median(integrityMs), qPrintable(integrityVerdict));
    std::printf("the restore's integrity check: %.1f ms, %.1f ms more than the quick check; %.0f%% of the restore\n",
                median(integrityMs), median(integrityMs) - median(quickMs), 100.0 * median(integrityMs) / median(restoreMs));
    const bool checkOk = integrityVerdict == QLatin1String("ok") && quickVerdict == QLatin1String("ok");
    const bool exitOk = verdict("exit backup", median(exitMs), "cp + sync", cpSync, 1.5, atExit);
    const bool backupOk = verdict("manual backup", median(backupMs), "cp + sync + rename over the old", median(refBackupMs),
                                  1.5, copy);
    const bool restoreOk = verdict("restore", median(restoreMs), "check + link + cp + sync + rename", median(refRestoreMs),
                                   1.25, AppPaths::databasePath());
    const bool refOk = billsIn(refLive) == ScaleDatabase::kBills && billsIn(refCopy) == ScaleDatabase::kBills;
    if (!refOk)
        std::printf("a reference's copy holds the wrong count\n");
    delete dbhouse;
    dbhouse = nullptr;
    return checkOk && exitOk && backupOk && restoreOk && refOk ? 0 : 1;
}
