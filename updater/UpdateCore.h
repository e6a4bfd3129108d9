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
std::optional<Manifest> VerifyManifest(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey,
                                       qint64 lastSerial, const QDate& today, QString* error);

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
                                          const QStringList& expected, const QString& stagingDir, qint64 maxEntrySize,
                                          QString* error);

// One file to put in place: the staged copy (on the target's file system) and the target.
struct StagedFile {
    QString staged;
    QString target;
};

// The staging folders of installs are made in the program folder under this prefix; the serial of the
// release installed there is kept in its file InstalledSerialFile, for every user of the folder.
inline constexpr char StagingPrefix[] = ".atualizacao-";
inline constexpr char InstalledSerialFile[] = ".serie-instalada";

// Puts every staged file (all inside stagingDir, on the targets' file system) over its target by rename.
// The old files are kept as second links beside their staged copies and a journal of the set is written
// to stagingDir before the first rename, so a set cut off halfway (a kill, a power cut) is completed or
// undone by RecoverInstalls. On the first failure every file already replaced gets its old copy back.
// The staged files are gone afterwards either way. An old file's permissions pass to its replacement; a
// new file gets 0755 when executable was asked for its name, 0644 otherwise. failedTarget names the file
// that could not be installed.
bool InstallSet(const QString& stagingDir, const QList<StagedFile>& files, const QStringList& executables,
                QString* error, QString* failedTarget = nullptr);

// For tests: called once the journal is written (0) and after each rename of an install, of its undoing
// or of its recovery (1, 2, ...).
void SetInstallStepHook(std::function<void(int renames)> hook);

// An exclusive lock on a folder, held while an install runs in it; the system drops it with the process,
// however the process ends. held() is false when another process has it (or the folder cannot be locked).
class FolderLock {
public:
    FolderLock(const QString& folder, bool wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Finishes what earlier installs left in programFolder: a staging folder with a journal has its set
// completed (or undone when it was being undone, or when a file cannot go in now); every staging folder
// of this user is removed. The caller holds the folder's lock. Returns the staging folders handled.
int RecoverInstalls(const QString& programFolder);
// The same for the main program's start: skipped when the folder cannot be written or an install holds it.
int RecoverInterruptedInstalls(const QString& programFolder);

// The serial of the release installed in programFolder (0 when the folder has none yet); false when the
// file is there but cannot be read.
bool ReadInstalledSerial(const QString& programFolder, qint64* serial);
// The serial file, written into stagingDir, to be installed with the set it belongs to.
std::optional<StagedFile> StageInstalledSerial(const QString& stagingDir, const QString& programFolder, qint64 serial);

// A new private (0700) folder named prefix + random characters inside parent; "" on failure.
QString MakePrivateTempFolder(const QString& parent, const QString& prefix);
// Removes a folder made by MakePrivateTempFolder with everything in it.
void RemoveFolder(const QString& path);

}  // namespace upd
