#pragma once
#include <QString>

// Every file of the program is found relative to its own folder, as a portable office program does.
// Tests point these at a temporary program folder.
namespace AppPaths {

// The program folder with a trailing '/'.
QString programDir();
// The executable's file name ("estatefee"); the ini file carries it.
QString programName();
void setProgramDir(const QString& dir);
void setProgramName(const QString& name);

QString iniPath();       // <program folder><program name>.ini
QString databasePath();  // <program folder>dat/vederuv.db
QString reportDir();     // <program folder>report/
QString helpDir();       // <program folder>帮助说明
QString importSampleDir(); // <program folder>导入模板
QString backupDir();     // <program folder>backup: the automatic backups and every kept database

}
