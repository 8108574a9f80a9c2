// Backup and restore of the scale database (240,000 bills, 720,000 fee lines), as the backup window makes
// them: each must stay under 3 s and within twice a plain `cp` of the same file in the same run. The backup
// copies page by page through SQLite's backup interface and syncs; the restore runs SQLite's quick check over
// every page of its source while copying it. Works on a copy of the scale database in a folder of its own;
// the shared one is only read.
#include "BenchTools.h"
#include "ScaleDatabase.h"

#include "common/AppPaths.h"
#include "data/DatabaseBackup.h"
#include "data/Tdbhouse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;

// Median of `kRuns` timings in milliseconds.
double median(const std::function<void(int)>& work) { return BenchTools::timeRuns(kRuns, work).first; }

void plainCopy(const QString& from, const QString& to)
{
    if (QProcess::execute(QStringLiteral("cp"), {from, to}) != 0)
        qFatal("cp %s failed", qPrintable(from));
}

qint64 count(const char* table)
{
    return BenchTools::number(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
}

bool verdict(const char* what, double ms, double cpMs)
{
    const bool ok = ms < 3000 && ms <= 2 * cpMs;
    std::printf("%-8s %8.1f ms  = %.2f x cp   (limit: < 3000 ms and <= 2.00 x cp)  %s\n", what, ms, ms / cpMs,
                ok ? "ok" : "TOO SLOW");
    return ok;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scale = ScaleDatabase::ensure() + QStringLiteral("dat/vederuv.db");

    QTemporaryDir work;
    const QString program = work.path() + '/';
    QDir().mkpath(program + QStringLiteral("dat"));
    QDir().mkpath(program + QStringLiteral("stick"));
    AppPaths::setProgramDir(program);
    plainCopy(scale, AppPaths::databasePath());
    const double mb = double(QFileInfo(scale).size()) / (1024.0 * 1024.0);

    dbhouse = new Tdbhouse;
    dbhouse->open(AppPaths::databasePath());
    std::printf("database: %.1f MB, %lld bills, %lld fee lines; median of %d runs each\n", mb, count("d_djb"),
                count("d_mxb"), kRuns);

    const QString cpTarget = program + QStringLiteral("cp.db");
    const double cpMs = median([&](int) {
        QFile::remove(cpTarget);
        plainCopy(AppPaths::databasePath(), cpTarget);
    });
    // the backup syncs its copy to the disk before it says it is done; a plain cp does not
    const double cpSyncMs = median([&](int) {
        QFile::remove(cpTarget);
        plainCopy(AppPaths::databasePath(), cpTarget);
        QProcess::execute(QStringLiteral("sync"), {cpTarget});
    });
    QFile::remove(cpTarget);
    std::printf("%-8s %8.1f ms\n%-8s %8.1f ms  (cp, then sync of the copy: for comparison only)\n", "cp", cpMs,
                "cp+sync", cpSyncMs);

    QString copy;
    const double backupMs = median([&](int) { copy = DatabaseBackup::backupTo(program + QStringLiteral("stick")); });
    const double restoreMs = median([&](int) {
        const QString before = DatabaseBackup::restore(copy, program + QStringLiteral("backup"));
        QFile::remove(before);
    });
    const qint64 bills = count("d_djb");

    const bool backupOk = verdict("backup", backupMs, cpMs);
    const bool restoreOk = verdict("restore", restoreMs, cpMs);
    std::printf("after the restores the database is open with %lld bills\n", bills);
    delete dbhouse;
    dbhouse = nullptr;
    return backupOk && restoreOk && bills == ScaleDatabase::kBills ? 0 : 1;
}
