/*
 * Resolves the program's directory and file name once, caches them, and builds every data,
 * settings and report path from that directory; setProgramDir and setProgramName replace the
 * cached values.
 */
#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_dir;
QString g_name;

QString withSlash(QString dir)
{
    // cleanPath drops a trailing slash, so "/opt/app/" becomes "/opt/app" and then "/opt/app/":
    // exactly one slash either way.
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}
}

namespace AppPaths {

QString programDir()
{
    // An empty cache means not yet resolved, so setting an empty value brings back the lookup.
    if (g_dir.isEmpty())
        g_dir = withSlash(QCoreApplication::applicationDirPath());
    return g_dir;
}

QString programName()
{
    if (g_name.isEmpty())
        g_name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return g_name;
}

void setProgramDir(const QString& dir) { g_dir = withSlash(dir); }
void setProgramName(const QString& name) { g_name = name; }

QString iniPath() { return programDir() + programName() + QStringLiteral(".ini"); }
QString databasePath() { return programDir() + QStringLiteral("dat/vederuv.db"); }
QString reportDir() { return programDir() + QStringLiteral("report/"); }
// Unlike reportDir, these three have no trailing slash.
QString helpDir() { return programDir() + QStringLiteral("帮助说明"); }
QString importSampleDir() { return programDir() + QStringLiteral("导入模板"); }
QString backupDir() { return programDir() + QStringLiteral("backup"); }

}
