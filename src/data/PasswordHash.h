#pragma once
#include <QString>

// Operator passwords are kept as salted yescrypt hashes; the typed text is only ever compared to the hash.
namespace PasswordHash {

QString make(const QString& password);
bool verify(const QString& password, const QString& hash);

}
