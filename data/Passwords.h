#pragma once
// Passwords of the program's users: a salted PBKDF2-HMAC-SHA256 hash in a self-describing text
// "$pbkdf2-sha256$i=<iterations>$<salt base64>$<hash base64>". Rows written by older builds hold the
// password scrambled (factor 2); such a value is accepted once at login and then rewritten as a hash.
#include <QString>

namespace passwords {
inline constexpr int DefaultIterations = 600000;
inline const QString Scheme = QStringLiteral("$pbkdf2-sha256$");
}  // namespace passwords

// The stored form of a new password. An empty password is refused (WError), and so is an iteration
// count that VerifyPassword would not accept (above twice the default).
QString HashPassword(const QString& password, int iterations = passwords::DefaultIterations);
// True when stored is one of our hash texts (as opposed to a legacy scrambled value).
bool IsPasswordHash(const QString& stored);
// Spends the time of checking a password against a hash of the default cost, so an unknown login
// answers as slowly as a known one.
void DeriveDummyPassword(const QString& password);
// PBKDF2 rounds run by this process so far: what a login spent, counted rather than timed.
qint64 DerivedPasswordIterations();
// Checks a typed password against a stored hash or legacy scrambled value, in constant time.
bool VerifyPassword(const QString& password, const QString& stored);
