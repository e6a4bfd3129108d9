#pragma once
// Passwords of the program's users: a salted PBKDF2-HMAC-SHA256 hash in a self-describing text
// "$pbkdf2-sha256$i=<iterations>$<salt base64>$<hash base64>". Rows written by older builds hold the
// password scrambled (factor 2); such a value is accepted once at login and then rewritten as a hash.
#include <QString>

namespace passwords {
inline constexpr int DefaultIterations = 600000;
inline const QString Scheme = QStringLiteral("$pbkdf2-sha256$");
}

// The stored form of a new password. An empty password is refused (WError).
QString HashPassword(const QString& password, int iterations = passwords::DefaultIterations);
// True when stored is one of our hash texts (as opposed to a legacy scrambled value).
bool IsPasswordHash(const QString& stored);
// Checks a typed password against a stored hash or legacy scrambled value, in constant time.
bool VerifyPassword(const QString& password, const QString& stored);
