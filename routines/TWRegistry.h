#pragma once
// Per-user settings store: one INI file, $XDG_CONFIG_HOME/<RootName>.ini ("Tervalis\Horvane4" ->
// ~/.config/Tervalis/Horvane4.ini), shared by tavrino4 and update. Sections are groups ("Forms\frmCargos"
// nests), values are always text in the program's fixed formats, names are matched without regard to
// case. Reads never raise; a write that cannot be stored is dropped silently. The file is created 0600
// in a 0700 folder because it holds scrambled secrets.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The root of this system's settings (tavrino4 and update).
inline const QString HorvaneRegistryRoot = QStringLiteral("Tervalis\\Horvane4");

// The system-wide settings file, writable by root only ("/etc/xdg/Tervalis/Horvane4.ini"): settings that
// a user must not be able to set for themselves (the support account) are read from it alone.
QString SystemSettingsFile();
// Points the system-wide file elsewhere (tests); the file is then trusted when owned by trustedOwner.
void SetSystemSettingsFile(const QString& path, unsigned trustedOwner = 0);

class TWRegistry {
public:
    explicit TWRegistry(const QString& rootName = QString());
    // A store over the system-wide settings file, read only when that file is a regular file owned by
    // root (or the owner set for tests) that neither group nor others may write; otherwise every read
    // gives "" as for a store without a file.
    static TWRegistry SystemWide();

    QString RootName() const { return m_rootName; }
    void setRootName(const QString& rootName) { m_rootName = rootName; }
    // The settings file, "" when RootName is empty.
    QString FileName() const;

    void WriteValue(const QString& section, const QString& name, const QString& value) const;
    void WriteValue(const QString& section, const QString& name, const char* value) const;
    void WriteValue(const QString& section, const QString& name, int value) const;
    void WriteValue(const QString& section, const QString& name, qint64 value) const;
    void WriteValue(const QString& section, const QString& name, double value) const;
    void WriteValue(const QString& section, const QString& name, const QDate& value) const;
    void WriteValue(const QString& section, const QString& name, const QDateTime& value) const;
    // Flags are stored as "1"/"0" by the caller.
    void WriteValue(const QString& section, const QString& name, bool value) const = delete;

    QString ReadValue(const QString& section, const QString& name, const QString& defaultValue = QString(),
                      bool defaultIfEmpty = false) const;
    void ReadList(const QString& section, const QString& name, QChar delim, const QString& defaultText,
                  QStringList& list) const;
    QStringList ReadList(const QString& section, const QString& name, QChar delim,
                         const QString& defaultText = QString()) const;
    void WriteList(const QString& section, const QString& name, QChar delim, const QStringList& list) const;

private:
    QString m_rootName;
    QString m_file;  // a fixed file instead of the per-user one
};
