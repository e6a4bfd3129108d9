#pragma once
// The update check: compares the program's files with the list published on the support server, keeps
// the entries to update ("name;dd/mm/yyyy hh:nn;description"), writes them as the download list for the
// updater and starts it.
#include <QString>
#include <QStringList>

#include "WUpdateRoutines.h"

class TWRegistry;

class TWVerifyAppUpgrade {
public:
    enum class Result { NothingNew, FilesOffered, NotFetched };

    QString FilesList = QStringLiteral("files.txt");
    QString AppName;
    QString AppExecutavel;
    QString AddressSuporte;
    const TWRegistry* WRegistry = nullptr;
    // Where the list is fetched and which certificates are trusted ("" for the system's); the program
    // folder whose files are compared; the updater's file name in it.
    QString Server = UpdateServerDefault;
    QString CaFile;
    QString ProgramFolder;
    QString Updater = QStringLiteral("update");
    long ConnectTimeout = 10;
    long TotalTimeout = 30;

    // Server and certificates from the settings of "Atualizacoes" in registry.
    void ReadSettings(const TWRegistry& registry);
    QString FilesListUrl() const;
    // Fetches the list and fills Entries; "Ultima verificacao" is written when a list was read,
    // "Ultima tentativa" at every attempt, with "Falha da ultima tentativa" (empty when a list was read).
    Result CheckForUpdates();
    const QStringList& Entries() const { return m_entries; }
    // Why the last CheckForUpdates read no list ("" after one that did).
    const QString& LastError() const { return m_error; }

    // The download list for the updater, then the updater started (never through a shell). On failure
    // error holds the message and the program goes on.
    bool StartUpdate(QString* error) const;
    // "Verificar automaticamente" := "0".
    void DisableAutoCheck() const;

    static QString EntryField(const QString& entry, int field);  // 1: name, 2: date, 3: description

private:
    Result notFetched(const QString& why);
    QStringList m_entries;
    QString m_error;
};
