#pragma once
// The checks and the install step of the updater, kept apart from the program so they can be tested:
// the signed manifest of the update archives, the names it may carry, the downloaded archive's size and
// hash, the extraction of its entries and the install of a whole set of files with rollback.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "WUpdateRoutines.h"

#include <functional>
#include <optional>

namespace upd {

// One archive of the manifest: its name on the server, exact size in bytes and SHA-256 (64 hex digits).
struct ManifestEntry {
    QString name;
    qint64 size = 0;
    QByteArray sha256;  // lower-case hex
};

// The manifest: "serial;<number>;<last valid day yyyy-mm-dd>" then one "name;size;sha256" per line.
struct Manifest {
    qint64 serial = 0;
    QDate expires;
    QList<ManifestEntry> entries;
    const ManifestEntry* find(const QString& name) const;
};

// An application name as the updater receives it ([A-Za-z0-9_-]+) and a bare executable file name.
bool ValidAppName(const QString& name);
bool ValidExecutableName(const QString& name);
// The archive of a listed file: its extension replaced by ".zip", or ".zip" appended when it has none.
QString ArchiveName(const QString& listedName);

// Checks the Ed25519 signature of the manifest's exact bytes against the 32-byte public key, then parses
// it and refuses an expired manifest or one older than the last serial installed. On refusal error holds
// the message for the user.
std::optional<Manifest> VerifyManifest(const QByteArray& text, const QByteArray& signature,
                                       const QByteArray& publicKey, qint64 lastSerial, const QDate& today,
                                       QString* error);

// The pieces of VerifyManifest, for other signed lists: the Ed25519 check of text's exact bytes, and the
// parse of a manifest whose entry names pass validName (a name is all of a line before its last two ";").
bool SignatureValid(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey);
std::optional<Manifest> ParseManifest(const QByteArray& text, const std::function<bool(const QString&)>& validName);

// The raw 32-byte key from its 64 hex digits ("" when malformed).
QByteArray PublicKeyFromHex(const QByteArray& hex);

// True when the file has exactly the manifest's size and SHA-256.
bool ArchiveMatches(const QString& path, const ManifestEntry& entry, QString* error);

// Extracts the entries of the archive whose names are in expected (a name matches by its full relative
// path or by its file name) into stagingDir, each as stagingDir + "/" + the expected name. Refuses the
// archive on an absolute name, "..", a symbolic link, a name not expected, an entry over maxEntrySize
// or an expected name absent. Returns the staged paths, in expected's order.
std::optional<QStringList> ExtractArchive(const QString& zipPath, const QByteArray& password,
                                          const QStringList& expected, const QString& stagingDir,
                                          qint64 maxEntrySize, QString* error);

// One file to put in place: the staged copy (on the target's file system) and the target.
struct StagedFile {
    QString staged;
    QString target;
};

// Puts every staged file over its target by rename, keeping each old file (a second link beside its staged
// copy, so the staging folder must be on the targets' file system) until the whole set
// is in; on the first failure every file already replaced gets its old copy back and the staged files
// are removed. An old file's permissions pass to its replacement; a new file gets 0755 when executable
// was asked for its name, 0644 otherwise. failedTarget names the file that could not be installed.
bool InstallSet(const QList<StagedFile>& files, const QStringList& executables, QString* error,
                QString* failedTarget = nullptr);

// A new private (0700) folder named prefix + random characters inside parent; "" on failure.
QString MakePrivateTempFolder(const QString& parent, const QString& prefix);
// Removes a folder made by MakePrivateTempFolder with everything in it.
void RemoveFolder(const QString& path);

}  // namespace upd
