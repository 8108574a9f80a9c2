#pragma once
#include <QString>

// Makes a new database file from the shipped schema and seed. Used by the setup tool and by tests,
// so both get the same tables.
namespace DatabaseSetup {

// The administrator's first password unless the setup tool is told another.
inline const QString kDefaultAdminPassword = QStringLiteral("1234567");

// Creates the file (and its folder, owner-only). Refuses an existing file. Throws AppError.
void create(const QString& path, const QString& adminPassword = kDefaultAdminPassword);

// The text of the shipped schema, the one place the tables are written.
QString schemaScript();

// The statements of a script, split at the semicolons that end them; comment lines dropped.
QStringList statements(const QString& script);

}
