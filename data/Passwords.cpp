#include "Passwords.h"

#include "CryptText.h"
#include "WErrors.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// Ceiling on what a stored text may ask for (twice the default), so a tampered row cannot stall the login.
constexpr int MaxIterations = 2 * passwords::DefaultIterations;

std::atomic<qint64> derivedIterations{0};

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    derivedIterations += iterations;
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), out.size(), reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw WError(QStringLiteral("Não foi possível calcular o resumo da senha"));
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

const auto B64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

}  // namespace

QString HashPassword(const QString& password, int iterations)
{
    if (password.isEmpty())
        throw WError(QStringLiteral("Informe a senha"));
    if (iterations < 1 || iterations > MaxIterations)
        throw WError(QStringLiteral("Número de iterações inválido para o resumo da senha"));
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        throw WError(QStringLiteral("Não foi possível gerar o sal da senha"));
    const QByteArray hash = derive(password.toUtf8(), salt, iterations);
    return passwords::Scheme + QStringLiteral("i=%1$").arg(iterations) + QString::fromLatin1(salt.toBase64(B64)) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64(B64));
}

qint64 DerivedPasswordIterations() { return derivedIterations.load(); }

bool IsPasswordHash(const QString& stored) { return stored.startsWith(passwords::Scheme); }

void DeriveDummyPassword(const QString& password)
{
    // A fixed salt is enough: the result is thrown away, only the time it takes counts.
    static const QByteArray salt = QByteArrayLiteral("tavrino4-nobody!");
    volatile char sink = derive(password.toUtf8(), salt, passwords::DefaultIterations).at(0);
    (void)sink;
}

bool VerifyPassword(const QString& password, const QString& stored)
{
    if (IsPasswordHash(stored)) {
        const QStringList parts = stored.mid(passwords::Scheme.size()).split(QLatin1Char('$'));
        if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("i=")))
            return false;
        bool ok = false;
        const int iterations = parts[0].mid(2).toInt(&ok);
        if (!ok || iterations < 1 || iterations > MaxIterations)
            return false;
        const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), B64);
        const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), B64);
        if (!salt || !hash || (*salt).isEmpty() || (*hash).size() != HashBytes)
            return false;
        return sameBytes(derive(password.toUtf8(), *salt, iterations), *hash);
    }
    // A legacy value: the password scrambled with factor 2 (compared trimmed, as the old char column padded it).
    const QString legacy = stored.trimmed();
    if (legacy.isEmpty() || password.isEmpty())
        return false;
    return sameBytes(CryptText(password, 2).toUtf8(), legacy.toUtf8());
}
