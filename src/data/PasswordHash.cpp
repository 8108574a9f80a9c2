/*
 * Makes and checks operator password hashes through libxcrypt's reentrant calls. make draws a
 * fresh yescrypt salt and hashes the UTF-8 password with it. verify hashes the typed password
 * again with the stored hash as its setting, then compares the result with that hash. Each call
 * keeps its crypt_data on the heap and zeroes it before returning.
 */
#include "data/PasswordHash.h"

#include "common/AppError.h"

#include <crypt.h>
#include <cstring>
#include <memory>

namespace PasswordHash {

namespace {
bool sameBytes(const char* a, const char* b, size_t n)
{
    // Differences are ORed together over all n bytes, so the loop never stops early at a first
    // mismatch.
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}

QString make(const QString& password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt))
        throw AppError(QStringLiteral("无法生成密码盐值"));
    auto data = std::make_unique<crypt_data>();
    const QByteArray pw = password.toUtf8();
    const char* out = crypt_r(pw.constData(), salt, data.get());
    if (!out || out[0] == '*')
        throw AppError(QStringLiteral("无法计算密码散列"));
    QString hash = QString::fromLatin1(out);
    explicit_bzero(data.get(), sizeof(crypt_data));
    return hash;
}

bool verify(const QString& password, const QString& hash)
{
    if (hash.isEmpty() || hash.startsWith('*'))
        return false;
    auto data = std::make_unique<crypt_data>();
    const QByteArray pw = password.toUtf8();
    const QByteArray setting = hash.toLatin1();
    const char* out = crypt_r(pw.constData(), setting.constData(), data.get());
    const bool same = out && out[0] != '*' && std::strlen(out) == size_t(setting.size())
        && sameBytes(out, setting.constData(), size_t(setting.size()));
    explicit_bzero(data.get(), sizeof(crypt_data));
    return same;
}

}
