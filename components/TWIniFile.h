#pragma once
// A small INI file with Windows profile semantics, for the files exchanged between installations
// (control values kept by window, punch and payroll layouts): section and key names without regard
// to case, values as raw text (no escaping), Windows-1252 with CR LF on disk. Unlike QSettings, what
// another installation wrote reads back unchanged.

#include <QString>
#include <QStringList>
#include <QVector>

class TWIniFile {
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit TWIniFile(const QString& fileName);

    QString fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;  // key names in file order

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the file; raises a WError when it cannot be written.
    void UpdateFile() const;

private:
    struct Entry {
        QString key, value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    const Section* find(const QString& section) const;
    Section& ensure(const QString& section);

    QString m_fileName;
    QVector<Section> m_sections;
};
